// TeX PK fonts: the sizes after the preamble and the packed characters.
#include <algorithm>
#include <vector>

#include "formats/tex_common.h"

namespace bdf_tex {
namespace {

// PK command bytes between characters.
constexpr uint8_t kPkXxx1 = 240;
constexpr uint8_t kPkYyy = 244;
constexpr uint8_t kPkPost = 245;
constexpr uint8_t kPkNoOp = 246;

constexpr SpecialCommands kPkSpecials{kPkXxx1, kPkYyy, kPkNoOp};

// Nybble stream over the raster of one character.
struct Nybbles {
    BdfByteReader* r;
    bool high = true;
    uint8_t byte = 0;
    bool failed = false;
    int next() {
        if (high) {
            if (!r->has(1)) {
                failed = true;
                return 0;
            }
            byte = r->u8();
            high = false;
            return byte >> 4;
        }
        high = true;
        return byte & 15;
    }
};

// Value of a packed number whose first nybble is `i` (not 14 or 15).
// Saturates instead of overflowing on absurd zero prefixes.
int64_t packedValue(Nybbles& in, int i, int dyn_f) {
    if (i == 0) {
        int zeros = 0;
        int j;
        do {
            j = in.next();
            if (in.failed) return 0;
            ++zeros;
        } while (j == 0);
        // j is the first non-zero nybble of a (zeros + 1)-nybble number.
        // `zeros` zero nybbles are followed by zeros + 1 value nybbles,
        // the first of which is j.
        int64_t value = j;
        for (int k = 0; k < zeros; ++k) {
            int d = in.next();
            if (in.failed) return 0;
            if (value < (int64_t(1) << 40)) value = value * 16 + d;
        }
        return value - 15 + (13 - dyn_f) * 16 + dyn_f;
    }
    if (i <= dyn_f) return i;
    int d = in.next();
    if (in.failed) return 0;
    return (i - dyn_f - 1) * 16 + d + dyn_f + 1;
}

// A packed number that is itself a repeat count (after nybble 14).
int64_t readPackedNumber(Nybbles& in, int dyn_f) {
    int i = in.next();
    if (in.failed) return 0;
    if (i == 14 || i == 15) return 1;  // malformed: a repeat of a repeat
    return packedValue(in, i, dyn_f);
}

// Decodes the run-length raster.  False when the data ran out first.
bool decodePkRuns(BdfByteReader& r, BdfGlyph& g, int dyn_f, bool black) {
    const uint32_t w = g.bbx.width, h = g.bbx.height;
    const uint32_t row_bytes = bdfRowBytes(w, 1);
    Nybbles in{&r};
    std::vector<uint8_t> row(row_bytes, 0);
    uint32_t rows_done = 0;
    uint32_t column = 0;
    int64_t repeat = 0;
    // Every packed number takes at least one nybble, so the loop is
    // bounded by the bytes of the file as well as by the rows.
    while (rows_done < h) {
        // Packed number, with repeat-count prefixes 14 and 15.
        int64_t count = 0;
        for (;;) {
            int i = in.next();
            if (in.failed) return false;
            if (i == 15) {
                repeat = 1;
                continue;
            }
            if (i == 14) {
                repeat = readPackedNumber(in, dyn_f);
                if (in.failed) return false;
                continue;
            }
            count = packedValue(in, i, dyn_f);
            if (in.failed) return false;
            break;
        }
        while (count > 0 && rows_done < h) {
            uint32_t room = w - column;
            uint32_t take = count < room ? static_cast<uint32_t>(count) : room;
            if (black)
                for (uint32_t x = column; x < column + take; ++x)
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            column += take;
            count -= take;
            if (column == w) {
                // The row is complete: write it once plus its repeats.
                int64_t copies = 1 + std::max<int64_t>(repeat, 0);
                for (int64_t c = 0; c < copies && rows_done < h; ++c, ++rows_done)
                    std::copy(
                        row.begin(), row.end(),
                        g.bitmap.begin() + static_cast<std::ptrdiff_t>(rows_done) * row_bytes);
                repeat = 0;
                column = 0;
                std::fill(row.begin(), row.end(), 0);
            }
        }
        black = !black;
    }
    return true;
}

// Bit-mapped raster: w * h bits, rows not padded.
bool decodePkBits(BdfByteReader& r, BdfGlyph& g) {
    const uint32_t w = g.bbx.width, h = g.bbx.height;
    const uint32_t row_bytes = bdfRowBytes(w, 1);
    const uint64_t bits = uint64_t(w) * h;
    const size_t need = static_cast<size_t>((bits + 7) / 8);
    size_t have = std::min(need, r.remaining());
    auto src = r.bytes(have);
    for (uint64_t b = 0; b < std::min<uint64_t>(bits, uint64_t(have) * 8); ++b)
        if (src[b / 8] & (0x80 >> (b % 8))) {
            uint32_t y = static_cast<uint32_t>(b / w), x = static_cast<uint32_t>(b % w);
            g.bitmap[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    return have == need;
}

}  // namespace

void readPkSizes(TexFontReader& reader) {
    BdfByteReader& r = reader.r;
    if (!r.ok()) return;
    reader.design_size = r.s32be();
    r.skip(4);  // checksum
    reader.hppp = r.s32be();
    reader.vppp = r.s32be();
    if (!r.ok()) reader.damage("The PK file ends inside its preamble.");
}

void readPkCharacters(TexFontReader& reader) {
    BdfByteReader& r = reader.r;
    for (;;) {
        int command = reader.nextCommand(kPkSpecials);
        if (command < 0) {
            if (!r.ok())
                reader.truncated();
            else
                reader.damage("The PK file ends without its postamble, after %ld characters.",
                              reader.characters);
            return;
        }
        if (command == kPkPost) return;
        if (command >= 240) {
            bdfAppendMessageF(reader.font.get(),
                              "Invalid PK command %d at byte %zu; reading stops after %ld "
                              "characters.",
                              command, r.tell() - 1, reader.characters);
            reader.font->partial = true;
            return;
        }
        const uint8_t flag = static_cast<uint8_t>(command);
        const int dyn_f = flag >> 4;
        const bool black = (flag & 8) != 0;
        const int form = flag & 7;
        // The packet length counts the bytes after the character code.
        int64_t code = 0, packet_end = 0;
        uint16_t dwidth = 0;
        CharBox box;
        int64_t hoff = 0, voff = 0;
        if (form < 4) {
            uint32_t pl = (uint32_t(flag & 3) << 8) | r.u8();
            code = r.u8();
            packet_end = int64_t(r.tell()) + pl;
            r.skip(3);
            dwidth = r.u8();
            box.width = r.u8();
            box.height = r.u8();
            hoff = r.s8();
            voff = r.s8();
        } else if (form < 7) {
            uint32_t pl = (uint32_t(flag & 3) << 16) | r.u16be();
            code = r.u8();
            packet_end = int64_t(r.tell()) + pl;
            r.skip(3);
            dwidth = r.u16be();
            box.width = r.u16be();
            box.height = r.u16be();
            hoff = r.s16be();
            voff = r.s16be();
        } else {
            uint32_t pl = r.u32be();
            code = r.s32be();
            packet_end = int64_t(r.tell()) + pl;
            r.skip(4);
            dwidth = TexFontReader::dwidthFromFixed(r.s32be());
            r.skip(4);
            box.width = r.u32be();
            box.height = r.u32be();
            hoff = r.s32be();
            voff = r.s32be();
        }
        if (!r.ok()) {
            reader.truncated();
            return;
        }
        box.x_offset = -hoff;
        box.y_offset = voff - box.height + 1;
        if (!reader.fits(box, static_cast<long>(code))) {
            // The raster of a glyph we cannot hold is skipped by its
            // packet length.
            if (packet_end < int64_t(r.tell()) || !r.seek(static_cast<size_t>(packet_end))) {
                reader.truncated();
                return;
            }
            ++reader.characters;
            continue;
        }
        BdfGlyph g = TexFontReader::makeGlyph(box);
        g.dwidth = dwidth;
        bool complete = true;
        if (box.width > 0 && box.height > 0)
            complete = dyn_f == 14 ? decodePkBits(r, g) : decodePkRuns(r, g, dyn_f, black);
        reader.store(std::move(g), code);
        if (!reader.characterDone(complete, static_cast<long>(code))) return;
        // The packet length and the raster must end at the same byte: where
        // they do not, one of them is damaged and the next command is not
        // where either says.
        if (packet_end != int64_t(r.tell())) {
            bdfAppendMessageF(reader.font.get(),
                              "Character %ld: its raster ends at byte %zu but its packet at byte "
                              "%lld; reading stops.",
                              static_cast<long>(code), r.tell(),
                              static_cast<long long>(packet_end));
            reader.font->partial = true;
            return;
        }
    }
}

}  // namespace bdf_tex
