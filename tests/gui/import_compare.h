// Comparing a font an import made in the editor with the font
// quorvin-convert made of the same input: the same glyphs (codes, names,
// widths, boxes, bitmaps), the same properties with the same values, the
// same name and font box.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bdf.h"
#include "load_bdf.h"

namespace qa {

inline std::map<std::string, std::string> propertyValues(const BdfFont& font) {
    std::map<std::string, std::string> out;
    for (const BdfProperty& p : font.props) {
        std::string value = p.format == BDF_PROPERTY_ATOM      ? "\"" + p.value.atom + "\""
                            : p.format == BDF_PROPERTY_INTEGER ? std::to_string(p.value.int32)
                                                               : std::to_string(p.value.card32);
        out[p.name] = value;
    }
    return out;
}

// The font as a Save writes it and the reader reads it back, the form the
// converter's output is compared in (the writer names unnamed glyphs and
// writes empty boxes its own way).
inline BdfFontPtr asWritten(BdfFont& font) { return loadBdfText(writeBdfText(font)); }

// `ignored`: a property one side adds on writing (the editor's save info).
inline void expectSameFont(const BdfFont& got, const BdfFont& want, const char* ignored = nullptr) {
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.bbx, want.bbx);
    EXPECT_EQ(got.spacing, want.spacing);
    EXPECT_EQ(got.point_size, want.point_size);
    EXPECT_EQ(got.resolution_x, want.resolution_x);
    EXPECT_EQ(got.resolution_y, want.resolution_y);
    auto got_props = propertyValues(got), want_props = propertyValues(want);
    if (ignored) {
        got_props.erase(ignored);
        want_props.erase(ignored);
    }
    EXPECT_EQ(got_props, want_props);
    ASSERT_EQ(got.glyphs.size(), want.glyphs.size());
    int differences = 0;
    for (size_t i = 0; i < got.glyphs.size() && differences < 5; ++i) {
        const BdfGlyph &g = got.glyphs[i], &w = want.glyphs[i];
        bool same = g.encoding == w.encoding && g.name == w.name && g.swidth == w.swidth &&
                    g.dwidth == w.dwidth && g.bbx == w.bbx && g.bitmap == w.bitmap;
        if (!same) {
            ++differences;
            ADD_FAILURE() << "glyph " << i << " (code " << g.encoding << ", expected " << w.encoding
                          << ") differs: name '" << g.name << "'/'" << w.name << "' swidth "
                          << g.swidth << "/" << w.swidth << " dwidth " << g.dwidth << "/"
                          << w.dwidth << " box " << (g.bbx == w.bbx ? "same" : "differs")
                          << " bitmap " << (g.bitmap == w.bitmap ? "same" : "differs");
        }
    }
    EXPECT_EQ(got.unencoded.size(), want.unencoded.size());
}

}  // namespace qa
