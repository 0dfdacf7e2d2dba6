// PNG images: what the writer stores reads back the same, through the
// library and through ImageMagick, in the encoding its pixels call for;
// files ImageMagick made in every colour type and depth read as it reads
// them; damaged, truncated and oversized files are refused with the file's
// name, and write errors are reported.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/png_image.h"
#include "png_reference.h"
#include "run_program.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the pixels row by row from the top. The colour function returns 0xRRGGBBAA; it is a plain
// function pointer, so a lambda passed here cannot capture anything.
BdfImage makeImage(uint32_t width, uint32_t height, uint32_t (*colour)(uint32_t x, uint32_t y)) {
    BdfImage image{width, height, {}};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The four bytes are stored from the high end down: 0x102030FF becomes 10 20 30 FF,
            // that is red, green, blue, alpha.
            const uint32_t c = colour(x, y);
            image.rgba.insert(image.rgba.end(),
                              {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    return image;
}

// Turns a failed open into a status like the writer's own, so callers check one result. The file
// is closed whether or not the write succeeded.
BdfStatus writePngFile(const std::string& path, const BdfImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return bdfFailure("cannot open " + path);
    BdfStatus status = bdfWritePng(file, image);
    std::fclose(file);
    return status;
}

// The bit depth and colour type in the IHDR chunk, and whether the file
// has a tRNS chunk.
struct PngHeader {
    int bit_depth = 0;
    // -1 is no PNG colour type, whereas 0 means gray, so a file too short to hold a header cannot
    // match an expected type.
    int color_type = -1;
    bool has_trns = false;
};

PngHeader headerOf(const Bytes& bytes) {
    PngHeader header;
    // The signature takes 8 bytes, the IHDR length and type 8, and width and height 8 more. That
    // puts the bit depth at 24 and the colour type at 25, so 26 bytes are needed.
    if (bytes.size() < 26) return header;
    header.bit_depth = bytes[24];
    header.color_type = bytes[25];
    const std::string text(bytes.begin(), bytes.end());
    header.has_trns = text.find("tRNS") != std::string::npos;
    return header;
}

// The tolerance is the largest difference allowed per 8-bit sample. A failed ASSERT here leaves
// this helper but not the test that called it.
void expectSamePixels(const BdfImage& got, const BdfImage& want, int tolerance = 0) {
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    // Equal sizes keep the index below within both vectors.
    ASSERT_EQ(got.rgba.size(), want.rgba.size());
    // Four samples make a pixel: in an image 10 wide, i = 46 is pixel 11, reported as 1,1 sample
    // 2, its blue.
    for (size_t i = 0; i < want.rgba.size(); ++i)
        ASSERT_LE(std::abs(int(got.rgba[i]) - int(want.rgba[i])), tolerance)
            << "pixel " << (i / 4) % want.width << "," << i / 4 / want.width << " sample " << i % 4;
}

// Colour types are PNG's numbers: 0 is gray, 2 RGB, 3 palette and 6 RGBA.
struct EncodingCase {
    const char* what;
    uint32_t width, height;
    uint32_t (*colour)(uint32_t x, uint32_t y);
    int color_type;
    int bit_depth;
    bool has_trns;
};

// The rows step through the choices the writer has to make. Up to 256 colours fit a palette, at
// the smallest depth that can number them: 2 colours take 1 bit, 4 take 2 and 16 take 4. Two
// hundred grays need 8 bits either way and are expected as plain gray without a palette. Three
// hundred colours are too many for a palette, so alpha decides between RGB and RGBA.
const EncodingCase kEncodings[] = {
    {"one pixel", 1, 1, [](uint32_t, uint32_t) { return 0x102030FFu; }, 3, 1, false},
    {"two colours, width not a multiple of 8", 13, 3,
     [](uint32_t x, uint32_t y) { return (x + y) % 3 ? 0xFFFFFFFFu : 0x000000FFu; }, 3, 1, false},
    {"four gray levels", 10, 2,
     [](uint32_t x, uint32_t) { return 0x555555u * (x % 4) << 8 | 0xFF; }, 3, 2, false},
    {"sixteen colours, some translucent", 9, 4,
     [](uint32_t x, uint32_t y) {
         // Four reds times four greens make the sixteen colours, and the column where x % 4 is 0
         // has alpha 0x3F. At x = 1, y = 2 the value is 0x55AA00FF.
         return 0x55u * (x % 4) << 24 | 0x55u * y << 16 | (x % 4 ? 0xFFu : 0x3Fu);
     },
     3, 4, true},
    {"two hundred gray levels", 200, 2,
     [](uint32_t x, uint32_t) { return x * 0x01010100u | 0xFFu; }, 0, 8, false},
    {"two hundred colours", 200, 2, [](uint32_t x, uint32_t) { return x << 24 | 0x8000FFu; }, 3, 8,
     false},
    {"three hundred colours", 300, 2,
     [](uint32_t x, uint32_t) { return (x % 256) << 24 | (x / 256) << 16 | 0xFFu; }, 2, 8, false},
    {"three hundred colours, translucent", 300, 2,
     [](uint32_t x, uint32_t) { return (x % 256) << 24 | (x / 256) << 16 | 0x80u; }, 6, 8, false},
};

// Each image is written, its header compared with the table, and its pixels read back by the
// library. Reading alone would not notice a needlessly large encoding, so the header is checked
// separately.
TEST(PngImageTest, WrittenImagesReadBackInTheEncodingTheirPixelsAllow) {
    TempDir dir("png");
    for (const EncodingCase& c : kEncodings) {
        SCOPED_TRACE(c.what);
        const BdfImage image = makeImage(c.width, c.height, c.colour);
        const std::string path = dir.file("image.png");
        ASSERT_TRUE(writePngFile(path, image));
        const Bytes bytes = readBytes(path);
        const PngHeader header = headerOf(bytes);
        EXPECT_EQ(header.color_type, c.color_type);
        EXPECT_EQ(header.bit_depth, c.bit_depth);
        EXPECT_EQ(header.has_trns, c.has_trns);

        BdfResult<BdfImage> read = bdfReadPng(bytes, "image.png");
        ASSERT_TRUE(read) << read.error();
        expectSamePixels(read.value(), image);
        // A second decoder catches mistakes that the writer and reader might share. Without
        // ImageMagick the other checks still run.
        if (haveImageMagick()) {
            std::optional<BdfImage> theirs = decodeWithImageMagick(path);
            ASSERT_TRUE(theirs);
            expectSamePixels(*theirs, image);
        }

        // The same pixels give the same file.
        ASSERT_TRUE(writePngFile(dir.file("again.png"), image));
        EXPECT_EQ(readBytes(dir.file("again.png")), bytes);
    }
}

// Palette images written as they are: every depth, palettes shorter than
// the depth allows, odd widths, and pixels random enough to need several
// IDAT chunks.
struct PaletteCase {
    const char* what;
    uint32_t width, height;
    uint8_t bit_depth;
    // Must not exceed 1 << bit_depth, or the encoder refuses the image.
    size_t colours;
    bool has_trns;
};

const PaletteCase kPalettes[] = {
    {"1 bit, transparent and white", 13, 3, 1, 2, true},
    {"2 bits, three colours", 7, 5, 2, 3, false},
    {"4 bits, sixteen colours", 9, 4, 4, 16, true},
    {"8 bits, two hundred colours", 201, 3, 8, 200, true},
    {"8 bits, more than a megabyte compressed", 1200, 1000, 8, 256, false},
};

// Builds an image from the case alone, without outside state, so the same case gives the same
// palette and pixels on each run.
BdfIndexedImage makePaletteImage(const PaletteCase& c) {
    BdfIndexedImage image{c.width, c.height, c.bit_depth, {}, {}};
    for (size_t i = 0; i < c.colours; ++i) {
        // Every third entry, starting with entry 0, gets an alpha below 255: entry 0 gets 0 and
        // entry 3 gets 21. The remainder by 255 can never be 255, so these entries are never
        // opaque.
        const uint32_t alpha = c.has_trns && i % 3 == 0 ? uint32_t(i * 7 % 255) : 0xFF;
        // The multiplier spreads the colours out. The mask clears the low byte to make room for
        // alpha, so entry 1 is 0x9E3779FF when opaque.
        image.palette.push_back((uint32_t(i * 0x9E3779B1u) & 0xFFFFFF00u) | alpha);
    }
    std::mt19937 random(c.width * 31 + c.height);
    // The loop below ORs pixels into their bytes, so they must start at zero. Unused bits at the
    // end of a row stay zero too.
    image.indices.assign(image.rowBytes() * c.height, 0);
    const unsigned per_byte = 8 / c.bit_depth;
    for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x) {
            // The remainder keeps each index inside the palette, also when the palette is shorter
            // than the depth allows.
            const unsigned value = random() % c.colours;
            // The leftmost pixel takes the highest bits of its byte. At 2 bits, x = 5 is the
            // second pixel of byte 1 and is shifted left by 8 - 2 * 2 = 4.
            image.indices[image.rowBytes() * y + x / per_byte] |=
                static_cast<uint8_t>(value << (8 - c.bit_depth * (x % per_byte + 1)));
        }
    return image;
}

// Walks the chunks from behind the 8-byte signature rather than searching for the letters, which
// could also turn up inside compressed data.
size_t idatChunks(const Bytes& bytes) {
    size_t chunks = 0;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const size_t length = size_t{bytes[at]} << 24 | size_t{bytes[at + 1]} << 16 |
                              size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (std::string(bytes.begin() + at + 4, bytes.begin() + at + 8) == "IDAT") ++chunks;
        // The length field counts just the data; the length, type and CRC fields add 4 bytes each.
        at += length + 12;
    }
    return chunks;
}

