// Reading compressed input: gzip, xz, bzip2 and zstd data made by their own
// tools is recognised by its magic number and decompressed; damage,
// truncation and trailing garbage are read errors with the format's reason,
// found before the last byte is handed out; concatenated members read as
// the tools read them; and whole-input reading stays within its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "bdf.h"
#include "core/io.h"
#include "formats/font_file.h"
#include "run_program.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The copy goes by length, not to a terminator, so NUL bytes in tool output survive.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A text like a font's, some 200 KB: several blocks and reads of 64 KB.
std::string sampleText(int lines = 12000) {
    // The multiplication is unsigned and wraps at 32 bits, so the text is the same on every run
    // while its numbers jump about: i = 1 gives 2654435761, i = 2 gives 1013904226. Such lines do
    // not shrink to almost nothing when compressed, which leaves the truncation and damage tests
    // enough bytes to cut and change.
    std::string text = "STARTFONT 2.1\n";
    for (int i = 0; i < lines; ++i) text += "COMMENT " + std::to_string(i * 2654435761u) + "\n";
    return text + "ENDFONT\n";
}

// One compression format with what the tests need to make data in it and to recognise the errors
// about it.
struct Codec {
    const char* name;  // as the error text names it
    BdfCompression compression;
    const char* compress;  // shell command: standard input to standard output
    // The bare program name for haveProgram(); `compress` cannot serve there because it carries
    // options.
    const char* tool;
};

