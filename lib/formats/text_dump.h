// A font as a text picture for version control: one line per font value,
// property, comment and pixel row, the same font always giving the same
// text, so that `git diff` through a textconv driver shows which glyphs
// changed and how, and `git blame` who drew each row.
//
//   font -Misc-Fixed-Medium-R-Normal--15-140-75-75-C-90-ISO10646-1
//   size 14 75 75
//   ...
//   property FONT_ASCENT 12
//
//   glyph U+0041 A
//     advance 9 576
//     box 9x15+0-3
//     .........
//     ...##....
//     ..#..#... _
//
// Header and glyph lines start with a letter and picture rows with
// spaces, so that git's hunk headers name the glyph a change is in.
// Glyphs come in the comparison's order of places (edit/font_diff.h) and
// are drawn as it draws them (edit/glyph_picture.h): the row standing on
// the baseline ends in " _".
#pragma once

#include <cstdio>
#include <string>

#include "core/model.h"
#include "core/result.h"
#include "edit/font_diff.h"

// The font's lines before its glyphs, ending in a blank line.
std::string bdfFontHeaderTextDump(const BdfFont& font);

// The picture of one glyph of `font`, from its "glyph" line on, every line
// ending in a newline; `unicode` names its code as U+XXXX.
std::string bdfGlyphTextDump(const BdfFont& font, const BdfPlacedGlyph& glyph, bool unicode);

// Writes the whole picture; fails with the system's reason on a write
// error.
BdfStatus bdfWriteTextDump(std::FILE* file, const BdfFont& font);
