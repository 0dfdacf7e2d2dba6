/*
 * Builds console font files in memory byte by byte, finds the ones installed on the system, and
 * brings Unicode tables from two sources into one form. The builders append little-endian fields
 * to a byte vector; offsets not known yet go in as zeros and are patched once the data behind them
 * has been placed. splitCp reads back the plain layout that makeCp writes. For tables, kbdTable
 * runs psfgettable and passes its text to parsePsfgettable, while ourTable decodes the glyphs of a
 * loaded font; both fill a KbdTable, so the two can be compared.
 */
#include "console_font_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

void putU32(Bytes* out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out->push_back(uint8_t(v >> (8 * k)));
}

// With the error_code overloads a directory that is missing or cannot be opened gives an empty
// list instead of an exception. Full paths are returned, but `wanted` sees the bare file name.
std::vector<std::string> listConsoleFonts(bool (*wanted)(const std::string&)) {
    std::vector<std::string> files;
    std::error_code ec;
    const fs::path dir("/usr/share/consolefonts");
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string name = entry.path().filename().string();
        if (wanted(name)) files.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting keeps the order of the tests the same from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Nothing is checked against anything else: `charsize` goes into the header as given, whatever the
// length of `glyphs`, and an empty `table` adds no bytes.
Bytes makePsf1(uint8_t mode, uint8_t charsize, const Bytes& glyphs,
               const std::vector<uint16_t>& table) {
    Bytes out = {0x36, 0x04, mode, charsize};
    out.insert(out.end(), glyphs.begin(), glyphs.end());
    for (uint16_t v : table) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    return out;
}

Bytes makePsf2(uint32_t flags, uint32_t length, uint32_t charsize, uint32_t height, uint32_t width,
               const Bytes& glyphs, const Bytes& table, uint32_t header_size) {
    Bytes out = {0x72, 0xB5, 0x4A, 0x86};
    putU32(&out, 0);
    // The header size is stored as given, but the eight fields take 32 bytes in any case. A value
    // of 40 adds eight filler bytes before the glyphs; a value below 32 adds none and cuts nothing
    // off.
    putU32(&out, header_size);
    putU32(&out, flags);
    putU32(&out, length);
    putU32(&out, charsize);
    putU32(&out, height);
    putU32(&out, width);
    while (out.size() < header_size) out.push_back(0xEE);
    out.insert(out.end(), glyphs.begin(), glyphs.end());
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

namespace {

void putLe16(Bytes* b, uint16_t v) {
    b->push_back(uint8_t(v));
    b->push_back(uint8_t(v >> 8));
}

void putLe32(Bytes* b, uint32_t v) {
    putLe16(b, uint16_t(v));
    putLe16(b, uint16_t(v >> 16));
}

}  // namespace

// Offsets count from the start of the file except in FONT.NT, where they count from the entry
// header. For DRFONT, each page must list the same heights in the same order as the first page,
// with at least 256 * height glyph bytes per font, because the copies below index by those heights
// unchecked.
Bytes makeCpi(CpiLayout layout, const std::vector<CpiCodepage>& pages, uint32_t next_of_last) {
    // The 16-byte file header: the tag byte, the 7-character id, zeros.
    Bytes b(16, 0);
    b[0] = layout == CpiLayout::DrFont ? 0x7F : 0xFF;
    const char* id = layout == CpiLayout::FontNt   ? "FONT.NT"
                     : layout == CpiLayout::DrFont ? "DRFONT "
                                                   : "FONT   ";
    std::copy(id, id + 7, b.begin() + 1);
    putLe16(&b, 1);
    b.push_back(1);
    std::vector<uint8_t> heights;
    if (layout == CpiLayout::DrFont && !pages.empty())
        for (const CpFont& f : pages.front().fonts) heights.push_back(f.height);
    const size_t sets = heights.size();
    // The offset of the page count. The fields so far take 16 + 2 + 1 + 4 = 23 bytes; DRFONT puts
    // a set count, one height byte and one 4-byte offset per set in between, so two heights give
    // 23 + 1 + 10 = 34.
    putLe32(&b, uint32_t(23 + (layout == CpiLayout::DrFont ? 1 + 5 * sets : 0)));
    size_t set_offsets = 0;
    if (layout == CpiLayout::DrFont) {
        b.push_back(uint8_t(sets));
        b.insert(b.end(), heights.begin(), heights.end());
        set_offsets = b.size();
        // Zeros hold the place of the bitmap offsets, which are known only after the last code
        // page is written.
        b.resize(b.size() + 4 * sets, 0);
    }
    putLe16(&b, uint16_t(pages.size()));
    // DRFONT: a character's glyphs of every height share one slot.
    std::map<Bytes, uint16_t> slots;
    std::vector<Bytes> shared(sets);
    for (size_t p = 0; p < pages.size(); ++p) {
        const CpiCodepage& page = pages[p];
        const size_t entry = b.size();
        // Subtracting `base` makes an offset relative to this entry for FONT.NT and leaves it
        // absolute for the other layouts.
        const size_t base = layout == CpiLayout::FontNt ? entry : 0;
        putLe16(&b, 28);
        const size_t next_at = b.size();
        putLe32(&b, 0);
        putLe16(&b, page.device);
        for (char c : std::string("EGA     ")) b.push_back(uint8_t(c));
        putLe16(&b, page.codepage);
        b.resize(b.size() + 6, 0);
        // The 4 stands for this field itself, which is not yet in the buffer: 24 bytes of the
        // entry precede it, so the info header starts at entry + 28, or at plain 28 for FONT.NT.
        putLe32(&b, uint32_t(b.size() + 4 - base));
        size_t data = 0;
        for (const auto& f : page.fonts) data += 6 + f.glyphs.size();
        putLe16(&b, layout == CpiLayout::DrFont ? 2 : 1);
        putLe16(&b, uint16_t(page.fonts.size()));
        putLe16(&b, uint16_t(data));
        for (const auto& f : page.fonts) {
            b.insert(b.end(), {f.height, f.width, 0, 0});
            putLe16(&b, f.count);
            if (layout != CpiLayout::DrFont) b.insert(b.end(), f.glyphs.begin(), f.glyphs.end());
        }
        if (layout == CpiLayout::DrFont) {
            for (size_t c = 0; c < 256; ++c) {
                // The key joins the character's bitmaps of all heights, so two characters share a
                // slot only when they look the same at every height.
                Bytes key;
                for (const CpFont& f : page.fonts)
                    key.insert(key.end(), f.glyphs.begin() + long(c * f.height),
                               f.glyphs.begin() + long((c + 1) * f.height));
                // The slot number is taken before the insertion, so new glyphs get 0, 1, 2 and so
                // on. A repeated one keeps its first number and adds no bitmap: if characters 0
                // and 32 are both blank, both get index 0.
                auto [it, added] = slots.emplace(key, uint16_t(slots.size()));
                if (added)
                    for (size_t s = 0; s < sets; ++s)
                        shared[s].insert(shared[s].end(),
                                         page.fonts[s].glyphs.begin() + long(c * heights[s]),
                                         page.fonts[s].glyphs.begin() + long((c + 1) * heights[s]));
                putLe16(&b, it->second);
            }
        }
        // With one 256-glyph 8x16 font on the first page, its entry starts at 25 and ends at 25 +
        // 28 + 6 + 6 + 4096 = 4161. That is the link to the second page in FONT; FONT.NT stores
        // 4161 - 25 = 4136.
        const uint32_t next = p + 1 < pages.size() ? uint32_t(b.size() - base) : next_of_last;
        for (int k = 0; k < 4; ++k) b[next_at + size_t(k)] = uint8_t(next >> (8 * k));
    }
    // The bitmaps follow all the entries, one block per height, and each offset is filled in as
    // its block is placed. The glyph of slot n then lies n * height bytes into the block.
    for (size_t s = 0; s < sets; ++s) {
        const uint32_t at = uint32_t(b.size());
        for (int k = 0; k < 4; ++k) b[set_offsets + 4 * s + size_t(k)] = uint8_t(at >> (8 * k));
        b.insert(b.end(), shared[s].begin(), shared[s].end());
    }
    return b;
}

// `declared` changes only the font count, so the header can promise more or fewer fonts than
// follow; the data length still counts the fonts really written.
Bytes makeCp(const std::vector<CpFont>& fonts, int declared, bool cpi) {
    Bytes b;
    if (cpi) {
        b.push_back(0xFF);
        for (char c : std::string("FONT   ")) b.push_back(uint8_t(c));
        b.resize(16, 0);
        putLe16(&b, 1);  // pointers
        b.push_back(1);  // pointer type
        putLe32(&b, 23);
        putLe16(&b, 1);  // code pages
    }
    const size_t entry = b.size();
    putLe16(&b, 28);
    putLe32(&b, 0);
    putLe16(&b, 1);  // screen
    for (char c : std::string("EGA     ")) b.push_back(uint8_t(c));
    putLe16(&b, 437);
    b.resize(b.size() + 6, 0);
    // The entry starts at 0 in a plain codepage file and at 25 behind the CPI header, so this is
    // 28 or 53.
    putLe32(&b, uint32_t(entry + 28));
    size_t data = 0;
    for (const auto& f : fonts) data += 6 + f.glyphs.size();
    putLe16(&b, 1);
    putLe16(&b, uint16_t(declared < 0 ? fonts.size() : size_t(declared)));
    putLe16(&b, uint16_t(data));
    for (const auto& f : fonts) {
        b.insert(b.end(), {f.height, f.width, 0, 0});
        putLe16(&b, f.count);
        b.insert(b.end(), f.glyphs.begin(), f.glyphs.end());
    }
    return b;
}

// Expects the plain layout, with the entry at offset 0: 28 bytes of entry and 6 of info header put
// the first font at 34 and the font count at 30. A font cut short by the end of the data is
// dropped, and those before it are kept.
std::vector<CpFont> splitCp(const Bytes& cp) {
    std::vector<CpFont> fonts;
    if (cp.size() < 34) return fonts;
    const size_t count = size_t(cp[30] | cp[31] << 8);
    size_t at = 34;
    for (size_t k = 0; k < count && at + 6 <= cp.size(); ++k) {
        CpFont f;
        f.height = cp[at];
        f.width = cp[at + 1];
        f.count = uint16_t(cp[at + 4] | cp[at + 5] << 8);
        // Rows are whole bytes: 256 glyphs of 8x16 take 4096 bytes, and a width of 9 would double
        // that.
        const size_t size = size_t(f.count) * f.height * ((f.width + 7) / 8);
        at += 6;
        if (at + size > cp.size()) break;
        f.glyphs.assign(cp.begin() + long(at), cp.begin() + long(at + size));
        at += size;
        fonts.push_back(std::move(f));
    }
    return fonts;
}

Bytes patternBytes(size_t count, size_t charsize, uint32_t seed) {
    Bytes out(count * charsize);
    // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on every platform.
    uint32_t state = seed * 2654435761u + 12345u;
    for (auto& b : out) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the byte comes from bits
        // 16 to 23.
        b = uint8_t(state >> 16);
    }
    return out;
}

std::vector<std::string> debianPsfFonts() {
    return listConsoleFonts(
        [](const std::string& name) { return name.find(".psf") != std::string::npos; });
}

std::vector<std::string> debianCpFiles() {
    return listConsoleFonts([](const std::string& name) {
        // The length test comes first so that size() - 3 cannot wrap around. A compressed name
        // ending in ".cp.gz" does not match.
        return name.size() > 3 && name.compare(name.size() - 3, 3, ".cp") == 0;
    });
}

// psfgettable prints "0x%03x" then the codes of the position: singles as
// " U+xxxx", sequences with ", " between their codes.
bool parsePsfgettable(const std::string& text, KbdTable* table) {
    // On a malformed word the result is false, and the table keeps the positions read before it.
    table->clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        char* end = nullptr;
        long position = std::strtol(word.c_str(), &end, 16);
        if (*end) return false;
        BdfPsfMappings mappings;
        bool continues = false;
        while (words >> word) {
            // A trailing comma means the next code belongs to the same sequence. "0x041 U+0041
            // U+0065, U+0301" gives the single 0x41 and the sequence {0x65, 0x301}: the comma
            // opens the sequence, and the code after it is appended.
            bool comma = !word.empty() && word.back() == ',';
            if (comma) word.pop_back();
            if (word.size() < 3 || (word[0] != 'U' && word[0] != 'u') || word[1] != '+')
                return false;
            uint32_t code = uint32_t(std::strtoul(word.c_str() + 2, &end, 16));
            if (*end) return false;
            if (continues)
                mappings.sequences.back().push_back(code);
            else if (comma)
                mappings.sequences.push_back({code});
            else
                mappings.singles.push_back(code);
            continues = comma;
        }
        // Positions without codes are left out, as ourTable leaves out glyphs without mappings;
        // otherwise the two maps would differ in their keys.
        if (!mappings.singles.empty() || !mappings.sequences.empty())
            (*table)[position] = std::move(mappings);
    }
    return true;
}

