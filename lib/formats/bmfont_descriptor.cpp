// What the BMFont descriptor forms share: recognising the form, and
// putting the fields of the text, XML and JSON forms into the record.
#include "formats/bmfont_descriptor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace {

// The problems kept with their text; later ones are only counted.
constexpr size_t kNamedProblems = 20;

// Compares without regard to case, so "lineheight" matches "lineHeight". The sizes are compared
// first because std::equal reads as many characters of `b` as `a` has; the casts keep bytes above
// 127 from reaching std::tolower as negative values.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A whole decimal number (a sign allowed), or false.
bool parseNumber(std::string_view text, int64_t* value) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // std::from_chars accepts a leading '-' but not a '+', so the plus is removed here: " +12 "
    // gives 12.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, *value);
    // Both tests are needed: "12px" converts without error but stops at the 'p', and a number too
    // large for 64 bits is consumed whole but sets the error.
    return error == std::errc() && at == end;
}

// Ties a field name to the member it fills and to its allowed range, both ends included. The
// limits are 64-bit so that a value is checked before it is narrowed to int32_t.
struct IntField {
    const char* name;
    int32_t BdfBmfChar::*member;
    int64_t low, high;
};

// The fields of a character and the values BDF can hold of them: image
// positions and sizes of 16 bits, offsets and advances as BDF's boxes.
constexpr IntField kCharFields[] = {
    {"x", &BdfBmfChar::x, 0, 65535},
    {"y", &BdfBmfChar::y, 0, 65535},
    {"width", &BdfBmfChar::width, 0, 65535},
    {"height", &BdfBmfChar::height, 0, 65535},
    {"xoffset", &BdfBmfChar::xoffset, -32768, 32767},
    {"yoffset", &BdfBmfChar::yoffset, -32768, 32767},
    {"xadvance", &BdfBmfChar::xadvance, -32768, 65535},
    {"page", &BdfBmfChar::page, 0, BDF_BMF_MAX_PAGES - 1},
    {"chnl", &BdfBmfChar::chnl, 0, 15},
};

bool startsWith(std::span<const uint8_t> bytes, const char* text) {
    const size_t n = std::strlen(text);
    return bytes.size() >= n && std::memcmp(bytes.data(), text, n) == 0;
}

}  // namespace

// Marks the descriptor damaged and counts the problem even when its text is no longer kept: with
// the count starting at 0, the 20th message is stored and the 21st only counted. An empty `where`
// leaves out the "place: " prefix.
void bdfBmfProblem(BdfBmfDescriptor* d, const std::string& where, const std::string& what) {
    d->damaged = true;
    if (d->problem_count++ < kNamedProblems)
        d->problems.push_back(where.empty() ? what : where + ": " + what);
}

// Decides by the first bytes alone. The binary signature must stand at the very start, including
// version byte 3; the other forms may follow a UTF-8 byte order mark and white space.
BdfBmfForm bdfBmfFormOf(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 4 && bytes[0] == 'B' && bytes[1] == 'M' && bytes[2] == 'F' && bytes[3] == 3)
        return BdfBmfForm::Binary;
    if (startsWith(bytes, "\xEF\xBB\xBF")) bytes = bytes.subspan(3);
    size_t i = 0;
    while (i < bytes.size() && std::isspace(bytes[i])) ++i;
    const std::span<const uint8_t> rest = bytes.subspan(i);
    if (startsWith(rest, "<?xml") || startsWith(rest, "<font") || startsWith(rest, "<!--"))
        return BdfBmfForm::Xml;
    // An opening brace is enough here, so any JSON object is passed on as this form.
    if (startsWith(rest, "{")) return BdfBmfForm::Json;
    // The text form's first tag, followed by a field.
    for (const char* tag : {"info ", "common ", "info\t", "common\t"})
        if (startsWith(rest, tag)) return BdfBmfForm::Text;
    return BdfBmfForm::None;
}

