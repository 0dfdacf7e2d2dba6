// What the PK and GF readers share: the reader record over one file, the
// specials between characters, the glyph builder and the font's finishing
// (box, spacing, XLFD size properties).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/io.h"
#include "core/model.h"

namespace bdf_tex {

constexpr uint8_t kPre = 247;
constexpr uint8_t kPkId = 89;
constexpr uint8_t kGfId = 131;

// A big-endian unsigned number of 1 to 4 bytes.
uint32_t readUnsigned(BdfByteReader& r, int bytes);
int32_t clampInt32(int64_t v);

// The geometry of one character as the file states it, before it is
// checked against what a BdfGlyph can hold.
struct CharBox {
    int64_t width = 0;
    int64_t height = 0;
    int64_t x_offset = 0;
    int64_t y_offset = 0;
};

// The command bytes of the specials, which differ between PK and GF.
struct SpecialCommands {
    uint8_t xxx1;
    uint8_t yyy;
    uint8_t no_op;
};

// The state of reading one PK or GF file into a font.
struct TexFontReader {
    TexFontReader(std::span<const uint8_t> bytes, const BdfOptions& options, BdfCallback callback,
                  void* client_data, bool gf);

    BdfByteReader r;
    const BdfOptions& options;
    BdfCallback callback;
    void* client_data;
    bool gf;
    BdfFontPtr font;
    int32_t file_size = 0;
    int32_t last_reported = -1;

    int32_t design_size = 0;
    int32_t hppp = 0;
    int32_t vppp = 0;
    std::string title;
    // Encoded code -> index in font->glyphs while loading (unsorted).
    std::unordered_map<int32_t, size_t> encoded_index;

    const char* formatName() const { return gf ? "GF" : "PK"; }

    // Characters met so far (kept or dropped), for the messages that say
    // where reading stopped.
    long characters = 0;
    // File offsets where each character's commands began (the specials
    // before its boc) and of its boc, by code, in file order: the GF
    // postamble points there.
    std::unordered_map<int32_t, std::vector<std::pair<size_t, size_t>>> character_starts;

    void report(int32_t reason, int32_t current);
    int32_t position() const { return clampInt32(static_cast<int64_t>(r.tell())); }
    void message(const char* format, long value);
    // A message on damage: the font then holds less than the file meant it
    // to, and is marked partial.
    void damage(const char* format, long value);
    void damage(const char* text);

    void readPreambleComment();
    // One comment line per text: line breaks and NULs inside become spaces.
    void addComment(std::span<const uint8_t> text);
    // Handles a text special whose length takes `length_bytes` bytes.
    bool readTextSpecial(int length_bytes);
    bool readValueSpecial();
    // Reads specials and no-ops; returns the next other command byte, or -1
    // at the end of the file (or inside a truncated special).
    int nextCommand(const SpecialCommands& commands);
    // The file ends inside a character or a special.
    void truncated();

    // Checks the stated geometry against what a glyph can hold.
    bool fits(const CharBox& box, long code);
    static BdfGlyph makeGlyph(const CharBox& box);
    // Stores a finished glyph under `code`.  A code that appears again
    // replaces the earlier glyph (GF files may ship a character twice; the
    // last one is the one their postamble points to).
    void store(BdfGlyph glyph, int64_t code);
    // After each character: the progress, and the messages for a raster cut
    // short.  False when reading stops there.
    bool characterDone(bool complete, long code);
    // Where the characters' commands began, for the postamble's pointers.
    void noteStart(int32_t code, size_t start, size_t boc);
    bool startsCharacter(int32_t code, int64_t offset) const;
    static uint16_t dwidthFromFixed(int32_t dx);
    static uint32_t resolution(int32_t pixels_per_point);

    // Sets the font box, spacing and properties from the glyphs read.
    void finish();
};

// The PK part: the sizes after the preamble comment, then the characters.
void readPkSizes(TexFontReader& reader);
void readPkCharacters(TexFontReader& reader);
// The GF part: the characters, then the postamble with the advances.
void readGfCharacters(TexFontReader& reader);

}  // namespace bdf_tex
