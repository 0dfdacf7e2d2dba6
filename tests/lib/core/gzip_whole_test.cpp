// gzip data held whole in memory: libdeflate decompresses it at once and
// gives the bytes the zlib decoder gives, refuses what that decoder refuses
// (which then reads it again and says why), never allocates past the limit
// whatever a member's length field claims, and hands its output over
// without a copy; the gzip writer's output reads back and is no larger than
// zlib's at its default level.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <dirent.h>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/compression.h"
#include "core/io.h"
#include "run_program.h"
#include "test_files.h"

// The largest single allocation made while `tracking` is set: the decoder's
// buffers come from operator new, which passes on to the C++ library's.
namespace {
bool tracking = false;
size_t largest_allocation = 0;
}  // namespace

void* operator new(size_t size) {
    static auto real = reinterpret_cast<void* (*)(size_t)>(dlsym(RTLD_NEXT, "_Znwm"));
    if (tracking) largest_allocation = std::max(largest_allocation, size);
    return real(size);
}

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Some 100 KB of font-like text, in several deflate blocks.
std::string sampleText(int lines = 6000) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "COMMENT " + std::to_string(i * 2654435761u) + "\n";
    return text;
}

// gzip(1)'s own compression of `text`.
Bytes gzipOf(const std::string& text, const TempDir& temp) {
    const std::string plain = temp.file("plain");
    EXPECT_TRUE(writeFile(plain, text));
    RunResult r = runProgram("gzip -nc < " + shellQuote(plain), Stderr::Captured);
    EXPECT_EQ(r.status, 0) << r.err;
    return bytesOf(r.out);
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

void putLe32(Bytes* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The member with a header CRC (FHCRC) added, right or wrong.
Bytes withHeaderCrc(Bytes member, bool right) {
    member[3] |= 0x02;
    const uint32_t crc = crc32(0, member.data(), 10) & 0xffff;
    const uint16_t stored = static_cast<uint16_t>(right ? crc : crc ^ 0x1234);
    member.insert(member.begin() + 10,
                  {static_cast<uint8_t>(stored), static_cast<uint8_t>(stored >> 8)});
    return member;
}

struct Outcome {
    std::string text;
    std::string error;
};

// What the zlib decoder makes of `input`, fed all at once.
Outcome zlibDecoded(const Bytes& input) {
    BdfResult<std::unique_ptr<BdfDecoder>> made = bdfMakeDecoder(BdfCompression::Gzip);
    EXPECT_TRUE(made.ok()) << made.error();
    std::unique_ptr<BdfDecoder> decoder = made.take();
    Outcome out;
    std::span<const uint8_t> rest(input);
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        std::span<uint8_t> room(buffer);
        const BdfDecoder::Step step = decoder->decode(&rest, &room, true);
        out.text.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - room.size());
        if (step == BdfDecoder::Step::Failed) out.error = decoder->error();
        if (step != BdfDecoder::Step::More) return out;
    }
}

// What a decompressing source hands out in reads of `chunk` bytes.
Outcome sourceRead(const Bytes& input, size_t chunk) {
    BdfMemorySource memory(input);
    BdfDecompressSource source(memory);
    Outcome out;
    std::vector<uint8_t> buffer(chunk);
    for (long n; (n = source.read(buffer.data(), chunk)) != 0;) {
        if (n < 0) {
            out.error = source.error();
            break;
        }
        out.text.append(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(n));
    }
    return out;
}

// What bdfReadAll makes of `input` through a source, after `first` bytes
// were taken by read() (as the readers take a prefix to know the format).
Outcome readAllThrough(const Bytes& input, size_t first) {
    BdfMemorySource memory(input);
    BdfDecompressSource source(memory);
    Bytes bytes(first);
    size_t got = 0;
    while (got < first) {
        const long n = source.read(bytes.data() + got, first - got);
        if (n < 0)
            return {textOf(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(got))),
                    source.error()};
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    // A small limit: a buffer reserved for the whole default limit costs
    // the sanitizers time on every round.
    BdfStatus status = bdfReadAll(source, &bytes, size_t(4) << 20);
    return {textOf(bytes), status.ok() ? "" : status.error()};
}

// Whether the source took the whole-buffer way (only then does it hand its
// rest over at once).
bool readWhole(const Bytes& input) {
    BdfMemorySource memory(input);
    BdfDecompressSource source(memory);
    Bytes rest;
    return source.appendRest(&rest, BDF_MAX_INPUT_SIZE);
}

