// Nested event loops: questions, save waits and long operations dispatch
// events while they wait.
#pragma once

#include "core/settings.h"

// Scope of a nested event loop (counts for ExitProgram).
struct NestedLoop {
    NestedLoop() { ++appState.nested_loops; }
    ~NestedLoop() { --appState.nested_loops; }
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;
};
