/*
 * Supplies bytes from files, memory and gzip streams through sources that can be stacked, each
 * wrapper pulling from its inner source and passing on its error text. bdfReadWholeFile loads a
 * file first and then has bdfInflateIfCompressed unpack it through a gzip source over a memory
 * source. BdfByteReader works on bytes already in memory; once a read or move goes out of range
 * its failure flag stays set, so a run of reads can be checked once at the end.
 */
#include "core/io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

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

// The shift divides by 1048576 and rounds down, so 268435456 gives "256 MB".
std::string bdfInputLimitError(size_t limit) {
    return "input larger than " + std::to_string(limit >> 20) + " MB";
}

// ---------------------------------------------------------------------------

struct BdfGzipSource::Inflater {
    z_stream stream{};
    // Set once inflateInit2 has succeeded, so that the destructor does not end a stream that was
    // never set up.
    bool initialised = false;
    std::vector<uint8_t> input = std::vector<uint8_t>(65536);
    ~Inflater() {
        if (initialised) inflateEnd(&stream);
    }
};

BdfGzipSource::BdfGzipSource(BdfSource& inner) : inner_(inner) {}
// Defined here because destroying the unique_ptr needs the complete Inflater type, which the
// header just declares.
BdfGzipSource::~BdfGzipSource() = default;

long BdfGzipSource::probe() {
    probed_ = true;
    pending_.resize(2);
    size_t got = 0;
    // A source may return fewer bytes than requested, so one read might bring just the first of
    // the two. An input shorter than 2 bytes ends the loop and counts as uncompressed.
    while (got < 2) {
        long n = inner_.read(pending_.data() + got, 2 - got);
        if (n < 0) {
            error_ = inner_.error();
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    pending_.resize(got);
    compressed_ = got == 2 && pending_[0] == 0x1f && pending_[1] == 0x8b;
    if (compressed_) {
        inflater_ = std::make_unique<Inflater>();
        // 15 + 32: accept gzip and zlib headers, with automatic detection.
        if (inflateInit2(&inflater_->stream, 15 + 32) != Z_OK) {
            error_ = "cannot initialise decompression";
            return -1;
        }
        inflater_->initialised = true;
        // The two bytes have already left the inner source, so they become zlib's first input. For
        // plain content they stay in pending_, and read() hands them out first.
        std::memcpy(inflater_->input.data(), pending_.data(), got);
        inflater_->stream.next_in = inflater_->input.data();
        inflater_->stream.avail_in = static_cast<uInt>(got);
        pending_.clear();
    }
    return 0;
}

long BdfGzipSource::read(uint8_t* buffer, size_t size) {
    if (!probed_ && probe() < 0) return -1;
    if (!compressed_) {
        if (pending_pos_ < pending_.size()) {
            size_t n = std::min(size, pending_.size() - pending_pos_);
            std::memcpy(buffer, pending_.data() + pending_pos_, n);
            pending_pos_ += n;
            return static_cast<long>(n);
        }
        long n = inner_.read(buffer, size);
        if (n < 0) error_ = inner_.error();
        return n;
    }
    if (finished_ || size == 0) return 0;
    z_stream& zs = inflater_->stream;
    zs.next_out = buffer;
    zs.avail_out = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    while (zs.avail_out > 0) {
        // Refilled once zlib has used up its input; doing it earlier would overwrite unread bytes.
        if (zs.avail_in == 0) {
            long n = inner_.read(inflater_->input.data(), inflater_->input.size());
            if (n < 0) {
                error_ = inner_.error();
                return -1;
            }
            if (n == 0) {
                // Truncated stream: hand out what was inflated and stop.
                finished_ = true;
                break;
            }
            zs.next_in = inflater_->input.data();
            zs.avail_in = static_cast<uInt>(n);
        }
        int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            // Concatenated gzip members are legal; continue with the next one.
            if (zs.avail_in > 0 && inflateReset(&zs) == Z_OK) continue;
            // With the input used up, reading one byte is the way to learn whether another member
            // follows. If it does, that byte is its first and must be put back in front of zlib.
            uint8_t probe_byte;
            long n = zs.avail_in ? 0 : inner_.read(&probe_byte, 1);
            if (n == 1) {
                inflater_->input[0] = probe_byte;
                zs.next_in = inflater_->input.data();
                zs.avail_in = 1;
                if (inflateReset(&zs) == Z_OK) continue;
            }
            finished_ = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            error_ = zs.msg ? zs.msg : "corrupt compressed data";
            finished_ = true;
            size_t produced = size - zs.avail_out;
            return produced ? static_cast<long>(produced) : -1;
        }
        // Z_BUF_ERROR without input left just asks for more, and the loop refills. With both input
        // and output room left it means that no progress is possible.
        if (rc == Z_BUF_ERROR && zs.avail_in != 0) {
            error_ = "corrupt compressed data";
            finished_ = true;
            break;
        }
    }
    return static_cast<long>(size - zs.avail_out);
}

// ---------------------------------------------------------------------------

BdfStatus bdfInflateIfCompressed(std::vector<uint8_t>* bytes, size_t limit) {
    if (bytes->size() < 2 || (*bytes)[0] != 0x1f || (*bytes)[1] != 0x8b) return {};
    // The memory source is a view of `bytes`, so the vector must stay unchanged until the loop is
    // done; the result is swapped in afterwards.
    BdfMemorySource raw(*bytes);
    BdfGzipSource gz(raw);
    std::vector<uint8_t> out;
    uint8_t chunk[65536];
    for (;;) {
        long n = gz.read(chunk, sizeof chunk);
        if (n < 0) return bdfFailure(gz.error());
        if (n == 0) break;
        // Tested before appending, so `out` never grows past the limit.
        if (out.size() + static_cast<size_t>(n) > limit)
            return bdfFailure(bdfInputLimitError(limit));
        out.insert(out.end(), chunk, chunk + n);
    }
    if (!gz.error().empty() && out.empty()) return bdfFailure(gz.error());
    bytes->swap(out);
    return {};
}

BdfResult<std::vector<uint8_t>> bdfReadWholeFile(const std::string& path, size_t limit) {
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!file) return bdfFailure(std::strerror(errno));
    struct stat st {};
    const bool have_stat = fstat(fileno(file), &st) == 0;
    // Opening a directory for reading can succeed, so it is detected here to give a clear reason.
    if (have_stat && S_ISDIR(st.st_mode)) {
        if (file != stdin) std::fclose(file);
        return bdfFailure("is a directory");
    }
    std::vector<uint8_t> out;
    std::string error;
    // A regular file is read straight into a buffer of its size: growing
    // the buffer chunk by chunk would copy a large font several times.
    if (have_stat && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<size_t>(st.st_size) <= limit) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t n = std::fread(out.data(), 1, out.size(), file);
        // The file may have become shorter since fstat, so the buffer is cut to what was read.
        out.resize(n);
    }
    uint8_t chunk[65536];
    // Also runs after the direct read: it picks up bytes added since fstat and notices a read
    // error. Pipes and files larger than the limit are read entirely here.
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n == 0) {
            // Saved as text before fclose, which may change errno.
            if (std::ferror(file)) error = std::strerror(errno);
            break;
        }
        if (out.size() + n > limit) {
            error = bdfInputLimitError(limit);
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    if (file != stdin) std::fclose(file);
    if (!error.empty()) return bdfFailure(error);
    // The limit applies twice, to the bytes as stored and again to the inflated result.
    BdfStatus inflated = bdfInflateIfCompressed(&out, limit);
    if (!inflated) return bdfFailure(inflated.error());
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
