// Writing a font as BMFont (the text descriptor and its PNG page) against
// reading it as BDF, in one process: best of `runs` each, in milliseconds,
// and the glyphs read back from the BMFont files counted.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bdf.h"
#include "core/replace_file.h"
#include "formats/bmfont.h"

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    // Converting to a double count of milliseconds keeps the fraction, so a span of 1500
    // microseconds comes back as 1.5.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s FONT.bdf OUTPUT_DIR [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string input = argv[1], dir = argv[2];
    // A RUNS of 0, a negative one or plain text becomes 1, so both loops run at least once. The
    // code after them relies on that: it dereferences `font` and reads `back`.
    const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 3;
    bdfInitLibrary();
    double best_read = 1e30, best_write = 1e30;
    BdfFontPtr font;
    for (int run = 0; run < runs; ++run) {
        std::FILE* file = std::fopen(input.c_str(), "rb");
        if (!file) {
            std::perror(input.c_str());
            return 1;
        }
        // The clock starts once the file is open, so this figure covers the load alone, while the
        // read-back further down times its open as well.
        auto start = std::chrono::steady_clock::now();
        BdfFontPtr read = bdfLoadFont(file, nullptr, nullptr, nullptr).take();
        best_read = std::min(best_read, millisecondsSince(start));
        std::fclose(file);
        if (!read) {
            std::fprintf(stderr, "%s: not a BDF font\n", input.c_str());
            return 1;
        }
        // release() gives up ownership without freeing, so the move below has no old font to
        // destroy. Memory therefore grows by one font per run.
        if (font) font.release();  // left to the end of the process, as the converter does
        font = std::move(read);

        BdfFormatOptions options;
        options.directory = dir;
        options.file_name = "font.fnt";
        // Carries the writer's own message out of the callback. It stays empty if the callback
        // never runs, and the failure report then falls back on the error of the replacement.
        std::string refusal;
        start = std::chrono::steady_clock::now();
        BdfStatus written = bdfReplaceFile(dir + "/font.fnt", [&](std::FILE* out) {
            BdfStatus status = bdfSaveBmfont(out, *font, options, nullptr, nullptr, nullptr);
            refusal = status.error();
            return status.ok();
        });
        best_write = std::min(best_write, millisecondsSince(start));
        if (!written) {
            std::fprintf(stderr, "writing BMFont failed: %s\n",
                         refusal.empty() ? written.error().c_str() : refusal.c_str());
            return 1;
        }
    }
    // Where the time goes: the page and descriptor made in memory, the page
    // encoded.
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> notes;
    BdfResult<BdfBmfOutput> made = bdfMakeBmfont(*font, "font_0.png", &notes);
    const double make_ms = millisecondsSince(start);
    if (!made) return 1;
    std::FILE* png = std::fopen((dir + "/phase.png").c_str(), "wb");
    if (!png) return 1;
    start = std::chrono::steady_clock::now();
    const bool encoded = bdfWritePng(png, made->page).ok();
    std::fclose(png);
    // Taken after fclose, so flushing the buffered end of the PNG counts as encoding time.
    const double png_ms = millisecondsSince(start);
    if (!encoded) return 1;
    // Goes to stderr, which leaves stdout with just the line of results.
    std::fprintf(stderr, "made in memory %.1f ms (page %ux%u), PNG encoded %.1f ms\n", make_ms,
                 made->page.width, made->page.height, png_ms);

    // The files read back (best of `runs`, the descriptor read from disk
    // each time) hold every glyph.
    double best_read_back = 1e30;
    BdfResult<BdfLoadedFonts> back = bdfFailure("not read");
    for (int run = 0; run < runs; ++run) {
        start = std::chrono::steady_clock::now();
        std::FILE* file = std::fopen((dir + "/font.fnt").c_str(), "rb");
        if (!file) return 1;
        std::vector<uint8_t> bytes;
        BdfFileSource source(file);
        BdfStatus read = bdfReadAll(source, &bytes);
        std::fclose(file);
        if (!read) return 1;
        BdfFormatOptions options;
        options.directory = dir;
        options.file_name = "font.fnt";
        // Glyphs without an encoding must be kept here, because the final count adds them to the
        // encoded ones.
        options.font.keep_unencoded = 1;
        back = bdfLoadBmfont(bytes, options, nullptr, nullptr);
        best_read_back = std::min(best_read_back, millisecondsSince(start));
    }
    // A font that loaded only in part counts as a failure too, since its glyph count would mean
    // nothing.
    if (!back || back->fonts.empty() || back->fonts[0].font->partial) {
        std::fprintf(stderr, "the BMFont files do not read back: %s\n", back.error().c_str());
        return 1;
    }
    const BdfFont& again = *back->fonts[0].font;
    // Best read, write and read-back times, then the glyph counts of the source and of the font
    // read back. The counts are printed, not compared, so a difference leaves the exit status at
    // 0.
    std::printf("%.1f %.1f %.1f %zu %zu\n", best_read, best_write, best_read_back,
                font->glyphs.size() + font->unencoded.size(),
                again.glyphs.size() + again.unencoded.size());
    font.release();
    return 0;
}
