// Makes fuzz seeds in the binary forms that no package ships, from real
// fonts:
//   seed_tool cliplist OUTDIR FONT.bdf...   FONTGRID_GLYPHLIST data of glyph runs
//   seed_tool bitmap OUTDIR FONT.bdf...     GLYPHEDIT_BITMAP data of single glyphs
//   seed_tool vfont OUT CONSOLEFONT         a Sun vfont holding the font's first 256 glyphs
//   seed_tool options OUT                   the library's configuration text, with
//                                           user property definitions
//   seed_tool otb OUT FONT.bdf              the OpenType bitmap font the writer makes
#include <cstdio>
#include <string>
#include <vector>

#include "bdf.h"
#include "core/io.h"
#include "edit/glyph_list_wire.h"
#include "formats/console.h"
#include "formats/otb.h"
#include "glyph/glyph_grid.h"

namespace {

// Succeeds only when every byte is written and the close succeeds too, since buffered data may
// reach the disk only at fclose.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the condition so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

// Reports a read or parse failure on stderr with the path and returns null, so callers only test
// the pointer and print nothing more.
BdfFontPtr loadBdf(const char* path) {
    BdfResult<std::vector<uint8_t>> bytes = bdfReadWholeFile(path);
    if (!bytes) {
        std::fprintf(stderr, "seed_tool: %s: %s\n", path, bytes.error().c_str());
        return nullptr;
    }
    BdfOptions options = bdfDefaultOptions();
    BdfMemorySource source(bytes.value());
    BdfResult<BdfFontPtr> font = bdfLoadFont(source, &options, nullptr, nullptr);
    if (!font) std::fprintf(stderr, "seed_tool: %s: %s\n", path, font.error().c_str());
    return font.take();
}

// Drops the directories, then everything from the first dot: "fonts/ter.v2.bdf" gives "ter". The
// directories must go first, or a dot in one of them would end the name early.
std::string baseName(const char* path) {
    std::string name = path;
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// A font that fails to load or has no encoded glyphs is skipped, and so is a range that yields
// nothing. The exit status is 0 as soon as one seed is written.
int glyphLists(const std::string& dir, int count, char** fonts) {
    int made = 0;
    for (int i = 0; i < count; ++i) {
        BdfFontPtr font = loadBdf(fonts[i]);
        if (!font || font->glyphs.empty()) continue;
        // The emptiness test above is what makes front() valid here.
        const long first = font->glyphs.front().encoding;
        // A short run from the start, the capitals, and one with gaps.
        const long ranges[][2] = {{first, first + 5}, {0x41, 0x5A}, {0x20, 0x7E}};
        for (const auto& range : ranges) {
            BdfGlyphList list;
            bdfCopyGlyphs(font.get(), range[0], range[1], &list, false);
            if (list.glyphs.empty()) continue;
            BdfResult<std::vector<uint8_t>> bytes = bdfEncodeGlyphList(list);
            if (!bytes) continue;
            char suffix[32];
            // The range goes into the file name so that one font's seeds stay apart: a font
            // starting at 0x20 gives "-0020-0025" for its first run.
            std::snprintf(suffix, sizeof suffix, "-%04lx-%04lx", range[0], range[1]);
            made += writeFile(dir + "/" + baseName(fonts[i]) + suffix, bytes.value());
        }
    }
    return made > 0 ? 0 : 1;
}

// Makes up to three seeds for each font, one for each code that gives a grid and clipboard data.
// As with the glyph lists, one written file is enough for success.
int bitmaps(const std::string& dir, int count, char** fonts) {
    int made = 0;
    for (int i = 0; i < count; ++i) {
        BdfFontPtr font = loadBdf(fonts[i]);
        if (!font) continue;
        for (long code : {0x41L, 0x67L, 0x40L}) {
            BdfGlyphGridPtr grid = bdfMakeGlyphGrid(font.get(), code, false).take();
            if (!grid) continue;
            // The whole glyph box lifted into the selection, as a copy in
            // the glyph editor does.
            bdfGridSetSelection(grid.get(), grid->glyph_x, grid->glyph_y, grid->glyph_bbx.width,
                                grid->glyph_bbx.height);
            std::vector<uint8_t> bytes = bdfGridClipboardData(grid.get());
            if (bytes.empty()) continue;
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "-%02lx", code);
            made += writeFile(dir + "/" + baseName(fonts[i]) + suffix, bytes);
        }
    }
    return made > 0 ? 0 : 1;
}

// Stores the low 16 bits of v, high byte first: 0x1234 becomes 12 34. Nothing grows here, so out
// must already reach past at + 1.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
}

