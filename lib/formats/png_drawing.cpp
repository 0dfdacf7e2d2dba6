// The labels' letters and the drawing of rectangles, labels and levels.
#include "formats/png_drawing.h"

#include <algorithm>
#include <cctype>

namespace {

// The labels' own letters: 3 by 5 pixels, each row three bits, the left one
// the highest.  Lower-case letters are drawn upper-case, but for the x of
// "0x"; anything else not here as a question mark.
struct LabelGlyph {
    // The table is searched by this exact character.
    char c;
    // Five digits from the top row down, and the string's closing null. 'L' is 44447: four rows
    // with only the left pixel, then a full one.
    char rows[6];
};

constexpr LabelGlyph kLabelGlyphs[] = {
    {'0', "75557"}, {'1', "26227"},  {'2', "71747"},  {'3', "71317"}, {'4', "55711"},
    {'5', "74717"}, {'6', "74757"},  {'7', "71122"},  {'8', "75757"}, {'9', "75717"},
    {'A', "25755"}, {'B', "65656"},  {'C', "34443"},  {'D', "65556"}, {'E', "74647"},
    {'F', "74644"}, {'G', "34553"},  {'H', "55755"},  {'I', "72227"}, {'J', "11152"},
    {'K', "55655"}, {'L', "44447"},  {'M', "57755"},  {'N', "65555"}, {'O', "25552"},
    {'P', "65644"}, {'Q', "25563"},  {'R', "65655"},  {'S', "34216"}, {'T', "72222"},
    {'U', "55557"}, {'V', "55552"},  {'W', "55775"},  {'X', "55255"}, {'Y', "55222"},
    {'Z', "71247"}, {'x', "00525"},  {' ', "00000"},  {'-', "00700"}, {'_', "00007"},
    {'.', "00002"}, {',', "00024"},  {':', "02020"},  {';', "02024"}, {'+', "02720"},
    {'*', "05250"}, {'/', "11244"},  {'\\', "44211"}, {'(', "12221"}, {')', "42224"},
    {'[', "32223"}, {']', "62226"},  {'{', "32623"},  {'}', "62326"}, {'<', "12421"},
    {'>', "42124"}, {'\'', "22000"}, {'"', "55000"},  {'`', "42000"}, {'!', "22202"},
    {'?', "61202"}, {'=', "07070"},  {'#', "57575"},  {'&', "25253"}, {'%', "51245"},
    {'@', "75743"}, {'|', "22222"},  {'~', "03600"},  {'^', "25000"}, {'$', "36236"},
};

// The table must keep its '?' entry: the fallback calls this function again with it, and would
// never end if it were not found.
const LabelGlyph& labelGlyph(char c) {
    // The cast matters because std::toupper is undefined for negative values, which bytes from
    // 0x80 up have where char is signed.
    if (c != 'x') c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const LabelGlyph& g : kLabelGlyphs)
        if (g.c == c) return g;
    return labelGlyph('?');
}

}  // namespace

// The blank column after the last letter is not counted: 6 letters at scale 2 take (6 * 4 - 1) * 2
// = 46 pixels. Zero letters need their own case, or the width would be negative.
int64_t bdfPngLabelWidth(size_t letters, int64_t label_scale) {
    return letters == 0 ? 0
                        : (static_cast<int64_t>(letters) * BDF_PNG_LABEL_ADVANCE - 1) * label_scale;
}

// Clips before writing: x = -2 with w = 5 paints columns 0 to 2, and a rectangle wholly outside
// leaves the loops empty.
void bdfPngFillRect(BdfImage& image, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour) {
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(x + w, image.width);
    const int64_t y1 = std::min<int64_t>(y + h, image.height);
    for (int64_t row = y0; row < y1; ++row)
        for (int64_t column = x0; column < x1; ++column) {
            // Rows follow each other without padding, four bytes a pixel; the cast makes the
            // product a size_t before it can overflow 32 bits.
            uint8_t* p = &image.rgba[(static_cast<size_t>(row) * image.width + column) * 4];
            p[0] = static_cast<uint8_t>(colour >> 16);
            p[1] = static_cast<uint8_t>(colour >> 8);
            p[2] = static_cast<uint8_t>(colour);
            p[3] = 0xFF;
        }
}

void bdfPngDrawLabel(BdfImage& image, const std::string& text, int64_t x, int64_t y, int64_t scale,
                     int64_t right, uint32_t colour) {
    for (char c : text) {
        // Tests the letter's 3 columns without the gap after it, so a last letter may end exactly
        // at `right`; a letter is drawn whole or not at all.
        if (x + 3 * scale > right) return;
        const LabelGlyph& g = labelGlyph(c);
        // The mask 4 >> column takes the bits 4, 2 and 1 from left to right.
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if ((g.rows[row] - '0') & (4 >> column))
                    bdfPngFillRect(image, x + column * scale, y + row * scale, scale, scale,
                                   colour);
        x += BDF_PNG_LABEL_ADVANCE * scale;
    }
}

// The caller must have checked the size, since the casts would cut off larger or negative values.
// Filling with 0xFF makes the paper white and opaque at once.
BdfImage bdfPngBlankImage(int64_t width, int64_t height) {
    BdfImage image;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0xFF);
    return image;
}

// Needs a `bpp` of at least 1 and a value from 0 to the highest level. Adding top / 2 rounds to
// the nearest: at two bits the values 0 to 3 give 255, 170, 85 and 0.
uint32_t bdfPngLevelColour(int value, int bpp) {
    const int top = (1 << bpp) - 1;
    const uint32_t gray = static_cast<uint32_t>(255 - (value * 255 + top / 2) / top);
    return gray << 16 | gray << 8 | gray;
}
