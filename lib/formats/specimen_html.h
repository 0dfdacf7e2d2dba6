// A specimen page of a font: one self-contained HTML file that carries the
// font as WOFF2 (base64 in its @font-face rule) and shows it at 1, 2 and 3
// times its pixel size, with its name, glyph count, properties and every
// character it has.
//
// Sizes and line heights are whole pixels, so that each font pixel covers
// whole screen pixels and the outlines, squares on the pixel grid, are
// drawn without gray edges; smoothing is turned off where a browser lets
// a page do that.  Everything taken from the font is HTML-escaped: the
// family name in CSS is the page's own, never the font's.  A short script
// tells whether the browser loaded the font (data-font-status on the page's
// status line: "loaded" or "failed").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"

// The line each size shows: the English pangram when the font has all its
// characters, else its first characters in code order.
std::u32string bdfSpecimenSample(const BdfFont& font);

// The page; fails with the font writer's reason for fonts it cannot hold.
// `notes` (when given) receives what the font could not keep.
BdfResult<std::string> bdfMakeSpecimenHtml(const BdfFont& font,
                                           std::vector<std::string>* notes = nullptr);

// `text` with &, <, >, " and ' written as character references.
std::string bdfHtmlEscape(std::string_view text);

// The specimen page output.
extern const BdfFormat BDF_FORMAT_SPECIMEN;
