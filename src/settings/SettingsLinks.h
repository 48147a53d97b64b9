#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The addresses the Support tab opens. Addresses from the remote
// configuration are used only when they are https with a host; the support
// address only as a plain e-mail address, turned into a mailto link here.
namespace SettingsLinks {

// A legal page: the remote address when it is https, otherwise `builtIn`.
QUrl legalPage(const std::optional<QUrl> &remote, const QUrl &builtIn);
// The community: the remote address when it is https, otherwise none.
std::optional<QUrl> community(const std::optional<QUrl> &remote);
// "mailto:" with a valid e-mail address (no spaces, headers or other parts); otherwise none.
std::optional<QUrl> supportMail(const std::optional<QString> &address);

bool isHttps(const QUrl &url);

} // namespace SettingsLinks