// Each entry becomes one instance of every Decompress test. A new format needs a tool that reads
// standard input, and a `name` equal to the word its error texts begin with.
const Codec kCodecs[] = {
    {"gzip", BdfCompression::Gzip, "gzip -c", "gzip"},
    {"xz", BdfCompression::Xz, "xz -c", "xz"},
    {"bzip2", BdfCompression::Bzip2, "bzip2 -c", "bzip2"},
    {"zstd", BdfCompression::Zstd, "zstd -qc", "zstd"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Codec;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const Codec& codec, std::ostream* out) { *out << codec.name; }

// What a decompressing source yields to bdfReadAll, as whole-file readers
// take it; a failure leaves `bytes` as they were.
BdfStatus decompressWhole(Bytes* bytes) {
    // The output is collected in a vector of its own and swapped in only on success, so the source
    // never reads from the storage being filled.
    BdfMemorySource raw(*bytes);
    BdfDecompressSource source(raw);
    Bytes out;
    BdfStatus status = bdfReadAll(source, &out);
    if (status) bytes->swap(out);
    return status;
}

// Fixture for tests run once per Codec: pack() makes genuine compressed data with the format's
// tool, and readThrough() takes it back through BdfDecompressSource.
class Decompress : public testing::TestWithParam<Codec> {
protected:
    // A skip or a failed assertion here keeps the test body from running. The check of `dir`
    // matters because pack() appends "/plain" to it, and an empty name would turn that into a file
    // in the root directory.
    void SetUp() override {
        if (!haveProgram(GetParam().tool)) GTEST_SKIP() << GetParam().tool << " is missing";
        ASSERT_FALSE(dir.empty());
    }
    // `text` compressed by the format's own tool.
    Bytes pack(const std::string& text) {
        // Every call overwrites the same plain file, which is fine because the packed bytes are
        // returned in memory. The checks are EXPECT and not ASSERT because a fatal assertion needs
        // a function returning void.
        const std::string plain = dir + "/plain";
        EXPECT_TRUE(writeFile(plain, text));
        // The tool reads through a redirection, so it sees no file name to store in its header.
        // Its error output is captured to explain a non-zero status.
        RunResult r = runProgram(std::string(GetParam().compress) + " < " + shellQuote(plain),
                                 Stderr::Captured);
        EXPECT_EQ(r.status, 0) << r.err;
        return bytesOf(r.out);
    }
    // Reads `bytes` through a decompressing source in reads of `chunk`
    // bytes; the bytes handed out before the end or the first error.
    struct Read {
        // On an error, `text` still holds what was handed out before it, so a test can check that
        // this is a true beginning of the original.
        std::string text;
        std::string error;
        BdfCompression compression = BdfCompression::Plain;
    };
    // Calls read() until it returns zero for the end or a negative number for an error; a positive
    // result is the count of bytes placed in the buffer.
    static Read readThrough(const Bytes& bytes, size_t chunk) {
        BdfMemorySource memory(bytes);
        BdfDecompressSource source(memory);
        Read out;
        std::vector<uint8_t> buffer(chunk);
        for (;;) {
            long n = source.read(buffer.data(), chunk);
            if (n < 0) {
                out.error = source.error();
                EXPECT_FALSE(out.error.empty());
                // A failed source must go on failing: a second read that returned zero would let a
                // caller take damaged data for a complete file.
                EXPECT_LT(source.read(buffer.data(), chunk), 0) << "an error stays";
                break;
            }
            // Checked before the append below, which copies n bytes out of a buffer holding only
            // `chunk`.
            EXPECT_LE(static_cast<size_t>(n), chunk);
            if (n == 0) break;
            out.text.append(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(n));
        }
        out.compression = source.compression();
        return out;
    }
    // Members are initialised in the order of declaration, so `temp` has to stand before `dir`,
    // which takes its path. The directory lasts as long as the fixture.
    TempDir temp{"io"};
    std::string dir = temp.path();
};

// Takes the same packed data down three paths: the source read in pieces, a file read whole, and
// bdfReadAll over memory.
TEST_P(Decompress, TheToolsDataIsRecognisedAndReadInReadsOfAnySize) {
    const std::string text = sampleText();
    const Bytes packed = pack(text);
    EXPECT_EQ(bdfDetectCompression(packed), GetParam().compression);
    // One byte at a time forces a stop at every position, 7 never lines up with blocks of a power
    // of two, and 1 MB is more than the whole text.
    for (size_t chunk : {size_t(1), size_t(7), size_t(4096), size_t(65536), size_t(1) << 20}) {
        Read r = readThrough(packed, chunk);
        EXPECT_EQ(r.error, "") << chunk;
        // Compared inside EXPECT_TRUE so that a failure does not print some 200 KB twice.
        EXPECT_TRUE(r.text == text) << "read in pieces of " << chunk;
        EXPECT_EQ(r.compression, GetParam().compression);
    }
    const std::string path = dir + "/font";
    ASSERT_TRUE(writeBytes(path, packed));
    BdfResult<Bytes> whole = bdfReadWholeFile(path);
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_TRUE(whole.value() == bytesOf(text));
    Bytes in_place = packed;
    ASSERT_TRUE(decompressWhole(&in_place).ok());
    EXPECT_TRUE(in_place == bytesOf(text));
}

// Each pack() call yields a complete stream with its own header and end, so the join falls in the
// middle of the font text and must leave no trace there.
TEST_P(Decompress, ConcatenatedMembersReadAsOne) {
    Bytes packed = pack("STARTFONT 2.1\nCOMMENT first\n");
    Bytes second = pack("COMMENT second\nENDFONT\n");
    packed.insert(packed.end(), second.begin(), second.end());
    Read r = readThrough(packed, 4096);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.text, "STARTFONT 2.1\nCOMMENT first\nCOMMENT second\nENDFONT\n");
}

