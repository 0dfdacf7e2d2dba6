// The settings record and the application-wide state.
//
// Everything runs on the toolkit's event-loop thread.  Questions and long
// operations run nested event loops, so callbacks of other windows can run
// while one waits; the busy counters of the editors keep such callbacks away
// from a font that an operation is still reading or writing.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdint>
#include <string>

#include "bdf.h"

inline constexpr int QUORVIN_COLOR_COUNT = 20;
// A colour cell not allocated yet.
inline constexpr Pixel QUORVIN_NO_PIXEL = ~Pixel(0);

struct AppSettings {
    std::string close_accelerator;       // empty: the default "Ctrl<Key>F4"
    std::string close_accelerator_text;  // empty: the default "Ctrl+F4"
    std::string unicode_name_file;       // empty: none
    std::string adobe_name_file;         // empty: none
    int32_t skip_blank_pages = 1;
    int32_t really_exit = 1;
    int32_t grid_overwrite_mode = 1;
    int32_t initial_glyph = -1;
    int32_t pixel_size = 10;
    int32_t resolution = 0;
    int32_t show_cap_height = 0;
    int32_t show_x_height = 0;
    int32_t font_grid_vertical = 0;
    int32_t power2 = 1;
    int32_t progress_bar = 1;
    int32_t percentage_only = 0;
    uint16_t colors[QUORVIN_COLOR_COUNT] = {};
    // Colour cells of the gray levels, handed to every font grid.  Pixel
    // (Xt's own type) so that the array is the grid's colour list itself.
    Pixel pixels[QUORVIN_COLOR_COUNT] = {};
    int32_t generate_sbit_metrics = 0;
    int32_t make_backups = 1;
    int32_t code_base = 16;
    BdfOptions font_options = {};
};

extern AppSettings appSettings;

// The built-in defaults of every field.
void SetDefaultSettings(AppSettings* settings);

struct AppState {
    XtAppContext app = nullptr;
    Widget toplevel = nullptr;
    std::string name = "quorvin";  // the toolkit's application name
    bool save_finished = true;
    bool exit_allowed = true;
    int nested_loops = 0;  // questions, save waits and operations running
    bool setup_saved = false;
};

extern AppState appState;
