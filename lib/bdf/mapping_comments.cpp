// A glyph's PSF Unicode mappings as comment lines of its BDF glyph section.
//
// BDF has no field for them, and whatever carries them must leave other
// readers' view of the font unchanged: FreeType, the X server's reader
// (bdftopcf) and the tools behind it skip COMMENT lines wherever they
// stand, so a comment inside STARTCHAR..ENDCHAR is invisible to them and
// stays with its glyph when this reader sees it.
#include "bdf/mapping_comments.h"

#include <algorithm>
#include <cstdio>

#include "core/psf_mappings.h"

namespace {

constexpr std::string_view kTag = "PSF_UNICODE";
constexpr uint8_t kSequenceMark = 0xFE;
// Tokens per line: keeps lines short whatever the mapping's length.
constexpr size_t kTokensPerLine = 16;

std::string characterToken(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

std::string byteToken(uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(byte));
    return text;
}

// The character at `pos` when its bytes are exactly the UTF-8 form that
// reading its token gives back; 0 otherwise.
size_t exactCharacter(const std::vector<uint8_t>& mapping, size_t pos, uint32_t* code) {
    size_t length = bdfPsfDecodeCharacter(mapping, pos, code);
    if (length == 0) return 0;
    std::vector<uint8_t> again;
    if (!bdfPsfAppendUtf8(&again, *code) || again.size() != length ||
        !std::equal(again.begin(), again.end(), mapping.begin() + long(pos)))
        return 0;
    return length;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Appends the bytes of one token; false for a token of no known form.
bool readToken(std::string_view token, std::vector<uint8_t>* out) {
    if (token == ";") {
        out->push_back(kSequenceMark);
        return true;
    }
    if (token.size() == 4 && token[0] == '\\' && token[1] == 'x') {
        int hi = hexDigit(token[2]), lo = hexDigit(token[3]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<uint8_t>(hi * 16 + lo));
        return true;
    }
    if (token.size() < 3 || token.size() > 8 || token[0] != 'U' || token[1] != '+') return false;
    uint32_t code = 0;
    for (char c : token.substr(2)) {
        int d = hexDigit(c);
        if (d < 0) return false;
        code = code * 16 + uint32_t(d);
    }
    return bdfPsfAppendUtf8(out, code);
}

}  // namespace

std::vector<std::string> bdfMappingCommentLines(const std::vector<uint8_t>& mapping) {
    std::vector<std::string> lines;
    std::string line;
    size_t tokens = 0;
    auto add = [&](const std::string& token) {
        if (tokens == kTokensPerLine) {
            lines.push_back(std::move(line));
            line.clear();
            tokens = 0;
        }
        if (tokens == 0) line.assign(kTag);
        line += ' ';
        line += token;
        ++tokens;
    };
    for (size_t pos = 0; pos < mapping.size();) {
        if (mapping[pos] == kSequenceMark) {
            add(";");
            ++pos;
            continue;
        }
        uint32_t code = 0;
        size_t length = exactCharacter(mapping, pos, &code);
        if (length) {
            add(characterToken(code));
            pos += length;
        } else {
            add(byteToken(mapping[pos]));
            ++pos;
        }
    }
    if (tokens) lines.push_back(std::move(line));
    return lines;
}

bool bdfReadMappingComment(std::string_view text, std::vector<uint8_t>* mapping) {
    if (!text.starts_with(kTag)) return false;
    std::string_view rest = text.substr(kTag.size());
    if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') return false;
    // The whole line or nothing: a comment that merely looks like one of
    // these stays an ordinary comment.
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    while (pos < rest.size()) {
        while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t')) ++pos;
        size_t end = pos;
        while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
        if (end > pos && !readToken(rest.substr(pos, end - pos), &bytes)) return false;
        pos = end;
    }
    if (bytes.empty()) return false;
    mapping->insert(mapping->end(), bytes.begin(), bytes.end());
    return true;
}

bool bdfReadMappingComment(std::string_view text, BdfGlyphBytes* mapping) {
    std::vector<uint8_t> bytes;
    if (!bdfReadMappingComment(text, &bytes)) return false;
    mapping->insert(mapping->end(), bytes.data(), bytes.size());
    return true;
}
