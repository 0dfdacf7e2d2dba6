// Owned glyph byte buffers and the arena blocks spans point into.  A block
// is aligned to its size, so a span finds its block's header from its own
// address and needs no pointer to it: a glyph's bytes stay one pointer.
#include "core/glyph_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t kBlockSize = size_t(256) << 10;

// At the start of every block: how many spans and arenas hold it.
struct BlockHeader {
    size_t holders;
};
constexpr size_t kHeaderSize = (sizeof(BlockHeader) + 15) / 16 * 16;
static_assert(kBlockSize - kHeaderSize >= 2 + 0x7FFF, "a block holds the largest span");

BlockHeader* headerOf(const uint8_t* inside) {
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(inside) &
                                          ~static_cast<uintptr_t>(kBlockSize - 1));
}

uint8_t* newBlock() {
    void* block = ::operator new(kBlockSize, std::align_val_t(kBlockSize));
    new (block) BlockHeader{1};
    return static_cast<uint8_t*>(block);
}

void dropHolder(BlockHeader* header) {
    if (--header->holders == 0) ::operator delete(header, std::align_val_t(kBlockSize));
}

// Capacities stay in 32 bits, below the value that marks a span.
[[noreturn]] void tooLarge() { throw std::bad_alloc(); }

}  // namespace

bool BdfGlyphBytes::equalBytes(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size) {
    return a_size == b_size && (a_size == 0 || std::memcmp(a, b, a_size) == 0);
}

void BdfGlyphBytes::release() noexcept {
    if (!data_) return;
    if (inArena())
        dropHolder(headerOf(data_));
    else
        std::free(data_ - kCapacityAt);
    data_ = nullptr;
}

void BdfGlyphBytes::reallocate(size_t capacity, size_t keep) {
    if (capacity > kMaxOwned) tooLarge();
    uint8_t* fresh = static_cast<uint8_t*>(std::malloc(kCapacityAt + capacity));
    if (!fresh) throw std::bad_alloc();
    fresh += kCapacityAt;
    if (keep) std::memcpy(fresh, data_, keep);
    release();
    data_ = fresh;
    setHeader(kCapacityAt, static_cast<uint32_t>(capacity));
    setHeader(kSizeAt, static_cast<uint32_t>(keep));
}

void BdfGlyphBytes::reserve(size_t count) {
    if (count > capacity()) reallocate(count, size());
}

void BdfGlyphBytes::resize(size_t count, uint8_t value) {
    const size_t old_size = size();
    if (count <= old_size) {
        if (count == 0)
            release();
        else
            setSize(count);
        return;
    }
    if (count > capacity()) reallocate(count, old_size);
    std::memset(data_ + old_size, value, count - old_size);
    setSize(count);
}

void BdfGlyphBytes::shrink_to_fit() {
    if (!data_ || inArena() || capacity() == size()) return;
    if (size() == 0)
        release();
    else
        reallocate(size(), size());
}

void BdfGlyphBytes::assign(size_t count, uint8_t value) {
    if (count == 0) {
        release();
        return;
    }
    if (inArena() ? count > size() : count > capacity()) reallocate(count, 0);
    std::memset(data_, value, count);
    setSize(count);
}

void BdfGlyphBytes::assign(const uint8_t* bytes, size_t count) {
    if (count == 0) {
        release();
        return;
    }
    // The source may lie inside these very bytes.
    if (data_ && bytes >= data_ && bytes < data_ + size()) {
        std::memmove(data_, bytes, count);
        setSize(count);
        return;
    }
    if (inArena() ? count > size() : count > capacity()) reallocate(count, 0);
    std::memcpy(data_, bytes, count);
    setSize(count);
}

BdfGlyphBytes::iterator BdfGlyphBytes::insert(const_iterator at, const uint8_t* bytes,
                                              size_t count) {
    const size_t offset = data_ ? static_cast<size_t>(at - data_) : 0;
    if (count == 0) return data_ + offset;
    const size_t old_size = size();
    if (data_ && bytes >= data_ && bytes < data_ + old_size) {
        // Bytes of its own, which a reallocation would free.
        const std::vector<uint8_t> inserted(bytes, bytes + count);
        return insert(at, inserted.data(), count);
    }
    if (old_size + count > capacity())
        reallocate(std::max(old_size + count, old_size * 2), old_size);
    std::memmove(data_ + offset + count, data_ + offset, old_size - offset);
    std::memcpy(data_ + offset, bytes, count);
    setSize(old_size + count);
    return data_ + offset;
}

BdfGlyphArena::~BdfGlyphArena() {
    if (block_) dropHolder(reinterpret_cast<BlockHeader*>(block_));
}

uint8_t* BdfGlyphArena::place(BdfGlyphBytes* bytes, size_t count) {
    bytes->release();
    if (count == 0) return nullptr;
    // The span's size word goes in front of it.
    const size_t needed = BdfGlyphBytes::kSpanSizeAt + count;
    if (count > BdfGlyphBytes::kMaxSpan) {
        // Larger than a span's size word holds: a buffer of its own.
        bytes->assign(count, 0);
        return bytes->data();
    }
    if (!block_ || kBlockSize - used_ < needed) {
        if (block_) dropHolder(reinterpret_cast<BlockHeader*>(block_));
        block_ = nullptr;
        block_ = newBlock();
        used_ = kHeaderSize;
    }
    uint8_t* span = block_ + used_ + BdfGlyphBytes::kSpanSizeAt;
    used_ += needed;
    ++reinterpret_cast<BlockHeader*>(block_)->holders;
    std::memset(span, 0, count);
    bytes->data_ = span;
    bytes->setSpanWord(static_cast<uint16_t>(count | BdfGlyphBytes::kSpanFlag));
    return span;
}

void BdfGlyphArena::adopt(BdfGlyphBytes* bytes) {
    if (bytes->empty()) {
        bytes->release();
        return;
    }
    BdfGlyphBytes old = std::move(*bytes);
    std::memcpy(place(bytes, old.size()), old.data(), old.size());
}
