// What a font's codes mean when it is written as an OpenType font, whose
// character maps speak Unicode: the font's charset (CHARSET_REGISTRY and
// CHARSET_ENCODING) decides how each code becomes a character.
//
//   - ISO10646 (also UNICODE), ISO8859-1, ISO646.1991-IRV and fonts that
//     name no charset: codes are Unicode code points as they stand.
//   - Charsets the C library's iconv knows (ISO8859-2..16, KOI8-R, KOI8-U,
//     CP1251, PT154, ...; the 94x94 sets JISX0208, KSC5601 and GB2312
//     through their EUC forms; BIG5): each code is converted; a code the
//     charset does not define maps to no character.
//   - Anything else (FontSpecific, DEC special graphics, unknown names): a
//     symbol font whose character map keeps the raw codes (Windows symbol
//     cmap), so nothing is guessed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/model.h"

enum class BdfCharsetKind {
    Unicode,    // codes are code points
    Converted,  // codes are converted from `name` to Unicode
    Symbol,     // codes are kept raw in a symbol character map
};

struct BdfCharset {
    BdfCharsetKind kind = BdfCharsetKind::Unicode;
    // The font's REGISTRY-ENCODING as it says it ("ISO8859-2"); empty
    // when it names none.
    std::string name;
};

// Converts a font's codes to Unicode code points.
class BdfCharsetMapper {
public:
    explicit BdfCharsetMapper(const BdfFont& font);
    ~BdfCharsetMapper();
    BdfCharsetMapper(const BdfCharsetMapper&) = delete;
    BdfCharsetMapper& operator=(const BdfCharsetMapper&) = delete;

    const BdfCharset& charset() const { return charset_; }
    // The code point of `code`, the raw code for a symbol font, or -1 when
    // the charset has no character there.
    int64_t map(uint32_t code) const;

private:
    struct Converter;
    BdfCharset charset_;
    std::unique_ptr<Converter> converter_;
};
