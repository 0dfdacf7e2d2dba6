// libpng reports errors by calling back and jumping out with longjmp: each
// jump lands in a function of its own that holds only plain pointers and
// the state record (outside that frame), so no C++ object is skipped.
#include "core/png_image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

namespace {

// The largest block libpng may allocate, and how many ancillary chunks a
// read keeps.  libpng reads a chunk whole into a cleared buffer before it
// checks the CRC, and some versions do so whatever the chunk limit says:
// without a cap of our own a length field alone would ask for gigabytes.
// Its rows, zlib's window and the chunks worth keeping stay far below.
constexpr png_alloc_size_t kLibpngBlockLimit = 16 << 20;
constexpr png_uint_32 kChunkCountLimit = 256;

png_voidp allocateBlock(png_structp, png_alloc_size_t size) {
    return size > kLibpngBlockLimit ? nullptr : std::malloc(size);
}

void freeBlock(png_structp, png_voidp block) { std::free(block); }

// What the callbacks of one read or write share with the code that set
// them up.
struct PngState {
    std::span<const uint8_t> input;
    size_t offset = 0;
    std::FILE* output = nullptr;
    int write_errno = 0;
    bool out_of_memory = false;
    std::string message;
    // The row pointers of a read, here so that a jump leaves them to the
    // caller's frame.
    std::vector<png_bytep> rows;
};

PngState& stateOf(png_structp png) { return *static_cast<PngState*>(png_get_error_ptr(png)); }

void onError(png_structp png, png_const_charp message) {
    PngState& state = stateOf(png);
    // Only the first reason: libpng may report again while cleaning up.
    if (state.message.empty()) state.message = message ? message : "failed";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep data, size_t length) {
    PngState& state = *static_cast<PngState*>(png_get_io_ptr(png));
    if (length > state.input.size() - state.offset) png_error(png, "the file ends early");
    std::memcpy(data, state.input.data() + state.offset, length);
    state.offset += length;
}

void writeBytes(png_structp png, png_bytep data, size_t length) {
    PngState& state = *static_cast<PngState*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, state.output) != length) {
        state.write_errno = errno ? errno : EIO;
        png_error(png, "write error");
    }
}

void flushBytes(png_structp png) {
    PngState& state = *static_cast<PngState*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fflush(state.output) != 0) {
        state.write_errno = errno ? errno : EIO;
        png_error(png, "write error");
    }
}

