// A font's properties: lookup, listing, adding or replacing, deleting, and
// the font fields that follow DEFAULT_CHAR, FONT_ASCENT, FONT_DESCENT,
// RESOLUTION_X, RESOLUTION_Y, POINT_SIZE and SPACING.
#include "core/properties.h"

#include <algorithm>
#include <cstring>

#include "core/model.h"

// Keeps a font's named properties in a list with a name-to-position index beside it, and converts
// property values to text and numbers. The three typed adders build a property and hand it to one
// common routine, which sees to the name's definition, finds or appends the entry, stores the
// value and then brings the font's own fields in line. The list and the index must change
// together, since lookups and deletions go through the positions held in the index. Deletions, and
// additions that change something, mark the font as modified.
std::string bdfPropertyText(const BdfProperty& p) {
    switch (p.format) {
        case BDF_PROPERTY_INTEGER:
            return std::to_string(p.value.int32);
        case BDF_PROPERTY_CARDINAL:
            return std::to_string(p.value.card32);
        default:
            return p.value.atom;
    }
}

// The result is 64 bits wide so that both number formats fit: a cardinal of 4294967295 stays
// positive, and an integer of -1 stays negative. An atom's text is parsed as a decimal number.
int64_t bdfPropertyNumber(const BdfProperty& p) {
    switch (p.format) {
        case BDF_PROPERTY_INTEGER:
            return p.value.int32;
        case BDF_PROPERTY_CARDINAL:
            return p.value.card32;
        default:
            return bdfParseSigned(p.value.atom.c_str(), nullptr, 10);
    }
}

// Undoes the doubling of quotes: a""b becomes a"b. The second quote of a pair is skipped, so three
// quotes in a row give two, and a lone quote is kept.
std::string bdfAtomTextOfValue(std::string_view atom) {
    std::string text;
    text.reserve(atom.size());
    for (size_t i = 0; i < atom.size(); ++i) {
        text.push_back(atom[i]);
        if (atom[i] == '"' && i + 1 < atom.size() && atom[i + 1] == '"') ++i;
    }
    return text;
}

// The inverse of bdfAtomTextOfValue: a"b becomes a""b. No enclosing quotes are added.
std::string bdfAtomValueOfText(std::string_view text) {
    std::string atom;
    atom.reserve(text.size());
    for (char c : text) {
        atom.push_back(c);
        if (c == '"') atom.push_back('"');
    }
    return atom;
}

namespace {

// A name counts as one of the followed properties when it begins with it.
bool startsWith(const std::string& name, const char* prefix) {
    // A name shorter than the prefix compares unequal, so it needs no length check.
    return name.compare(0, std::strlen(prefix), prefix) == 0;
}

// Keeps the font fields in step with a property that was just set.
void updateFollowedField(BdfFont* font, const BdfProperty& p) {
    const std::string& name = p.name;
    if (startsWith(name, "DEFAULT_CHAR")) {
        font->default_code = static_cast<int32_t>(bdfPropertyNumber(p));
    } else if (startsWith(name, "FONT_ASCENT")) {
        font->logical_ascent = static_cast<int32_t>(bdfPropertyNumber(p));
    } else if (startsWith(name, "FONT_DESCENT")) {
        font->logical_descent = static_cast<int32_t>(bdfPropertyNumber(p));
    } else if (startsWith(name, "RESOLUTION_X")) {
        font->resolution_x = static_cast<uint32_t>(bdfPropertyNumber(p));
    } else if (startsWith(name, "RESOLUTION_Y")) {
        font->resolution_y = static_cast<uint32_t>(bdfPropertyNumber(p));
    } else if (startsWith(name, "POINT_SIZE")) {
        // The property counts tenths of a point and the field whole points: 120 gives 12, and so
        // does 125, as the division drops the remainder.
        font->point_size = static_cast<int32_t>(bdfPropertyNumber(p) / 10);
    } else if (startsWith(name, "SPACING")) {
        // Without a recognised first letter the property stays stored, but the font's spacing is
        // left as it was.
        if (p.format != BDF_PROPERTY_ATOM || p.value.atom.empty()) return;
        int32_t spacing;
        switch (p.value.atom[0]) {
            case 'C':
            case 'c':
                spacing = BDF_SPACING_CHARCELL;
                break;
            case 'M':
            case 'm':
                spacing = BDF_SPACING_MONOWIDTH;
                break;
            case 'P':
            case 'p':
                spacing = BDF_SPACING_PROPORTIONAL;
                break;
            default:
                return;
        }
        // The common width is taken from the bounding box only when the font leaves proportional
        // spacing; a change between character cell and monowidth keeps the width already there.
        if (font->spacing == BDF_SPACING_PROPORTIONAL && spacing != BDF_SPACING_PROPORTIONAL)
            font->monowidth = static_cast<uint16_t>(font->bbx.width + font->bbx.x_offset);
        // A spacing set anew gives all glyphs of the font the common width.
        if (spacing != font->spacing) font->several_widths = false;
        // Assigned last, because both tests above compare against the old spacing.
        font->spacing = spacing;
    }
}

// The format is part of the value: integer 5 and cardinal 5 differ, so a change of format alone is
// still stored.
bool sameValue(const BdfProperty& a, const BdfProperty& b) {
    if (a.format != b.format) return false;
    switch (a.format) {
        case BDF_PROPERTY_INTEGER:
            return a.value.int32 == b.value.int32;
        case BDF_PROPERTY_CARDINAL:
            return a.value.card32 == b.value.card32;
        default:
            return a.value.atom == b.value.atom;
    }
}

// Stores the given format and value; the fields of other formats are
// cleared so that no stale atom text outlives a format change.
void storeValue(BdfProperty* target, const BdfProperty& source) {
    target->format = source.format;
    // The source must not be the target itself, or its text would be gone before it is copied
    // below.
    target->value.atom.clear();
    target->value.int32 = 0;
    target->value.card32 = 0;
    switch (source.format) {
        case BDF_PROPERTY_INTEGER:
            target->value.int32 = source.value.int32;
            break;
        case BDF_PROPERTY_CARDINAL:
            target->value.card32 = source.value.card32;
            break;
        default:
            // Within the text limit, so that the written line reads back.
            target->value.atom.assign(source.value.atom, 0, bdfFitTextLength(source.value.atom));
            break;
    }
}

}  // namespace

