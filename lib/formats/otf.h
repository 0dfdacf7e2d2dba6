// OpenType, TrueType and collection import through FreeType: faces, their
// character maps and names, and the rendering of a face into a 1-bit
// BdfFont.  The OpenType selection dialog and quorvin-convert both build
// on these functions.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"

// ---------------------------------------------------------------------------
// FreeType handles owned by unique_ptr.

struct BdfFtLibraryDeleter {
    void operator()(FT_Library library) const;
};
struct BdfFtFaceDeleter {
    void operator()(FT_Face face) const;
};
using BdfFtLibraryPtr = std::unique_ptr<FT_LibraryRec_, BdfFtLibraryDeleter>;
using BdfFtFacePtr = std::unique_ptr<FT_FaceRec_, BdfFtFaceDeleter>;

// A new FreeType library handle, or why FreeType cannot start (it cannot
// be loaded, naming it, or set up).  FreeType itself is loaded by the
// first call.
BdfResult<BdfFtLibraryPtr> bdfOtfNewLibrary();

// Opens face `face_index` of a font file held in memory.  The bytes must
// stay alive and unchanged while the face is open.  A failure gives
// FreeType's reason (bdfOtfErrorText).
BdfResult<BdfFtFacePtr> bdfOtfOpenMemoryFace(FT_Library library, std::span<const uint8_t> bytes,
                                             long face_index);

// A readable text for a FreeType error code.
std::string bdfOtfErrorText(FT_Error error);

// ---------------------------------------------------------------------------
// Names

// "Apple Unicode", "Macintosh", "ISO", "Microsoft", else "Unknown".
const char* bdfOtfPlatformName(int platform_id);
// The encoding's name for a platform ("ISO10646", "MacRoman", "Symbol" ...),
// "Unknown" for an id the platform does not list.  The maps that reach
// past U+FFFF carry the names the OpenType cmap table gives them: "Unicode
// full repertoire" (3,10) and (0,6), "Unicode 2.0 full repertoire" (0,4).
const char* bdfOtfEncodingName(int platform_id, int encoding_id);

// Looks up name `name_id` of the face's name table (Microsoft Unicode, then
// Microsoft Symbol, English; then Apple Unicode, language 0).  The text is
// the low byte of each UTF-16 unit; a unit above 0xFF becomes '?' and a
// control character a space, so that the text is safe in a BDF property.
// With `hyphens_to_spaces` every '-' becomes a space.  Returns the number of
// characters, 0 (and an empty text) when the face has no such name.
int bdfOtfName(FT_Face face, int name_id, int hyphens_to_spaces, std::string* text);

// Name ids used by the import and the selection dialog.
enum : int {
    BDF_OTF_NAME_NOTICE = 0,
    BDF_OTF_NAME_FAMILY = 1,
    BDF_OTF_NAME_SUBFAMILY = 2,
    BDF_OTF_NAME_FULL = 4,
    BDF_OTF_NAME_POSTSCRIPT = 6,
};

// ---------------------------------------------------------------------------
// Faces and character maps, as the selection dialog and --list show them.

struct BdfOtfCharmap {
    int platform_id = 0;
    int encoding_id = 0;
};

struct BdfOtfFaceInfo {
    long index = 0;                       // face index in the file
    std::string full_name;                // name 4 (hyphens kept), or "Unknown<index>"
    std::vector<BdfOtfCharmap> charmaps;  // in the face's order
};

// The face's character maps in order.
std::vector<BdfOtfCharmap> bdfOtfCharmaps(FT_Face face);
// Describes an open face (full name and character maps).
BdfOtfFaceInfo bdfOtfDescribeFace(FT_Face face, long index);

// True for the Unicode maps whose codes reach past U+FFFF: (3,10), (0,4)
// and (0,6).
bool bdfOtfIsFullRepertoire(int platform_id, int encoding_id);
// The map an import takes when none is chosen: the first the face has of
// (3,10), (0,4), (0,6), (3,1), (0,3), (0,2), (0,1), (0,0), so that a font
// with a full-repertoire map keeps its glyphs past U+FFFF.  False (and
// `map` unchanged) when the face has no Unicode map: glyph-index mode.
bool bdfOtfDefaultCharmap(FT_Face face, BdfOtfCharmap* map);

// Every face of a file in memory that FreeType can open; faces that fail
// to open are left out.  Fails with the reason when not even face 0 opens.
BdfResult<std::vector<BdfOtfFaceInfo>> bdfOtfListFaces(FT_Library library,
                                                       std::span<const uint8_t> bytes);

// How a font file in memory is cut short: a message naming the tables of
// face `face_index` that pass the end of the bytes, or empty when they all
// fit (or the bytes do not begin as an sfnt font).  FreeType's reason for
// refusing a cut file rarely says so.
std::string bdfOtfCutShort(std::span<const uint8_t> bytes, long face_index);

// ---------------------------------------------------------------------------
// Import

// Import flag: the options' otf_flags value that turns hinting off
// (FreeType's FT_LOAD_NO_HINTING).
constexpr int32_t BDF_OTF_NO_HINTING = 2;

// Stands for the face's default map (bdfOtfDefaultCharmap) as the
// platform and encoding of bdfLoadOtfFont.
constexpr int BDF_OTF_DEFAULT_MAP = -1;

// A face without outlines and with exactly one bitmap strike can only be
// read at that strike's size: sets the options' point size and resolutions
// to it and returns true.  The resolutions stay when they are equal and
// give the strike's pixel size at a whole point size; otherwise they
// become 72 dpi, where the point size is the pixel size.  False (options
// unchanged) for any other face.
bool bdfOtfUseSingleStrike(FT_Face face, BdfOptions* options);

// Renders every glyph of the face reachable through the chosen character
// map at the options' point size and resolutions, each cropped to its ink,
// and builds a font with XLFD properties.  Codes 0..0xFFFE become encoded
// glyphs; through a full-repertoire map, codes U+10000..U+10FFFF become
// unencoded glyphs that keep their code (BdfGlyph::wide_code), unless the
// options drop unencoded glyphs.  The map is the face's (platform_id,
// encoding_id) map, else its default map (also for BDF_OTF_DEFAULT_MAP),
// else none (glyph-index mode: glyph n gets code n).  Every glyph keeps
// its advance; the font is monowidth when all advances are equal.
//
// A face whose file ends inside its tables, or whose glyphs FreeType fails
// to load or render, gives a partial font (BdfFont::partial) with messages
// saying what is missing, as long as some glyph renders.  Fails with the
// reason when there is no face, the size is out of range, the face cannot
// be sized or no glyph of it renders.
BdfResult<BdfFontPtr> bdfLoadOtfFont(FT_Face face, int platform_id, int encoding_id,
                                     const BdfOptions* options, BdfCallback callback,
                                     void* client_data);

// sfnt-based files (TrueType, OpenType, collections, OpenType bitmap
// fonts, WOFF) in the format table, rendered through FreeType with the
// face, map and size of BdfOtfImportOptions; the font records its file in
// _TTF_FONTFILE.  Scores 30: below the formats with a magic number of
// their own, above guesses by size.  A file FreeType cannot open (one cut
// short) is still taken, so that the reading says why.
extern const BdfFormat BDF_FORMAT_OTF;

// True for bytes that start as an sfnt-based file does.
bool bdfOtfHasSfntSignature(std::span<const uint8_t> bytes);