// The result tells whether the form was recognised, not whether reading went well: a damaged
// descriptor still returns true, with its problems in the record. The parsers get the bytes as
// they came, since the byte order mark and white space are skipped only inside bdfBmfFormOf.
bool bdfParseBmfDescriptor(std::span<const uint8_t> bytes, BdfBmfDescriptor* descriptor) {
    switch (bdfBmfFormOf(bytes)) {
        case BdfBmfForm::Text:
            bdfParseBmfText(bytes, descriptor);
            return true;
        case BdfBmfForm::Xml:
            bdfParseBmfXml(bytes, descriptor);
            return true;
        case BdfBmfForm::Json:
            bdfParseBmfJson(bytes, descriptor);
            return true;
        case BdfBmfForm::Binary:
            bdfParseBmfBinary(bytes, descriptor);
            return true;
        case BdfBmfForm::None:
            break;
    }
    return false;
}

// Opens the entry that later bdfSetBmfField calls fill, so it has to come before the fields of its
// element: a char's fields go to the last character, a page's to `current_page`. Elements not
// named here need no preparation.
void bdfBeginBmfElement(BdfBmfDescriptor* d, std::string_view element) {
    if (sameName(element, "char")) {
        if (d->chars.size() >= BDF_BMF_MAX_CHARS) {
            if (d->chars.size() == BDF_BMF_MAX_CHARS)
                bdfBmfProblem(d, "",
                              "more characters than Unicode has codes; the rest are left out");
            return;
        }
        d->chars.emplace_back();
    } else if (sameName(element, "page")) {
        // The next free number is provisional until an id field replaces it. With the page table
        // full, `current_page` lies past the last entry and no entry is added, so a file field
        // that follows is refused.
        d->current_page = static_cast<int32_t>(d->pages.size());
        if (d->current_page < BDF_BMF_MAX_PAGES) d->pages.emplace_back();
    } else if (sameName(element, "common")) {
        d->has_common = true;
    }
}

