// Running other programs from tests: a shell command with its output and
// exit status captured, quoting for the shell, and quorvin-convert as built
// for the tests ($QUORVIN_CONVERT).
#pragma once

#include <string>
#include <vector>

// Where the command's standard error goes.
enum class Stderr {
    Merged,     // into `out`, mixed with standard output as it comes
    Captured,   // into `err`
    Discarded,  // to /dev/null
    Inherited,  // to the test's own standard error
};

struct RunResult {
    // The exit status; 128 + the signal number when a signal ended the
    // command (as the shell reports it); -1 when it could not be started.
    int status = -1;
    std::string out;
    std::string err;  // with Stderr::Captured only
};

// Runs `command` with /bin/sh -c, standard input read from `input`
// (/dev/null unless given), and waits for it to end.
RunResult runProgram(const std::string& command, Stderr stderr_to = Stderr::Merged,
                     const std::string& input = "/dev/null");

// `text` as one shell word.
std::string shellQuote(const std::string& text);
// The words quoted and joined by spaces.
std::string shellWords(const std::vector<std::string>& words);

// True when `name` is a program on PATH, or an executable file when it is
// a path.
bool haveProgram(const std::string& name);

// $QUORVIN_CONVERT, empty when it is not set.
std::string converterPath();
// Runs quorvin-convert with `arguments` (shell text: quote what needs it).
// Status -1 and no output when $QUORVIN_CONVERT is not set.
RunResult convert(const std::string& arguments, Stderr stderr_to = Stderr::Merged,
                  const std::string& input = "/dev/null");
// The shared libraries the dynamic loader initialises for quorvin-convert
// with `arguments` (LD_DEBUG=libs), one path a line.
std::string convertLibraries(const std::string& arguments);
