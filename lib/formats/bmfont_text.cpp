// The text form of a BMFont descriptor: one tag a line ("char"), followed
// by key=value fields, a value in double quotes when it holds spaces.
#include <cctype>
#include <string>

#include "formats/bmfont_descriptor.h"

namespace {

// A carriage return counts as blank, so a line ending in CR LF parses like one ending in LF alone.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Without the cast a byte above 0x7F could reach isalnum as a negative value, which is undefined.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// One line: its tag and fields; false with the reason when it is not one.
bool parseLine(std::string_view line, BdfBmfDescriptor* d, const std::string& where,
               std::string* reason) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    // A blank line is accepted and begins no element.
    if (i == line.size()) return true;
    const size_t tag_start = i;
    while (i < line.size() && isNameChar(line[i])) ++i;
    const std::string_view tag = line.substr(tag_start, i - tag_start);
    if (tag.empty() || (i < line.size() && !isBlank(line[i]))) {
        *reason = "not a tag and its fields";
        return false;
    }
    // The element is begun before its fields are read, because bdfSetBmfField fills the last one
    // begun. A field that fails later thus leaves a half-filled character, which bdfParseBmfText
    // removes.
    bdfBeginBmfElement(d, tag);
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) return true;
        const size_t key_start = i;
        while (i < line.size() && isNameChar(line[i])) ++i;
        const std::string_view key = line.substr(key_start, i - key_start);
        // The equals sign must touch its key: "x=5" passes, "x = 5" is refused.
        if (key.empty() || i == line.size() || line[i] != '=') {
            *reason = "a field that is not key=value";
            return false;
        }
        ++i;
        std::string_view value;
        if (i < line.size() && line[i] == '"') {
            // Quoted text has no escapes, so the next double quote ends the value whatever comes
            // before it.
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                *reason = "a quoted value without its closing quote";
                return false;
            }
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            // An unquoted value runs to the next blank and may be empty: "x=" hands on an empty
            // text.
            const size_t value_start = i;
            while (i < line.size() && !isBlank(line[i])) ++i;
            value = line.substr(value_start, i - value_start);
        }
        bdfSetBmfField(d, tag, key, value, where);
    }
}

}  // namespace

void bdfParseBmfText(std::span<const uint8_t> bytes, BdfBmfDescriptor* d) {
    d->form = BdfBmfForm::Text;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A UTF-8 byte order mark is dropped, since its bytes would make the first tag unreadable.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    long line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The line is taken off before it is parsed, so a bad line costs only itself and the loop
        // goes on with the next.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string where = "line " + std::to_string(line_number);
        if (line.find('\0') != std::string_view::npos) {
            bdfBmfProblem(d, where, "a NUL byte; reading stopped there");
            return;
        }
        std::string reason;
        const size_t chars = d->chars.size();
        if (!parseLine(line, d, where, &reason)) {
            bdfBmfProblem(d, where, reason);
            // A character whose line breaks off is not one.
            if (d->chars.size() > chars) d->chars.pop_back();
        }
    }
}