// Stores one field of the element begun last. Element and field names match in any case, and
// unknown ones are ignored without a problem, so extra fields do not make a descriptor damaged.
void bdfSetBmfField(BdfBmfDescriptor* d, std::string_view element, std::string_view field,
                    std::string_view value, const std::string& where) {
    int64_t number = 0;
    // Converted once for all branches; text fields such as face ignore the result. On failure
    // `number` stays 0, which is why the branches test `numeric` as well.
    const bool numeric = parseNumber(value, &number);
    auto bad = [&](const char* what) {
        bdfBmfProblem(d, where,
                      std::string(element) + " " + std::string(field) + " '" +
                          std::string(value.substr(0, 40)) + "' " + what);
    };
    if (sameName(element, "char")) {
        // Past the limit no character was begun: its fields go nowhere.
        if (d->chars.empty() || d->chars.size() > BDF_BMF_MAX_CHARS) return;
        BdfBmfChar& c = d->chars.back();
        // Marks the character itself as damaged besides noting the problem on the descriptor, so a
        // later step can tell which character had the bad field.
        auto badChar = [&](const char* what) {
            c.damaged = true;
            bad(what);
        };
        if (sameName(field, "id")) {
            // Accepts any 32-bit code: 4294967295 passes and 4294967296 does not. Codes past
            // Unicode's range are therefore still in the record after parsing.
            if (!numeric || number < 0 || number > 0xFFFFFFFFll) return badChar("is not a code");
            c.id = number;
            return;
        }
        for (const IntField& f : kCharFields) {
            if (!sameName(field, f.name)) continue;
            if (!numeric) return badChar("is not a number");
            // A refused value is not clamped: with xoffset=-40000 the member keeps the value it
            // had, and the character is marked damaged.
            if (number < f.low || number > f.high) return badChar("is out of range");
            c.*f.member = static_cast<int32_t>(number);
            return;
        }
        return;
    }
    if (sameName(element, "page")) {
        if (sameName(field, "id")) {
            if (!numeric || number < 0 || number >= BDF_BMF_MAX_PAGES)
                return bad("is not a page number");
            // The page begun without an id yet takes this one.
            if (d->current_page >= 0 && d->current_page + 1 == int32_t(d->pages.size()) &&
                d->pages.back().empty())
                d->pages.pop_back();
            // Ids may skip numbers or come out of order. For a first page with id=2, the
            // provisional entry 0 is dropped and the table grows to three entries, 0 and 1 staying
            // unnamed until their own pages come.
            d->current_page = static_cast<int32_t>(number);
            if (d->pages.size() <= size_t(number)) d->pages.resize(size_t(number) + 1);
        } else if (sameName(field, "file")) {
            if (d->current_page < 0 || d->current_page >= BDF_BMF_MAX_PAGES)
                return bad("belongs to no page");
            if (d->pages.size() <= size_t(d->current_page))
                d->pages.resize(size_t(d->current_page) + 1);
            d->pages[size_t(d->current_page)] = std::string(value);
        }
        return;
    }
    if (sameName(element, "info")) {
        if (sameName(field, "face")) {
            d->face = std::string(value.substr(0, 256));
        } else if (sameName(field, "charset")) {
            d->charset = std::string(value.substr(0, 64));
        } else if (sameName(field, "size")) {
            // An unusable size is passed over without a problem, unlike the fields of common and
            // char; the size held before stays.
            if (numeric && number >= -32768 && number <= 32767) d->size = int32_t(number);
        } else if (sameName(field, "bold")) {
            d->bold = numeric && number != 0;
        } else if (sameName(field, "italic")) {
            d->italic = numeric && number != 0;
        } else if (sameName(field, "unicode")) {
            d->unicode = numeric && number != 0;
        }
        return;
    }
    if (sameName(element, "common")) {
        // Like IntField but for members of the descriptor; the lower limit is 0 for all of them,
        // so only the upper one is listed.
        struct CommonField {
            const char* name;
            int32_t BdfBmfDescriptor::*member;
            int64_t high;
        };
        static constexpr CommonField kFields[] = {
            {"lineHeight", &BdfBmfDescriptor::line_height, 65535},
            {"base", &BdfBmfDescriptor::base, 65535},
            {"scaleW", &BdfBmfDescriptor::scale_w, 65535},
            {"scaleH", &BdfBmfDescriptor::scale_h, 65535},
            {"pages", &BdfBmfDescriptor::page_count, 65535},
            {"alphaChnl", &BdfBmfDescriptor::alpha_chnl, BDF_BMF_CHANNEL_ONE},
            {"redChnl", &BdfBmfDescriptor::red_chnl, BDF_BMF_CHANNEL_ONE},
            {"greenChnl", &BdfBmfDescriptor::green_chnl, BDF_BMF_CHANNEL_ONE},
            {"blueChnl", &BdfBmfDescriptor::blue_chnl, BDF_BMF_CHANNEL_ONE},
        };
        // Set here as well as in bdfBeginBmfElement, so a common field counts even if the element
        // was not announced first.
        d->has_common = true;
        if (sameName(field, "packed")) {
            d->packed = numeric && number != 0;
            return;
        }
        for (const CommonField& f : kFields) {
            if (!sameName(field, f.name)) continue;
            if (!numeric) return bad("is not a number");
            if (number < 0 || number > f.high) return bad("is out of range");
            d->*f.member = static_cast<int32_t>(number);
            return;
        }
        return;
    }
    // The stated count is only recorded; it neither reserves nor limits characters, so a huge
    // number here costs no memory.
    if (sameName(element, "chars") && sameName(field, "count")) {
        if (numeric && number >= 0) d->chars_count = number;
        return;
    }
    // Counts a pair by its `first` field alone, so the other fields of the same kerning element do
    // not count it again.
    if (sameName(element, "kerning") && sameName(field, "first")) ++d->kernings;
}
