// Times the glyph-list operations and the font-wide transforms on one font
// against reading that font, in one process: prints each operation's best
// time, its ratio to the best read time and whether it meets its target.
// Exit status 1 when a target is missed.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bdf.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Gives back null when the file can't be opened. The stream is closed here whatever the load
// returned, so callers have only the font pointer to test.
BdfFontPtr readFont(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    BdfOptions options = bdfDefaultOptions();
    BdfFontPtr font = bdfLoadFont(file, &options, nullptr, nullptr).take();
    std::fclose(file);
    return font;
}

// Best of `runs` timings of `operation`; `prepare` runs untimed before each.
double bestOf(int runs, const std::function<void()>& prepare,
              const std::function<void()>& operation) {
    // Starts above any real timing, so the first run always replaces it.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        // Runs before the clock is read, so the cost of setting up a font never counts towards the
        // operation.
        prepare();
        auto start = Clock::now();
        operation();
        best = std::min(best, millisecondsSince(start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FONT.bdf\n", argv[0]);
        return 2;
    }
    bdfInitLibrary();
    BdfFontPtr original;
    // Each run overwrites `original`, so the font of the third read is the one used from here on,
    // while the best of the three times becomes the divisor of every ratio below.
    double read_ms = bestOf(
        3, [] {}, [&] { original = readFont(argv[1]); });
    if (!original) {
        std::fprintf(stderr, "%s: cannot read the font\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu glyphs, read in %.1f ms (best of 3)\n", argv[1], original->glyphs.size(),
                read_ms);

    std::unique_ptr<BdfFont> font;
    // The operations edit the font in place. A new copy before each run makes all five runs start
    // from the same glyphs instead of the result of the run before.
    auto fresh = [&] { font = std::make_unique<BdfFont>(*original); };
    BdfGlyphList list;
    BdfGlyphList thousand;
    bdfCopyGlyphs(original.get(), 0, 65535, &thousand, false);
    // The `min` keeps `resize` from padding a font of fewer than 1000 glyphs with default-made
    // ones.
    thousand.glyphs.resize(std::min<size_t>(1000, thousand.glyphs.size()));
    thousand.start = 0;
    // The list was copied for 0..65535, so after the cut its range has to be set again to end at
    // the last glyph kept, or at 0 when there is none.
    thousand.end = thousand.glyphs.empty() ? 0 : thousand.glyphs.back().encoding;
    BdfGlyphList insert_list;
    bool resized = false;

    struct Measure {
        const char* name;
        double target;
        std::function<void()> prepare;
        std::function<void()> operation;
    } measures[] = {
        {"copy all + replace into an empty font", 0.25,
         [&] {
             font = std::make_unique<BdfFont>();
             font->bpp = original->bpp;
         },
         [&] {
             // Both halves are timed: copying out of the font and putting the list into the empty
             // one.
             bdfCopyGlyphs(original.get(), 0, 65535, &list, false);
             bdfReplaceGlyphs(font.get(), 0, &list, false);
         }},
        {"insert a 1000-glyph list at code 0", 0.25,
         [&] {
             fresh();
             // The insert gets a non-const pointer, so each run is handed its own copy and
             // `thousand` stays as built.
             insert_list = thousand;
         },
         [&] { bdfInsertGlyphs(font.get(), 0, &insert_list); }},
        {"delete a 10000-code range", 0.1, fresh,
         [&] { bdfDeleteGlyphs(font.get(), 0x4E00, 0x4E00 + 9999, false); }},
        {"rotate all glyphs by 30 degrees", 1.5, fresh,
         [&] { bdfRotateGlyphs(font.get(), 30, 0, 65535, nullptr, nullptr, false); }},
        {"shear all glyphs by 20 degrees", 1.5, fresh,
         [&] { bdfShearGlyphs(font.get(), 20, 0, 65535, nullptr, nullptr, false); }},
        {"embolden all glyphs", 3, fresh,
         [&] { bdfEmboldenGlyphs(font.get(), 0, 65535, nullptr, nullptr, false, &resized); }},
    };
    int status = 0;
    for (const auto& m : measures) {
        double ms = bestOf(5, m.prepare, m.operation);
        // A ratio makes the targets independent of the machine's speed: with a 40 ms read, a 3 ms
        // delete gives 0.075 and meets 0.1, while 5 ms gives 0.125 and misses.
        double ratio = ms / read_ms;
        bool meets = ratio <= m.target;
        if (!meets) status = 1;
        std::printf("%-40s %9.2f ms   ratio %.3f (target <= %g: %s)\n", m.name, ms, ratio, m.target,
                    meets ? "meets" : "MISSES");
    }
    // Sanity of what was measured: the replace copied every glyph.
    if (font && list.glyphs.size() != original->glyphs.size()) {
        std::fprintf(stderr, "copy produced %zu of %zu glyphs\n", list.glyphs.size(),
                     original->glyphs.size());
        status = 1;
    }
    return status;
}
