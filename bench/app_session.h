// For the benchmarks that run the editor in their own process: handling
// what the server and the toolkit have pending, and timing a step with it.
#pragma once

#include <chrono>

#include "core/settings.h"

// Flushes to the server and handles every pending event, twice, so that
// what a step mapped is also exposed and drawn.
inline void pumpEditor() {
    for (int round = 0; round < 2; ++round) {
        XSync(XtDisplay(appState.toplevel), False);
        while (XtAppPending(appState.app)) XtAppProcessEvent(appState.app, XtIMAll);
    }
}

// The wall time of `step` and of what it leaves to draw, in seconds.
template <typename F>
double editorSeconds(F&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    pumpEditor();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