TEST(GzipWhole, GivesTheZlibDecodersBytesAndErrorsOnATableOfInputs) {
    if (!haveProgram("gzip")) GTEST_SKIP() << "gzip is missing";
    TempDir temp("gzipwhole");
    const std::string text = sampleText();
    const Bytes one = gzipOf(text, temp);
    const Bytes small = gzipOf("ENDFONT\n", temp);
    const Bytes empty = gzipOf("", temp);
    ASSERT_GT(one.size(), 1000u);
    const size_t end = one.size();
    auto changed = [&](size_t at, uint8_t flip) {
        Bytes b = one;
        b[at] ^= flip;
        return b;
    };
    auto cut = [&](size_t keep) {
        return Bytes(one.begin(), one.begin() + static_cast<long>(keep));
    };
    auto length = [&](uint32_t value) {
        Bytes b = one;
        putLe32(&b, end - 4, value);
        return b;
    };
    struct Case {
        const char* what;
        Bytes input;
        bool whole;         // libdeflate takes it (else zlib reads it)
        const char* error;  // the start of the error, "" for none
    };
    const std::vector<Case> cases = {
        {"one member", one, true, ""},
        {"a large member, then a small one", joined({one, small}), true, ""},
        {"a small member, then a large one", joined({small, one}), true, ""},
        {"empty members around", joined({empty, one, empty, small}), true, ""},
        {"only an empty member", empty, true, ""},
        {"zero padding", joined({one, Bytes(9, 0)}), true, ""},
        {"padding between members", joined({one, Bytes(3, 0), small}), false,
         "gzip data: trailing garbage"},
        {"trailing garbage", joined({one, bytesOf("junk")}), false, "gzip data: trailing garbage"},
        {"a second magic byte only", joined({one, Bytes{0x1f}}), false, "gzip data: "},
        {"crc", changed(end - 8, 1), false, "gzip data: crc error"},
        {"length", changed(end - 1, 1), false, "gzip data: length error"},
        {"a length of 200 MB", length(200u << 20), false, "gzip data: length error"},
        {"a length of 4 GB less one", length(0xffffffffu), false, "gzip data: length error"},
        {"a length too small", length(10), false, "gzip data: length error"},
        {"damaged data", changed(end / 2, 0x55), false, "gzip data: "},
        {"a reserved flag", changed(3, 0x80), false, "gzip data: "},
        {"not deflate", changed(2, 0x01), false, "gzip data: "},
        {"cut in the trailer", cut(end - 3), false, "gzip data: unexpected end of file"},
        {"cut in the data", cut(end / 2), false, "gzip data: unexpected end of file"},
        {"cut in the header", cut(12), false, "gzip data: unexpected end of file"},
        {"a second member cut", joined({one, Bytes(small.begin(), small.end() - 5)}), false,
         "gzip data: unexpected end of file"},
        {"a right header crc", withHeaderCrc(one, true), false, ""},
        {"a wrong header crc", withHeaderCrc(one, false), false, "gzip data: header crc mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome zlib = zlibDecoded(c.input);
        EXPECT_EQ(zlib.error.rfind(c.error, 0), 0u) << zlib.error;
        EXPECT_EQ(zlib.error.empty(), !*c.error) << zlib.error;
        Bytes out;
        EXPECT_EQ(bdfInflateGzip(c.input, BDF_MAX_INPUT_SIZE, &out), c.whole);
        if (c.whole) {
            EXPECT_TRUE(textOf(out) == zlib.text);
        } else {
            EXPECT_EQ(out.capacity(), 0u) << "its memory given back";
        }
        EXPECT_EQ(readWhole(c.input), c.whole);
        for (size_t first : {size_t(0), size_t(1), size_t(5000)}) {
            const Outcome all = readAllThrough(c.input, first);
            EXPECT_EQ(all.error, zlib.error) << first << " read first";
            if (zlib.error.empty()) {
                EXPECT_TRUE(all.text == zlib.text) << first << " read first";
            }
        }
        for (size_t chunk : {size_t(1), size_t(4096), size_t(1) << 20}) {
            const Outcome read = sourceRead(c.input, chunk);
            EXPECT_EQ(read.error, zlib.error) << chunk;
            if (zlib.error.empty()) {
                EXPECT_TRUE(read.text == zlib.text) << chunk;
            } else {
                EXPECT_EQ(zlib.text.compare(0, read.text.size(), read.text), 0) << chunk;
            }
        }
    }
}

// Damage of every kind the table does not list, drawn at random (the same
// draws each run): libdeflate never takes what zlib refuses or gives other
// bytes, and reading through the source gives zlib's bytes and error.
TEST(GzipWhole, RandomDamageReadsAsTheZlibDecoderReadsIt) {
    if (!haveProgram("gzip")) GTEST_SKIP() << "gzip is missing";
    TempDir temp("gzipwhole");
    const Bytes base = joined({gzipOf(sampleText(300), temp), gzipOf("ENDFONT\n", temp)});
    std::mt19937 random(25);
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    int whole = 0, refused = 0;
    for (int round = 0; round < 2000; ++round) {
        Bytes input = base;
        switch (round % 4) {
            case 0:  // a few bytes changed
                for (size_t i = 0, n = 1 + below(3); i < n; ++i)
                    input[below(input.size())] = static_cast<uint8_t>(random());
                break;
            case 1:  // one bit, in the headers and trailers mostly
                input[round % 8 ? below(24) : input.size() - 1 - below(24)] ^= uint8_t(1
                                                                                       << below(8));
                break;
            case 2:  // cut short
                input.resize(below(input.size()));
                break;
            default:  // bytes added at the end or in the middle
                input.insert(input.begin() + static_cast<long>(below(input.size() + 1)),
                             1 + below(4), static_cast<uint8_t>(random() % 3 ? 0 : random()));
                break;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const Outcome zlib = zlibDecoded(input);
        Bytes out;
        if (bdfInflateGzip(input, BDF_MAX_INPUT_SIZE, &out)) {
            ++whole;
            ASSERT_EQ(zlib.error, "");
            ASSERT_TRUE(textOf(out) == zlib.text);
        }
        if (!zlib.error.empty()) ++refused;
        // Without the magic number it is not gzip data to the source.
        if (bdfDetectCompression(input) != BdfCompression::Gzip) continue;
        const Outcome all = readAllThrough(input, round % 3 ? 0 : 100);
        ASSERT_EQ(all.error, zlib.error);
        if (zlib.error.empty()) {
            ASSERT_TRUE(all.text == zlib.text);
        }
    }
    // Both kinds came up often enough to count.
    EXPECT_GT(whole, 80);
    EXPECT_GT(refused, 800);
}

TEST(GzipWhole, AllocatesNoMoreThanTheLimitWhateverTheLengthFieldSays) {
    if (!haveProgram("gzip")) GTEST_SKIP() << "gzip is missing";
    TempDir temp("gzipwhole");
    // 4 MB of zeros: a few KB compressed.
    const Bytes zeros = gzipOf(std::string(size_t(4) << 20, '\0'), temp);
    const Bytes text = gzipOf(sampleText(), temp);
    Bytes lying = text;
    putLe32(&lying, lying.size() - 4, 250u << 20);
    struct Case {
        const char* what;
        const Bytes& input;
        size_t limit;
        bool whole;
        size_t most;  // the largest allocation allowed
    };
    for (const Case& c :
         {Case{"longer than the limit", zeros, size_t(1) << 20, false, size_t(1) << 20},
          Case{"just within the limit", zeros, size_t(4) << 20, true, size_t(4) << 20},
          Case{"a length field of 250 MB", lying, BDF_MAX_INPUT_SIZE, false,
               lying.size() * 1032}}) {
        SCOPED_TRACE(c.what);
        Bytes out;
        largest_allocation = 0;
        tracking = true;
        const bool whole = bdfInflateGzip(c.input, c.limit, &out);
        tracking = false;
        EXPECT_EQ(whole, c.whole);
        if (!whole) {
            EXPECT_EQ(out.capacity(), 0u) << "its memory given back";
        }
        EXPECT_LE(largest_allocation, c.most);
        EXPECT_LE(out.size(), c.limit);
    }
    // The limit holds through the source and bdfReadAll as it does for zlib.
    BdfMemorySource memory(zeros);
    BdfDecompressSource source(memory);
    Bytes bytes;
    BdfStatus status = bdfReadAll(source, &bytes, size_t(1) << 20);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), bdfInputLimitError(size_t(1) << 20));
}

