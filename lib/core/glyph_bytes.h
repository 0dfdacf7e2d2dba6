// A glyph's bytes (its bitmap, its PSF mappings) and the arena a reader
// fills them into.
//
// BdfGlyphBytes behaves as a byte vector.  Its bytes are either its own heap
// buffer or a span of an arena block that a reader filled with a whole
// font's bitmaps, so that reading a font takes a few large allocations in
// place of one for each glyph.  A span belongs to one BdfGlyphBytes alone:
// copying makes an owned copy (undo snapshots, glyph lists and the clipboard
// copy glyphs and then the original is edited), moving hands the span over,
// and growing moves the bytes into a buffer of their own.  A block lives as
// long as one span into it does, so a glyph moved out of its font stays
// valid when the font is freed; the space of glyphs that left a block is
// reclaimed when its last span goes (bdfCompactGlyphBytes forces that).
// The object itself is one pointer: the size sits in front of the bytes.
//
// Blocks are not shared between threads: a font and its glyphs are used by
// one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

class BdfGlyphBytes {
public:
    using value_type = uint8_t;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = uint8_t&;
    using const_reference = const uint8_t&;
    using pointer = uint8_t*;
    using const_pointer = const uint8_t*;
    using iterator = uint8_t*;
    using const_iterator = const uint8_t*;

