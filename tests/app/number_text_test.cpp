// Numbers typed into dialog fields: what reads as a number, what is
// refused as not one, and the bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dialogs/number_text.h"

namespace {

// `value` counts only for rows with NumberText::Number. In the other rows its 0 is a filler that
// is never compared.
struct Case {
    const char* text;
    NumberText result;
    int64_t value;
};

TEST(ParseNumberText, ReadsDecimalAndHexadecimalAndRefusesTheRest) {
    // The bounds are those of int16_t, so 0x8000 (32768) is one too many while -0x8000 just fits.
    // Blank text reads as 0, and a sign goes before the 0x with no space after it. The last row
    // shows that stray characters outrank size: the digits alone would be out of range, but the x
    // makes the text no number.
    const Case cases[] = {
        {"12", NumberText::Number, 12},
        {"", NumberText::Number, 0},
        {"   ", NumberText::Number, 0},
        {" -90 ", NumberText::Number, -90},
        {"+7", NumberText::Number, 7},
        {"0x10", NumberText::Number, 16},
        {"0X1f", NumberText::Number, 31},
        {"-0x8000", NumberText::Number, -32768},
        {"32767", NumberText::Number, 32767},
        {"-32768", NumberText::Number, -32768},
        {"007", NumberText::Number, 7},
        {"32768", NumberText::OutOfRange, 0},
        {"-32769", NumberText::OutOfRange, 0},
        {"0x8000", NumberText::OutOfRange, 0},
        {"65536", NumberText::OutOfRange, 0},
        {"99999999999999999999999999", NumberText::OutOfRange, 0},
        {"-99999999999999999999999999", NumberText::OutOfRange, 0},
        {"abc", NumberText::NotANumber, 0},
        {"12abc", NumberText::NotANumber, 0},
        {"1 2", NumberText::NotANumber, 0},
        {"-", NumberText::NotANumber, 0},
        {"+", NumberText::NotANumber, 0},
        {"0x", NumberText::NotANumber, 0},
        {"0x-5", NumberText::NotANumber, 0},
        {"- 5", NumberText::NotANumber, 0},
        {"--5", NumberText::NotANumber, 0},
        {"1e3", NumberText::NotANumber, 0},
        {"12.5", NumberText::NotANumber, 0},
        {"U+41", NumberText::NotANumber, 0},
        {"99999999999999999999x", NumberText::NotANumber, 0},
    };
    for (const Case& c : cases) {
        // No row expects -12345, so finding it afterwards proves that a refused text left the
        // output alone.
        int64_t value = -12345;
        NumberText result = ParseNumberText(c.text, INT16_MIN, INT16_MAX, &value);
        EXPECT_EQ(result, c.result) << '"' << c.text << '"';
        if (c.result == NumberText::Number)
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        else
            EXPECT_EQ(value, -12345) << "untouched for \"" << c.text << '"';
    }
}

// Both bounds belong to the range. Empty text gets no exception: it reads as 0, which lies below 1
// and is refused.
TEST(ParseNumberText, HoldsToTheBoundsGiven) {
    int64_t value = 0;
    EXPECT_EQ(ParseNumberText("45", -45, 45, &value), NumberText::Number);
    EXPECT_EQ(ParseNumberText("46", -45, 45, &value), NumberText::OutOfRange);
    EXPECT_EQ(ParseNumberText("", 1, 10, &value), NumberText::OutOfRange) << "empty reads as 0";
}

// The label is used as given, colon included, and the typed text is repeated unchanged.
TEST(NumberTextMessage, NamesTheFieldTheTextAndTheRange) {
    EXPECT_EQ(NumberTextMessage(NumberText::NotANumber, "DX:", "12abc", -32768, 32767),
              "DX: 12abc is not a number.");
    EXPECT_EQ(NumberTextMessage(NumberText::OutOfRange, "Degrees:", "40000", -32768, 32767),
              "Degrees: 40000 is out of range: it must be between -32768 and 32767.");
}

}  // namespace