TEST(PngImageTest, PaletteImagesAreWrittenAsTheyAre) {
    TempDir dir("png-palette");
    for (const PaletteCase& c : kPalettes) {
        SCOPED_TRACE(c.what);
        const BdfIndexedImage image = makePaletteImage(c);
        // The expanded RGBA pixels are what both decoders must return, since neither gives back
        // palette indices.
        const BdfImage pixels = bdfExpandImage(image);
        BdfResult<Bytes> bytes = bdfEncodePng(image);
        ASSERT_TRUE(bytes) << bytes.error();
        const PngHeader header = headerOf(bytes.value());
        EXPECT_EQ(header.color_type, 3);
        EXPECT_EQ(header.bit_depth, c.bit_depth);
        EXPECT_EQ(header.has_trns, c.has_trns);
        // Only the 1200 by 1000 case passes this: 1,200,000 is above 1,048,576. Random 8-bit
        // indices over 256 colours hardly compress, so the data stays large.
        if (c.width * c.height > (1u << 20)) {
            EXPECT_GT(idatChunks(bytes.value()), 1u);
        }

        BdfResult<BdfImage> read = bdfReadPng(bytes.value(), "palette.png");
        ASSERT_TRUE(read) << read.error();
        expectSamePixels(read.value(), pixels);
        const std::string path = dir.file("palette.png");
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        ASSERT_TRUE(bdfWritePng(file, image));
        std::fclose(file);
        // Encoding to memory and writing to a file must give the same bytes.
        EXPECT_EQ(readBytes(path), bytes.value());
        if (haveImageMagick()) {
            std::optional<BdfImage> theirs = decodeWithImageMagick(path);
            ASSERT_TRUE(theirs);
            expectSamePixels(*theirs, pixels);
        }
    }
}

