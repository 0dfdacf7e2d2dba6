#include "core/io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A read that got some bytes before failing returns those bytes; the error is reported by a later
// call that gets none.
long BdfFileSource::read(uint8_t* buffer, size_t size) {
    size_t n = std::fread(buffer, 1, size, file_);
    if (n == 0 && std::ferror(file_)) {
        error_ = std::strerror(errno);
        return -1;
    }
    return static_cast<long>(n);
}

size_t BdfFileSource::remainingHint() {
    struct stat st {};
    if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    const long at = std::ftell(file_);
    return at >= 0 && st.st_size > at ? static_cast<size_t>(st.st_size - at) : 0;
}

long BdfMemorySource::read(uint8_t* buffer, size_t size) {
    // position_ never passes the size, so this subtraction cannot wrap.
    size_t left = bytes_.size() - position_;
    size_t n = size < left ? size : left;
    if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<long>(n);
}

// With a limit of 10 and 10 bytes already passed, one more byte is requested: getting 0 is a
// normal end, while getting 1 makes the total 11 and fails.
long BdfLimitedSource::read(uint8_t* buffer, size_t size) {
    // One byte beyond the limit tells an input of just the limit from a
    // longer one.
    const size_t room = limit_ - std::min(total_, limit_) + 1;
    long n = inner_.read(buffer, std::min(size, room));
    // Copied even when bytes arrived, because a gzip source can return data and set an error in
    // the same call.
    if (!inner_.error().empty()) error_ = inner_.error();
    if (n <= 0) return n;
    total_ += static_cast<size_t>(n);
    if (total_ > limit_) {
        error_ = bdfInputLimitError(limit_);
        return -1;
    }
    return n;
}

bool bdfWriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

BdfStatus bdfWriteFileBytes(std::FILE* file, std::span<const uint8_t> bytes) {
    if (!file) return bdfFailure("no file to write");
    errno = 0;
    // An empty piece may have no storage at all: fwrite must not see its null.
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) ||
        std::fflush(file) != 0 || std::ferror(file))
        return bdfWriteFailure();
    return {};
}

// The shift divides by 1048576 and rounds down, so 268435456 gives "256 MB".
std::string bdfInputLimitError(size_t limit) {
    return "input larger than " + std::to_string(limit >> 20) + " MB";
}

// ---------------------------------------------------------------------------

namespace {

// Compressed bytes are read from the inner source in pieces of this size.
constexpr size_t kCompressedChunk = 65536;

// A reader that has taken this much in pieces reads the rest in pieces too
// (the readers that want the rest at once look at a prefix of 64 KB first).
constexpr size_t kStreamingReader = size_t(1) << 20;

std::string readErrorOf(const BdfSource& source) {
    return source.error().empty() ? std::string("read error") : source.error();
}

}  // namespace

BdfDecompressSource::BdfDecompressSource(BdfSource& inner) : inner_(inner) {}
BdfDecompressSource::~BdfDecompressSource() = default;

long BdfDecompressSource::failWith(const std::string& reason) {
    failed_ = true;
    error_ = reason;
    return -1;
}

bool BdfDecompressSource::probe() {
    probed_ = true;
    input_.resize(BDF_COMPRESSION_MAGIC_SIZE);
    size_t got = 0;
    while (got < input_.size()) {
        const long n = inner_.read(input_.data() + got, input_.size() - got);
        if (n < 0) {
            failWith(readErrorOf(inner_));
            return false;
        }
        if (n == 0) {
            input_ended_ = true;
            break;
        }
        got += static_cast<size_t>(n);
    }
    input_.resize(got);
    compression_ = bdfDetectCompression(input_);
    if (compression_ != BdfCompression::Plain) {
        BdfResult<std::unique_ptr<BdfDecoder>> decoder = bdfMakeDecoder(compression_);
        if (!decoder) {
            failWith(decoder.error());
            return false;
        }
        decoder_ = decoder.take();
    }
    pending_ = input_;
    keeping_ = compression_ == BdfCompression::Gzip;
    if (keeping_) {
        const size_t hint = inner_.remainingHint();
        if (hint > 0 && hint < BDF_WHOLE_GZIP_INPUT - input_.size())
            input_.reserve(input_.size() + hint + 1);  // + 1: the read that finds the end
        pending_ = input_;
    }
    return true;
}

bool BdfDecompressSource::readRestKept() {
    // pending_ is the tail of input_, which may move as it grows.
    const size_t taken = input_.size() - pending_.size();
    while (!input_ended_ && input_.size() < BDF_WHOLE_GZIP_INPUT) {
        const size_t have = input_.size();
        const size_t room = std::min(std::max(input_.capacity() - have, kCompressedChunk),
                                     BDF_WHOLE_GZIP_INPUT - have);
        input_.resize(have + room);
        const long n = inner_.read(input_.data() + have, room);
        input_.resize(have + static_cast<size_t>(std::max(n, 0L)));
        if (n < 0) {
            failWith(readErrorOf(inner_));
            return false;
        }
        if (n == 0) input_ended_ = true;
    }
    pending_ = std::span<const uint8_t>(input_).subspan(taken);
    return true;
}

