/*
 * Passes a launch's arguments to a listening instance over a Unix stream socket, using only the
 * C++ library and system calls. forward() checks the arguments and the path, lets encode() build
 * the JSON array, then connects, sends and closes. encode() runs each argument through
 * appendJsonString(), which steps through the text by utf8SequenceLength() and stops at the first
 * malformed byte. No state is kept between calls, and closing the connection is what marks the end
 * of a message.
 */
#include "platform/web_auth/InstanceForwarding.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace InstanceForwarding {

namespace {

// The length of the well-formed UTF-8 sequence at `at` (0: none there):
// shortest forms only, no surrogates, nothing past U+10FFFF.
size_t utf8SequenceLength(const std::string &text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    // These bounds apply to the second byte only; later bytes always use 80 to BF. For E2 82 AC
    // the lead gives length 3 with bounds 80 to BF, 82 fits, AC passes the loop, and 3 is
    // returned.
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    // C0 and C1 fall through to 0, since they could only begin overlong forms of ASCII characters.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length test must stay first: it keeps byte(at + 1) from reading past a sequence cut off
    // by the end of the text.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) {
            return 0;
        }
    }
    return length;
}

// `text` as a JSON string appended to `out`; false when it is not UTF-8.
bool appendJsonString(std::string &out, const std::string &text) {
    out += '"';
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", unsigned(c));
            out += escaped;
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    out += '"';
    return true;
}

} // namespace

std::string runtimeSocketPath() {
    const char *folder = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (folder == nullptr || *folder == '\0' || ::stat(folder, &status) != 0 || !S_ISDIR(status.st_mode)) {
        return {};
    }
    std::string path(folder);
    if (path.back() != '/') {
        path += '/';
    }
    return path + kSocketName;
}

std::optional<std::string> encode(const std::vector<std::string> &arguments) {
    std::string message = "[";
    for (const std::string &argument : arguments) {
        // Size 1 means only the bracket is there. Even an empty argument adds two quotes, so the
        // test holds after it; no arguments at all give "[]".
        if (message.size() > 1) {
            message += ',';
        }
        if (!appendJsonString(message, argument)) {
            return std::nullopt;
        }
    }
    message += ']';
    return message;
}

bool forward(const std::string &socketPath, const std::vector<std::string> &arguments) {
    for (const std::string &argument : arguments) {
        if (!argument.empty() && argument.front() == '-') {
            return false;
        }
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that would fill sun_path completely is refused too, so that the zero-filled address
    // still ends the copied path with a zero.
    if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path)) {
        return false;
    }
    const std::optional<std::string> message = encode(arguments);
    if (!message) {
        return false;
    }
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Bounds both a connection to an instance too busy to accept and the write.
    const timeval timeout{kForwardTimeoutMs / 1000, (kForwardTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    bool written = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0) {
        size_t sent = 0;
        while (sent < message->size()) {
            // MSG_NOSIGNAL turns a peer that has gone away into an error return; without it
            // SIGPIPE could end this process. A send may take only part of the data, so `sent`
            // carries the position.
            const ssize_t count = ::send(fd, message->data() + sent, message->size() - sent, MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            sent += size_t(count);
        }
        // True means the kernel accepted all the bytes, not that the other side has decoded them.
        written = sent == message->size();
    }
    ::close(fd); // the running instance reads the message when the connection ends
    return written;
}

} // namespace InstanceForwarding
