// Pieces of the settings dialogs (setup, other options, colours): titled
// frames, toggles, option menus and the checked number fields.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdint>
#include <vector>

// A frame across `form`, below `above` (at the top when null), titled
// `title` (no title when null).
Widget SettingsFrame(Widget form, const char* name, const char* title, Widget above);

// A toggle button whose changes call `changed` with `client_data`.
Widget SettingsToggle(Widget parent, const char* label, XtCallbackProc changed,
                      XtPointer client_data);

// An option menu: one push button per label, each calling `chosen` with
// `client_data` and its position in XmNuserData.
struct SettingsOptionMenu {
    Widget menu = nullptr;  // the option menu itself
    std::vector<Widget> items;
};
SettingsOptionMenu CreateSettingsOptionMenu(Widget parent, const char* name, const char* label,
                                            const std::vector<const char*>& labels,
                                            XtCallbackProc chosen, XtPointer client_data);
// Shows item `index` as chosen.
void ShowSettingsOption(const SettingsOptionMenu& menu, size_t index);
// The position an item was made with (from its XmNuserData).
long SettingsOptionIndex(Widget item);

// Reads a text field's number as the configuration file reads its values
// (decimal or 0x hexadecimal, blanks around it allowed) within [low, high].
// Text that is not a number, and a number out of range, are reported with
// the field's label; false then, and *value is left alone.
bool ReadSettingsNumber(Widget field, const char* label, int64_t low, int64_t high, int32_t* value);
