// The import side of the OpenType benchmark: imports a face with
// bdfLoadOtfFont ROUNDS times at the given size and prints the fastest
// round in seconds and the glyph count.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/io.h"
#include "formats/otf.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FONT POINTS DPI ROUNDS\n", argv[0]);
        return 2;
    }
    BdfOptions options = bdfDefaultOptions();
    options.point_size = std::atoi(argv[2]);
    options.resolution_x = options.resolution_y = std::atoi(argv[3]);
    const int rounds = std::max(1, std::atoi(argv[4]));
    // The editor and the converter read the file whole and open the face
    // from memory.
    BdfResult<std::vector<uint8_t>> bytes = bdfReadWholeFile(argv[1]);
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    BdfFtFacePtr face =
        library && bytes ? bdfOtfOpenMemoryFace(library.get(), bytes.value(), 0).take() : nullptr;
    if (!face) {
        std::fprintf(stderr, "%s: FreeType cannot open it\n", argv[1]);
        return 1;
    }
    double best = 1e30;
    size_t glyphs = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(face.get(), 3, 1, &options, nullptr, nullptr);
        if (!loaded) {
            std::fprintf(stderr, "%s: %s\n", argv[1], loaded.error().c_str());
            return 1;
        }
        BdfFontPtr font = loaded.take();
        glyphs = font->glyphs.size();
        font.reset();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    std::printf("%.6f %zu\n", best, glyphs);
    return 0;
}