TEST_P(Decompress, TruncatedDataIsAnErrorFoundBeforeTheLastByte) {
    const std::string text = sampleText();
    const Bytes packed = pack(text);
    const std::string prefix = std::string(GetParam().name) + " data: ";
    // The cuts go from a single missing byte, where only the end of the stream is incomplete, down
    // to 12 bytes, which still hold the magic number but hardly any data. The format must
    // therefore be recognised and named in the error each time.
    for (size_t keep : {packed.size() - 1, packed.size() - 4, packed.size() / 2, size_t(12)}) {
        Bytes cut(packed.begin(), packed.begin() + static_cast<long>(keep));
        for (size_t chunk : {size_t(1), size_t(65536)}) {
            Read r = readThrough(cut, chunk);
            // rfind() with position 0 can only match at the start, so this tests that the error
            // begins with the prefix.
            EXPECT_EQ(r.error.rfind(prefix, 0), 0u) << keep << ": " << r.error;
            // At least one byte must be held back until the end of the data has been verified. A
            // caller that had received the whole text might stop reading and never see the error.
            EXPECT_LT(r.text.size(), text.size()) << keep;
            EXPECT_EQ(text.compare(0, r.text.size(), r.text), 0) << "what came out is the text";
        }
        BdfStatus status = decompressWhole(&cut);
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(cut.size(), keep) << "left as it was";
    }
}

TEST_P(Decompress, DamagedDataIsAnErrorWithTheFormatsReason) {
    const std::string text = sampleText();
    const Bytes packed = pack(text);
    // A byte of the compressed data, and one of the check at the end.
    for (size_t at : {packed.size() / 2, packed.size() - 2}) {
        Bytes damaged = packed;
        // The XOR with a non-zero value always changes the byte. For gzip the second position, two
        // bytes from the end, lies in the stored length, so the data itself decompresses well and
        // only the final check can object.
        damaged[at] ^= 0x55;
        Read r = readThrough(damaged, 65536);
        EXPECT_EQ(r.error.rfind(std::string(GetParam().name) + " data: ", 0), 0u) << r.error;
        EXPECT_LT(r.text.size(), text.size()) << "damage at " << at << " of " << packed.size();
    }
}

// The position of this line does not matter: GoogleTest combines suites and parameters when the
// program starts, so the TEST_P below runs for every format too. The names made here must be
// unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, Decompress, testing::ValuesIn(kCodecs),
                         [](const testing::TestParamInfo<Codec>& info) {
                             return std::string(info.param.name);
                         });

