/*
 * Two one-way pipes join the parent to a forked child, and the calls must come in order: start,
 * ready, finish. The pid stays set until the child has been waited for, so exactly one of finish
 * and the destructor reaps it.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

bool ChildProcess::start(const std::function<void(int, int)>& child) {
    int up[2], down[2];
    if (pipe(up) != 0) return false;
    if (pipe(down) != 0) {
        close(up[0]);
        close(up[1]);
        return false;
    }
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        close(up[0]);
        close(down[1]);
        child(up[1], down[0]);
        _exit(99);  // the child's function must not return
    }
    // If the parent kept this write end, its reads would block instead of seeing end of file once
    // the child died.
    close(up[1]);
    close(down[0]);
    up_ = up[0];
    down_ = down[1];
    return true;
}

char ChildProcess::ready() {
    char byte = 0;
    return read(up_, &byte, 1) == 1 ? byte : 0;
}

bool ChildProcess::finish(char command, int32_t state[3]) {
    bool reported = write(down_, &command, 1) == 1 &&
                    read(up_, state, 3 * sizeof(int32_t)) == ssize_t(3 * sizeof(int32_t));
    int status = 0;
    bool ended = waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    pid_ = -1;
    return reported && ended;
}

// The pipes close first so that a child still waiting for a command sees end of file before the
// wait begins.
ChildProcess::~ChildProcess() {
    if (up_ >= 0) close(up_);
    if (down_ >= 0) close(down_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}
