// Line reading and field splitting for the text formats (BDF, the
// configuration file, XLFD names).  Lines are handed out NUL-terminated
// inside one buffer, so reading a file costs no allocation per line.
#include "core/lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/io.h"
#include "core/model.h"

namespace {

// The buffer holds the current line and what was read after it.  It starts
// at this size and grows for longer lines up to BDF_MAX_LINE_LENGTH.
constexpr size_t kLineBufferSize = 64 * 1024;

inline bool isIgnoredLine(const char* line, size_t length) {
    return length == 0 || line[0] == '#' || line[0] == 0x1A;
}

// Line ends are found 64 bytes at a time as a bit mask, so that the cost
// per line stays a few instructions however short BDF lines are.
constexpr size_t kBlock = 64;

// Bit i set when byte i of the 64 bytes at p is an LF or a CR.
inline uint64_t lineEndMask(const char* p) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
        mask |= uint64_t(uint32_t(_mm_movemask_epi8(hit))) << (16 * i);
    }
    return mask;
#else
    uint64_t mask = 0;
    for (size_t i = 0; i < kBlock; ++i)
        if (p[i] == '\n' || p[i] == '\r') mask |= uint64_t(1) << i;
    return mask;
#endif
}

// Bits [from, to) of a block mask (0 <= from, to <= 64).
inline uint64_t bitRange(size_t from, size_t to) {
    uint64_t below_to = to >= kBlock ? ~uint64_t(0) : (uint64_t(1) << to) - 1;
    uint64_t below_from = from >= kBlock ? ~uint64_t(0) : (uint64_t(1) << from) - 1;
    return below_to & ~below_from;
}

}  // namespace

int bdfReadLines(BdfSource& source, BdfLineHandler handler, void* client_data, long* line_count) {
    // The buffer starts small and grows (up to the line limit) only for a
    // line that does not fit; room past it holds the NUL of a last line that
    // fills it and the block loads at its end (their bytes beyond the data
    // are masked).
    size_t capacity = kLineBufferSize;
    std::unique_ptr<char[]> storage(new char[capacity + kBlock + 1]());
    char* buffer = storage.get();

    size_t start = 0;   // first byte of the current line
    size_t end = 0;     // end of the valid bytes
    size_t base = 0;    // start of the block that `mask` describes
    uint64_t mask = 0;  // line ends in [max(base, start), min(base + 64, end))
    long line_number = 1;
    int result = 0;
    bool overlong = false;  // the current line passed the limit: its bytes are dropped

    auto handOut = [&](size_t line_start, size_t line_end) {
        if (overlong) {
            overlong = false;
            if (handler.overlong) handler.overlong(line_number, client_data);
        } else {
            char* line = buffer + line_start;
            size_t length = line_end - line_start;
            if (!isIgnoredLine(line, length))
                result = handler.function(line, static_cast<long>(length), line_number, &handler,
                                          client_data);
        }
        ++line_number;
    };
    auto loadBlock = [&]() {
        mask = lineEndMask(buffer + base) & bitRange(start > base ? start - base : 0, end - base);
    };

    for (;;) {
        if (mask != 0) {
            size_t pos = base + static_cast<size_t>(std::countr_zero(mask));
            mask &= mask - 1;
            size_t next = pos + 1;
            bool lf = buffer[pos] == '\n';
            buffer[pos] = '\0';
            handOut(start, pos);
            start = next;
            if (lf) {
                if (next < end) {
                    // An LF directly followed by a CR is one line end.
                    if (buffer[next] == '\r') {
                        start = next + 1;
                        if (next - base < kBlock) mask &= ~(uint64_t(1) << (next - base));
                    }
                } else if (result == 0) {
                    // The LF was the last byte read: its CR may come next.
                    long n = 0;
                    if (start > 0) {
                        // Nothing is kept, so the buffer can start over.
                        start = end = base = 0;
                    }
                    n = source.read(reinterpret_cast<uint8_t*>(buffer), capacity);
                    if (n <= 0) break;
                    end = static_cast<size_t>(n);
                    if (buffer[0] == '\r') start = 1;
                    loadBlock();
                    continue;
                }
            }
            if (result != 0) break;
            continue;
        }
        if (base + kBlock < end) {
            base += kBlock;
            loadBlock();
            continue;
        }

        // No line end among the bytes read: keep the partial line and read
        // more behind it.
        if (start > 0) {
            std::memmove(buffer, buffer + start, end - start);
            end -= start;
            start = 0;
        }
        if (end == capacity) {
            if (overlong || capacity > BDF_MAX_LINE_LENGTH) {
                // Past the limit: the line is dropped up to its end, which
                // reports it; reading goes on after it.
                overlong = true;
                end = 0;
            } else {
                // One byte past the limit: a line of just the limit ends inside.
                size_t grown = std::min(capacity * 2, BDF_MAX_LINE_LENGTH + 1);
                std::unique_ptr<char[]> larger(new char[grown + kBlock + 1]());
                std::memcpy(larger.get(), buffer, end);
                storage = std::move(larger);
                buffer = storage.get();
                capacity = grown;
            }
        }
        long n = source.read(reinterpret_cast<uint8_t*>(buffer + end), capacity - end);
        if (n < 0) break;  // the partial line's true end is unknown: not handed out
        if (n == 0) {
            // A last line without a line end is still a line.
            if (end > start || overlong) {
                buffer[end] = '\0';
                handOut(start, end);
            }
            break;
        }
        base = end;  // the bytes before have no line end
        end += static_cast<size_t>(n);
        loadBlock();
    }

    if (line_count) *line_count = line_number;
    return result;
}

// The last field ends where the text does: the text is expected to be
// NUL-terminated at `length`, as the lines of bdfReadLines and the data of
// a std::string are.  Nothing at or past `length` is read or written.
void bdfSplitFields(const char* separators, char* text, size_t length, BdfFieldList* list) {
    if (!list) return;
    list->field.clear();
    list->used = 0;
    if (!text || length == 0 || !separators) {
        list->field.push_back(nullptr);
        return;
    }

    // A set ending in "+" collapses runs of separators; the "+" itself is
    // then not a separator.
    size_t set_length = std::strlen(separators);
    bool collapse = set_length > 0 && separators[set_length - 1] == '+';
    if (collapse) --set_length;
    bool is_separator[256] = {};
    for (size_t i = 0; i < set_length; ++i)
        is_separator[static_cast<unsigned char>(separators[i])] = true;

    size_t pos = 0;
    for (;;) {
        char* field = text + pos;
        while (pos < length && !is_separator[static_cast<unsigned char>(text[pos])]) ++pos;
        list->field.push_back(field);
        if (pos >= length) break;  // the field ended with the text
        text[pos++] = '\0';
        if (collapse) {
            while (pos < length && is_separator[static_cast<unsigned char>(text[pos])])
                text[pos++] = '\0';
        }
        if (pos >= length) {
            // Trailing separators: one more empty field, pointing at the
            // last separator, which now holds a NUL.
            list->field.push_back(text + pos - 1);
            break;
        }
    }
    list->used = list->field.size();
    list->field.push_back(nullptr);
}
