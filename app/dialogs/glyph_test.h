// The glyph test window: one window for all font editors, showing a line of
// glyphs picked in any of them (XvorlGlyphTest), with "Show Baseline" and
// "Draw Right To Left" toggles and Clear and Close buttons.
#pragma once

#include <X11/Intrinsic.h>

#include "bdf.h"

// Edit → Test Glyphs: pops the window down when it is up; otherwise makes
// it on first use and pops it up.
void ToggleGlyphTestWindow();
// Whether the window is up (marked open).
bool GlyphTestWindowOpen();
// The test line widget; null before the window was first opened.
Widget GlyphTestLineWidget();

// A glyph picked in a font editor: appended to the line while the window
// is open.
void AddGlyphToTestLine(const BdfFont* font, const BdfGlyph* glyph);
// A font grid's modification report (fontModified reason) for `font`, the
// font it shows now: the line's copies of that font's glyphs are brought up
// to date and those whose glyph is gone leave the line.
void GlyphTestFontModified(const BdfFont* font, int reason);
// `font` is about to be replaced or freed: its glyphs leave the line.
void GlyphTestForgetFont(const BdfFont* font);
