// libpng reports errors by calling back and jumping out with longjmp: each
// jump lands in a function of its own that holds only plain pointers and
// the state record (outside that frame), so no C++ object is skipped.
#include "core/png_image.h"

#include <png.h>
#include <csetjmp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "core/compression.h"
#include "core/shared_library.h"

namespace {

// libpng is loaded when a picture is first read or written (a program that
// never does starts without it).
struct PngApi {
    decltype(&::png_create_info_struct) png_create_info_struct;
    decltype(&::png_create_read_struct_2) png_create_read_struct_2;
    decltype(&::png_create_write_struct) png_create_write_struct;
    decltype(&::png_destroy_read_struct) png_destroy_read_struct;
    decltype(&::png_destroy_write_struct) png_destroy_write_struct;
    decltype(&::png_error) png_error;
    decltype(&::png_get_bit_depth) png_get_bit_depth;
    decltype(&::png_get_color_type) png_get_color_type;
    decltype(&::png_get_error_ptr) png_get_error_ptr;
    decltype(&::png_get_image_height) png_get_image_height;
    decltype(&::png_get_image_width) png_get_image_width;
    decltype(&::png_get_io_ptr) png_get_io_ptr;
    decltype(&::png_get_rowbytes) png_get_rowbytes;
    decltype(&::png_get_valid) png_get_valid;
    decltype(&::png_longjmp) png_longjmp;
    decltype(&::png_read_image) png_read_image;
    decltype(&::png_read_info) png_read_info;
    decltype(&::png_read_update_info) png_read_update_info;
    decltype(&::png_set_IHDR) png_set_IHDR;
    decltype(&::png_set_PLTE) png_set_PLTE;
    decltype(&::png_set_chunk_cache_max) png_set_chunk_cache_max;
    decltype(&::png_set_chunk_malloc_max) png_set_chunk_malloc_max;
    decltype(&::png_set_expand) png_set_expand;
    decltype(&::png_set_filler) png_set_filler;
    decltype(&::png_set_gray_to_rgb) png_set_gray_to_rgb;
    decltype(&::png_set_interlace_handling) png_set_interlace_handling;
    decltype(&::png_set_keep_unknown_chunks) png_set_keep_unknown_chunks;
    decltype(&::png_set_longjmp_fn) png_set_longjmp_fn;
    decltype(&::png_set_read_fn) png_set_read_fn;
    decltype(&::png_set_scale_16) png_set_scale_16;
    decltype(&::png_set_tRNS) png_set_tRNS;
    decltype(&::png_set_user_limits) png_set_user_limits;
    decltype(&::png_set_write_fn) png_set_write_fn;
    decltype(&::png_sig_cmp) png_sig_cmp;
    decltype(&::png_write_chunk) png_write_chunk;
    decltype(&::png_write_end) png_write_end;
    decltype(&::png_write_info) png_write_info;
    decltype(&::png_write_row) png_write_row;
};

const BdfLibraryApi<PngApi>& pngApi() {
    static const BdfLibraryApi<PngApi> api(QUORVIN_PNG_SONAME, "PNG images",
                                           [](BdfSymbolBinder& b, PngApi& a) {
                                               BDF_BIND_SYMBOL(b, a, png_create_info_struct);
                                               BDF_BIND_SYMBOL(b, a, png_create_read_struct_2);
                                               BDF_BIND_SYMBOL(b, a, png_create_write_struct);
                                               BDF_BIND_SYMBOL(b, a, png_destroy_read_struct);
                                               BDF_BIND_SYMBOL(b, a, png_destroy_write_struct);
                                               BDF_BIND_SYMBOL(b, a, png_error);
                                               BDF_BIND_SYMBOL(b, a, png_get_bit_depth);
                                               BDF_BIND_SYMBOL(b, a, png_get_color_type);
                                               BDF_BIND_SYMBOL(b, a, png_get_error_ptr);
                                               BDF_BIND_SYMBOL(b, a, png_get_image_height);
                                               BDF_BIND_SYMBOL(b, a, png_get_image_width);
                                               BDF_BIND_SYMBOL(b, a, png_get_io_ptr);
                                               BDF_BIND_SYMBOL(b, a, png_get_rowbytes);
                                               BDF_BIND_SYMBOL(b, a, png_get_valid);
                                               BDF_BIND_SYMBOL(b, a, png_longjmp);
                                               BDF_BIND_SYMBOL(b, a, png_read_image);
                                               BDF_BIND_SYMBOL(b, a, png_read_info);
                                               BDF_BIND_SYMBOL(b, a, png_read_update_info);
                                               BDF_BIND_SYMBOL(b, a, png_set_IHDR);
                                               BDF_BIND_SYMBOL(b, a, png_set_PLTE);
                                               BDF_BIND_SYMBOL(b, a, png_set_chunk_cache_max);
                                               BDF_BIND_SYMBOL(b, a, png_set_chunk_malloc_max);
                                               BDF_BIND_SYMBOL(b, a, png_set_expand);
                                               BDF_BIND_SYMBOL(b, a, png_set_filler);
                                               BDF_BIND_SYMBOL(b, a, png_set_gray_to_rgb);
                                               BDF_BIND_SYMBOL(b, a, png_set_interlace_handling);
                                               BDF_BIND_SYMBOL(b, a, png_set_keep_unknown_chunks);
                                               BDF_BIND_SYMBOL(b, a, png_set_longjmp_fn);
                                               BDF_BIND_SYMBOL(b, a, png_set_read_fn);
                                               BDF_BIND_SYMBOL(b, a, png_set_scale_16);
                                               BDF_BIND_SYMBOL(b, a, png_set_tRNS);
                                               BDF_BIND_SYMBOL(b, a, png_set_user_limits);
                                               BDF_BIND_SYMBOL(b, a, png_set_write_fn);
                                               BDF_BIND_SYMBOL(b, a, png_sig_cmp);
                                               BDF_BIND_SYMBOL(b, a, png_write_chunk);
                                               BDF_BIND_SYMBOL(b, a, png_write_end);
                                               BDF_BIND_SYMBOL(b, a, png_write_info);
                                               BDF_BIND_SYMBOL(b, a, png_write_row);
                                           });
    return api;
}

// The functions, once an entry point has seen them loaded.
const PngApi& lib() { return *pngApi().get(); }

// Where libpng's errors jump to (what the png_jmpbuf macro gives).
jmp_buf& jumpTarget(png_structp png) {
    return *lib().png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf));
}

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
    // Where a write goes when there is no file.
    std::vector<uint8_t>* memory = nullptr;
    int write_errno = 0;
    bool out_of_memory = false;
    std::string message;
    // The row pointers of a read, here so that a jump leaves them to the
    // caller's frame.
    std::vector<png_bytep> rows;
};

