// XLFD font names, new fonts and the font-level metrics derived from the
// point size and resolution.
#include "core/xlfd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/lines.h"
#include "core/model.h"
#include "core/properties.h"

namespace {

// The fourteen XLFD fields, in name order, and the properties they mirror.
constexpr const char* kXlfdProperties[14] = {
    "FOUNDRY",          "FAMILY_NAME",      "WEIGHT_NAME", "SLANT",
    "SETWIDTH_NAME",    "ADD_STYLE_NAME",   "PIXEL_SIZE",  "POINT_SIZE",
    "RESOLUTION_X",     "RESOLUTION_Y",     "SPACING",     "AVERAGE_WIDTH",
    "CHARSET_REGISTRY", "CHARSET_ENCODING",
};
constexpr size_t kAverageWidthField = 12;

struct DefaultMetrics {
    uint16_t height;
    uint16_t width;
    int16_t ascent;
    int16_t descent;
};

// Pixel height H = PIXEL_SIZE, width H / 1.5, a quarter of the height
// below the baseline.  H is kept inside what the 16-bit signed box fields
// can hold, so absurd sizes cannot wrap into negative metrics.
DefaultMetrics defaultMetrics(int32_t point_size, uint32_t resolution_y) {
    const int32_t h = std::clamp(bdfComputePixelSize(point_size, resolution_y), 0, 32767);
    DefaultMetrics m;
    m.height = static_cast<uint16_t>(h);
    m.width = static_cast<uint16_t>(std::trunc(m.height / 1.5));
    m.descent = static_cast<int16_t>(m.height >> 2);
    m.ascent = static_cast<int16_t>(m.height - m.descent);
    return m;
}

// Splits a name at every '-' without collapsing runs: n dashes give n + 1
// fields, the first being the text before the first dash.
std::vector<std::string> splitName(std::string_view name) {
    std::vector<std::string> fields;
    if (name.empty()) return fields;
    std::string copy(name);  // split in place on a copy
    BdfFieldList list;
    bdfSplitFields("-", copy.data(), copy.size(), &list);
    fields.reserve(list.used);
    for (size_t i = 0; i < list.used; ++i) fields.emplace_back(list.field[i]);
    return fields;
}

// Fields 7, 8, 9, 10 and 12 hold numbers.
bool numericField(size_t field) { return (field >= 7 && field <= 10) || field == 12; }

// Joins fields 1..14 into a name.  A "-" inside a field would split it in
// two and the name would no longer be an XLFD name: a minus sign of a
// number is written "~" (the XLFD notation), any other dash as a blank.
std::string joinName(const std::vector<std::string>& fields) {
    std::string name;
    for (size_t i = 1; i < fields.size(); ++i) {
        name += '-';
        for (size_t j = 0; j < fields[i].size(); ++j) {
            char c = fields[i][j];
            if (c == '-') c = numericField(i) && j == 0 ? '~' : ' ';
            name += c;
        }
    }
    return name;
}

// A number field of a name; "~" is its minus sign.
int32_t fieldNumber(const std::string& text) {
    if (!text.empty() && text[0] == '~')
        return static_cast<int32_t>(
            0u - static_cast<uint32_t>(bdfParseSigned(text.c_str() + 1, nullptr, 10)));
    return bdfParseSigned(text.c_str(), nullptr, 10);
}
uint32_t fieldUnsigned(const std::string& text) {
    if (!text.empty() && text[0] == '~') return static_cast<uint32_t>(fieldNumber(text));
    return bdfParseUnsigned(text.c_str(), nullptr, 10);
}

const BdfProperty* findProperty(const BdfFont* font, const char* name) {
    return bdfGetFontProperty(const_cast<BdfFont*>(font), name);
}

// Sum of the device widths of all glyphs, encoded and unencoded.
void widthSum(const BdfFont* font, uint64_t* sum, uint64_t* count) {
    uint64_t s = 0;
    for (const auto& g : font->glyphs) s += g.dwidth;
    for (const auto& g : font->unencoded) s += g.dwidth;
    *sum = s;
    *count = font->glyphs.size() + font->unencoded.size();
}

}  // namespace

const char* bdfSpacingLetter(int32_t spacing) {
    switch (spacing) {
        case BDF_SPACING_MONOWIDTH:
            return "M";
        case BDF_SPACING_CHARCELL:
            return "C";
        default:
            return "P";
    }
}

