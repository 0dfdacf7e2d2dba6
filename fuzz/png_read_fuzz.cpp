// The PNG reader on arbitrary bytes: a refusal with the file's name, or an
// image whose pixels fill its size; what it read writes and reads back the
// same.
#include <cstdio>
#include <string>

#include "core/png_image.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small limit keeps each run's memory small; the checks are the same.
    BdfResult<BdfImage> read = bdfReadPng({data, size}, "fuzz.png", 1024);
    if (!read) {
        FUZZ_CHECK(read.error().find("'fuzz.png'") != std::string::npos);
        return 0;
    }
    const BdfImage& image = read.value();
    FUZZ_CHECK(image.width > 0 && image.height > 0 && image.width <= 1024 && image.height <= 1024);
    FUZZ_CHECK(image.rgba.size() == size_t{image.width} * image.height * 4);
    std::FILE* file = std::tmpfile();
    if (!file) return 0;
    FUZZ_CHECK(bdfWritePng(file, image));
    std::vector<uint8_t> written(static_cast<size_t>(std::ftell(file)));
    std::rewind(file);
    FUZZ_CHECK(std::fread(written.data(), 1, written.size(), file) == written.size());
    std::fclose(file);
    BdfResult<BdfImage> again = bdfReadPng(written, "again.png", 1024);
    FUZZ_CHECK(again && again->width == image.width && again->height == image.height &&
               again->rgba == image.rgba);
    return 0;
}
