// A glyph's name: a string in one pointer's room.
//
// Fonts hold tens of thousands of glyphs whose names are short (GNU
// Unifont's "U+0041"); a std::string costs 32 bytes for each.  A name of up
// to 6 bytes is kept inside the object, a longer one in a buffer of its own.
// It reads as a std::string_view and compares, converts and concatenates
// as a std::string does.
#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

// Packs a string into one word that is empty (zero), inline text or an owned heap pointer, told
// apart by zero and the low bit. Text changes go through assign(), which encodes the new text
// first and then frees the old buffer through release(). Reads go through c_str() and size(),
// which decode the word again on each call. Searching, comparing, streaming and hashing all build
// on view(). That view of an inline name points into the object itself, so moving, changing or
// destroying the object invalidates it.
class BdfGlyphName {
public:
    static constexpr size_t npos = std::string::npos;
    using const_iterator = const char*;
    using iterator = const char*;

    BdfGlyphName() noexcept = default;
    // A null pointer is taken as the empty name here, in assignment and in the comparisons,
    // because a std::string_view must not be built from null.
    BdfGlyphName(const char* text) { assign(std::string_view(text ? text : "")); }
    BdfGlyphName(std::string_view text) { assign(text); }
    BdfGlyphName(const std::string& text) { assign(std::string_view(text)); }
    BdfGlyphName(const BdfGlyphName& other) { assign(other.view()); }
    // Copying the word carries over inline text and a heap pointer alike. Zeroing the source
    // leaves one owner, so the buffer is freed once.
    BdfGlyphName(BdfGlyphName&& other) noexcept : word_(other.word_) { other.word_ = 0; }
    ~BdfGlyphName() { release(); }

    BdfGlyphName& operator=(const BdfGlyphName& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    BdfGlyphName& operator=(BdfGlyphName&& other) noexcept {
        // Without this test a self-move would free the buffer and leave the name empty.
        if (this != &other) {
            release();
            word_ = other.word_;
            other.word_ = 0;
        }
        return *this;
    }
    BdfGlyphName& operator=(const char* text) {
        assign(std::string_view(text ? text : ""));
        return *this;
    }
    BdfGlyphName& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    BdfGlyphName& operator=(const std::string& text) {
        assign(std::string_view(text));
        return *this;
    }

    // The new word is complete before the old buffer goes, so `text` may be a slice of this name,
    // and a failed allocation leaves the old name intact.
    void assign(std::string_view text);
    void assign(const char* text, size_t length) { assign(std::string_view(text, length)); }
    void assign(size_t count, char c) { assign(std::string(count, c)); }
    void clear() noexcept { release(); }
    // Appending and cutting make a new name: names are built rarely.
    BdfGlyphName& operator+=(std::string_view text) {
        // str() copies the old text first, so appending a name to itself works.
        assign(str().append(text));
        return *this;
    }
    BdfGlyphName& operator+=(char c) { return *this += std::string_view(&c, 1); }
    void push_back(char c) { *this += c; }
    // On an empty name size() - 1 wraps to the largest size_t, which substr() cuts back to
    // nothing, so the name stays empty.
    void pop_back() { assign(view().substr(0, size() - 1)); }
    void resize(size_t count, char c = '\0') {
        std::string text = str();
        text.resize(count, c);
        assign(text);
    }

    const char* c_str() const noexcept;
    const char* data() const noexcept { return c_str(); }
    size_t size() const noexcept;
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    std::string_view view() const noexcept { return std::string_view(c_str(), size()); }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }
    // Bytes held outside the object.
    size_t heapBytes() const noexcept {
        // Counts the length prefix, the text and the NUL: a 7-byte name gives 4 + 7 + 1 = 12.
        return word_ == 0 || isInline() ? 0 : sizeof(uint32_t) + size() + 1;
    }