PngState& stateOf(png_structp png) { return *static_cast<PngState*>(lib().png_get_error_ptr(png)); }

void onError(png_structp png, png_const_charp message) {
    PngState& state = stateOf(png);
    // Only the first reason: libpng may report again while cleaning up.
    if (state.message.empty()) state.message = message ? message : "failed";
    lib().png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep data, size_t length) {
    PngState& state = *static_cast<PngState*>(lib().png_get_io_ptr(png));
    if (length > state.input.size() - state.offset) lib().png_error(png, "the file ends early");
    std::memcpy(data, state.input.data() + state.offset, length);
    state.offset += length;
}

void writeBytes(png_structp png, png_bytep data, size_t length) {
    PngState& state = *static_cast<PngState*>(lib().png_get_io_ptr(png));
    if (state.memory) {
        // No exception may cross libpng's frames.
        try {
            state.memory->insert(state.memory->end(), data, data + length);
        } catch (const std::bad_alloc&) {
            state.out_of_memory = true;
            lib().png_error(png, "out of memory");
        }
        return;
    }
    errno = 0;
    if (std::fwrite(data, 1, length, state.output) != length) {
        state.write_errno = errno ? errno : EIO;
        lib().png_error(png, "write error");
    }
}

void flushBytes(png_structp png) {
    PngState& state = *static_cast<PngState*>(lib().png_get_io_ptr(png));
    if (state.memory) return;
    errno = 0;
    if (std::fflush(state.output) != 0) {
        state.write_errno = errno ? errno : EIO;
        lib().png_error(png, "write error");
    }
}

