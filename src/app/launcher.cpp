// The executable the desktop starts ("corvane", also the handler of the app's
// URL scheme). It links no Qt: a launch that just hands URLs to the running
// app (the browser returning a sign-in) does so and ends without loading the
// application. Otherwise it becomes the application, the "corvane-app"
// executable next to it, with the same arguments (and, where this could not
// hand them over, that executable tries again the application's way).
#include "platform/web_auth/InstanceForwarding.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// The application executable in this executable's folder ("" when unknown).
std::string applicationPath() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) {
        return {};
    }
    const std::string path(self, size_t(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return path.substr(0, slash + 1) + "corvane-app";
}

} // namespace

int main(int argc, char *argv[]) {
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    if (InstanceForwarding::forward(InstanceForwarding::runtimeSocketPath(), arguments)) {
        return 0;
    }
    const std::string application = applicationPath();
    if (!application.empty()) {
        // argv[0] stays as the user started it: the windows keep the app's name.
        ::execv(application.c_str(), argv);
    }
    std::fprintf(stderr, "corvane: cannot start %s: %s\n", application.empty() ? "the application" : application.c_str(),
                 std::strerror(errno));
    return 127;
}
