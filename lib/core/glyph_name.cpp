// Glyph names kept inline up to 6 bytes, else in a buffer of their own.
#include "core/glyph_name.h"

#include <cstdlib>
#include <new>

namespace {

constexpr size_t kLengthSize = sizeof(uint32_t);

}  // namespace

const char* BdfGlyphName::c_str() const noexcept {
    if (word_ == 0) return "";
    return isInline() ? inlineText() : heapText();
}

size_t BdfGlyphName::size() const noexcept {
    if (word_ == 0) return 0;
    if (isInline()) return (word_ & 0xFF) >> 1;
    uint32_t length;
    std::memcpy(&length, heapText() - kLengthSize, sizeof length);
    return length;
}

void BdfGlyphName::release() noexcept {
    if (word_ != 0 && !isInline()) std::free(const_cast<char*>(heapText()) - kLengthSize);
    word_ = 0;
}

void BdfGlyphName::assign(std::string_view text) {
    if (text.size() > UINT32_MAX) throw std::bad_alloc();
    uintptr_t fresh = 0;
    if (text.empty()) {
        // fresh stays 0: empty
    } else if (text.size() <= kInlineMax) {
        char bytes[sizeof fresh] = {};
        bytes[0] = static_cast<char>(text.size() << 1 | 1);
        std::memcpy(bytes + 1, text.data(), text.size());
        std::memcpy(&fresh, bytes, sizeof fresh);
    } else {
        char* buffer = static_cast<char*>(std::malloc(kLengthSize + text.size() + 1));
        if (!buffer) throw std::bad_alloc();
        const uint32_t length = static_cast<uint32_t>(text.size());
        std::memcpy(buffer, &length, sizeof length);
        std::memcpy(buffer + kLengthSize, text.data(), text.size());
        buffer[kLengthSize + text.size()] = '\0';
        fresh = reinterpret_cast<uintptr_t>(buffer + kLengthSize);
    }
    // The text may be this very name's: it is copied before the old goes.
    release();
    word_ = fresh;
}