    BdfGlyphBytes() noexcept = default;
    explicit BdfGlyphBytes(size_t count, uint8_t value = 0) { assign(count, value); }
    BdfGlyphBytes(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.size()); }
    BdfGlyphBytes(const std::vector<uint8_t>& bytes) { assign(bytes.data(), bytes.size()); }
    BdfGlyphBytes(const uint8_t* first, const uint8_t* last) {
        assign(first, static_cast<size_t>(last - first));
    }
    BdfGlyphBytes(const BdfGlyphBytes& other) { assign(other.data(), other.size()); }
    BdfGlyphBytes(BdfGlyphBytes&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    ~BdfGlyphBytes() { release(); }

    BdfGlyphBytes& operator=(const BdfGlyphBytes& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    BdfGlyphBytes& operator=(BdfGlyphBytes&& other) noexcept {
        if (this != &other) {
            release();
            data_ = other.data_;
            other.data_ = nullptr;
        }
        return *this;
    }
    BdfGlyphBytes& operator=(const std::vector<uint8_t>& bytes) {
        assign(bytes.data(), bytes.size());
        return *this;
    }
    BdfGlyphBytes& operator=(std::initializer_list<uint8_t> bytes) {
        assign(bytes.begin(), bytes.size());
        return *this;
    }

    // A copy as a vector, for code that keeps bytes apart from any glyph.
    operator std::vector<uint8_t>() const { return std::vector<uint8_t>(begin(), end()); }

    uint8_t* data() noexcept { return data_; }
    const uint8_t* data() const noexcept { return data_; }
    size_t size() const noexcept {
        if (!data_) return 0;
        const uint16_t span = spanWord();
        return span & kSpanFlag ? span & ~kSpanFlag : header(kSizeAt);
    }
    bool empty() const noexcept { return size() == 0; }
    // Bytes held without a reallocation: a span holds just its own.
    size_t capacity() const noexcept {
        return !data_ ? 0 : inArena() ? size() : header(kCapacityAt);
    }
    // The bytes are a span of an arena block, not a buffer of their own.
    bool inArena() const noexcept { return data_ && (spanWord() & kSpanFlag); }

    uint8_t& operator[](size_t index) noexcept { return data_[index]; }
    const uint8_t& operator[](size_t index) const noexcept { return data_[index]; }
    uint8_t& front() noexcept { return data_[0]; }
    const uint8_t& front() const noexcept { return data_[0]; }
    uint8_t& back() noexcept { return data_[size() - 1]; }
    const uint8_t& back() const noexcept { return data_[size() - 1]; }
    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size(); }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    // Growing keeps the bytes and sets the new ones to `value`; a span that
    // grows moves into a buffer of its own, one that shrinks stays.
    void resize(size_t count, uint8_t value = 0);
    void reserve(size_t count);
    void clear() noexcept { release(); }
    // Gives back spare capacity of an owned buffer.
    void shrink_to_fit();
    void push_back(uint8_t value) {
        const size_t count = size();
        if (count == capacity()) reserve(count < 8 ? 8 : count * 2);
        data_[count] = value;
        setSize(count + 1);
    }

    void assign(size_t count, uint8_t value);
    void assign(const uint8_t* bytes, size_t count);
    void assign(std::initializer_list<uint8_t> bytes) { assign(bytes.begin(), bytes.size()); }
    template <std::input_iterator Iterator>
    void assign(Iterator first, Iterator last) {
        if constexpr (std::contiguous_iterator<Iterator>) {
            assign(reinterpret_cast<const uint8_t*>(std::to_address(first)),
                   static_cast<size_t>(last - first));
        } else {
            release();
            for (; first != last; ++first) push_back(static_cast<uint8_t>(*first));
        }
    }
    // Inserts [first, last) before `at`; returns where the first one went.
    template <std::input_iterator Iterator>
    iterator insert(const_iterator at, Iterator first, Iterator last) {
        const std::vector<uint8_t> inserted(first, last);
        return insert(at, inserted.data(), inserted.size());
    }
    iterator insert(const_iterator at, const uint8_t* bytes, size_t count);

    void swap(BdfGlyphBytes& other) noexcept { std::swap(data_, other.data_); }

    friend bool operator==(const BdfGlyphBytes& a, const BdfGlyphBytes& b) {
        return equalBytes(a.data(), a.size(), b.data(), b.size());
    }
    friend bool operator==(const BdfGlyphBytes& a, const std::vector<uint8_t>& b) {
        return equalBytes(a.data(), a.size(), b.data(), b.size());
    }

private:
    friend class BdfGlyphArena;
    // Before an owned buffer's bytes: its capacity and size, 32 bits each,
    // the size below 2^31.  Before a span: its size in 16 bits with
    // kSpanFlag, where an owned buffer has the size's high half (the flag
    // bit clear).
    static constexpr size_t kSizeAt = 4;
    static constexpr size_t kCapacityAt = 8;
    static constexpr size_t kSpanSizeAt = 2;
    static constexpr uint16_t kSpanFlag = 0x8000u;
    static constexpr uint32_t kMaxOwned = 0x7FFFFFFFu;
    static constexpr size_t kMaxSpan = 0x7FFFu;

    uint32_t header(size_t at) const noexcept {
        uint32_t word;
        std::memcpy(&word, data_ - at, sizeof word);
        return word;
    }
    void setHeader(size_t at, uint32_t word) noexcept {
        std::memcpy(data_ - at, &word, sizeof word);
    }
    uint16_t spanWord() const noexcept {
        uint16_t word;
        std::memcpy(&word, data_ - kSpanSizeAt, sizeof word);
        return word;
    }
    void setSpanWord(uint16_t word) noexcept {
        std::memcpy(data_ - kSpanSizeAt, &word, sizeof word);
    }
    // Sets the size of bytes held, keeping the kind of storage (a span only
    // ever shrinks).
    void setSize(size_t count) noexcept {
        if (inArena())
            setSpanWord(static_cast<uint16_t>(count | kSpanFlag));
        else
            setHeader(kSizeAt, static_cast<uint32_t>(count));
    }

    static bool equalBytes(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size);
    // Drops the bytes: frees an owned buffer, leaves a span's block.
    void release() noexcept;
    // An owned buffer of `capacity` bytes holding the first `keep` bytes.
    void reallocate(size_t capacity, size_t keep);

    uint8_t* data_ = nullptr;  // null: empty
};

static_assert(sizeof(BdfGlyphBytes) == sizeof(void*));

inline void swap(BdfGlyphBytes& a, BdfGlyphBytes& b) noexcept { a.swap(b); }

// Hands out spans of large blocks, filled in turn: one arena per font read.
// Blocks outlive the arena while spans into them are alive.
class BdfGlyphArena {
public:
    BdfGlyphArena() = default;
    BdfGlyphArena(const BdfGlyphArena&) = delete;
    BdfGlyphArena& operator=(const BdfGlyphArena&) = delete;
    ~BdfGlyphArena();

    // Makes `bytes` hold `count` zero bytes, a span of the current block
    // (a new block when it is full), and returns them to be filled.
    uint8_t* place(BdfGlyphBytes* bytes, size_t count);
    // Moves what `bytes` holds into the arena.
    void adopt(BdfGlyphBytes* bytes);

private:
    uint8_t* block_ = nullptr;  // the block being filled, or null
    size_t used_ = 0;           // bytes of it handed out, header included
};