// Reads the header, checks the size against `max_side`, then the pixels
// into `image`.  False with state.message (or state.out_of_memory) set on
// failure; an oversized image is left with its size set and no pixels.
bool decodePng(PngState& state, uint32_t max_side, BdfImage& image, bool& too_large) {
    png_structp png = lib().png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, onError,
                                                     onWarning, nullptr, allocateBlock, freeBlock);
    if (!png) {
        state.out_of_memory = true;
        return false;
    }
    png_infop info = lib().png_create_info_struct(png);
    if (!info) {
        lib().png_destroy_read_struct(&png, nullptr, nullptr);
        state.out_of_memory = true;
        return false;
    }
    if (setjmp(jumpTarget(png))) {
        lib().png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    lib().png_set_read_fn(png, &state, readBytes);
    // The size is checked below with a message of our own.
    lib().png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Chunks unknown to libpng are skipped unread; known ancillary ones
    // (text, colour profiles) are kept few and small.
    lib().png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    lib().png_set_chunk_malloc_max(png, kLibpngBlockLimit);
    lib().png_set_chunk_cache_max(png, kChunkCountLimit);
    lib().png_read_info(png, info);
    image.width = lib().png_get_image_width(png, info);
    image.height = lib().png_get_image_height(png, info);
    if (image.width > max_side || image.height > max_side) {
        too_large = true;
        lib().png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    const int color_type = lib().png_get_color_type(png, info);
    lib().png_set_expand(png);
    lib().png_set_scale_16(png);
    if (!(color_type & PNG_COLOR_MASK_COLOR)) lib().png_set_gray_to_rgb(png);
    if (!(color_type & PNG_COLOR_MASK_ALPHA) && !lib().png_get_valid(png, info, PNG_INFO_tRNS))
        lib().png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    lib().png_set_interlace_handling(png);
    lib().png_read_update_info(png, info);
    const size_t stride = size_t{image.width} * 4;
    if (lib().png_get_rowbytes(png, info) != stride || lib().png_get_bit_depth(png, info) != 8)
        lib().png_error(png, "unexpected sample layout");

    try {
        if (image.height > SIZE_MAX / stride) throw std::bad_alloc();
        image.rgba.assign(stride * image.height, 0);
        state.rows.resize(image.height);
    } catch (const std::bad_alloc&) {
        state.out_of_memory = true;
        lib().png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    for (uint32_t y = 0; y < image.height; ++y) state.rows[y] = image.rgba.data() + stride * y;
    lib().png_read_image(png, state.rows.data());
    lib().png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The encodings of RGBA images that are not palettes.
struct DirectEncoding {
    int color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    int bit_depth = 8;
};

// One image row in a direct encoding.
void encodeDirectRow(const BdfImage& image, uint32_t y, int color_type, std::vector<uint8_t>& row) {
    const uint8_t* pixels = image.rgba.data() + size_t{image.width} * 4 * y;
    switch (color_type) {
        case PNG_COLOR_TYPE_GRAY:
            for (uint32_t x = 0; x < image.width; ++x) row[x] = pixels[size_t{x} * 4];
            break;
        case PNG_COLOR_TYPE_RGB:
            for (uint32_t x = 0; x < image.width; ++x)
                std::memcpy(&row[size_t{x} * 3], pixels + size_t{x} * 4, 3);
            break;
        default:
            std::memcpy(row.data(), pixels, size_t{image.width} * 4);
            break;
    }
}

// A writer and its info record writing through `state`, or false with the
// lack of memory noted.  The caller sets its own jump target (setjmp must
// be called in the frame that libpng's errors return to).
bool createWriter(PngState& state, png_structp* png, png_infop* info) {
    *png = lib().png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    *info = *png ? lib().png_create_info_struct(*png) : nullptr;
    if (!*info) {
        if (*png) lib().png_destroy_write_struct(png, nullptr);
        state.out_of_memory = true;
        return false;
    }
    lib().png_set_write_fn(*png, &state, writeBytes, flushBytes);
    return true;
}

bool encodeDirect(PngState& state, const BdfImage& image, const DirectEncoding& encoding,
                  std::vector<uint8_t>& row) {
    png_structp png;
    png_infop info;
    if (!createWriter(state, &png, &info)) return false;
    if (setjmp(jumpTarget(png))) {
        lib().png_destroy_write_struct(&png, &info);
        return false;
    }
    lib().png_set_IHDR(png, info, image.width, image.height, encoding.bit_depth,
                       encoding.color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                       PNG_FILTER_TYPE_DEFAULT);
    lib().png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y) {
        encodeDirectRow(image, y, encoding.color_type, row);
        lib().png_write_row(png, row.data());
    }
    lib().png_write_end(png, nullptr);
    // Buffered bytes too: a full disk is reported here, not later.
    flushBytes(png);
    lib().png_destroy_write_struct(&png, &info);
    return true;
}

// libdeflate's level for the pixels of palette images: its fastest, which
// on a page of glyphs is within 2% of zlib's default level in size and
// seven times faster.
constexpr int kDeflateLevel = 1;
// The pixels go in IDAT chunks of at most this size.
constexpr size_t kIdatChunkLimit = 1 << 20;

// The zlib stream of an image's rows, each behind PNG's filter byte 0:
// palette indices gain nothing from PNG's filters.
bool compressRows(const BdfIndexedImage& image, std::vector<uint8_t>& stream) {
    const size_t row_bytes = image.rowBytes();
    std::vector<uint8_t> rows((row_bytes + 1) * image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* out = rows.data() + (row_bytes + 1) * y;
        out[0] = 0;
        std::memcpy(out + 1, image.indices.data() + row_bytes * y, row_bytes);
    }
    BdfResult<std::vector<uint8_t>> packed = bdfZlibCompress(rows, kDeflateLevel);
    if (!packed) return false;
    stream = packed.take();
    return true;
}

// libpng writes the header, the palette and the chunks around the pixels,
// which libdeflate has compressed in one go.
bool encodeIndexed(PngState& state, const BdfIndexedImage& image,
                   const std::vector<uint8_t>& stream) {
    png_structp png;
    png_infop info;
    if (!createWriter(state, &png, &info)) return false;
    if (setjmp(jumpTarget(png))) {
        lib().png_destroy_write_struct(&png, &info);
        return false;
    }
    lib().png_set_IHDR(png, info, image.width, image.height, image.bit_depth,
                       PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                       PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    png_byte alpha[256];
    int last_translucent = -1;
    const int count = static_cast<int>(image.palette.size());
    for (int i = 0; i < count; ++i) {
        const uint32_t c = image.palette[i];
        colours[i] = {static_cast<png_byte>(c >> 24), static_cast<png_byte>(c >> 16),
                      static_cast<png_byte>(c >> 8)};
        alpha[i] = static_cast<png_byte>(c);
        if (alpha[i] != 0xFF) last_translucent = i;
    }
    lib().png_set_PLTE(png, info, colours, count);
    if (last_translucent >= 0) lib().png_set_tRNS(png, info, alpha, last_translucent + 1, nullptr);
    lib().png_write_info(png, info);
    for (size_t at = 0; at < stream.size(); at += kIdatChunkLimit)
        lib().png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), stream.data() + at,
                              std::min(kIdatChunkLimit, stream.size() - at));
    lib().png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    lib().png_destroy_write_struct(&png, &info);
    return true;
}

uint32_t packedPixel(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// A pixel's four bytes as one word, to compare pixels in one step.
uint32_t pixelWord(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// The palette being found: colours by first appearance.  A few colours are
// searched in order, more through a hash table.
struct Palette {
    static constexpr size_t kSearchedInOrder = 16;
    std::vector<uint32_t> colours;
    std::unordered_map<uint32_t, uint8_t> index;

    // The colour's index, -1 when it is not yet there.
    int find(uint32_t colour) const {
        if (colours.size() <= kSearchedInOrder) {
            for (size_t i = 0; i < colours.size(); ++i)
                if (colours[i] == colour) return static_cast<int>(i);
            return -1;
        }
        const auto it = index.find(colour);
        return it == index.end() ? -1 : it->second;
    }
    void add(uint32_t colour) {
        colours.push_back(colour);
        if (colours.size() == kSearchedInOrder + 1)
            for (size_t i = 0; i < colours.size(); ++i)
                index.emplace(colours[i], static_cast<uint8_t>(i));
        else if (colours.size() > kSearchedInOrder + 1)
            index.emplace(colour, static_cast<uint8_t>(colours.size() - 1));
    }
};

// The colours of an image in the order they first appear, up to 257 (one
// more than a palette holds).  Runs of one colour are looked up once.
Palette firstColours(const BdfImage& image) {
    Palette palette;
    const size_t pixels = size_t{image.width} * image.height;
    const uint8_t* rgba = image.rgba.data();
    uint32_t previous = ~pixelWord(rgba);
    for (size_t i = 0; i < pixels && palette.colours.size() <= 256; ++i) {
        const uint32_t word = pixelWord(rgba + i * 4);
        if (word == previous) continue;
        previous = word;
        const uint32_t colour = packedPixel(rgba + i * 4);
        if (palette.find(colour) < 0) palette.add(colour);
    }
    return palette;
}

// `image` as palette indices of `bit_depth` bits; `palette` holds all its
// colours.
BdfIndexedImage toIndexed(const BdfImage& image, const Palette& palette, uint8_t bit_depth) {
    BdfIndexedImage indexed{image.width, image.height, bit_depth, palette.colours, {}};
    const size_t row_bytes = indexed.rowBytes();
    indexed.indices.assign(row_bytes * image.height, 0);
    const unsigned per_byte = 8 / bit_depth;
    uint32_t previous = pixelWord(image.rgba.data());
    unsigned value = static_cast<unsigned>(palette.find(packedPixel(image.rgba.data())));
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* pixels = image.rgba.data() + size_t{image.width} * 4 * y;
        uint8_t* row = indexed.indices.data() + row_bytes * y;
        // The byte being filled, and how many pixels it holds.
        unsigned byte = 0, filled = 0;
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t word = pixelWord(pixels + size_t{x} * 4);
            if (word != previous) {
                value = static_cast<unsigned>(palette.find(packedPixel(pixels + size_t{x} * 4)));
                previous = word;
            }
            byte = byte << bit_depth | value;
            if (++filled == per_byte) {
                *row++ = static_cast<uint8_t>(byte);
                byte = filled = 0;
            }
        }
        if (filled) *row = static_cast<uint8_t>(byte << bit_depth * (per_byte - filled));
    }
    return indexed;
}

// Opaque and gray: what the direct encodings need to know.
DirectEncoding directEncoding(const BdfImage& image, size_t colours) {
    bool opaque = true, gray = true;
    const size_t pixels = size_t{image.width} * image.height;
    for (size_t i = 0; i < pixels && (opaque || gray); ++i) {
        const uint8_t* p = &image.rgba[i * 4];
        opaque = opaque && p[3] == 0xFF;
        gray = gray && p[0] == p[1] && p[1] == p[2];
    }
    if (colours > 16 && opaque && gray) return {PNG_COLOR_TYPE_GRAY, 8};
    if (colours <= 256) return {PNG_COLOR_TYPE_PALETTE, 8};
    return {opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, 8};
}

BdfStatus failureOf(const PngState& state) {
    if (state.write_errno) return bdfFailure(std::strerror(state.write_errno));
    if (state.out_of_memory) return bdfFailure("not enough memory to write the PNG image");
    return bdfFailure("cannot write the PNG image: " + state.message);
}

BdfStatus writeAll(std::FILE* file, const std::vector<uint8_t>& bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
        return bdfFailure(std::strerror(errno ? errno : EIO));
    return {};
}

}  // namespace

