/*
 * Runs shell commands as child processes and collects their output and exit status. runProgram
 * sets up the child's standard streams, drains the pipes to their end and only then waits for the
 * child. The other functions build on it: they quote words for the command string, look programs
 * up, or start the converter that the environment names.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

// Reads both pipes until each reaches its end; -1 marks a closed one.
void drain(int out_fd, std::string* out, int err_fd, std::string* err) {
    struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* texts[2] = {out, err};
    char buffer[65536];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // Waiting on both pipes at once keeps a child that fills one from stalling while the
        // parent reads the other. poll skips negative descriptors, so a closed pipe, or one that
        // was -1 from the start, drops out.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // A hang-up can arrive with data still buffered, so it leads to a read like ordinary
            // input; the pipe is closed only when read returns 0 or really fails.
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[k]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[k].fd);
                fds[k].fd = -1;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
}

}  // namespace

RunResult runProgram(const std::string& command, Stderr stderr_to, const std::string& input) {
    RunResult result;
    int out_pipe[2], err_pipe[2] = {-1, -1};
    // Close-on-exec keeps the pipe's own descriptors out of the command, while the copies dup2
    // makes as 1 and 2 stay open there.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
    if (stderr_to == Stderr::Captured && pipe2(err_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    switch (stderr_to) {
        case Stderr::Merged:
            posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);
            break;
        case Stderr::Captured:
            posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
            break;
        case Stderr::Discarded:
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            break;
        case Stderr::Inherited:
            break;
    }
    std::string shell = "/bin/sh", flag = "-c", text = command;
    char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends before draining: while one is open the pipe never
    // reaches its end and drain would not return. After a failed spawn this lets drain finish at
    // once.
    close(out_pipe[1]);
    if (err_pipe[1] >= 0) close(err_pipe[1]);
    drain(out_pipe[0], &result.out, err_pipe[0], &result.err);
    if (spawned != 0) return result;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return result;
    // An exit with 3 gives 3; an end by signal 9 gives 137.
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.status = 128 + WTERMSIG(status);
    return result;
}

std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string shellWords(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words) {
        if (!out.empty()) out += ' ';
        out += shellQuote(word);
    }
    return out;
}

bool haveProgram(const std::string& name) {
    // dash's `command -v` accepts any existing file given by its path.
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
    return runProgram("command -v " + shellQuote(name), Stderr::Discarded).status == 0;
}

std::string converterPath() {
    const char* path = std::getenv("QUORVIN_CONVERT");
    return path ? path : "";
}

RunResult convert(const std::string& arguments, Stderr stderr_to, const std::string& input) {
    const std::string program = converterPath();
    if (program.empty()) return RunResult{};
    return runProgram(shellQuote(program) + " " + arguments, stderr_to, input);
}

std::string convertLibraries(const std::string& arguments) {
    RunResult run = runProgram("LD_DEBUG=libs " + shellQuote(converterPath()) + " " + arguments,
                               Stderr::Captured);
    std::string libraries;
    for (size_t at = 0; (at = run.err.find("calling init: ", at)) != std::string::npos;) {
        // Skips the 14 characters of the marker, leaving the path up to the line's end.
        at += 14;
        libraries += run.err.substr(at, run.err.find('\n', at) - at) + "\n";
    }
    return libraries;
}