TEST(PngImageTest, PaletteImagesThatCannotBeWrittenAreRefused) {
    // The 2-bit case with three colours, which is why the reasons below speak of 2 bits. Five
    // colours are one more than 2 bits can number.
    const BdfIndexedImage good = makePaletteImage(kPalettes[1]);
    struct Case {
        const char* what;
        void (*spoil)(BdfIndexedImage&);
        const char* reason;
    };
    const Case cases[] = {
        {"no pixels", [](BdfIndexedImage& i) { i.height = 0; }, "an image without pixels"},
        {"3 bits", [](BdfIndexedImage& i) { i.bit_depth = 3; },
         "a palette image of 3 bits per pixel"},
        {"no colours", [](BdfIndexedImage& i) { i.palette.clear(); },
         "a palette of 0 colours for 2 bits per pixel"},
        {"too many colours", [](BdfIndexedImage& i) { i.palette.resize(5); },
         "a palette of 5 colours for 2 bits per pixel"},
        {"indices short", [](BdfIndexedImage& i) { i.indices.pop_back(); },
         "an image whose pixels do not match its size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one spoiled field is the sole cause of the refusal.
        BdfIndexedImage image = good;
        c.spoil(image);
        BdfResult<Bytes> bytes = bdfEncodePng(image);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error(), c.reason);
    }
    // On Linux each write to /dev/full fails for lack of space. Where the device cannot be opened,
    // this part is left out.
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full) {
        // stdio may hold a small image in its buffer, so the error has to surface before
        // bdfWritePng returns; the status is taken before fclose.
        BdfStatus status = bdfWritePng(full, good);
        std::fclose(full);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error(), "No space left on device");
    }
}

