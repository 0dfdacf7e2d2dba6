// The compressed formats a font file may come in (gzip, xz, bzip2, zstd):
// recognising them by their magic numbers, and the decoders and encoders
// behind the byte sources (core/io.h) and the file replacement
// (core/replace_file.h), through zlib, libdeflate, liblzma, libbz2 and
// libzstd, each loaded when first needed (core/shared_library.h).  gzip data
// held whole in memory goes through libdeflate, about three times as fast
// as zlib both ways; zlib decodes what arrives in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"

enum class BdfCompression { Plain, Gzip, Xz, Bzip2, Zstd };

// The format's usual name: "gzip", "xz", "bzip2", "zstd" ("plain").
const char* bdfCompressionName(BdfCompression compression);

// How many leading bytes bdfDetectCompression looks at.
constexpr size_t BDF_COMPRESSION_MAGIC_SIZE = 10;

// The compression whose magic number `start` begins with (Plain for plain
// data).  bzip2 needs its block or end-of-stream magic after "BZh1".."BZh9",
// so that a text that happens to begin with "BZh" stays text.
BdfCompression bdfDetectCompression(std::span<const uint8_t> start);

// Decompresses one compressed input.  Concatenated members or frames are
// read as gzip(1), xz(1), bzip2(1) and zstd(1) read them; every check the
// format carries (CRC, length, checksum) is verified.
class BdfDecoder {
public:
    enum class Step {
        More,   // wants more input or more room for output
        Ended,  // the input ended cleanly after the last member
        Failed  // damaged or truncated; error() says why
    };
    virtual ~BdfDecoder() = default;
    // Moves input from `input` (advancing it) to output in `output`
    // (advancing it).  `input_ended` says that no input follows what
    // `input` holds.
    virtual Step decode(std::span<const uint8_t>* input, std::span<uint8_t>* output,
                        bool input_ended) = 0;
    // The reason of a failure, naming the format ("gzip data: crc error").
    const std::string& error() const { return error_; }

protected:
    Step fail(const std::string& reason);
    std::string error_;
};

// A decoder of the format, or the reason when the library cannot be loaded
// ("xz compression needs liblzma.so.5, ...") or cannot set one up.  Memory
// of the decoders is bounded: xz and zstd data that asks for more (a
// dictionary or window past 128 MB) fails.
BdfResult<std::unique_ptr<BdfDecoder>> bdfMakeDecoder(BdfCompression compression);

// Decompresses gzip data held whole in memory, at once (libdeflate): every
// member, and zero padding after the last skipped as gzip(1) skips it, with
// each member's CRC and length checked.  The output is appended to `out`,
// which never grows past `limit` bytes: the length field of a member (its
// size mod 2^32, unchecked until the member is decoded) only guides the
// first allocation.  False, with `out` emptied and its memory given back,
// when the data is damaged, cut short,
// followed by garbage, larger than `limit`, or carries a header CRC (which
// libdeflate skips unchecked): the streaming decoder reads such data and
// tells why it fails, in its words.
bool bdfInflateGzip(std::span<const uint8_t> input, size_t limit, std::vector<uint8_t>* out);

// `input` as one zlib stream (RFC 1950), compressed whole by libdeflate at
// `level` (0-12); fails with the reason when libdeflate cannot be loaded.
BdfResult<std::vector<uint8_t>> bdfZlibCompress(std::span<const uint8_t> input, int level);

// A stream that compresses what is written to it and writes the result to
// `fd` (on a descriptor of its own: closing the stream leaves `fd` open).
// The stream's fflush passes the written data on to the encoder, its
// fclose ends the compressed data; a failure of either (or of the write
// underneath) sets errno.  Levels are the tools' defaults; gzip data is
// compressed whole at the close, by libdeflate at its default level (smaller
// than zlib's default, and faster), so a flush only hands the data on to be
// kept.  For Plain, a plain stream on the descriptor.  Null with errno set
// on a failure; when the library cannot be loaded, errno is ELIBACC and
// `error` (when given) names it.
std::FILE* bdfOpenCompressingWriter(int fd, BdfCompression compression,
                                    std::string* error = nullptr);