BdfFontPtr bdfNewFont(const char* name, int32_t point_size, int32_t resolution_x,
                      int32_t resolution_y, int32_t spacing, int32_t bpp) {
    auto font = std::make_unique<BdfFont>();
    if (name && *name) font->name = name;
    // Only 1, 2 and 4 bits per pixel exist in the rest of the system.
    font->bpp = static_cast<uint16_t>(bpp == 2 || bpp == 4 ? bpp : 1);
    font->point_size = point_size;
    font->resolution_x = static_cast<uint32_t>(resolution_x);
    font->resolution_y = static_cast<uint32_t>(resolution_y);

    DefaultMetrics m = defaultMetrics(point_size, font->resolution_y);
    font->bbx.width = m.width;
    font->bbx.height = m.height;
    font->bbx.x_offset = 0;
    font->bbx.y_offset = static_cast<int16_t>(-m.descent);
    font->bbx.ascent = m.ascent;
    font->bbx.descent = m.descent;
    font->default_code = -1;
    font->spacing = (spacing == BDF_SPACING_MONOWIDTH || spacing == BDF_SPACING_CHARCELL)
                        ? spacing
                        : BDF_SPACING_PROPORTIONAL;

    bdfAddFontPropertyInteger(font.get(), "POINT_SIZE", point_size * 10);
    bdfAddFontPropertyInteger(font.get(), "PIXEL_SIZE", m.height);
    bdfAddFontPropertyCardinal(font.get(), "RESOLUTION_X", font->resolution_x);
    bdfAddFontPropertyCardinal(font.get(), "RESOLUTION_Y", font->resolution_y);
    bdfAddFontPropertyInteger(font.get(), "FONT_ASCENT", m.ascent);
    bdfAddFontPropertyInteger(font.get(), "FONT_DESCENT", m.descent);
    bdfAddFontPropertyInteger(font.get(), "AVERAGE_WIDTH", m.width * 10);
    bdfAddFontPropertyAtom(font.get(), "SPACING", bdfSpacingLetter(font->spacing));
    font->modified = 0;
    return font;
}

void bdfSetDefaultMetrics(BdfFont* font) {
    if (!font) return;
    DefaultMetrics m = defaultMetrics(font->point_size, font->resolution_y);
    font->bbx.width = m.width;
    font->bbx.height = m.height;
    font->bbx.ascent = m.ascent;
    font->bbx.descent = m.descent;
    font->bbx.y_offset = static_cast<int16_t>(-m.descent);
    font->default_code = -1;
    bdfAddFontPropertyInteger(font, "FONT_ASCENT", m.ascent);
    bdfAddFontPropertyInteger(font, "FONT_DESCENT", m.descent);
    bdfAddFontPropertyInteger(font, "AVERAGE_WIDTH", m.width * 10);
}

int bdfIsXlfdName(std::string_view name) { return splitName(name).size() == 15 ? 1 : 0; }

int bdfHasXlfdName(const BdfFont* font) { return font && bdfIsXlfdName(font->name) ? 1 : 0; }

std::string bdfMakeXlfdName(const BdfFont* font, const char* foundry, const char* family) {
    if (!font || bdfHasXlfdName(font)) return std::string();
    std::vector<std::string> fields(15);

    auto atomOr = [&](const char* property, const char* fallback, bool empty_is_absent) {
        const BdfProperty* p = findProperty(font, property);
        if (p) {
            std::string text = bdfPropertyText(*p);
            if (!(empty_is_absent && text.empty())) return text;
        }
        return std::string(fallback ? fallback : "");
    };
    auto numberOr = [&](const char* property, int64_t fallback) {
        const BdfProperty* p = findProperty(font, property);
        return p ? bdfPropertyText(*p) : std::to_string(fallback);
    };

    fields[1] = atomOr("FOUNDRY", foundry, false);
    fields[2] = atomOr("FAMILY_NAME", family, false);
    fields[3] = atomOr("WEIGHT_NAME", "Medium", true);
    fields[4] = atomOr("SLANT", "R", true);
    fields[5] = atomOr("SETWIDTH_NAME", "Normal", true);
    fields[6] = atomOr("ADD_STYLE_NAME", "", true);
    fields[7] = numberOr(
        "PIXEL_SIZE",
        static_cast<int16_t>(defaultMetrics(font->point_size, font->resolution_y).height));
    fields[8] = numberOr("POINT_SIZE", static_cast<int64_t>(font->point_size) * 10);
    fields[9] = numberOr("RESOLUTION_X", font->resolution_x);
    fields[10] = numberOr("RESOLUTION_Y", font->resolution_y);

    const BdfProperty* spacing = findProperty(font, "SPACING");
    std::string spacing_text = spacing ? bdfPropertyText(*spacing) : std::string();
    fields[11] = spacing && !spacing_text.empty() ? spacing_text.substr(0, 1)
                                                  : std::string(bdfSpacingLetter(font->spacing));

    const BdfProperty* average = findProperty(font, "AVERAGE_WIDTH");
    if (average) {
        fields[12] = bdfPropertyText(*average);
    } else {
        uint64_t sum, count;
        widthSum(font, &sum, &count);
        int64_t avg = count ? static_cast<int64_t>(10 * sum / count)
                            : static_cast<int64_t>(font->bbx.width) * 10;
        fields[12] = std::to_string(static_cast<int16_t>(avg));
    }
    fields[13] = atomOr("CHARSET_REGISTRY", "FontSpecific", false);
    fields[14] = atomOr("CHARSET_ENCODING", "0", false);
    return joinName(fields);
}