// ImageMagick's own files, of every colour type and depth: their pixels
// as ImageMagick decodes them (16-bit samples may round the other way).
TEST(PngImageTest, ReadsEveryColourTypeAndDepthAsImageMagickDoes) {
    // The expected pixels come from ImageMagick itself, so without it there is nothing to compare.
    if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
    struct Made {
        const char* what;
        // Ends with ImageMagick's format prefix, such as PNG8:, which must touch the output path
        // that is appended to it.
        const char* arguments;
        int tolerance;
    };
    const Made made[] = {
        {"palette", "-size 7x5 gradient:red-blue PNG8:", 0},
        {"palette with a transparent entry",
         "-size 6x4 xc:red -fill none -draw 'point 1 1' -draw 'point 4 2' PNG8:", 0},
        {"RGB with a transparent colour",
         "-size 7x5 gradient:red-blue -alpha set -channel A -evaluate set 60% +channel PNG24:", 0},
        {"RGBA", "-size 7x5 gradient:red-blue -alpha set -channel A -fx 'i/w' +channel PNG32:", 0},
        {"16-bit RGB", "-size 7x5 gradient:red-blue PNG48:", 1},
        {"16-bit RGBA",
         "-size 7x5 gradient:red-blue -alpha set -channel A -fx 'j/h' +channel PNG64:", 1},
        {"1-bit gray", "-size 9x5 gradient: -type bilevel PNG:", 0},
        {"2-bit gray", "-size 9x5 gradient: -depth 2 -type grayscale PNG:", 0},
        {"16-bit gray", "-size 9x5 gradient: -depth 16 -type grayscale PNG:", 1},
        {"interlaced gray", "-size 19x11 gradient: -type grayscale -interlace PNG PNG:", 1},
        {"interlaced RGB", "-size 19x11 gradient:red-blue -interlace PNG PNG24:", 0},
        {"gray and alpha",
         "-size 9x5 gradient: -alpha set -channel A -fx 'i/w' +channel -type GrayscaleAlpha PNG:",
         1},
    };
    TempDir dir("png-im");
    for (const Made& m : made) {
        SCOPED_TRACE(m.what);
        const std::string path = dir.file("made.png");
        std::string arguments = m.arguments;
        // The arguments go to the shell as written, with their own quotes; just the path is quoted
        // here. A prefix and path join to the form PNG8:'path'.
        RunResult r = runProgram("convert " + arguments + shellQuote(path));
        ASSERT_EQ(r.status, 0) << r.out;
        BdfResult<BdfImage> ours = bdfReadPng(readBytes(path), "made.png");
        ASSERT_TRUE(ours) << ours.error();
        std::optional<BdfImage> theirs = decodeWithImageMagick(path);
        ASSERT_TRUE(theirs);
        expectSamePixels(ours.value(), *theirs, m.tolerance);
    }
}

// Supplies the intact file that the damage test alters. Red and green vary from pixel to pixel
// while blue stays 0x40 and alpha 0xFF: x = 1, y = 2 gives 0x3B0240FF.
Bytes samplePng(const TempDir& dir) {
    const BdfImage image = makeImage(23, 17, [](uint32_t x, uint32_t y) {
        return (x * 37 + y * 11) % 251 << 24 | (x * y) % 256 << 16 | 0x40FFu;
    });
    const std::string path = dir.file("sample.png");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(writePngFile(path, image));
    return readBytes(path);
}

