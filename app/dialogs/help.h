// The help window, one for all editors: the list of help topics beside the
// text of the topic chosen.
#pragma once

#include <X11/X.h>

#include <cstddef>
#include <span>

struct HelpTopic {
    const char* label;  // in the Help menu and the window's list
    KeySym mnemonic;    // of its Help menu item
    const char* text;
};

// The topics in menu order (help_texts.cpp).
std::span<const HelpTopic> HelpTopics();

// Shows topic `index` of HelpTopics(), building the window on first use.
void ShowHelp(size_t index);
