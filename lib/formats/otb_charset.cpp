#include "formats/otb_charset.h"

#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/properties.h"

namespace {

// A missing property and one that is not an atom both give an empty string, which the constructor
// then treats as a font that names no charset.
std::string atomOf(const BdfFont& font, const char* name) {
    const BdfProperty* p = bdfGetFontProperty(const_cast<BdfFont*>(&font), name);
    if (!p || p->format != BDF_PROPERTY_ATOM) return std::string();
    return p->value.atom;
}

std::string upper(std::string text) {
    // toupper is undefined for negative values other than EOF, so bytes above 0x7F must pass
    // through unsigned char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// How codes become bytes of the iconv charset.
enum class ByteForm {
    Single,  // codes 0..255 are one byte
    Euc,     // a 94x94 set: 0x2121..0x7E7E become two bytes with the high bits set
    Double,  // codes above 255 are two bytes as they stand (BIG5)
};

struct IconvChoice {
    std::string name;  // empty: no conversion
    ByteForm form = ByteForm::Single;
};

// "CP" and digits: a Windows or DOS code page, iconv's name as it stands.
bool isCodePageName(const std::string& registry) {
    if (registry.size() < 3 || registry.size() > 6 || !startsWith(registry, "CP")) return false;
    return registry.find_first_not_of("0123456789", 2) == std::string::npos;
}

// The iconv charset for a registry and encoding, tried in this order: the
// sets whose X names differ from iconv's, then REGISTRY-ENCODING, then the
// encoding alone (MICROSOFT-CP1251, PARATYPE-PT154).
IconvChoice iconvChoiceFor(const std::string& registry, const std::string& encoding) {
    if (startsWith(registry, "JISX0208")) return {"EUC-JP", ByteForm::Euc};
    if (startsWith(registry, "JISX0212")) return {"EUC-JP", ByteForm::Euc};
    if (startsWith(registry, "KSC5601")) return {"EUC-KR", ByteForm::Euc};
    if (startsWith(registry, "GB2312")) return {"EUC-CN", ByteForm::Euc};
    if (startsWith(registry, "JISX0201")) return {"SHIFT_JIS", ByteForm::Single};
    if (startsWith(registry, "BIG5")) return {"BIG5", ByteForm::Double};
    if (startsWith(registry, "ISO8859")) return {"ISO-8859-" + encoding, ByteForm::Single};
    // Windows code pages as the Windows font reader names them: CP1251-1.
    if (isCodePageName(registry)) return {registry, ByteForm::Single};
    const std::string candidates[] = {registry + "-" + encoding, encoding};
    for (const std::string& name : candidates) {
        if (name.empty() || name == "-") continue;
        iconv_t probe = iconv_open("UCS-4BE", name.c_str());
        if (probe == reinterpret_cast<iconv_t>(-1)) continue;
        iconv_close(probe);
        return {name, ByteForm::Single};
    }
    return {};
}

}  // namespace

struct BdfCharsetMapper::Converter {
    // iconv_open reports failure with this same value, so it doubles as "no handle" and the
    // destructor skips it.
    iconv_t handle = reinterpret_cast<iconv_t>(-1);
    ByteForm form = ByteForm::Single;
    // JISX0212 shares EUC-JP with JISX0208 behind the single shift 0x8F.
    bool shift_three = false;

    ~Converter() {
        if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
    }

    int64_t convert(uint32_t code) const {
        char in[3];
        size_t in_length = 0;
        // In the two-byte forms, codes up to 0x7F go through as one plain ASCII byte.
        if (code <= 0x7F && form != ByteForm::Single) {
            in[in_length++] = static_cast<char>(code);
        } else if (form == ByteForm::Euc) {
            // JISX0208 code 0x2422 splits into 0x24 and 0x22, is sent as 0xA4 0xA2, and comes back
            // as U+3042. A half outside 0x21..0x7E is not in the 94x94 grid.
            const uint32_t hi = code >> 8, lo = code & 0xFF;
            if (hi < 0x21 || hi > 0x7E || lo < 0x21 || lo > 0x7E) return -1;
            if (shift_three) in[in_length++] = static_cast<char>(0x8F);
            in[in_length++] = static_cast<char>(hi | 0x80);
            in[in_length++] = static_cast<char>(lo | 0x80);
        } else if (code <= 0xFF) {
            in[in_length++] = static_cast<char>(code);
        } else if (form == ByteForm::Double && code <= 0xFFFF) {
            in[in_length++] = static_cast<char>(code >> 8);
            in[in_length++] = static_cast<char>(code & 0xFF);
        } else {
            return -1;
        }
        unsigned char out[8];
        char* in_at = in;
        char* out_at = reinterpret_cast<char*>(out);
        size_t out_left = sizeof out;
        // Returns the shared handle to its initial state, so that nothing left by an earlier code,
        // such as a failed one, affects this one.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        // All input must be used and exactly one character produced; a code that expands to two
        // characters gives eight bytes and is refused.
        if (iconv(handle, &in_at, &in_length, &out_at, &out_left) == static_cast<size_t>(-1) ||
            in_length != 0 || sizeof out - out_left != 4)
            return -1;
        return (int64_t(out[0]) << 24) | (int64_t(out[1]) << 16) | (int64_t(out[2]) << 8) |
               int64_t(out[3]);
    }
};

BdfCharsetMapper::BdfCharsetMapper(const BdfFont& font) {
    const std::string registry = upper(atomOf(font, "CHARSET_REGISTRY"));
    const std::string encoding = upper(atomOf(font, "CHARSET_ENCODING"));
    if (!registry.empty()) charset_.name = registry + "-" + encoding;
    // Latin-1 codes equal the first 256 code points, so ISO8859-1 needs no conversion. Returning
    // here leaves converter_ null.
    if (registry.empty() || registry == "ISO10646" || registry == "UNICODE" ||
        registry == "ISO-10646" || (registry == "ISO8859" && encoding == "1") ||
        startsWith(registry, "ISO646")) {
        charset_.kind = BdfCharsetKind::Unicode;
        return;
    }
    IconvChoice choice = iconvChoiceFor(registry, encoding);
    if (!choice.name.empty()) {
        auto converter = std::make_unique<Converter>();
        converter->handle = iconv_open("UCS-4BE", choice.name.c_str());
        converter->form = choice.form;
        converter->shift_three = startsWith(registry, "JISX0212");
        // A charset iconv cannot open falls through to the symbol kind instead of failing.
        if (converter->handle != reinterpret_cast<iconv_t>(-1)) {
            converter_ = std::move(converter);
            charset_.kind = BdfCharsetKind::Converted;
            return;
        }
    }
    charset_.kind = BdfCharsetKind::Symbol;
}

// Defined here because unique_ptr can delete a Converter only where the type is complete.
BdfCharsetMapper::~BdfCharsetMapper() = default;

int64_t BdfCharsetMapper::map(uint32_t code) const {
    // Unicode and symbol codes come back unchanged and unchecked; converter_ is null for both.
    if (charset_.kind != BdfCharsetKind::Converted) return code;
    const int64_t unicode = converter_->convert(code);
    // Surrogates and code points past Unicode are no characters.
    if (unicode < 0 || unicode > BDF_MAX_WIDE_CODE || (unicode >= 0xD800 && unicode <= 0xDFFF))
        return -1;
    return unicode;
}