// The pointer leads into the font's list, so adding or deleting a property can invalidate it. A
// value changed through it reaches neither the followed font fields nor the modified mark.
BdfProperty* bdfGetFontProperty(BdfFont* font, const char* name) {
    if (!font || font->props.empty() || !name || !*name) return nullptr;
    auto it = font->property_index.find(name);
    if (it == font->property_index.end() || it->second >= font->props.size()) return nullptr;
    return &font->props[it->second];
}

uint32_t bdfListFontProperties(const BdfFont* font, std::vector<BdfProperty>* out) {
    if (!font) return 0;
    if (out) {
        *out = font->props;
        // Sorts the caller's copy, as reordering the font's own list would break the positions in
        // the index. The sort is stable, so properties of the same name keep their order in the
        // font.
        std::stable_sort(out->begin(), out->end(), [](const BdfProperty& a, const BdfProperty& b) {
            return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
        });
    }
    return font->props_used();
}

void bdfAddFontProperty(BdfFont* font, const BdfProperty* property) {
    if (!font || !property || property->name.empty()) return;
    // A name past the text limit would make a line the reader skips.
    if (property->name.size() > BDF_MAX_TEXT_LENGTH) return;
    const char* name = property->name.c_str();

    // Definitions are looked up by name alone, apart from the font. An unknown name gets one in
    // the given format, and a non-standard one takes over a new format. A standard definition
    // keeps its format, though the font's property is stored in the format given.
    const BdfProperty* definition = bdfGetProperty(name);
    if (!definition) {
        definition = bdfCreateProperty(name, property->format);
    } else if (!definition->is_standard && definition->format != property->format) {
        bdfSetPropertyDefinitionFormat(name, property->format);
    }

    BdfProperty* existing = bdfGetFontProperty(font, name);
    if (existing) {
        // Setting an equal value again does not mark the font as modified.
        if (sameValue(*existing, *property)) return;
        storeValue(existing, *property);
        updateFollowedField(font, *existing);
    } else {
        BdfProperty added;
        added.name = definition ? definition->name : property->name;
        added.is_standard = definition ? definition->is_standard : 0;
        storeValue(&added, *property);
        // The size before the append is the new entry's position. The index is filled first
        // because the move below gives the name away.
        font->property_index[added.name] = font->props.size();
        font->props.push_back(std::move(added));
        updateFollowedField(font, font->props.back());
    }
    font->modified = 1;
}

void bdfAddFontPropertyInteger(BdfFont* font, const char* name, int32_t value) {
    // A std::string cannot be built from a null pointer; a null font or an empty name is turned
    // away by bdfAddFontProperty.
    if (!name) return;
    BdfProperty p;
    p.name = name;
    p.format = BDF_PROPERTY_INTEGER;
    p.value.int32 = value;
    bdfAddFontProperty(font, &p);
}

void bdfAddFontPropertyCardinal(BdfFont* font, const char* name, uint32_t value) {
    if (!name) return;
    BdfProperty p;
    p.name = name;
    p.format = BDF_PROPERTY_CARDINAL;
    p.value.card32 = value;
    bdfAddFontProperty(font, &p);
}

void bdfAddFontPropertyAtom(BdfFont* font, const char* name, std::string_view value) {
    if (!name) return;
    BdfProperty p;
    p.name = name;
    p.format = BDF_PROPERTY_ATOM;
    p.value.atom.assign(value.data(), value.size());
    bdfAddFontProperty(font, &p);
}

void bdfDeleteFontProperty(BdfFont* font, const char* name) {
    if (!font || !name || !*name || font->props.empty()) return;
    auto it = font->property_index.find(name);
    if (it == font->property_index.end() || it->second >= font->props.size()) return;
    size_t position = it->second;
    // Noted now, since the name is gone once the entry is erased.
    bool was_default_char = startsWith(font->props[position].name, "DEFAULT_CHAR");
    font->property_index.erase(it);
    // With five properties, deleting position 2 moves 3 and 4 down to 2 and 3, and the loop below
    // lowers their index entries to match.
    font->props.erase(font->props.begin() + static_cast<std::ptrdiff_t>(position));
    // Properties after the deleted one moved down by one.  Entries are
    // shifted rather than rebuilt so that COMMENT properties read from a
    // file stay out of the index.
    for (auto& entry : font->property_index)
        if (entry.second > position) --entry.second;
    // Only the default character is reset; the other followed fields keep their last values.
    if (was_default_char) font->default_code = -1;
    font->modified = 1;
}
