// Whole numbers typed into dialog fields, read strictly: a field either
// holds a number in range or is refused with a message, never read as
// something else.
#pragma once

#include <cstdint>
#include <string>

enum class NumberText { Number, NotANumber, OutOfRange };

// Reads `text`: blanks around it, an optional "-" or "+", then decimal
// digits, or "0x"/"0X" and hexadecimal digits, and nothing else.  An empty
// (or blank) text reads as 0.  A number outside [low, high] is OutOfRange;
// `value` is written only for a Number.
NumberText ParseNumberText(const std::string& text, int64_t low, int64_t high, int64_t* value);

// The message for a refused field: "<label> <text> is not a number." or
// "<label> <text> is out of range: it must be between <low> and <high>."
std::string NumberTextMessage(NumberText result, const char* label, const std::string& text,
                              int64_t low, int64_t high);
