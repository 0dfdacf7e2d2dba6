// TeX GF fonts: the painted characters and the postamble with the advances.
#include <algorithm>

#include "formats/tex_common.h"

namespace bdf_tex {
namespace {

// GF command bytes.
constexpr uint8_t kGfPaint1 = 64;
constexpr uint8_t kGfBoc = 67;
constexpr uint8_t kGfBoc1 = 68;
constexpr uint8_t kGfEoc = 69;
constexpr uint8_t kGfSkip0 = 70;
constexpr uint8_t kGfNewRow0 = 74;
constexpr uint8_t kGfNewRowLast = 238;
constexpr uint8_t kGfXxx1 = 239;
constexpr uint8_t kGfYyy = 243;
constexpr uint8_t kGfNoOp = 244;
constexpr uint8_t kGfCharLoc = 245;
constexpr uint8_t kGfCharLoc0 = 246;
constexpr uint8_t kGfPost = 248;
constexpr uint8_t kGfPostPost = 249;

// Handed to nextCommand by the character loop. paintGf doesn't use them, so a special or no-op met
// inside a character takes its last branch and ends that character.
constexpr SpecialCommands kGfSpecials{kGfXxx1, kGfYyy, kGfNoOp};

// Executes the raster commands of one character up to eoc.  False when
// the file ends first.
bool paintGf(TexFontReader& reader, BdfGlyph* g, long code) {
    BdfByteReader& r = reader.r;
    const int64_t w = g ? g->bbx.width : 0, h = g ? g->bbx.height : 0;
    const uint32_t row_bytes = bdfRowBytes(static_cast<uint32_t>(w), 1);
    int64_t row = 0, column = 0;
    bool black = false;
    constexpr int64_t kFar = int64_t(1) << 40;  // beyond any box; no overflow
    for (;;) {
        if (!r.has(1)) return false;
        uint8_t c = r.u8();
        int64_t d = -1;
        if (c < kGfPaint1) {
            d = c;
        } else if (c < kGfBoc) {
            d = readUnsigned(r, c - kGfPaint1 + 1);
            if (!r.ok()) return false;
        } else if (c == kGfEoc) {
            return true;
        } else if (c >= kGfSkip0 && c < kGfNewRow0) {
            int64_t skip = readUnsigned(r, c - kGfSkip0);
            if (!r.ok()) return false;
            row = std::min(row + skip + 1, kFar);
            column = 0;
            black = false;
            continue;
        } else if (c >= kGfNewRow0 && c <= kGfNewRowLast) {
            row = std::min(row + 1, kFar);
            column = c - kGfNewRow0;
            black = true;
            continue;
        } else {
            // boc, boc1 or a command above 238 inside a character: the
            // character ends here and the command is read again between
            // characters.
            r.seek(r.tell() - 1);
            reader.damage("Character %ld ends without eoc.", code);
            return true;
        }
        if (black && row >= 0 && row < h) {
            int64_t from = std::max<int64_t>(column, 0), to = std::min(column + d, w);
            for (int64_t x = from; x < to; ++x)
                g->bitmap[row * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        column = std::min(column + d, kFar);
        black = !black;
    }
}

// After post_post: the pointer to post, the identification byte and four
// to seven bytes of 223 that end the file at a multiple of four bytes.
// That end is fixed by where the 223s start, so a file cut inside them is
// told from a whole one; bytes after it are not the font's and are left
// alone.
void readGfClosingBytes(TexFontReader& reader, size_t post) {
    BdfByteReader& r = reader.r;
    const uint32_t q = r.u32be();
    const uint8_t id = r.u8();
    const size_t fill = r.ok() ? ((r.tell() + 4 + 3) & ~size_t(3)) - r.tell() : 0;
    auto bytes = r.bytes(fill);
    if (!r.ok()) {
        reader.damage("The GF file ends inside its closing bytes after post_post.");
    } else if (q != post || id != kGfId ||
               !std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 223; })) {
        bdfAppendMessageF(reader.font.get(),
                          "The GF file's closing bytes are damaged (pointer %u to post at byte "
                          "%zu, identification %u).",
                          q, post, id);
        reader.font->partial = true;
    }
}

void readGfPostamble(TexFontReader& reader, size_t post) {
    BdfByteReader& r = reader.r;
    r.skip(4);  // pointer to the last eoc
    reader.design_size = r.s32be();
    r.skip(4);  // checksum
    reader.hppp = r.s32be();
    reader.vppp = r.s32be();
    r.skip(16);  // min_m, max_m, min_n, max_n
    if (!r.ok()) {
        reader.damage("The GF file ends inside its postamble.");
        return;
    }
    const int32_t point_size = reader.design_size / (1 << 20);
    const uint32_t resolution_x = TexFontReader::resolution(reader.hppp);
    for (;;) {
        if (!r.has(1)) {
            reader.damage("The GF file ends inside its postamble, before post_post.");
            return;
        }
        uint8_t c = r.u8();
        if (c == kGfPostPost) {
            readGfClosingBytes(reader, post);
            return;
        }
        if (c == kGfNoOp) continue;
        int64_t code = 0;
        uint16_t dwidth = 0;
        int32_t pointer = -1;
        if (c == kGfCharLoc) {
            code = r.u8();
            dwidth = TexFontReader::dwidthFromFixed(r.s32be());
            r.skip(8);  // dy, width
            pointer = r.s32be();
        } else if (c == kGfCharLoc0) {
            code = r.u8();
            dwidth = r.u8();
            r.skip(4);  // width
            pointer = r.s32be();
        } else {
            bdfAppendMessageF(reader.font.get(),
                              "Invalid GF postamble command %u at byte %zu; reading stops.", c,
                              r.tell() - 1);
            reader.font->partial = true;
            return;
        }
        if (!r.ok()) {
            reader.damage("The GF file ends inside its postamble.");
            return;
        }
        // The locator points to where the character's commands begin (its
        // boc or the specials before it); -1 gives no place.  One that
        // points elsewhere names a character the file does not hold there.
        if (pointer != -1 && !reader.startsCharacter(static_cast<int32_t>(code), pointer)) {
            bdfAppendMessageF(reader.font.get(),
                              "The postamble places character %ld at byte %ld, where the file "
                              "holds no such character.",
                              static_cast<long>(code), static_cast<long>(pointer));
            reader.font->partial = true;
        }
        auto it = reader.encoded_index.find(static_cast<int32_t>(code));
        if (it != reader.encoded_index.end()) {
            BdfGlyph& g = reader.font->glyphs[it->second];
            g.dwidth = dwidth;
            g.swidth = bdfComputeSwidth(dwidth, point_size, resolution_x);
        }
        reader.report(BDF_LOADING, reader.position());
    }
}

}  // namespace

void readGfCharacters(TexFontReader& reader) {
    BdfByteReader& r = reader.r;
    for (;;) {
        const size_t start = r.tell();
        int command = reader.nextCommand(kGfSpecials);
        if (command < 0) {
            reader.truncated();
            return;
        }
        const size_t at = r.tell() - 1;
        if (command == kGfPost) {
            readGfPostamble(reader, at);
            return;
        }
        int64_t code = 0, min_m = 0, max_m = 0, min_n = 0, max_n = 0;
        if (command == kGfBoc) {
            code = r.s32be() & 0xFF;
            r.skip(4);
            min_m = r.s32be();
            max_m = r.s32be();
            min_n = r.s32be();
            max_n = r.s32be();
        } else if (command == kGfBoc1) {
            code = r.u8();
            int64_t del_m = r.u8();
            max_m = r.u8();
            int64_t del_n = r.u8();
            max_n = r.u8();
            min_m = max_m - del_m;
            min_n = max_n - del_n;
        } else {
            bdfAppendMessageF(reader.font.get(),
                              "Invalid GF command %d at byte %zu; reading stops after %ld "
                              "characters.",
                              command, at, reader.characters);
            reader.font->partial = true;
            return;
        }
        if (!r.ok()) {
            reader.truncated();
            return;
        }
        reader.noteStart(static_cast<int32_t>(code), start, at);
        // An empty range (max below min) is an empty glyph.
        CharBox box;
        box.x_offset = min_m;
        box.width = std::max<int64_t>(max_m - min_m + 1, 0);
        box.height = std::max<int64_t>(max_n - min_n + 1, 0);
        box.y_offset = min_n;
        bool keep = reader.fits(box, static_cast<long>(code));
        BdfGlyph g;
        if (keep) g = TexFontReader::makeGlyph(box);
        bool complete = paintGf(reader, keep ? &g : nullptr, static_cast<long>(code));
        if (keep) reader.store(std::move(g), code);
        if (!reader.characterDone(complete, static_cast<long>(code))) return;
    }
}

}  // namespace bdf_tex