bool kbdTable(const std::string& psf_path, KbdTable* table, std::string* error) {
    // Standard error is merged in so that a failure message reaches `error`.
    RunResult run = runProgram("/usr/bin/psfgettable " + shellQuote(psf_path), Stderr::Merged);
    if (run.status != 0) {
        *error = "psfgettable failed: " + run.out;
        return false;
    }
    if (!parsePsfgettable(run.out, table)) {
        *error = "cannot parse psfgettable output: " + run.out.substr(0, 200);
        return false;
    }
    return true;
}

KbdTable ourTable(const BdfFont& font) {
    KbdTable table;
    for (const auto& glyph : font.glyphs) {
        if (glyph.unicode.empty()) continue;
        BdfPsfMappings mappings;
        (void)bdfPsfDecodeMappings(glyph.unicode, &mappings);
        table[glyph.encoding] = std::move(mappings);
    }
    return table;
}

// GoogleTest calls this to print a value. A single 0x41 and the sequence {0x65, 0x301} come out as
// " U+0041 (U+0065,U+0301)". Even an eight-digit code needs just 12 bytes of the buffer with its
// terminator.
void PrintTo(const BdfPsfMappings& mappings, std::ostream* out) {
    char buffer[16];
    for (uint32_t c : mappings.singles) {
        std::snprintf(buffer, sizeof buffer, " U+%04X", c);
        *out << buffer;
    }
    for (const auto& sequence : mappings.sequences) {
        *out << " (";
        for (size_t k = 0; k < sequence.size(); ++k) {
            std::snprintf(buffer, sizeof buffer, "%sU+%04X", k ? "," : "", sequence[k]);
            *out << buffer;
        }
        *out << ")";
    }
}
