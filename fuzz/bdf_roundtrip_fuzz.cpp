// Whatever the BDF reader accepts, the writer writes and the reader reads
// back to the same glyphs, comments and (once the font is repaired)
// properties, and the written text does not drift.  The input's length
// picks the end-of-line convention and whether metrics are corrected.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bdf.h"
#include "core/io.h"
#include "fuzz_check.h"

namespace bdf_roundtrip_fuzz {

// Text as the writer puts it on a line: a NUL (which the reader keeps in
// names, comments and values) or a line end becomes a blank.
std::string written(std::string text) {
    for (char& c : text)
        if (c == '\0' || c == '\n' || c == '\r') c = ' ';
    return text;
}

void checkSameGlyphs(const std::vector<BdfGlyph>& a, const std::vector<BdfGlyph>& b,
                     bool same_swidth) {
    FUZZ_CHECK(a.size() == b.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        FUZZ_CHECK(a[i].encoding == b[i].encoding);
        // Codes past the grid and the PSF mappings come back as they were.
        FUZZ_CHECK(a[i].wide_code == b[i].wide_code);
        FUZZ_CHECK(a[i].alternate_code == b[i].alternate_code);
        FUZZ_CHECK(a[i].unicode == b[i].unicode);
        // The writer names a glyph that has no name after its code.
        if (a[i].name.empty())
            FUZZ_CHECK(b[i].name == "char" + std::to_string(a[i].encoding) ||
                       b[i].name == "char" + std::to_string(a[i].wide_code) ||
                       b[i].name == "unencoded" + std::to_string(a[i].encoding));
        else
            FUZZ_CHECK(written(a[i].name) == b[i].name);
        FUZZ_CHECK(a[i].bbx == b[i].bbx);
        FUZZ_CHECK(a[i].dwidth == b[i].dwidth);
        // Corrections only ever give a SWIDTH of 0 a value.
        if (same_swidth || a[i].swidth != 0) FUZZ_CHECK(a[i].swidth == b[i].swidth);
        FUZZ_CHECK(a[i].bitmap == b[i].bitmap);
    }
}

void checkSameProperties(const BdfFont& a, const BdfFont& b) {
    FUZZ_CHECK(a.props.size() == b.props.size());
    for (size_t i = 0; i < a.props.size() && i < b.props.size(); ++i) {
        const BdfProperty& p = a.props[i];
        const BdfProperty& q = b.props[i];
        FUZZ_CHECK(p.name == q.name);
        FUZZ_CHECK(p.format == q.format);
        if (p.format == BDF_PROPERTY_ATOM) FUZZ_CHECK(written(p.value.atom) == q.value.atom);
        if (p.format == BDF_PROPERTY_INTEGER) FUZZ_CHECK(p.value.int32 == q.value.int32);
        if (p.format == BDF_PROPERTY_CARDINAL) FUZZ_CHECK(p.value.card32 == q.value.card32);
    }
}

// Comment lines keep their line ends.
std::string writtenComments(const std::string& comments) {
    std::string out;
    size_t start = 0;
    while (start < comments.size()) {
        size_t nl = comments.find('\n', start);
        if (nl == std::string::npos) nl = comments.size();
        out += written(comments.substr(start, nl - start)) + '\n';
        start = nl + 1;
    }
    return out;
}

// The font as text, or false when the writer reported a failure.
bool save(BdfFont* font, const BdfOptions& options, std::string* text) {
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    if (!out) std::abort();
    const bool result = bdfSaveFont(out, font, &options, nullptr, nullptr).ok();
    std::fclose(out);
    text->assign(buffer, length);
    std::free(buffer);
    return result;
}

}  // namespace bdf_roundtrip_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bdf_roundtrip_fuzz;
    BdfOptions options = bdfDefaultOptions();
    options.pad_cells = 0;
    options.eol = BDF_EOL_UNIX + int32_t(size % 3);
    options.correct_metrics = (size / 3) % 2;
    BdfMemorySource source({data, size});
    BdfFontPtr font = bdfLoadFont(source, &options, nullptr, nullptr).take();
    if (font) {
        // Writing crops the glyphs in place, so the comparison is between
        // the font as written and what the reader makes of the text.
        std::string text;
        FUZZ_CHECK(save(font.get(), options, &text));
        // A second save of the same font writes the same text.
        std::string resaved;
        FUZZ_CHECK(save(font.get(), options, &resaved));
        FUZZ_CHECK(resaved == text);
        BdfMemorySource again({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        BdfFontPtr back = bdfLoadFont(again, &options, nullptr, nullptr).take();
        FUZZ_CHECK(back != nullptr);
        if (back) {
            fuzz_check::checkFont(*back, true);
            FUZZ_CHECK(back->bpp == font->bpp);
            // A read that stopped early skips the repairs made at the end
            // of a font (missing FONT_ASCENT and the like).  With metrics
            // correction a glyph without BBX line keeps its SWIDTH until the
            // written BBX line is read, and the font box may be wider than
            // the glyphs cropped on writing; reading the written text
            // repairs them.  From there on the text is stable.
            const bool complete = font->messages.find("corrupted or missing fields") ==
                                  std::string::npos;
            const bool same_swidth = !options.correct_metrics;
            checkSameGlyphs(font->glyphs, back->glyphs, same_swidth);
            checkSameGlyphs(font->unencoded, back->unencoded, same_swidth);
            FUZZ_CHECK(back->comments == writtenComments(font->comments));
            if (complete) checkSameProperties(*font, *back);
            if (!options.correct_metrics) FUZZ_CHECK(back->bbx == font->bbx);
            std::string twice;
            FUZZ_CHECK(save(back.get(), options, &twice));
            BdfMemorySource third({reinterpret_cast<const uint8_t*>(twice.data()), twice.size()});
            BdfFontPtr last = bdfLoadFont(third, &options, nullptr, nullptr).take();
            FUZZ_CHECK(last != nullptr);
            if (last) {
                checkSameProperties(*back, *last);
                checkSameGlyphs(back->glyphs, last->glyphs, true);
                std::string thrice;
                FUZZ_CHECK(save(last.get(), options, &thrice));
                FUZZ_CHECK(thrice == twice);
            }
        }
    }
    bdfCleanupLibrary();
    return 0;
}