BdfResult<BdfImage> bdfReadPng(std::span<const uint8_t> bytes, const std::string& name_for_messages,
                               uint32_t max_side) {
    const std::string named = "'" + name_for_messages + "'";
    std::string unloaded;
    if (!pngApi().get(&unloaded)) return bdfFailure(unloaded);
    if (bytes.size() < 8 || lib().png_sig_cmp(bytes.data(), 0, 8) != 0)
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

BdfImage bdfExpandImage(const BdfIndexedImage& image) {
    BdfImage rgba{image.width, image.height, {}};
    rgba.rgba.resize(size_t{image.width} * image.height * 4);
    const size_t row_bytes = image.rowBytes();
    const unsigned depth = image.bit_depth, per_byte = 8 / depth, mask = (1u << depth) - 1;
    uint8_t* out = rgba.rgba.data();
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.indices.data() + row_bytes * y;
        for (uint32_t x = 0; x < image.width; ++x, out += 4) {
            const unsigned value = row[x / per_byte] >> (8 - depth * (x % per_byte + 1)) & mask;
            const uint32_t c = value < image.palette.size() ? image.palette[value] : 0;
            out[0] = static_cast<uint8_t>(c >> 24);
            out[1] = static_cast<uint8_t>(c >> 16);
            out[2] = static_cast<uint8_t>(c >> 8);
            out[3] = static_cast<uint8_t>(c);
        }
    }
    return rgba;
}

