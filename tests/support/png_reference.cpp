/*
 * Decodes a PNG with ImageMagick's command line tools in two runs, identify for the size and
 * convert for the pixels, because raw RGBA output carries no dimensions.
 */
#include "png_reference.h"

#include <gtest/gtest.h>

#include <sstream>

#include "run_program.h"

bool haveImageMagick() { return haveProgram("convert") && haveProgram("identify"); }

std::optional<BdfImage> decodeWithImageMagick(const std::string& path) {
    RunResult size = runProgram("identify -format '%w %h' " + shellQuote("png:" + path),
                                Stderr::Captured);
    BdfImage image;
    std::istringstream words(size.out);
    if (size.status != 0 || !(words >> image.width >> image.height)) {
        ADD_FAILURE() << "identify " << path << ": " << size.err;
        return std::nullopt;
    }
    RunResult pixels = runProgram("convert " + shellQuote("png:" + path) + " -depth 8 rgba:-",
                                  Stderr::Captured);
    // The byte count ties the two runs together: a 3 x 2 image must give 24 bytes. Widening to
    // size_t first keeps the product from wrapping in 32 bits.
    if (pixels.status != 0 || pixels.out.size() != size_t{image.width} * image.height * 4) {
        ADD_FAILURE() << "convert " << path << " gave " << pixels.out.size()
                      << " bytes: " << pixels.err;
        return std::nullopt;
    }
    image.rgba.assign(pixels.out.begin(), pixels.out.end());
    return image;
}