bool BdfDecompressSource::appendRest(std::vector<uint8_t>* bytes, size_t limit) {
    if (!probed_ && !probe()) return false;
    if (failed_ || !keeping_ || handed_over_) return handed_over_;
    if (!readRestKept() || !input_ended_) return false;  // longer data goes on in pieces
    // The whole output from the start takes the place of what read() gave
    // out, behind what `bytes` holds before that (usually nothing: they end
    // with the bytes given out).
    const size_t held = bytes->size(), done = handed_out_;
    const size_t before = held > done ? held - done : 0;
    std::vector<uint8_t> whole(bytes->begin(), bytes->begin() + static_cast<long>(before));
    if (!bdfInflateGzip(input_, limit + 1, &whole)) return false;
    if (whole.size() < before + done) return false;  // cannot be: read() gave out as many
    if (held >= done) {
        std::copy(bytes->begin() + static_cast<long>(before), bytes->end(),
                  whole.begin() + static_cast<long>(before));
    } else {
        std::copy(bytes->begin(), bytes->end(), whole.begin() + static_cast<long>(done - held));
        whole.erase(whole.begin(), whole.begin() + static_cast<long>(done - held));
    }
    bytes->swap(whole);
    handed_over_ = true;
    input_ = std::vector<uint8_t>();
    pending_ = {};
    return true;
}

BdfCompression BdfDecompressSource::compression() {
    if (!probed_) probe();
    return compression_;
}

long BdfDecompressSource::decodeInto(uint8_t* buffer, size_t size) {
    std::span<uint8_t> output(buffer, size);
    while (!output.empty() && !ended_) {
        if (pending_.empty() && !input_ended_) {
            // Kept bytes stay while they fit and the reader may still want
            // the rest at once; past that, the buffer holds a piece.
            if (keeping_ && (input_.size() + kCompressedChunk > BDF_WHOLE_GZIP_INPUT ||
                             handed_out_ > kStreamingReader)) {
                keeping_ = false;
                input_ = std::vector<uint8_t>();
            }
            const size_t at = keeping_ ? input_.size() : 0;
            input_.resize(at + kCompressedChunk);
            const long n = inner_.read(input_.data() + at, kCompressedChunk);
            input_.resize(at + static_cast<size_t>(std::max(n, 0L)));
            if (n < 0) return failWith(readErrorOf(inner_));
            if (n == 0) input_ended_ = true;
            pending_ = std::span<const uint8_t>(input_).subspan(at);
        }
        const size_t pending_before = pending_.size(), room_before = output.size();
        const BdfDecoder::Step step = decoder_->decode(&pending_, &output, input_ended_);
        if (step == BdfDecoder::Step::Failed) return failWith(decoder_->error());
        if (step == BdfDecoder::Step::Ended) ended_ = true;
        // A decoder that neither takes input it has nor fills room it has
        // would never get on.
        if (step == BdfDecoder::Step::More && !pending_.empty() && !output.empty() &&
            pending_.size() == pending_before && output.size() == room_before)
            return failWith(std::string(bdfCompressionName(compression_)) +
                            " data: corrupt compressed data");
    }
    return static_cast<long>(size - output.size());
}

long BdfDecompressSource::read(uint8_t* buffer, size_t size) {
    if (!probed_ && !probe()) return -1;
    if (failed_) return -1;
    if (handed_over_) return 0;
    if (!decoder_) {
        if (!pending_.empty()) {
            const size_t n = std::min(size, pending_.size());
            std::memcpy(buffer, pending_.data(), n);
            pending_ = pending_.subspan(n);
            return static_cast<long>(n);
        }
        if (input_ended_) return 0;
        const long n = inner_.read(buffer, size);
        if (n < 0) error_ = readErrorOf(inner_);
        return n;
    }
    const long n = readDecoded(buffer, size);
    if (n > 0) handed_out_ += static_cast<size_t>(n);
    return n;
}

long BdfDecompressSource::readDecoded(uint8_t* buffer, size_t size) {
    if (size == 0) return 0;
    size_t have = 0;
    if (holding_) {
        buffer[0] = held_;
        holding_ = false;
        have = 1;
    }
    long n = decodeInto(buffer + have, size - have);
    if (n < 0) return -1;
    have += static_cast<size_t>(n);
    if (ended_) return static_cast<long>(have);
    // More follows, or the end's checks are still to come: the last byte
    // waits for them.
    if (have >= 2) {
        held_ = buffer[--have];
        holding_ = true;
        return static_cast<long>(have);
    }
    // One byte asked for: it goes out once another one is known to follow,
    // or the data has ended cleanly.
    uint8_t next = 0;
    n = decodeInto(&next, 1);
    if (n < 0) return -1;
    if (n == 1) {
        held_ = next;
        holding_ = true;
    }
    return 1;
}