BdfResult<std::vector<uint8_t>> bdfEncodePng(const BdfIndexedImage& image) {
    std::string unloaded;
    if (!pngApi().get(&unloaded)) return bdfFailure(unloaded);
    if (image.width == 0 || image.height == 0) return bdfFailure("an image without pixels");
    const unsigned depth = image.bit_depth;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
        return bdfFailure("a palette image of " + std::to_string(depth) + " bits per pixel");
    if (image.palette.empty() || image.palette.size() > (size_t{1} << depth))
        return bdfFailure("a palette of " + std::to_string(image.palette.size()) + " colours for " +
                          std::to_string(depth) + " bits per pixel");
    if (image.width > PNG_UINT_31_MAX || image.height > PNG_UINT_31_MAX ||
        image.indices.size() != image.rowBytes() * image.height)
        return bdfFailure("an image whose pixels do not match its size");
    PngState state;
    std::vector<uint8_t> stream, bytes;
    try {
        if (!compressRows(image, stream))
            return bdfFailure("cannot write the PNG image: compression failed");
        state.memory = &bytes;
        bytes.reserve(stream.size() + 1024);
    } catch (const std::bad_alloc&) {
        return bdfFailure("not enough memory to write the PNG image");
    }
    if (!encodeIndexed(state, image, stream)) return bdfFailure(failureOf(state).error());
    return bytes;
}