// Reads the header, checks the size against `max_side`, then the pixels
// into `image`.  False with state.message (or state.out_of_memory) set on
// failure; an oversized image is left with its size set and no pixels.
bool decodePng(PngState& state, uint32_t max_side, BdfImage& image, bool& too_large) {
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, onError, onWarning,
                                               nullptr, allocateBlock, freeBlock);
    if (!png) {
        state.out_of_memory = true;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        state.out_of_memory = true;
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, readBytes);
    // The size is checked below with a message of our own.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Chunks unknown to libpng are skipped unread; known ancillary ones
    // (text, colour profiles) are kept few and small.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_chunk_malloc_max(png, kLibpngBlockLimit);
    png_set_chunk_cache_max(png, kChunkCountLimit);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    if (image.width > max_side || image.height > max_side) {
        too_large = true;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    const int color_type = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    if (!(color_type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(color_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = size_t{image.width} * 4;
    if (png_get_rowbytes(png, info) != stride || png_get_bit_depth(png, info) != 8)
        png_error(png, "unexpected sample layout");

    try {
        if (image.height > SIZE_MAX / stride) throw std::bad_alloc();
        image.rgba.assign(stride * image.height, 0);
        state.rows.resize(image.height);
    } catch (const std::bad_alloc&) {
        state.out_of_memory = true;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (uint32_t y = 0; y < image.height; ++y) state.rows[y] = image.rgba.data() + stride * y;
    png_read_image(png, state.rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// How an image is stored: a colour type, a bit depth and, for palettes,
// the colours by index.
struct PngEncoding {
    int color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    int bit_depth = 8;
    std::vector<uint32_t> palette;  // RGBA packed as R << 24 | G << 16 | B << 8 | A
    std::unordered_map<uint32_t, uint8_t> index;
};

uint32_t packedPixel(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

PngEncoding chooseEncoding(const BdfImage& image) {
    PngEncoding encoding;
    bool opaque = true, gray = true;
    const size_t pixels = size_t{image.width} * image.height;
    uint32_t previous = 0;
    bool have_previous = false;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &image.rgba[i * 4];
        opaque = opaque && p[3] == 0xFF;
        gray = gray && p[0] == p[1] && p[1] == p[2];
        const uint32_t colour = packedPixel(p);
        if (have_previous && colour == previous) continue;
        previous = colour;
        have_previous = true;
        if (encoding.palette.size() <= 256 && !encoding.index.contains(colour)) {
            encoding.index.emplace(colour, static_cast<uint8_t>(encoding.palette.size()));
            encoding.palette.push_back(colour);
        }
    }
    const size_t colours = encoding.palette.size();
    if (colours <= 16) {
        encoding.color_type = PNG_COLOR_TYPE_PALETTE;
        encoding.bit_depth = colours <= 2 ? 1 : colours <= 4 ? 2 : 4;
    } else if (opaque && gray) {
        encoding.color_type = PNG_COLOR_TYPE_GRAY;
    } else if (colours <= 256) {
        encoding.color_type = PNG_COLOR_TYPE_PALETTE;
    } else {
        encoding.color_type = opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    }
    if (encoding.color_type != PNG_COLOR_TYPE_PALETTE) {
        encoding.palette.clear();
        encoding.index.clear();
    }
    return encoding;
}

// One image row in the chosen encoding.
void encodeRow(const BdfImage& image, uint32_t y, const PngEncoding& encoding,
               std::vector<uint8_t>& row) {
    const uint8_t* pixels = image.rgba.data() + size_t{image.width} * 4 * y;
    std::fill(row.begin(), row.end(), 0);
    for (uint32_t x = 0; x < image.width; ++x) {
        const uint8_t* p = pixels + size_t{x} * 4;
        switch (encoding.color_type) {
            case PNG_COLOR_TYPE_PALETTE: {
                const unsigned value = encoding.index.at(packedPixel(p));
                const unsigned per_byte = 8 / encoding.bit_depth;
                const unsigned shift = 8 - encoding.bit_depth * (x % per_byte + 1);
                row[x / per_byte] |= static_cast<uint8_t>(value << shift);
                break;
            }
            case PNG_COLOR_TYPE_GRAY:
                row[x] = p[0];
                break;
            case PNG_COLOR_TYPE_RGB:
                std::memcpy(&row[size_t{x} * 3], p, 3);
                break;
            default:
                std::memcpy(&row[size_t{x} * 4], p, 4);
                break;
        }
    }
}

bool encodePng(PngState& state, const BdfImage& image, const PngEncoding& encoding,
               std::vector<uint8_t>& row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (!png) {
        state.out_of_memory = true;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        state.out_of_memory = true;
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, writeBytes, flushBytes);
    png_set_IHDR(png, info, image.width, image.height, encoding.bit_depth, encoding.color_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (encoding.color_type == PNG_COLOR_TYPE_PALETTE) {
        png_color colours[256];
        png_byte alpha[256];
        int last_translucent = -1;
        const int count = static_cast<int>(encoding.palette.size());
        for (int i = 0; i < count; ++i) {
            const uint32_t c = encoding.palette[i];
            colours[i] = {static_cast<png_byte>(c >> 24), static_cast<png_byte>(c >> 16),
                          static_cast<png_byte>(c >> 8)};
            alpha[i] = static_cast<png_byte>(c);
            if (alpha[i] != 0xFF) last_translucent = i;
        }
        png_set_PLTE(png, info, colours, count);
        if (last_translucent >= 0) png_set_tRNS(png, info, alpha, last_translucent + 1, nullptr);
    }
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y) {
        encodeRow(image, y, encoding, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    // Buffered bytes too: a full disk is reported here, not later.
    flushBytes(png);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

BdfResult<BdfImage> bdfReadPng(std::span<const uint8_t> bytes, const std::string& name_for_messages,
                               uint32_t max_side) {
    const std::string named = "'" + name_for_messages + "'";
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return bdfFailure(named + " is not a PNG image");
    PngState state;
    state.input = bytes;
    BdfImage image;
    bool too_large = false;
    if (decodePng(state, max_side, image, too_large)) return image;
    if (too_large)
        return bdfFailure(named + " is " + std::to_string(image.width) + " by " +
                          std::to_string(image.height) + " pixels, more than " +
                          std::to_string(max_side) + " on a side");
    if (state.out_of_memory) return bdfFailure("not enough memory to read " + named);
    return bdfFailure("cannot read the PNG image " + named + ": " + state.message);
}

BdfStatus bdfWritePng(std::FILE* file, const BdfImage& image) {
    if (image.width == 0 || image.height == 0) return bdfFailure("an image without pixels");
    if (image.width > PNG_UINT_31_MAX || image.height > PNG_UINT_31_MAX ||
        image.rgba.size() != size_t{image.width} * image.height * 4)
        return bdfFailure("an image whose pixels do not match its size");
    PngState state;
    state.output = file;
    std::vector<uint8_t> row;
    const PngEncoding encoding = chooseEncoding(image);
    row.resize(size_t{image.width} * 4);
    if (encodePng(state, image, encoding, row)) return {};
    if (state.write_errno) return bdfFailure(std::strerror(state.write_errno));
    if (state.out_of_memory) return bdfFailure("not enough memory to write the PNG image");
    return bdfFailure("cannot write the PNG image: " + state.message);
}
