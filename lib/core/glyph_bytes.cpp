// Owned glyph byte buffers and the arena blocks spans point into.  A block
// is aligned to its size, so a span finds its block's header from its own
// address and needs no pointer to it: a glyph's bytes stay 16 bytes.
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
    if (inArena())
        dropHolder(headerOf(data_));
    else
        std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

void BdfGlyphBytes::reallocate(size_t capacity, size_t keep) {
    if (capacity >= kArenaSpan) tooLarge();
    uint8_t* fresh = static_cast<uint8_t*>(std::malloc(capacity ? capacity : 1));
    if (!fresh) throw std::bad_alloc();
    if (keep) std::memcpy(fresh, data_, keep);
    release();
    data_ = fresh;
    size_ = static_cast<uint32_t>(keep);
    capacity_ = static_cast<uint32_t>(capacity);
}

void BdfGlyphBytes::reserve(size_t count) {
    if (count > capacity()) reallocate(count, size_);
}

void BdfGlyphBytes::resize(size_t count, uint8_t value) {
    if (count <= size_) {
        if (count == 0)
            release();
        else
            size_ = static_cast<uint32_t>(count);
        return;
    }
    if (count > capacity()) reallocate(count, size_);
    std::memset(data_ + size_, value, count - size_);
    size_ = static_cast<uint32_t>(count);
}

void BdfGlyphBytes::shrink_to_fit() {
    if (!inArena() && capacity_ > size_) {
        if (size_ == 0)
            release();
        else
            reallocate(size_, size_);
    }
}

void BdfGlyphBytes::assign(size_t count, uint8_t value) {
    if (count == 0) {
        release();
        return;
    }
    if (inArena() ? count > size_ : count > capacity_) reallocate(count, 0);
    std::memset(data_, value, count);
    size_ = static_cast<uint32_t>(count);
}

void BdfGlyphBytes::assign(const uint8_t* bytes, size_t count) {
    if (count == 0) {
        release();
        return;
    }
    // The source may lie inside these very bytes.
    if (bytes >= data_ && bytes < data_ + size_) {
        std::memmove(data_, bytes, count);
        size_ = static_cast<uint32_t>(count);
        return;
    }
    if (inArena() ? count > size_ : count > capacity_) reallocate(count, 0);
    std::memcpy(data_, bytes, count);
    size_ = static_cast<uint32_t>(count);
}

BdfGlyphBytes::iterator BdfGlyphBytes::insert(const_iterator at, const uint8_t* bytes,
                                              size_t count) {
    const size_t offset = at ? static_cast<size_t>(at - data_) : 0;
    if (count == 0) return data_ + offset;
    const size_t old_size = size_;
    if (old_size + count > capacity())
        reallocate(std::max(old_size + count, old_size * 2), old_size);
    std::memmove(data_ + offset + count, data_ + offset, old_size - offset);
    std::memcpy(data_ + offset, bytes, count);
    size_ = static_cast<uint32_t>(old_size + count);
    return data_ + offset;
}

BdfGlyphArena::~BdfGlyphArena() {
    if (block_) dropHolder(reinterpret_cast<BlockHeader*>(block_));
}

uint8_t* BdfGlyphArena::place(BdfGlyphBytes* bytes, size_t count) {
    bytes->release();
    if (count == 0) return nullptr;
    if (count > kBlockSize - kHeaderSize) {
        // Larger than any block: a buffer of its own.
        bytes->assign(count, 0);
        return bytes->data();
    }
    if (!block_ || kBlockSize - used_ < count) {
        if (block_) dropHolder(reinterpret_cast<BlockHeader*>(block_));
        block_ = nullptr;
        block_ = newBlock();
        used_ = kHeaderSize;
    }
    uint8_t* span = block_ + used_;
    used_ += count;
    ++reinterpret_cast<BlockHeader*>(block_)->holders;
    std::memset(span, 0, count);
    bytes->data_ = span;
    bytes->size_ = static_cast<uint32_t>(count);
    bytes->capacity_ = BdfGlyphBytes::kArenaSpan;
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