TEST(GzipWhole, TheRestIsHandedOverAfterWhatWasReadAndWhatTheBufferHolds) {
    if (!haveProgram("gzip")) GTEST_SKIP() << "gzip is missing";
    TempDir temp("gzipwhole");
    // Past 1 MB read in pieces, a reader is taken to stream, and the rest
    // comes in pieces too.
    const std::string text = sampleText(100000);
    const Bytes packed = gzipOf(text, temp);
    const size_t streaming = size_t(3) << 19;
    ASSERT_GT(text.size(), streaming);
    struct Case {
        size_t read_first;  // bytes read before bdfReadAll
        std::string kept;   // what the buffer holds then
    };
    for (const Case& c : {Case{0, ""}, Case{0, "pre"}, Case{4, text.substr(0, 4)},
                          Case{4, "pre" + text.substr(0, 4)}, Case{100, "x"}, Case{100, ""},
                          Case{streaming, text.substr(0, streaming)}, Case{streaming, "x"},
                          Case{text.size(), text}}) {
        SCOPED_TRACE(std::to_string(c.read_first) + " read, " + std::to_string(c.kept.size()) +
                     " kept");
        BdfMemorySource memory(packed);
        BdfDecompressSource source(memory);
        Bytes first(c.read_first);
        size_t got = 0;
        while (got < first.size()) {
            const long n = source.read(first.data() + got, first.size() - got);
            ASSERT_GT(n, 0);
            got += static_cast<size_t>(n);
        }
        Bytes bytes = bytesOf(c.kept);
        ASSERT_TRUE(bdfReadAll(source, &bytes).ok());
        EXPECT_TRUE(textOf(bytes) == c.kept + text.substr(c.read_first));
        uint8_t more;
        EXPECT_EQ(source.read(&more, 1), 0) << "nothing is left";
    }
}

