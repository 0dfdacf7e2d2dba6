// Input and output plumbing shared by every reader and writer: byte sources
// (plain files, compressed streams, memory), whole-file reading, a bounds-checked
// reader for binary formats, and (core/replace_file.h) the safe replacement of an
// output file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/compression.h"
#include "core/model.h"
#include "core/replace_file.h"
#include "core/result.h"

// A sequential source of bytes.  read() returns the number of bytes stored
// (0 at the end) or -1 on a read error.
class BdfSource {
public:
    virtual ~BdfSource() = default;
    virtual long read(uint8_t* buffer, size_t size) = 0;
    // How many bytes are left to read, when the source knows it (a regular
    // file, memory); 0 when it does not.  Only a hint for reserving room.
    virtual size_t remainingHint() { return 0; }
    // A source that can make the rest of its bytes at once may append them
    // to `bytes`, up to `limit` bytes in all (more may be refused); true
    // when it did (nothing is left to read then), false when they are to be
    // read.
    virtual bool appendRest(std::vector<uint8_t>* /*bytes*/, size_t /*limit*/) { return false; }
    // Text of the last read error, empty when there was none.
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

class BdfFileSource : public BdfSource {
public:
    explicit BdfFileSource(std::FILE* file) : file_(file) {}
    long read(uint8_t* buffer, size_t size) override;
    size_t remainingHint() override;

private:
    std::FILE* file_;
};

class BdfMemorySource : public BdfSource {
public:
    explicit BdfMemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    long read(uint8_t* buffer, size_t size) override;
    size_t remainingHint() override { return bytes_.size() - position_; }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

// The most compressed gzip bytes kept for decompressing at once; the output
// (up to the input limit) is held in memory beside them.
constexpr size_t BDF_WHOLE_GZIP_INPUT = size_t(32) << 20;

// Reads through another source and decompresses it when it starts with
// the magic number of gzip, xz, bzip2 or zstd data (core/compression.h);
// other content passes unchanged.  Damaged or truncated compressed data is
// a read error naming the format and the reason ("gzip data: crc error"),
// and its last byte is handed out only once every check of the data has
// passed: a reader that got the whole text has also got it verified.
//
// Reads in pieces decode in pieces (zlib for gzip), so that a reader that
// streams holds no more than a piece.  A reader that wants the whole rest
// (bdfReadAll) gets gzip data of up to BDF_WHOLE_GZIP_INPUT compressed bytes
// decompressed at once by appendRest (bdfInflateGzip, libdeflate): the
// compressed bytes are kept from the start for it, until the reader has
// taken 1 MB in pieces.  Data that fails there goes on in pieces, and zlib
// gives the reason in its words.
class BdfDecompressSource : public BdfSource {
public:
    explicit BdfDecompressSource(BdfSource& inner);
    ~BdfDecompressSource() override;
    long read(uint8_t* buffer, size_t size) override;
    bool appendRest(std::vector<uint8_t>* bytes, size_t limit) override;
    // The compression found at the start (read from the inner source when
    // nothing has been read yet; Plain after a read error there).
    BdfCompression compression();
    bool compressed() { return compression() != BdfCompression::Plain; }

private:
    BdfSource& inner_;
    std::unique_ptr<BdfDecoder> decoder_;
    std::vector<uint8_t> input_;        // compressed bytes read ahead (the magic at first)
    std::span<const uint8_t> pending_;  // what of input_ the decoder has not taken
    // gzip: input_ keeps every compressed byte read (pending_ is its tail)
    // while they fit in BDF_WHOLE_GZIP_INPUT, for appendRest.
    bool keeping_ = false;
    bool handed_over_ = false;  // appendRest gave out the rest
    size_t handed_out_ = 0;     // bytes that read() gave out
    BdfCompression compression_ = BdfCompression::Plain;
    bool probed_ = false;
    bool input_ended_ = false;
    bool ended_ = false;   // the decoder saw the clean end
    bool failed_ = false;  // a read error was reported: later reads fail too
    bool holding_ = false;
    uint8_t held_ = 0;  // the last byte decoded, held back until the data is known good
    bool probe();
    bool readRestKept();
    long failWith(const std::string& reason);
    long decodeInto(uint8_t* buffer, size_t size);
    long readDecoded(uint8_t* buffer, size_t size);
};

// Passes another source through up to `limit` bytes; reading more fails
// with an error that names the limit, so that a decompression bomb or an
// endless input ends with a message instead of exhausting memory or time.
class BdfLimitedSource : public BdfSource {
public:
    explicit BdfLimitedSource(BdfSource& inner, size_t limit = BDF_MAX_INPUT_SIZE)
        : inner_(inner), limit_(limit) {}
    long read(uint8_t* buffer, size_t size) override;

private:
    BdfSource& inner_;
    size_t limit_;
    size_t total_ = 0;
};

// Writes all `size` bytes to the descriptor (again after an interrupted or
// short write); false with errno set.
bool bdfWriteAll(int fd, const void* data, size_t size);

// Writes the bytes to `file` and flushes it; fails with the system's
// reason.
BdfStatus bdfWriteFileBytes(std::FILE* file, std::span<const uint8_t> bytes);

// The error text of input beyond `limit` bytes ("input larger than 256 MB").
std::string bdfInputLimitError(size_t limit = BDF_MAX_INPUT_SIZE);

// Appends everything `source` yields to `bytes`; more than `limit` bytes in
// all fail with bdfInputLimitError, a read error with its reason.  Memory
// stays bounded by the limit: the buffer is reserved once, for
// `expected_size` (a regular file's size) or else for the limit, and its
// pages are only touched as bytes arrive, so it is never copied to grow and
// never grows past limit + 1 bytes.  A source that makes its rest at once
// (BdfSource::appendRest) is left to do so.
BdfStatus bdfReadAll(BdfSource& source, std::vector<uint8_t>* bytes,
                     size_t limit = BDF_MAX_INPUT_SIZE, size_t expected_size = 0);

// Reads a whole file ("-" is standard input), decompressed when it is
// compressed (BdfDecompressSource).  Fails with the reason when it cannot
// be read.  A limit guards against absurd inputs (decompression bombs).
BdfResult<std::vector<uint8_t>> bdfReadWholeFile(const std::string& path,
                                                 size_t limit = BDF_MAX_INPUT_SIZE);

// Bounds-checked little/big-endian reader over a byte span.  Every read past
// the end yields 0 and clears ok(); callers check ok() once per record.
class BdfByteReader {
public:
    BdfByteReader() = default;
    explicit BdfByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t size() const { return bytes_.size(); }
    size_t tell() const { return position_; }
    size_t remaining() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    // Moves to an absolute offset; false (and not ok) when it lies beyond the end.
    bool seek(size_t offset);
    bool skip(size_t count);
    bool has(size_t count) const { return count <= remaining(); }

    uint8_t u8();
    int8_t s8() { return static_cast<int8_t>(u8()); }
    uint16_t u16le();
    uint16_t u16be();
    uint32_t u32le();
    uint32_t u32be();
    int16_t s16le() { return static_cast<int16_t>(u16le()); }
    int16_t s16be() { return static_cast<int16_t>(u16be()); }
    int32_t s32le() { return static_cast<int32_t>(u32le()); }
    int32_t s32be() { return static_cast<int32_t>(u32be()); }
    // `count` bytes from the current position, or an empty span (and not ok)
    // when fewer remain.
    std::span<const uint8_t> bytes(size_t count);
    // A sub-reader over [offset, offset + length), empty and failed when the
    // range does not lie inside this reader.
    BdfByteReader sub(size_t offset, size_t length) const;
    // Byte at an absolute offset, 0 outside.
    uint8_t at(size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
    std::span<const uint8_t> span() const { return bytes_; }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};
