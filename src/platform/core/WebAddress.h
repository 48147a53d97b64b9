#pragma once

#include <QUrl>

// Which addresses from the server or the configuration the app may open,
// stream or fetch. Decided on the parsed URL, never on a text prefix.
namespace WebAddress {

// https with a host.
bool isHttps(const QUrl &url);
// http with a loopback host (localhost, 127.x.x.x, ::1): a server on this
// computer, as tests run.
bool isLoopbackHttp(const QUrl &url);
// https with a host, or http to loopback. Everything else (file:, data:,
// smb:, javascript:, "httpfoo:", a URL without a host) is refused.
bool isAllowedRemote(const QUrl &url);

} // namespace WebAddress