// The editor's Open (bdfLoadFontFile) and the BDF reader's file form read
// every format compressed, BDF and PCF alike; damage is a read error there.
TEST_P(Decompress, TheEditorsOpenReadsCompressedBdfAndPcf) {
    const std::string sample = std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf";
    const std::string pcf = dir + "/fixed.pcf";
    // This skip comes on top of the one in SetUp(), since the PCF case needs a second tool.
    if (!haveProgram("bdftopcf")) GTEST_SKIP() << "bdftopcf is missing";
    ASSERT_EQ(runProgram("bdftopcf -o " + shellQuote(pcf) + " " + shellQuote(sample)).status, 0);
    bdfInitLibrary();
    const BdfOptions options = bdfDefaultOptions();
    struct Case {
        const char* name;
        std::string source;
        BdfFontFileFormat format;
    };
    for (const Case& c :
         {Case{"bdf", sample, BDF_FONT_FILE_BDF}, Case{"pcf", pcf, BDF_FONT_FILE_PCF}}) {
        SCOPED_TRACE(c.name);
        const std::string packed = dir + "/packed";
        ASSERT_TRUE(writeBytes(packed, pack(readFile(c.source))));
        // The undamaged pass has to come first, because the damaged one shortens the same file in
        // place.
        for (bool damaged : {false, true}) {
            if (damaged) {
                Bytes bytes = readBytes(packed);
                // Five bytes reach into the closing part of the stream and leave nearly all the
                // font data readable, which is why the BDF reader may still return a font.
                bytes.resize(bytes.size() - 5);
                ASSERT_TRUE(writeBytes(packed, bytes));
            }
            std::FILE* file = std::fopen(packed.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            // Starts as BDF, so in the PCF case the value checked below can only have been set by
            // the load.
            BdfFontFileFormat format = BDF_FONT_FILE_BDF;
            BdfResult<BdfFontPtr> font = bdfLoadFontFile(file, &options, nullptr, nullptr, &format);
            std::fclose(file);
            if (!damaged) {
                EXPECT_EQ(format, c.format);
                ASSERT_TRUE(font.ok()) << font.error();
                EXPECT_FALSE(font.value()->partial);
                // Encoded and unencoded glyphs are counted together, since the two lists share out
                // the font's characters.
                EXPECT_EQ(font.value()->glyphs.size() + font.value()->unencoded.size(), 223u);
                continue;
            }
            // Refused, or, by the BDF reader, read in part with the reason.
            if (font.ok()) {
                EXPECT_TRUE(font.value()->partial);
                EXPECT_NE(font.value()->messages.find(std::string(GetParam().name) + " data: "),
                          std::string::npos)
                    << font.value()->messages;
            } else {
                EXPECT_NE(font.error().find(std::string(GetParam().name) + " data: "),
                          std::string::npos)
                    << font.error();
            }
        }
    }
}

// gzip's own checks, in gzip(1)'s words: the CRC and the length of each
// member, a member cut short, and what may follow the last member.
TEST(Gzip, CrcLengthEndAndTrailingBytesAreCheckedAsGzipChecksThem) {
    if (!haveProgram("gzip")) GTEST_SKIP() << "gzip is missing";
    TempDir temp("gzip");
    const std::string text = sampleText(200), plain = temp.file("plain");
    ASSERT_TRUE(writeFile(plain, text));
    const Bytes packed = bytesOf(runProgram("gzip -c " + shellQuote(plain)).out);
    // The cases below index back from the end, up to eight bytes, and need a real member to
    // change.
    ASSERT_GT(packed.size(), 20u);
    struct Case {
        const char* what;
        size_t flip;  // byte to change, or npos
        std::string tail;
        const char* error;
    };
    const size_t end = packed.size();
    // A gzip member ends in a four-byte CRC and a four-byte length, low byte first. So end - 8 is
    // the first CRC byte, and flipping the lowest bit at end - 1 moves the stored length by
    // 16777216 while the CRC still matches.
    for (const Case& c : {Case{"crc", end - 8, "", "gzip data: crc error"},
                          Case{"length", end - 1, "", "gzip data: length error"},
                          Case{"garbage", std::string::npos, "junk", "gzip data: trailing garbage"},
                          Case{"padding", std::string::npos, std::string(8, '\0'), ""}}) {
        SCOPED_TRACE(c.what);
        Bytes bytes = packed;
        if (c.flip != std::string::npos) bytes[c.flip] ^= 1;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        const std::string path = temp.file(c.what);
        ASSERT_TRUE(writeBytes(path, bytes));
        // The real tool judges the same file, so the expectation does not rest on this table
        // alone.
        RunResult tool = runProgram("gzip -t " + shellQuote(path), Stderr::Captured);
        BdfResult<Bytes> read = bdfReadWholeFile(path);
        // An empty error text marks the case that must succeed: zero bytes after the last member
        // are padding, not garbage.
        if (*c.error) {
            EXPECT_NE(tool.status, 0) << "gzip refuses it too";
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().rfind(c.error, 0), 0u) << read.error();
        } else {
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_TRUE(read.value() == bytesOf(text));
        }
    }
}

TEST(Detect, MagicNumbersAndTextThatOnlyLooksLikeOne) {
    struct Case {
        // Built from a literal, the string ends at the first NUL. The xz case therefore passes its
        // length, 7, to keep its two zero bytes, and its literal is split because the hex escape
        // would otherwise swallow the digit 7.
        std::string start;
        BdfCompression compression;
    };
    // For bzip2, "BZh" and a digit are not enough: the six bytes after them must open a block or
    // close an empty stream. That is how "BZh91 is not a font" stays plain text.
    for (const Case& c :
         {Case{"\x1f\x8b\x08", BdfCompression::Gzip},
          Case{std::string("\xfd"
                           "7zXZ\0\0",
                           7),
               BdfCompression::Xz},
          Case{"\x28\xb5\x2f\xfd\x04", BdfCompression::Zstd},
          Case{"\x50\x2a\x4d\x18\x04\x00", BdfCompression::Zstd},  // skippable
          Case{"BZh91AY&SY\x01", BdfCompression::Bzip2},
          Case{"BZh9\x17\x72\x45\x38\x50\x90", BdfCompression::Bzip2},
          Case{"BZh91 is not a font", BdfCompression::Plain}, Case{"BZh", BdfCompression::Plain},
          Case{"\x1f", BdfCompression::Plain}, Case{"STARTFONT 2.1\n", BdfCompression::Plain},
          Case{"", BdfCompression::Plain}}) {
        EXPECT_EQ(bdfDetectCompression(bytesOf(c.start)), c.compression) << c.start;
    }
}