// Debian's X fonts, as gzip -9n made them: the same bytes as gzip -dc,
// whether read whole from the file or through a source in pieces.
TEST(GzipWhole, RealCompressedFontsReadAsGzipReadsThem) {
    if (!haveProgram("gzip")) GTEST_SKIP() << "gzip is missing";
    const std::string dir = "/usr/share/fonts/X11/misc";
    std::vector<std::string> fonts;
    for (const char* name :
         {"10x20-ISO8859-1.pcf.gz", "18x18ja.pcf.gz", "6x13.pcf.gz", "cursor.pcf.gz"})
        if (access((dir + "/" + name).c_str(), R_OK) == 0) fonts.push_back(dir + "/" + name);
    if (fonts.empty()) GTEST_SKIP() << "no X fonts in " << dir;
    for (const std::string& font : fonts) {
        SCOPED_TRACE(font);
        RunResult plain = runProgram("gzip -dc " + shellQuote(font), Stderr::Captured);
        ASSERT_EQ(plain.status, 0);
        const Bytes packed = readBytes(font);
        EXPECT_TRUE(readWhole(packed));
        BdfResult<Bytes> whole = bdfReadWholeFile(font);
        ASSERT_TRUE(whole.ok()) << whole.error();
        EXPECT_TRUE(textOf(whole.value()) == plain.out);
        const Outcome pieces = sourceRead(packed, 777);
        EXPECT_EQ(pieces.error, "");
        EXPECT_TRUE(pieces.text == plain.out);
    }
}

// zlib's gzip output at its default level, the size to beat.
size_t zlibDefaultSize(const std::string& text) {
    z_stream stream{};
    EXPECT_EQ(
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
        Z_OK);
    std::vector<uint8_t> out(deflateBound(&stream, text.size()) + 64);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    const size_t size = stream.total_out;
    deflateEnd(&stream);
    return size;
}

TEST(GzipWhole, TheWriterReadsBackAndIsNoLargerThanZlibsDefault) {
    if (!haveProgram("gzip")) GTEST_SKIP() << "gzip is missing";
    TempDir temp("gzipwhole");
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"empty", ""},
        {"one line", "STARTFONT 2.1\n"},
        {"font-like text", sampleText(20000)}};
    for (const char* font :
         {"/usr/share/fonts/X11/misc/6x13.pcf.gz", "/usr/share/fonts/X11/misc/18x18ja.pcf.gz"}) {
        RunResult plain = runProgram(std::string("gzip -dc ") + font + " 2>/dev/null",
                                     Stderr::Discarded);
        if (plain.status == 0) inputs.push_back({font, plain.out});
    }
    for (const auto& [what, text] : inputs) {
        SCOPED_TRACE(what);
        const std::string path = temp.file("out.gz");
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::FILE* out = bdfOpenCompressingWriter(fd, BdfCompression::Gzip);
        ASSERT_TRUE(out);
        // In uneven pieces, flushed now and then, as the writers write.
        for (size_t at = 0, piece = 1; at < text.size();
             at += piece, piece = piece * 3 % 70001 + 1) {
            const size_t n = std::min(piece, text.size() - at);
            ASSERT_EQ(std::fwrite(text.data() + at, 1, n, out), n);
            if (piece % 5 == 0) {
                ASSERT_EQ(std::fflush(out), 0);
            }
        }
        ASSERT_EQ(std::fclose(out), 0);
        ASSERT_EQ(close(fd), 0);
        const Bytes packed = readBytes(path);
        EXPECT_LE(packed.size(), zlibDefaultSize(text));
        ASSERT_GT(packed.size(), 10u);
        EXPECT_EQ(packed[9], 3) << "the system field says Unix, as gzip(1) writes it";
        RunResult tested = runProgram("gzip -t " + shellQuote(path), Stderr::Captured);
        EXPECT_EQ(tested.status, 0) << tested.err;
        RunResult back = runProgram("gzip -dc " + shellQuote(path), Stderr::Captured);
        EXPECT_TRUE(back.out == text);
    }
}

}  // namespace
