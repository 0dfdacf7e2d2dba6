// The parent's side of a test that runs a second X client in a forked
// child: two pipes, the child's "ready" byte, and at the end one command
// answered by a state report and the child's exit.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

class ChildProcess {
public:
    // Forks; the child runs `child(to_parent, from_parent)`, which must not
    // return.  False when the pipes or the fork fail.
    bool start(const std::function<void(int to_parent, int from_parent)>& child);
    // The first byte the child writes (its "ready"), or 0 when it wrote none.
    char ready();
    // Sends `command` ('Q' asks it to report and end), reads its state of
    // three numbers into `state` and waits for it; true when it reported
    // and ended with status 0.
    bool finish(char command, int32_t state[3]);
    ~ChildProcess();

private:
    pid_t pid_ = -1;
    int up_ = -1;    // child to parent
    int down_ = -1;  // parent to child
};