TEST(Detect, ShortAndPlainInputPassesUnchanged) {
    for (std::string text : {std::string(), std::string("S"), std::string("\x1f"),
                             std::string("BZh9"), std::string("STARTFONT 2.1\nENDFONT\n")}) {
        // These inputs are empty, shorter than a magic number, or merely begin like one. The
        // source has to look ahead to decide, and must then give back every byte it looked at.
        Bytes bytes = bytesOf(text);
        BdfMemorySource memory(bytes);
        BdfDecompressSource source(memory);
        uint8_t buffer[64];
        std::string out;
        // Reading three bytes at a time spreads the bytes examined for detection over several
        // calls.
        for (long n; (n = source.read(buffer, 3)) > 0;)
            out.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        EXPECT_EQ(out, text);
        EXPECT_FALSE(source.compressed());
    }
}

// Endless zeros, as /dev/zero gives them.
class Zeros : public BdfSource {
public:
    // Always fills the whole request and so never reports an end; only the reader's own limit can
    // stop it.
    long read(uint8_t* buffer, size_t size) override {
        std::memset(buffer, 0, size);
        largest = std::max(largest, size);
        return static_cast<long>(size);
    }
    // The largest single request seen, from which the test learns the step size.
    size_t largest = 0;
};

TEST(ReadAll, TheBufferGrowsToTheLimitAndNotPastIt) {
    const size_t limit = size_t(3) << 20;
    // The expected size is only a hint: none, far too small, and at 12 MB four times the limit.
    // The last must not lead to a reservation beyond the limit.
    for (size_t expected : {size_t(0), size_t(1000), limit * 4}) {
        Zeros zeros;
        Bytes bytes;
        BdfStatus status = bdfReadAll(zeros, &bytes, limit, expected);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), bdfInputLimitError(limit));
        // The one byte above the limit is what allows an input of just the limit to be told from a
        // longer one.
        EXPECT_LE(bytes.capacity(), limit + 1) << expected;
        EXPECT_LE(zeros.largest, size_t(1) << 20) << "read in bounded steps";
    }
    // Just the limit is not too much.
    Bytes exact(limit, 'x');
    BdfMemorySource memory(exact);
    // Bytes already in the vector stay in front: 3 + 3145728 gives 3145731, exactly the limit
    // passed.
    Bytes bytes = bytesOf("pre");
    ASSERT_TRUE(bdfReadAll(memory, &bytes, limit + 3).ok());
    EXPECT_EQ(bytes.size(), limit + 3);
    EXPECT_EQ(bytes[0], 'p');
    EXPECT_EQ(bytes.back(), 'x');
}

TEST(ReadAll, ACompressedInputPastTheLimitIsRefused) {
    if (!haveProgram("zstd")) GTEST_SKIP() << "zstd is missing";
    TempDir temp("limit");
    const std::string path = temp.file("bomb.zst");
    // 4194304 zeros pack into a file far below the 1 MB limit, so only a count of the decompressed
    // bytes can refuse it. The same file passes below with a limit of exactly 4 MB.
    ASSERT_EQ(runProgram("head -c 4194304 /dev/zero | zstd -qc > " + shellQuote(path)).status, 0);
    BdfResult<Bytes> read = bdfReadWholeFile(path, size_t(1) << 20);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), bdfInputLimitError(size_t(1) << 20));
    ASSERT_TRUE(bdfReadWholeFile(path, size_t(4) << 20).ok());
}

}  // namespace
