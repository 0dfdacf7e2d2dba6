// AngelCode BMFont in the format table: a .fnt descriptor (text, XML, JSON
// or binary) naming PNG pages beside it, read into a BDF font; written as
// the text form with one PNG page.
//
// Metrics: a character's image is its glyph's box (width, height), placed
// xoffset right of the pen and yoffset below the top of the line, whose
// baseline lies `base` below its top; xadvance is the advance.  The
// ascent of the font is `base`, its descent lineHeight - base.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/png_image.h"
#include "formats/bmfont_descriptor.h"
#include "formats/format_table.h"

// The largest page side read or written: a page of 8192 x 8192 RGBA pixels
// takes 256 MB while its glyphs are taken from it.
constexpr uint32_t BDF_BMF_MAX_PAGE_SIDE = 8192;

// 70 for a binary descriptor, 60 for the text, XML and JSON forms whose
// start is a BMFont tag, else 0.
int bdfProbeBmfont(std::span<const uint8_t> bytes);

// The file of page `name` of a descriptor in `directory` (empty: the
// current directory).  Names are relative to the descriptor's directory,
// with '/' or '\' between directories; a name that is empty, absolute
// ("/x", "C:x") or that leads out of the directory ("../x", "a/../../x")
// is refused, so that a descriptor never makes the reader open files
// elsewhere.
BdfResult<std::string> bdfBmfPagePath(std::string_view directory, std::string_view name);

// Gives the image of page `index`, named `file` by the descriptor.
using BdfBmfPageSource = std::function<BdfResult<BdfImage>(size_t index, const std::string& file)>;

// The font of a parsed descriptor, its glyphs taken from the pages that
// `pages` gives.  A page that cannot be read, a character outside its page
// or past Unicode's codes, and a descriptor read only in part are named in
// the font's messages, and make it partial; a descriptor of no character,
// or of none that could be read, is refused with the reason.
BdfResult<BdfLoadedFonts> bdfBuildBmfFont(const BdfBmfDescriptor& descriptor,
                                          const BdfBmfPageSource& pages,
                                          const BdfFormatOptions& options, BdfCallback callback,
                                          void* client_data);

// The format's reader: the descriptor's bytes, its pages read from
// `options.directory` (none when it is empty).
BdfResult<BdfLoadedFonts> bdfLoadBmfont(std::span<const uint8_t> bytes,
                                        const BdfFormatOptions& options, BdfCallback callback,
                                        void* client_data);

// What the writer makes of a font, without writing it: the text of the
// descriptor (naming `page_name`) and the page.  Fails, with the reason,
// for a font the format cannot hold.
struct BdfBmfOutput {
    std::string descriptor;
    BdfImage page;
};
BdfResult<BdfBmfOutput> bdfMakeBmfont(const BdfFont& font, const std::string& page_name,
                                      std::vector<std::string>* notes);

// The format's writer: the descriptor to `file`, then its page
// "STEM_0.png" (STEM: options.file_name without its extension) in
// options.directory, replaced as bdfReplaceFile replaces files.  Without
// a file name and a folder there is nowhere to put the page: refused.
BdfStatus bdfSaveBmfont(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                        BdfCallback callback, void* client_data, std::vector<std::string>* notes);

extern const BdfFormat BDF_FORMAT_BMFONT;