// Builds a 10-byte header, a table of 10-byte entries indexed by character code, and then the
// bitmaps joined into one area.
int vfont(const char* out_path, const char* console_path) {
    BdfOptions options = bdfDefaultOptions();
    BdfResult<std::vector<uint8_t>> bytes = bdfReadWholeFile(console_path);
    // A read failure is carried into the same result type, so the single check below reports both
    // kinds of error.
    BdfResult<std::vector<BdfFontPtr>> loaded =
        bytes ? bdfLoadConsoleFont(bytes.value(), &options, nullptr, nullptr)
              : BdfResult<std::vector<BdfFontPtr>>(bdfFailure(bytes.error()));
    if (!loaded) {
        std::fprintf(stderr, "seed_tool: %s: %s\n", console_path, loaded.error().c_str());
        return 1;
    }
    const std::vector<BdfFontPtr> fonts = loaded.take();
    const BdfFont& font = *fonts.front();
    // Zero filling leaves the entry of any code without a glyph with size 0.
    std::vector<uint8_t> out(BDF_VFONT_BITMAP_OFFSET, 0);
    out[0] = 0x01;
    out[1] = 0x1E;
    put16(out, 4, font.bbx.width);
    put16(out, 6, font.bbx.height);
    std::vector<uint8_t> area;
    for (const BdfGlyph& g : font.glyphs) {
        // Offsets and sizes are 16-bit fields, so the loop ends at the first glyph that would take
        // the area past 65535 bytes, or whose code has no entry in the table.
        if (g.encoding > 255 || area.size() + g.bitmap.size() > 0xFFFF) break;
        // Code 65 has its entry at 10 + 650 = 660.
        const size_t entry = 10 + 10 * size_t(g.encoding);
        // The offset counts from the start of the bitmap area, not of the file, and must be taken
        // before this glyph's bitmap is appended below.
        put16(out, entry, uint32_t(area.size()));
        put16(out, entry + 2, uint32_t(g.bitmap.size()));
        out[entry + 4] = uint8_t(g.bbx.ascent);
        out[entry + 5] = uint8_t(g.bbx.descent);
        // Left and right are distances from the origin: a width of 8 with x_offset -1 gives 1 and
        // 7. A positive x_offset makes the left one negative, stored as its low byte.
        out[entry + 6] = uint8_t(-g.bbx.x_offset);
        out[entry + 7] = uint8_t(g.bbx.width + g.bbx.x_offset);
        put16(out, entry + 8, g.dwidth);
        area.insert(area.end(), g.bitmap.begin(), g.bitmap.end());
    }
    // The area's size is known only after the loop, so this header field is filled last.
    put16(out, 2, uint32_t(area.size()));
    out.insert(out.end(), area.begin(), area.end());
    return writeFile(out_path, out) ? 0 : 1;
}

int options(const char* out_path) {
    BdfOptions options = bdfDefaultOptions();
    options.bits_per_pixel = 2;
    options.eol = BDF_EOL_DOS;
    options.otf_flags = 2;
    // The new properties are not passed through the options but registered with the library, so
    // they must exist before bdfSaveOptions runs.
    bdfCreateProperty("_QUORVIN_SEED_ATOM", BDF_PROPERTY_ATOM);
    bdfCreateProperty("_QUORVIN_SEED_INTEGER", BDF_PROPERTY_INTEGER);
    bdfCreateProperty("_QUORVIN_SEED_CARDINAL", BDF_PROPERTY_CARDINAL);
    std::FILE* f = std::fopen(out_path, "w");
    if (!f) return 1;
    const bool ok = bdfSaveOptions(f, &options).ok();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}

// The output file is opened only once the conversion has succeeded, so a failure leaves an
// existing file as it was.
int otb(const char* out_path, const char* font_path) {
    BdfFontPtr font = loadBdf(font_path);
    if (!font) return 1;
    BdfResult<std::vector<uint8_t>> bytes = bdfMakeOtbFont(*font);
    if (!bytes) {
        std::fprintf(stderr, "seed_tool: %s: %s\n", font_path, bytes.error().c_str());
        return 1;
    }
    return writeFile(out_path, bytes.value()) ? 0 : 1;
}

}  // namespace

// Exits with 2 for a bad command line, 1 when the chosen mode fails and 0 on success.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // This mode takes no font, so it has to be matched before the check that asks for at least
    // four arguments.
    if (mode == "options" && argc == 3) return options(argv[2]);
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: seed_tool cliplist|bitmap OUTDIR FONT... | vfont|otb OUT FONT | options "
            "OUT\n");
        return 2;
    }
    // The fonts start at argv[3]: with two of them argc is 5 and the count passed is 2.
    if (mode == "cliplist") return glyphLists(argv[2], argc - 3, argv + 3);
    if (mode == "bitmap") return bitmaps(argv[2], argc - 3, argv + 3);
    if (mode == "vfont") return vfont(argv[2], argv[3]);
    if (mode == "otb") return otb(argv[2], argv[3]);
    std::fprintf(stderr, "seed_tool: unknown mode %s\n", argv[1]);
    return 2;
}
