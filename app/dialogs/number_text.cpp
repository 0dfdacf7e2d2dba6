/*
 * Turns the text of a dialog field into a bounded integer, or into a reason for refusing it.
 * ParseNumberText trims blanks, takes a sign and an optional hexadecimal prefix, gathers digits
 * through digitValue and checks the limits last. NumberTextMessage words the refusal from the same
 * text and limits.
 */
#include "dialogs/number_text.h"

#include <cctype>

#include "ui/motif.h"

namespace {

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Gives -1 both for a character that is no digit and for one too large for the base: 'a' is 10,
// which passes in base 16 but not in base 10.
int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

}  // namespace

NumberText ParseNumberText(const std::string& text, int64_t low, int64_t high, int64_t* value) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    int64_t v = 0;
    if (begin < end) {
        size_t i = begin;
        bool negative = text[i] == '-';
        if (text[i] == '-' || text[i] == '+') ++i;
        int base = 10;
        // At least one digit must follow the prefix: a bare "0x" stays decimal and fails at the
        // 'x'.
        if (end - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        }
        if (i == end) return NumberText::NotANumber;
        // Magnitudes past this are out of every 64-bit range: stop adding
        // digits (the rest must still be digits) instead of overflowing.
        constexpr uint64_t kCap = uint64_t(1) << 62;
        uint64_t magnitude = 0;
        for (; i < end; ++i) {
            int d = digitValue(text[i], base);
            if (d < 0) return NumberText::NotANumber;
            if (magnitude < kCap) magnitude = magnitude * uint64_t(base) + uint64_t(d);
        }
        if (magnitude >= kCap) return NumberText::OutOfRange;
        v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    }
    // Blank text arrives here as 0, so limits that exclude 0 refuse it too.
    if (v < low || v > high) return NumberText::OutOfRange;
    *value = v;
    return NumberText::Number;
}

std::string NumberTextMessage(NumberText result, const char* label, const std::string& text,
                              int64_t low, int64_t high) {
    if (result == NumberText::NotANumber)
        return Format("%s %s is not a number.", label, text.c_str());
    return Format("%s %s is out of range: it must be between %lld and %lld.", label, text.c_str(),
                  static_cast<long long>(low), static_cast<long long>(high));
}
