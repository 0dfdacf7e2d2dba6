// A private X server for one test process.  GUI tests run in parallel, so
// each process starts its own Xvfb (on a display number Xvfb picks itself)
// and X selections never cross between tests.
#pragma once

#include <sys/types.h>
#include <string>

class XvfbServer {
public:
    // The process's server, started on first use and stopped at exit.
    // Sets DISPLAY for the process and its children.  Fails the calling
    // test (returns null) when Xvfb cannot be started.
    static XvfbServer* shared();
    // The screen the shared server starts with ("WxHxDEPTH"; 24-bit
    // TrueColor unless a test asks before the first use, e.g. for an 8-bit
    // PseudoColor screen with writable colour cells).
    static void setSharedScreen(const std::string& screen);

    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer();

    // Starts Xvfb with the Debian X font directories on its font path.
    bool start(std::string* error, const std::string& screen = "1280x1024x24");
    void stop();
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