BdfStatus bdfWritePng(std::FILE* file, const BdfIndexedImage& image) {
    BdfResult<std::vector<uint8_t>> bytes = bdfEncodePng(image);
    if (!bytes) return bdfFailure(bytes.error());
    return writeAll(file, bytes.value());
}

BdfStatus bdfWritePng(std::FILE* file, const BdfImage& image) {
    std::string unloaded;
    if (!pngApi().get(&unloaded)) return bdfFailure(unloaded);
    if (image.width == 0 || image.height == 0) return bdfFailure("an image without pixels");
    if (image.width > PNG_UINT_31_MAX || image.height > PNG_UINT_31_MAX ||
        image.rgba.size() != size_t{image.width} * image.height * 4)
        return bdfFailure("an image whose pixels do not match its size");
    // Up to 16 colours a palette of the fewest bits; more, and opaque gray
    // is stored as gray; up to 256 a palette of 8 bits, else the samples.
    try {
        const Palette palette = firstColours(image);
        const size_t count = palette.colours.size();
        const DirectEncoding direct = count <= 16 ? DirectEncoding{PNG_COLOR_TYPE_PALETTE, 8}
                                                  : directEncoding(image, count);
        if (direct.color_type == PNG_COLOR_TYPE_PALETTE) {
            const uint8_t depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
            return bdfWritePng(file, toIndexed(image, palette, depth));
        }
        PngState state;
        state.output = file;
        std::vector<uint8_t> row(size_t{image.width} * 4);
        if (encodeDirect(state, image, direct, row)) return {};
        return failureOf(state);
    } catch (const std::bad_alloc&) {
        return bdfFailure("not enough memory to write the PNG image");
    }
}
