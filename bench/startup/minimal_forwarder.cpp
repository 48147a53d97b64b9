// The yardstick for a forwarding launch: connects to the running app's socket
// ("$XDG_RUNTIME_DIR/corvane.instance"), writes its first argument as a
// one-string JSON array and ends. No Qt, no escaping (give it a plain URL).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char *argv[]) {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (argc < 2 || !runtime) {
        std::fprintf(stderr, "usage: XDG_RUNTIME_DIR=... minimal_forwarder <url>\n");
        return 64;
    }
    const std::string path = std::string(runtime) + "/corvane.instance";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return 1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        return 1;
    }
    const std::string message = std::string("[\"") + argv[1] + "\"]";
    const bool written = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) == ssize_t(message.size());
    ::close(fd);
    return written ? 0 : 1;
}
