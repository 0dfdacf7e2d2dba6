// AngelCode BMFont descriptors (.fnt): what the text, XML, JSON and binary
// forms say about a font, read into one record.  The glyph images live in
// PNG pages beside the descriptor; formats/bmfont.h reads those.
//
// Every parser keeps what it could read: a descriptor cut short or damaged
// part way gives the records before the damage, with `problems` saying
// where reading stopped, and `damaged` set.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class BdfBmfForm { None, Text, Xml, Json, Binary };

// What a texture channel holds (common's alphaChnl, redChnl, ...).
enum : int {
    BDF_BMF_CHANNEL_GLYPH = 0,
    BDF_BMF_CHANNEL_OUTLINE = 1,
    BDF_BMF_CHANNEL_GLYPH_OUTLINE = 2,
    BDF_BMF_CHANNEL_ZERO = 3,
    BDF_BMF_CHANNEL_ONE = 4,
};

// The chnl bits of a character: where on its page its image is.
enum : int {
    BDF_BMF_BLUE = 1,
    BDF_BMF_GREEN = 2,
    BDF_BMF_RED = 4,
    BDF_BMF_ALPHA = 8,
    BDF_BMF_ALL_CHANNELS = 15,
};

struct BdfBmfChar {
    int64_t id = -1;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t xoffset = 0, yoffset = 0, xadvance = 0;
    int32_t page = 0;
    int32_t chnl = BDF_BMF_ALL_CHANNELS;
    // A field of it could not be read: the character is not to be trusted.
    bool damaged = false;
};

struct BdfBmfDescriptor {
    BdfBmfForm form = BdfBmfForm::None;
    // info
    std::string face;
    int32_t size = 0;
    bool bold = false, italic = false;
    bool unicode = true;
    std::string charset;  // a name ("ANSI") or, from the binary form, a number
    // common
    bool has_common = false;
    int32_t line_height = 0, base = 0;
    int32_t scale_w = 0, scale_h = 0;
    int32_t page_count = 0;
    bool packed = false;
    int32_t alpha_chnl = BDF_BMF_CHANNEL_GLYPH, red_chnl = BDF_BMF_CHANNEL_GLYPH,
            green_chnl = BDF_BMF_CHANNEL_GLYPH, blue_chnl = BDF_BMF_CHANNEL_GLYPH;
    // page file names by id (an id not given leaves an empty name)
    std::vector<std::string> pages;
    std::vector<BdfBmfChar> chars;
    int64_t chars_count = -1;  // as the descriptor states it, -1 when it does not
    size_t kernings = 0;       // kerning pairs read (BDF keeps none)
    // What could not be read, each naming the place ("line 12: ..."); the
    // first few, and how many there were in all.
    std::vector<std::string> problems;
    size_t problem_count = 0;
    bool damaged = false;
    // The parsers' state: the page whose file name comes next.
    int32_t current_page = -1;
};

// The most pages and characters a descriptor may name: more is damage (a
// font has at most one glyph per Unicode code).
constexpr int32_t BDF_BMF_MAX_PAGES = 4096;
constexpr size_t BDF_BMF_MAX_CHARS = 0x110000;

// The form the bytes are in, by their start: "BMF" and version 3, a
// "<?xml" or "<font" element, a JSON object, or an "info" or "common" line.
BdfBmfForm bdfBmfFormOf(std::span<const uint8_t> bytes);

// The parsers of each form; `descriptor->form` is set by each.
void bdfParseBmfText(std::span<const uint8_t> bytes, BdfBmfDescriptor* descriptor);
void bdfParseBmfXml(std::span<const uint8_t> bytes, BdfBmfDescriptor* descriptor);
void bdfParseBmfJson(std::span<const uint8_t> bytes, BdfBmfDescriptor* descriptor);
void bdfParseBmfBinary(std::span<const uint8_t> bytes, BdfBmfDescriptor* descriptor);

// The form's parser; false when the bytes are in none of the forms.
bool bdfParseBmfDescriptor(std::span<const uint8_t> bytes, BdfBmfDescriptor* descriptor);

// What the text, XML and JSON forms share: one value of a tag's field
// ("char", "xoffset", "-1"), in the descriptor.  `where` names the place
// for a value that cannot be taken.  Element "page" with field "id" or
// "file", "char" fields go to the last page or character begun with
// bdfBeginBmfElement.
void bdfBeginBmfElement(BdfBmfDescriptor* descriptor, std::string_view element);
void bdfSetBmfField(BdfBmfDescriptor* descriptor, std::string_view element, std::string_view field,
                    std::string_view value, const std::string& where);
// A problem at `where`; the descriptor becomes damaged.
void bdfBmfProblem(BdfBmfDescriptor* descriptor, const std::string& where, const std::string& what);