    char operator[](size_t index) const noexcept { return c_str()[index]; }
    char front() const noexcept { return c_str()[0]; }
    // The name must not be empty, as the index would wrap; front() gives NUL there instead.
    char back() const noexcept { return c_str()[size() - 1]; }
    const_iterator begin() const noexcept { return c_str(); }
    const_iterator end() const noexcept { return c_str() + size(); }

    size_t find(std::string_view text, size_t from = 0) const noexcept {
        return view().find(text, from);
    }
    size_t find(char c, size_t from = 0) const noexcept { return view().find(c, from); }
    size_t rfind(char c, size_t from = npos) const noexcept { return view().rfind(c, from); }
    bool starts_with(std::string_view text) const noexcept { return view().starts_with(text); }
    bool ends_with(std::string_view text) const noexcept { return view().ends_with(text); }
    int compare(std::string_view text) const noexcept { return view().compare(text); }
    // Throws std::out_of_range when `from` is past the end; `from` equal to size() gives an empty
    // string.
    std::string substr(size_t from, size_t count = npos) const {
        return std::string(view().substr(from, count));
    }

    // Text is compared, not words: equal heap names have different pointers.
    friend bool operator==(const BdfGlyphName& a, const BdfGlyphName& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const BdfGlyphName& a, std::string_view b) noexcept {
        return a.view() == b;
    }
    friend bool operator==(const BdfGlyphName& a, const std::string& b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend bool operator==(const BdfGlyphName& a, const char* b) noexcept {
        return a.view() == std::string_view(b ? b : "");
    }
    // The order is bytewise, not by code point: "U+10000" sorts before "U+FFFF" because '1' is
    // less than 'F'.
    friend std::strong_ordering operator<=>(const BdfGlyphName& a, const BdfGlyphName& b) noexcept {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const BdfGlyphName& a, std::string_view b) noexcept {
        return a.view() <=> b;
    }
    friend std::strong_ordering operator<=>(const BdfGlyphName& a, const std::string& b) noexcept {
        return a.view() <=> std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const BdfGlyphName& a, const char* b) noexcept {
        return a.view() <=> std::string_view(b ? b : "");
    }
    friend std::string operator+(const BdfGlyphName& a, std::string_view b) {
        std::string joined(a.view());
        joined += b;
        return joined;
    }
    friend std::string operator+(std::string_view a, const BdfGlyphName& b) {
        std::string joined(a);
        joined += b.view();
        return joined;
    }
    friend std::string operator+(const BdfGlyphName& a, char b) { return a.str() + b; }
    friend std::ostream& operator<<(std::ostream& out, const BdfGlyphName& name) {
        return out << name.view();
    }

private:
    static_assert(std::endian::native == std::endian::little,
                  "the inline mark is the low bit of the pointer's first byte");
    // Inline: the first byte is (length << 1) | 1, the text follows with
    // its terminating NUL.  Otherwise the word is null (empty) or points to
    // a NUL-terminated buffer with its 32-bit length in front.
    static constexpr size_t kInlineMax = sizeof(uintptr_t) - 2;

    // Heap text starts 4 bytes into a malloc block, so its address is even and the bit is clear.
    // Zero reads as not inline too, hence callers test for it first.
    bool isInline() const noexcept { return word_ & 1; }
    const char* inlineText() const noexcept { return reinterpret_cast<const char*>(&word_) + 1; }
    const char* heapText() const noexcept { return reinterpret_cast<const char*>(word_); }
    void release() noexcept;

    // Must start at zero, since the constructors call assign(), which releases whatever the word
    // holds.
    uintptr_t word_ = 0;
};

static_assert(sizeof(BdfGlyphName) == sizeof(void*));

template <>
struct std::hash<BdfGlyphName> {
    // Hashes the text, so equal names hash alike whichever buffer holds them.
    size_t operator()(const BdfGlyphName& name) const noexcept {
        return std::hash<std::string_view>()(name.view());
    }
};