// ---------------------------------------------------------------------------

BdfStatus bdfReadAll(BdfSource& source, std::vector<uint8_t>* bytes, size_t limit,
                     size_t expected_size) {
    // Reads go in steps, so that only the pages that receive bytes are
    // touched (zeroed by the resize, then filled).
    constexpr size_t kStep = size_t(1) << 20;
    // One byte past the limit tells an input of just the limit from a
    // longer one.
    const size_t most = limit + 1;
    if (bytes->size() > limit) return bdfFailure(bdfInputLimitError(limit));
    if (source.appendRest(bytes, limit)) {
        if (bytes->size() > limit) return bdfFailure(bdfInputLimitError(limit));
        return {};
    }
    const size_t first = expected_size ? std::max(bytes->size(), expected_size) + 1 : most;
    if (bytes->capacity() < std::min(first, most)) bytes->reserve(std::min(first, most));
    for (;;) {
        const size_t have = bytes->size();
        // More than expected: grown once, to the limit.
        if (have == bytes->capacity()) bytes->reserve(most);
        const size_t room = std::min({kStep, bytes->capacity() - have, most - have});
        bytes->resize(have + room);
        const long n = source.read(bytes->data() + have, room);
        bytes->resize(have + static_cast<size_t>(std::max(n, 0L)));
        if (n < 0) return bdfFailure(readErrorOf(source));
        if (n == 0) return {};
        if (bytes->size() > limit) return bdfFailure(bdfInputLimitError(limit));
    }
}

BdfResult<std::vector<uint8_t>> bdfReadWholeFile(const std::string& path, size_t limit) {
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!file) return bdfFailure(std::strerror(errno));
    struct FileCloser {
        std::FILE* file;
        ~FileCloser() {
            if (file != stdin) std::fclose(file);
        }
    } closer{file};
    struct stat st {};
    const bool have_stat = fstat(fileno(file), &st) == 0;
    if (have_stat && S_ISDIR(st.st_mode)) return bdfFailure("is a directory");
    BdfFileSource raw(file);
    BdfDecompressSource source(raw);
    // A plain regular file is read straight into a buffer of its size.
    const size_t expected = have_stat && S_ISREG(st.st_mode) && st.st_size > 0 &&
                                    !source.compressed()
                                ? static_cast<size_t>(st.st_size)
                                : 0;
    std::vector<uint8_t> out;
    BdfStatus status = bdfReadAll(source, &out, limit, expected);
    if (!status) return bdfFailure(status.error());
    return out;
}

// ---------------------------------------------------------------------------

bool BdfByteReader::seek(size_t offset) {
    // An offset equal to the size is valid and leaves nothing to read. A failed seek moves to the
    // end, so that following reads fail as well.
    if (offset > bytes_.size()) {
        ok_ = false;
        position_ = bytes_.size();
        return false;
    }
    position_ = offset;
    return true;
}

bool BdfByteReader::skip(size_t count) {
    // Comparing with what remains avoids adding `count` to the position, which could wrap.
    if (count > remaining()) {
        ok_ = false;
        position_ = bytes_.size();
        return false;
    }
    position_ += count;
    return true;
}

uint8_t BdfByteReader::u8() {
    if (position_ >= bytes_.size()) {
        ok_ = false;
        return 0;
    }
    return bytes_[position_++];
}

// The multi-byte reads take their bytes through bytes(), which stops at the end.
uint16_t BdfByteReader::u16le() {
    // The bytes 0x34 0x12 give 0x1234 here and 0x3412 in u16be.
    auto p = bytes(2);
    return p.empty() ? 0 : static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint16_t BdfByteReader::u16be() {
    auto p = bytes(2);
    return p.empty() ? 0 : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t BdfByteReader::u32le() {
    auto p = bytes(4);
    if (p.empty()) return 0;
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit a signed
    // int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t BdfByteReader::u32be() {
    auto p = bytes(4);
    if (p.empty()) return 0;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::span<const uint8_t> BdfByteReader::bytes(size_t count) {
    // All or nothing: with 3 bytes left, a request for 4 returns none of them and moves to the
    // end.
    if (!has(count)) {
        ok_ = false;
        position_ = bytes_.size();
        return {};
    }
    // The span is a view, so the underlying data must outlive it.
    auto s = bytes_.subspan(position_, count);
    position_ += count;
    return s;
}

BdfByteReader BdfByteReader::sub(size_t offset, size_t length) const {
    // Subtracting after the offset test avoids an overflowing sum: with 10 bytes, offset 8 and
    // length 3 fail because 3 exceeds 2.
    if (offset > bytes_.size() || length > bytes_.size() - offset) {
        BdfByteReader r;
        r.ok_ = false;
        return r;
    }
    // The new reader starts at its own position 0, and its later failures do not affect this one.
    return BdfByteReader(bytes_.subspan(offset, length));
}
