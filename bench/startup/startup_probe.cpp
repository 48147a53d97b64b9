// Starts a program under X and reports when its first window (one whose
// _NET_WM_PID is the program's) maps, then,
// after an idle wait, its resident memory and the shared libraries it maps;
// ends it after that. One line of key=value pairs on stdout:
//
//   startup_probe <idle seconds> <program> [arguments...]
//   first_window_ms=231.4 cpu_ms=310.2 main_cpu_ms=201.7 rss_kb=98765 libraries=61 pid=1234
//
// A program whose window has not mapped after 60 s is ended (exit status 1).
// The clock starts just before the program is started, and the X server is
// asked for map events on the root window first, so nothing is missed.
// cpu_ms is the processor time the program's threads (all of them, and its
// main thread alone) had used when the window mapped: on a loaded machine it
// shows the work before the first window apart from the wait for a processor.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t probed = 0;

// A program that shows no window within the wait is ended, and the start counts as failed.
void giveUp(int) {
    if (probed > 0) {
        kill(probed, SIGKILL);
    }
    std::_Exit(1);
}

double nowMs() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return double(time.tv_sec) * 1000.0 + double(time.tv_nsec) / 1.0e6;
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

size_t mappedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
            libraries.insert(line.substr(slash));
        }
    }
    return libraries.size();
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name) {
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The process that says it owns `window` (_NET_WM_PID), or -1.
pid_t windowPid(xcb_connection_t *connection, xcb_atom_t pidAtom, xcb_window_t window) {
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = -1;
    if (reply && xcb_get_property_value_length(reply) >= 4) {
        pid = pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply)));
    }
    std::free(reply);
    return pid;
}

// Processor time in ms of one thread, from its scheduler statistics (-1 when gone).
double threadCpuMs(const std::string &statPath) {
    std::ifstream stat(statPath);
    unsigned long long runNs = 0;
    if (!(stat >> runNs)) {
        return -1;
    }
    return double(runNs) / 1.0e6;
}

// Processor time in ms of the process `pid`: all its threads, and its main thread.
std::pair<double, double> processCpuMs(pid_t pid) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task";
    double all = 0;
    if (DIR *threads = opendir(task.c_str())) {
        while (const dirent *entry = readdir(threads)) {
            if (entry->d_name[0] != '.') {
                all += std::max(0.0, threadCpuMs(task + "/" + entry->d_name + "/schedstat"));
            }
        }
        closedir(threads);
    }
    return {all, threadCpuMs(task + "/" + std::to_string(pid) + "/schedstat")};
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_probe <idle seconds> <program> [arguments...]\n");
        return 64;
    }
    const int idleSeconds = std::atoi(argv[1]);
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selecting =
        xcb_change_window_attributes_checked(connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(connection, selecting)) {
        std::free(error);
        return 1;
    }

    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");
    const double started = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::_Exit(127);
    }
    probed = child;
    std::signal(SIGALRM, giveUp);
    alarm(60);
    double mapped = -1;
    std::pair<double, double> cpu{-1, -1};
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
        const bool isMap = (event->response_type & 0x7f) == XCB_MAP_NOTIFY && !map->override_redirect;
        const xcb_window_t window = isMap ? map->window : XCB_NONE;
        std::free(event);
        // Only a window of the program counts: a keyring's prompt the program
        // caused, say, is another process's.
        if (isMap && windowPid(connection, pidAtom, window) == child) {
            mapped = nowMs() - started;
            cpu = processCpuMs(child);
            break;
        }
    }
    alarm(0);
    xcb_disconnect(connection);
    if (mapped < 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return 1;
    }
    sleep(unsigned(idleSeconds));
    const long rss = residentKb(child);
    const size_t libraries = mappedLibraries(child);
    std::printf("first_window_ms=%.1f cpu_ms=%.1f main_cpu_ms=%.1f rss_kb=%ld libraries=%zu pid=%d\n", mapped,
                cpu.first, cpu.second, rss, libraries, int(child));
    std::fflush(stdout);
    kill(child, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            return 0;
        }
        usleep(100000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 0;
}
