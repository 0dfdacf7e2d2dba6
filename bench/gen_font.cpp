// Writes a synthetic BDF font with one glyph for every code 0..65535 to
// standard output: proportional widths, varied boxes and deterministic
// pseudo-random bitmaps, for the read benchmark.
#include <cstdint>
#include <cstdio>
#include <string>

int main() {
    const int kGlyphs = 65536;
    const int kHeight = 18;
    std::FILE* out = stdout;
    std::fputs(
        "STARTFONT 2.1\n"
        "COMMENT Generated for the quorvin read benchmark\n"
        "FONT -Quorvin-Bench-Medium-R-Normal--18-180-75-75-P-100-ISO10646-1\n"
        "SIZE 18 75 75\n"
        "FONTBOUNDINGBOX 20 18 -1 -4\n"
        "STARTPROPERTIES 6\n"
        "FOUNDRY \"Quorvin\"\n"
        "FAMILY_NAME \"Bench\"\n"
        "PIXEL_SIZE 18\n"
        "POINT_SIZE 180\n"
        "FONT_ASCENT 14\n"
        "FONT_DESCENT 4\n"
        "ENDPROPERTIES\n",
        out);
    std::fprintf(out, "CHARS %d\n", kGlyphs);
    // A fixed seed makes every run write the same font. It must not be zero, because the shifts
    // and xors below would then yield zero for ever.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&state]() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    };
    for (int code = 0; code < kGlyphs; ++code) {
        // Code 21, for example, gets width 4 + 5 = 9, height 18, x offset -1 and dwidth 10, hence
        // swidth 720000 / 1350 = 533 and 2 bytes a row.
        int width = 4 + code % 16;        // 4..19 pixels
        int height = kHeight - code % 3;  // 16..18 rows
        int x_offset = code % 7 == 0 ? -1 : 0;
        int dwidth = width + 1;
        // SWIDTH as 72000 * dwidth / (point size * resolution).
        int swidth = 72000 * dwidth / (18 * 75);
        std::fprintf(out,
                     "STARTCHAR uni%04X\nENCODING %d\nSWIDTH %d 0\nDWIDTH %d 0\nBBX %d %d %d -4\n"
                     "BITMAP\n",
                     code, code, swidth, dwidth, width, height, x_offset);
        int row_bytes = (width + 7) / 8;
        for (int y = 0; y < height; ++y) {
            // One 64-bit number covers a row, as the widest glyph, 19 pixels, needs only 3 bytes.
            uint64_t bits = next();
            for (int b = 0; b < row_bytes; ++b) {
                unsigned byte = static_cast<unsigned>(bits >> (8 * b)) & 0xFF;
                // Clears the padding to the right of the glyph in the last byte. Width 9 leaves
                // one pixel there, so only 0x80 survives; at widths 8 and 16 there is no padding.
                if (b == row_bytes - 1 && width % 8) byte &= 0xFF << (8 - width % 8);
                std::fprintf(out, "%02X", byte);
            }
            std::fputc('\n', out);
        }
        std::fputs("ENDCHAR\n", out);
    }
    std::fputs("ENDFONT\n", out);
    // The stream's error flag stays set once a write has failed, so it is tested once here instead
    // of after every print.
    return std::ferror(out) ? 1 : 0;
}