void bdfUpdateNameFromProperties(BdfFont* font) {
    if (!bdfHasXlfdName(font)) return;
    std::vector<std::string> fields = splitName(font->name);
    for (size_t i = 0; i < 14; ++i) {
        const BdfProperty* p = findProperty(font, kXlfdProperties[i]);
        if (p) fields[i + 1] = bdfPropertyText(*p);
    }
    font->name = joinName(fields);
    font->modified = 1;
}

void bdfUpdatePropertiesFromName(BdfFont* font) {
    if (!bdfHasXlfdName(font)) return;
    // The name is copied first: the property updates must not see it change.
    std::vector<std::string> fields = splitName(font->name);
    for (size_t i = 0; i < 14; ++i) {
        const char* name = kXlfdProperties[i];
        const BdfProperty* definition = bdfGetProperty(name);
        int32_t format = definition ? definition->format : BDF_PROPERTY_ATOM;
        const std::string& text = fields[i + 1];
        switch (format) {
            case BDF_PROPERTY_INTEGER:
                bdfAddFontPropertyInteger(font, name, fieldNumber(text));
                break;
            case BDF_PROPERTY_CARDINAL:
                bdfAddFontPropertyCardinal(font, name, fieldUnsigned(text));
                break;
            default:
                bdfAddFontPropertyAtom(font, name, text);
                break;
        }
    }
    font->modified = 1;
}

int bdfUpdateAverageWidth(BdfFont* font) {
    if (!font) return 0;
    uint64_t sum, count;
    widthSum(font, &sum, &count);
    int64_t avg = count ? static_cast<int64_t>(std::trunc(10.0 * static_cast<double>(sum) /
                                                          static_cast<double>(count)))
                        : static_cast<int64_t>(font->bbx.width) * 10;
    bool changed = false;

    if (bdfHasXlfdName(font)) {
        std::vector<std::string> fields = splitName(font->name);
        if (fieldNumber(fields[kAverageWidthField]) != avg) {
            fields[kAverageWidthField] = std::to_string(avg);
            font->name = joinName(fields);
            changed = true;
        }
    }
    const BdfProperty* p = findProperty(font, "AVERAGE_WIDTH");
    if (!p || bdfPropertyNumber(*p) != avg) {
        bdfAddFontPropertyInteger(font, "AVERAGE_WIDTH", static_cast<int32_t>(avg));
        changed = true;
    }
    if (changed) font->modified = 1;
    return changed ? 1 : 0;
}

int bdfSetFontBBX(BdfFont* font, const BdfMetrics* metrics) {
    if (!font || !metrics) return 0;
    const bool new_width = font->bbx.width != metrics->bbx.width;
    bool resized = new_width || font->bbx.height != metrics->bbx.height;
    font->bbx = metrics->bbx;
    // A new box width is the advance of every glyph, also in a font that
    // kept several; a box changed otherwise leaves the advances alone (the
    // box of a font whose glyphs stick out of their cells is wider than
    // their advance).
    if (new_width && font->spacing != BDF_SPACING_PROPORTIONAL) {
        font->monowidth = font->bbx.width;
        font->several_widths = false;
    }
    return resized ? 1 : 0;
}