// Sets the CRC of the chunk whose length field is at `at` to match.
void fixCrc(Bytes& bytes, size_t at) {
    const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                            uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    // A PNG CRC covers the chunk's type and data but not its length field, hence the start at + 4
    // and the 4 extra bytes.
    const uLong crc = crc32(0, &bytes[at + 4], length + 4);
    // The CRC follows the data and is stored high byte first, like the length.
    for (int i = 0; i < 4; ++i) bytes[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
}

// Where the chunk called `type` begins (its length field), or npos.
size_t chunkAt(const Bytes& bytes, const char* type) {
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find(type);
    // The length field stands 4 bytes before the type. npos is passed on unchanged, as subtracting
    // from it would hide that nothing was found.
    return at == std::string::npos ? at : at - 4;
}

TEST(PngImageTest, DamagedFilesAreRefusedWithTheirName) {
    TempDir dir("png-bad");
    const Bytes good = samplePng(dir);
    // The undamaged file must read, or the refusals below would prove nothing.
    ASSERT_TRUE(bdfReadPng(good, "sample.png"));

    struct Damage {
        const char* what;
        Bytes bytes;
        // The start of the expected error. Where it stops after the colon, the rest of the message
        // is left open.
        const char* reason;
    };
    std::vector<Damage> damages;
    damages.push_back({"empty", {}, "'bad.png' is not a PNG image"});
    damages.push_back({"BDF text", Bytes{'S', 'T', 'A', 'R', 'T', 'F', 'O', 'N', 'T'},
                       "'bad.png' is not a PNG image"});
    Bytes crc = good;
    const size_t idat = chunkAt(crc, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    // Changes the fourth byte of the image data, past the 8 bytes of length and type. The CRC is
    // left as it was and no longer matches.
    crc[idat + 8 + 3] ^= 0x55;
    damages.push_back({"IDAT damaged", crc, "cannot read the PNG image 'bad.png': "});
    Bytes header = good;
    header[16 + 8 + 1] = 7;  // colour type 7 does not exist
    // With the old CRC the chunk would fail its checksum, and the colour type would not be what
    // gets it refused.
    fixCrc(header, 8);
    damages.push_back(
        {"bad colour type", header, "cannot read the PNG image 'bad.png': Invalid IHDR data"});
    // Keeps the chunk's length and type and the first 12 bytes of its data.
    damages.push_back({"cut inside IDAT", Bytes(good.begin(), good.begin() + idat + 20),
                       "cannot read the PNG image 'bad.png': the file ends early"});
    // Chunks whose length fields claim nearly 2 GB, before the image data:
    // one libpng does not know, and a text chunk.
    for (const char* type : {"quRv", "tEXt"}) {
        // 33 bytes are the signature (8) and the whole IHDR chunk (25), so the new chunk lands
        // directly behind the header.
        Bytes claim(good.begin(), good.begin() + 33);
        // The length 0x7FFFFF00 is still within PNG's limit of 2^31 - 1, so the field itself is
        // valid, but just two bytes of the chunk's own data follow.
        const uint8_t chunk[] = {0x7F,
                                 0xFF,
                                 0xFF,
                                 0x00,
                                 uint8_t(type[0]),
                                 uint8_t(type[1]),
                                 uint8_t(type[2]),
                                 uint8_t(type[3]),
                                 'a',
                                 'b'};
        claim.insert(claim.end(), std::begin(chunk), std::end(chunk));
        claim.insert(claim.end(), good.begin() + 33, good.end());
        damages.push_back({type, claim, "cannot read the PNG image 'bad.png': "});
    }
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // ru_maxrss is the peak memory of the process, in KiB on Linux. It never falls, so the
        // difference is how far this read raised the peak; 64 << 10 KiB is 64 MiB.
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        BdfResult<BdfImage> read = bdfReadPng(d.bytes, "bad.png");
        getrusage(RUSAGE_SELF, &after);
        ASSERT_FALSE(read);
        // rfind with position 0 looks at the start alone, so this asks whether the error begins
        // with the reason.
        EXPECT_EQ(read.error().rfind(d.reason, 0), 0u) << read.error();
        // No length field makes the reader take (and clear) its memory.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 << 10) << "KiB";
    }

    // Cut anywhere before the image data ends: refused, never read past.
    const size_t data_end = chunkAt(good, "IEND");
    // The 4 bytes before IEND are the CRC of the chunk ahead of it. Stopping short of them means
    // that even the longest cut lacks a byte of that chunk's data.
    for (size_t length = 0; length < data_end - 4; ++length)
        EXPECT_FALSE(bdfReadPng(Bytes(good.begin(), good.begin() + length), "cut.png"))
            << length << " bytes";

    // Random damage: a result or a reason, nothing else.
    std::mt19937 random(28);
    for (int round = 0; round < 300; ++round) {
        Bytes bytes = good;
        // Offsets start at 8 to spare the signature, without which the file would be turned away
        // at once. The XOR value is 1 to 255, never 0, so each step changes its byte. Rounds take
        // 1 to 4 steps in turn.
        for (int flips = 1 + round % 4; flips > 0; --flips)
            bytes[8 + random() % (bytes.size() - 8)] ^= uint8_t(1 + random() % 255);
        BdfResult<BdfImage> read = bdfReadPng(bytes, "random.png");
        if (read) {
            // Damage may alter the width or height and still leave a readable file, so the pixels
            // are checked against the size the reader reports. size_t keeps the product from
            // wrapping at 32 bits.
            EXPECT_EQ(read->rgba.size(), size_t{read->width} * read->height * 4);
        } else {
            EXPECT_NE(read.error().find("'random.png'"), std::string::npos) << read.error();
        }
    }
}

TEST(PngImageTest, ImagesLargerThanTheLimitAreRefusedBeforeTheirPixels) {
    TempDir dir("png-large");
    // One pixel wider than the default limit of 16384, and a single row to keep the file small.
    const BdfImage wide = makeImage(16385, 1, [](uint32_t x, uint32_t) { return 0xFFu | x << 8; });
    ASSERT_TRUE(writePngFile(dir.file("wide.png"), wide));
    BdfResult<BdfImage> read = bdfReadPng(readBytes(dir.file("wide.png")), "wide.png");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "'wide.png' is 16385 by 1 pixels, more than 16384 on a side");

    const BdfImage tall = makeImage(3, 40, [](uint32_t, uint32_t y) { return 0xFFu | y << 8; });
    ASSERT_TRUE(writePngFile(dir.file("tall.png"), tall));
    const Bytes bytes = readBytes(dir.file("tall.png"));
    // The third argument replaces the default limit, and the limit itself is allowed: height 40
    // fails at 39 and passes at 40. The width of 3 plays no part.
    EXPECT_FALSE(bdfReadPng(bytes, "tall.png", 39));
    EXPECT_TRUE(bdfReadPng(bytes, "tall.png", 40));

    // A header that claims the largest size PNG allows over a few bytes of
    // data is refused at the header.
    Bytes huge = bytes;
    // Width starts at byte 16 and height at byte 20, both high byte first; 7F FF FF FF is
    // 2147483647.
    for (size_t i : {16u, 20u}) {
        huge[i] = 0x7F;
        huge[i + 1] = huge[i + 2] = huge[i + 3] = 0xFF;
    }
    // The header has to pass its checksum for the size to be what gets it refused.
    fixCrc(huge, 8);
    read = bdfReadPng(huge, "huge.png");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(),
              "'huge.png' is 2147483647 by 2147483647 pixels, more than 16384 on a side");
}

TEST(PngImageTest, WriteFailuresAreReported) {
    const BdfImage image = makeImage(64, 64, [](uint32_t x, uint32_t y) { return x << 24 | y; });
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full) {
        BdfStatus status = bdfWritePng(full, image);
        std::fclose(full);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error(), "No space left on device");
    }
    TempDir dir("png-write");
    // An image of no pixels is refused even though the file could be opened.
    EXPECT_FALSE(writePngFile(dir.file("empty.png"), BdfImage{}));
    BdfImage short_pixels = image;
    // 64 by 64 pixels need 16384 bytes; one less must be refused, as the last row would be read
    // past its end.
    short_pixels.rgba.pop_back();
    BdfStatus status = writePngFile(dir.file("short.png"), short_pixels);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "an image whose pixels do not match its size");
}

}  // namespace
