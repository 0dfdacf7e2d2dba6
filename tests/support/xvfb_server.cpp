/*
 * Starts an Xvfb child process, learns its display number over a pipe and points DISPLAY at it.
 * shared() does this once per process, with the screen set by setSharedScreen() beforehand, and
 * stops the server at exit. start() and stop() pair up around pid_, which is positive while a
 * child is held.
 */
#include "xvfb_server.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Takes only directories that have a fonts.dir index; with misc alone the result is
// /usr/share/fonts/X11/misc,built-ins.
std::string fontPath() {
    std::string path;
    for (const char* dir : {"/usr/share/fonts/X11/misc", "/usr/share/fonts/X11/75dpi",
                            "/usr/share/fonts/X11/100dpi", "/usr/share/fonts/X11/Type1"}) {
        struct stat st;
        std::string fonts_dir = std::string(dir) + "/fonts.dir";
        if (stat(fonts_dir.c_str(), &st) == 0) {
            if (!path.empty()) path += ",";
            path += dir;
        }
    }
    if (!path.empty()) path += ",";
    return path + "built-ins";
}

}  // namespace

namespace {

std::string& sharedScreen() {
    static std::string screen = "1280x1024x24";
    return screen;
}

}  // namespace

void XvfbServer::setSharedScreen(const std::string& screen) { sharedScreen() = screen; }

XvfbServer* XvfbServer::shared() {
    static std::unique_ptr<XvfbServer> server;
    // A failed start is remembered too, so later calls return null without another wait.
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto s = std::make_unique<XvfbServer>();
        std::string error;
        if (s->start(&error, sharedScreen())) {
            server = std::move(s);
            std::atexit([] { server.reset(); });
        } else {
            std::fprintf(stderr, "cannot start Xvfb: %s\n", error.c_str());
        }
    }
    return server.get();
}

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::start(std::string* error, const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    // The pipe is made without close-on-exec, so the child inherits the write end under the number
    // passed here as text.
    std::string fd_text = std::to_string(fds[1]);
    std::string fp = fontPath();
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd_text,     "-screen",
                                     "0",    screen,       "-nolisten", "tcp",
                                     "-fp",  fp,           "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Xvfb's chatter about missing keyboard files is noise in test logs.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp() returns the error number instead of setting errno, hence strerror(rc) below.
    int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy closed, the read below meets the end of the pipe if Xvfb dies early.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        pid_ = -1;
        *error = std::string("Xvfb: ") + std::strerror(rc);
        return false;
    }
    // Xvfb writes the display number followed by a newline once it accepts
    // connections.
    std::string number;
    struct pollfd p = {fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        // Each wait lasts up to 20 seconds; a timeout or an error leaves `number` without its
        // newline, which counts as failure below.
        if (poll(&p, 1, 20000) <= 0) break;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    auto nl = number.find('\n');
    if (nl == std::string::npos || nl == 0) {
        *error = "Xvfb did not report a display";
        stop();
        return false;
    }
    // The text 99 and a newline give :99.
    display_ = ":" + number.substr(0, nl);
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

void XvfbServer::stop() {
    // The test matters because kill() with -1 signals all processes it may reach. After waitpid()
    // has reaped the child, the reset makes a second stop() do nothing.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}
