// Writing TrueType fonts of pixel outlines: the contours of every glyph go
// into glyf (indexed by loca), the bitmap into the strike, and the common
// tables are built over the outlines' boxes.
#include "formats/ttf.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "core/byte_writer.h"
#include "formats/pixel_outline.h"
#include "formats/sfnt_strike.h"
#include "formats/sfnt_tables.h"
#include "quorvin_version.h"

namespace {

// glyf point flags.
constexpr uint8_t ON_CURVE = 0x01, X_SHORT = 0x02, Y_SHORT = 0x04, REPEAT = 0x08,
                  X_SAME_OR_POSITIVE = 0x10, Y_SAME_OR_POSITIVE = 0x20;

// Appends one simple glyph of the outline, in font units (`scale` per
// pixel).
void appendGlyph(const BdfPixelOutline& o, int scale, BdfByteWriter& w) {
    w.i16(int32_t(o.contour_ends.size()));
    w.i16(o.box.left * scale);
    w.i16(o.box.bottom * scale);
    w.i16(o.box.right() * scale);
    w.i16(o.box.top() * scale);
    for (uint32_t end : o.contour_ends) w.u16(end);
    w.u16(0);  // no instructions
    std::vector<uint8_t> flags;
    BdfByteWriter xs, ys;
    flags.reserve(o.points.size());
    int last_x = 0, last_y = 0;
    auto coordinate = [](int delta, uint8_t short_flag, uint8_t same_flag, BdfByteWriter& out,
                         uint8_t* flag) {
        if (delta == 0) {
            *flag |= same_flag;
        } else if (delta >= -255 && delta <= 255) {
            *flag |= short_flag | (delta > 0 ? same_flag : 0);
            out.u8(uint32_t(delta > 0 ? delta : -delta));
        } else {
            out.i16(delta);
        }
    };
    for (const BdfOutlinePoint& p : o.points) {
        uint8_t flag = ON_CURVE;
        coordinate(p.x * scale - last_x, X_SHORT, X_SAME_OR_POSITIVE, xs, &flag);
        coordinate(p.y * scale - last_y, Y_SHORT, Y_SAME_OR_POSITIVE, ys, &flag);
        last_x = p.x * scale;
        last_y = p.y * scale;
        flags.push_back(flag);
    }
    for (size_t i = 0; i < flags.size();) {
        size_t run = 1;
        while (i + run < flags.size() && flags[i + run] == flags[i] && run < 256) ++run;
        if (run > 2) {
            w.u8(flags[i] | REPEAT);
            w.u8(uint32_t(run - 1));
        } else {
            for (size_t k = 0; k < run; ++k) w.u8(flags[i]);
        }
        i += run;
    }
    w.append(xs.bytes());
    w.append(ys.bytes());
}

// gasp: sizes below the pixel size and between its multiples are drawn
// smoothed; the pixel size and its multiples up to 8 times, where the
// outlines fall on whole pixels, in black and white.
std::vector<uint8_t> buildGasp(int pixel_size) {
    constexpr uint32_t GRIDFIT = 0x0001, DOGRAY = 0x0002, SYMMETRIC_GRIDFIT = 0x0004,
                       SYMMETRIC_SMOOTHING = 0x0008;
    struct Range {
        uint32_t max_ppem, behaviour;
    };
    std::vector<Range> ranges;
    for (int k = 1; k <= 8 && k * pixel_size < 0xFFFF; ++k) {
        if (k * pixel_size - 1 > (k - 1) * pixel_size)
            ranges.push_back({uint32_t(k * pixel_size - 1), DOGRAY | SYMMETRIC_SMOOTHING});
        ranges.push_back({uint32_t(k * pixel_size), GRIDFIT | SYMMETRIC_GRIDFIT});
    }
    ranges.push_back({0xFFFF, DOGRAY | SYMMETRIC_SMOOTHING});
    BdfByteWriter w;
    w.u16(1);
    w.u16(uint32_t(ranges.size()));
    for (const Range& r : ranges) {
        w.u16(r.max_ppem);
        w.u16(r.behaviour);
    }
    return w.take();
}

// The name post gives a glyph: its own made PostScript-safe (letters,
// digits, '.' and '_', at most 63, not starting with a digit), else one
// from its character; distinct from the names before it.
std::string glyphNameOf(const BdfSfntGlyph& sg, BdfCharsetKind kind,
                        std::unordered_set<std::string>* taken) {
    std::string name;
    if (sg.glyph)
        for (char c : sg.glyph->name) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u < 128 && (std::isalnum(u) || c == '.' || c == '_')) name += c;
            if (name.size() == 63) break;
        }
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) name.insert(0, "g");
    if (name.size() > 63) name.resize(63);
    if (name.empty() || name == ".notdef") {
        char made[16];
        if (kind == BdfCharsetKind::Symbol)
            std::snprintf(made, sizeof made, "code%04X", unsigned(sg.code));
        else if (sg.code <= 0xFFFF)
            std::snprintf(made, sizeof made, "uni%04X", unsigned(sg.code));
        else
            std::snprintf(made, sizeof made, "u%06X", unsigned(sg.code));
        name = made;
    }
    if (!taken->insert(name).second) {
        const std::string base = name.substr(0, 56);
        for (int n = 1;; ++n) {
            name = base + "." + std::to_string(n);
            if (taken->insert(name).second) break;
        }
    }
    return name;
}

// Names for post when the font's glyphs have them and post can hold them
// all (indices past 258 in 16 bits).
bool glyphNames(const BdfSfntLayout& L, std::vector<std::string>* names, long* left_out) {
    const bool any = std::any_of(L.glyphs.begin() + 1, L.glyphs.end(), [](const BdfSfntGlyph& g) {
        return g.glyph && !g.glyph->name.empty();
    });
    if (!any) return false;
    if (L.glyphs.size() - 1 > 0xFFFF - 258) {
        *left_out = long(L.glyphs.size());
        return false;
    }
    std::unordered_set<std::string> taken{".notdef"};
    names->reserve(L.glyphs.size());
    names->push_back(".notdef");
    for (size_t g = 1; g < L.glyphs.size(); ++g)
        names->push_back(glyphNameOf(L.glyphs[g], L.kind, &taken));
    return true;
}

// The font's version for the name table and head: FONT_VERSION when it
// has one, else the program's.
std::string versionOf(const BdfFont& font, uint32_t* revision) {
    std::string version = bdfSfntAtom(font, "FONT_VERSION");
    if (version.empty()) version = QUORVIN_VERSION;
    // fontRevision: the leading number, as 16.16.
    const char* s = version.c_str();
    while (*s && !std::isdigit(static_cast<unsigned char>(*s))) ++s;
    long whole = 0, fraction = 0, digits = 1;
    for (; std::isdigit(static_cast<unsigned char>(*s)) && whole < 32767; ++s)
        whole = whole * 10 + (*s - '0');
    if (*s == '.')
        for (++s; std::isdigit(static_cast<unsigned char>(*s)) && digits < 100000; ++s) {
            fraction = fraction * 10 + (*s - '0');
            digits *= 10;
        }
    *revision = uint32_t(std::min(whole, 32767L) << 16) | uint32_t(fraction * 65536 / digits);
    if (*revision == 0) *revision = 0x00010000;
    std::string lowered = version.substr(0, 8);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered == "version " ? version : "Version " + version;
}

}  // namespace

BdfResult<std::vector<uint8_t>> bdfMakeTrueTypeFont(const BdfFont& font, BdfTrueTypeReport* report) {
    BdfTrueTypeReport local;
    BdfTrueTypeReport& rep = report ? *report : local;
    rep = BdfTrueTypeReport{};
    BdfResult<BdfSfntLayout> layout = bdfSfntLayoutOf(font, "a TrueType font", &rep.sfnt);
    if (!layout) return bdfFailure(layout.error());
    const BdfSfntLayout& L = layout.value();
    const int S = L.scale;
    rep.units_per_pixel = S;
    if (L.form.bpp > 1) rep.gray_bpp = L.form.bpp;
    const uint32_t threshold = 1u << (L.form.bpp - 1);

    // The outlines, one glyph after another into glyf.
    BdfByteWriter glyf;
    std::vector<uint32_t> offsets;
    std::vector<BdfSfntBox> boxes;
    offsets.reserve(L.glyphs.size() + 1);
    boxes.reserve(L.glyphs.size());
    BdfOutlineScratch scratch;
    BdfPixelOutline outline;
    size_t max_points = 0, max_contours = 0;
    for (const BdfSfntGlyph& sg : L.glyphs) {
        offsets.push_back(uint32_t(glyf.size()));
        if (sg.glyph)
            bdfTracePixelOutline(*sg.glyph, L.form.bpp, threshold, sg.ink, &scratch, &outline);
        else
            outline = BdfPixelOutline{};
        boxes.push_back(outline.box);
        if (outline.points.empty()) continue;
        if (outline.points.size() > 0xFFFF || outline.contour_ends.size() > 0x7FFF) {
            const std::string which = &sg == &L.glyphs[0]
                                          ? std::string(".notdef")
                                          : "glyph " + std::to_string(sg.glyph->encoding);
            return bdfFailure(which + " needs " + std::to_string(outline.points.size()) +
                              " points in " + std::to_string(outline.contour_ends.size()) +
                              " contours, more than the 65535 points and 32767 contours a "
                              "TrueType glyph holds");
        }
        max_points = std::max(max_points, outline.points.size());
        max_contours = std::max(max_contours, outline.contour_ends.size());
        rep.points += long(outline.points.size());
        rep.contours += long(outline.contour_ends.size());
        appendGlyph(outline, S, glyf);
        glyf.align(4);
    }
    offsets.push_back(uint32_t(glyf.size()));
    if (glyf.size() > 0xFFFFFFF0u) return bdfFailure("its outlines pass the 4 GB a font holds");
    const bool long_offsets = glyf.size() > 0x1FFFC;
    BdfByteWriter loca;
    for (uint32_t offset : offsets) {
        if (long_offsets)
            loca.u32(offset);
        else
            loca.u16(offset / 2);
    }

    const BdfSfntExtents extents = bdfSfntExtentsOf(L, boxes);
    const BdfSfntStyle style = bdfSfntStyleOf(font);
    uint32_t revision = 0;
    BdfSfntNameTexts texts;
    texts.version = versionOf(font, &revision);
    texts.notice = true;

    BdfSfntTables tables;
    bdfSfntBuildStrike(L, &tables["EBLC"], &tables["EBDT"]);
    BdfResult<std::vector<uint8_t>> cmap = bdfSfntCmap(L);
    if (!cmap) return bdfFailure(cmap.error());
    tables["cmap"] = cmap.take();
    tables["name"] = bdfSfntName(font, style, texts);
    tables["head"] = bdfSfntHead(L, extents, style, revision, long_offsets);
    bdfSfntHorizontal(L, boxes, extents, &tables["hhea"], &tables["hmtx"]);
    tables["glyf"] = glyf.take();
    tables["loca"] = loca.take();
    tables["gasp"] = buildGasp(L.pixel_size);
    {
        BdfByteWriter w;
        w.u32(0x00010000);
        w.u16(uint32_t(L.glyphs.size()));
        w.u16(uint32_t(max_points));
        w.u16(uint32_t(max_contours));
        w.u16(0);  // no composite glyphs
        w.u16(0);
        w.u16(2);  // zones: the glyph's and the twilight zone
        w.zeros(2 * 8);  // no twilight points, storage, functions, instructions or components
        tables["maxp"] = w.take();
    }
    tables["OS/2"] = bdfSfntOs2(L, extents, style);
    std::vector<std::string> names;
    rep.glyph_names = glyphNames(L, &names, &rep.names_left_out);
    tables["post"] = bdfSfntPost(L, rep.glyph_names ? &names : nullptr);
    return bdfSfntFile(tables);
}

BdfStatus bdfExportTrueTypeFont(std::FILE* file, const BdfFont& font, BdfTrueTypeReport* report) {
    BdfResult<std::vector<uint8_t>> bytes = bdfMakeTrueTypeFont(font, report);
    if (!bytes) return bdfFailure(bytes.error());
    return bdfSfntWrite(file, bytes.value());
}

std::vector<std::string> bdfTrueTypeReportNotes(const BdfTrueTypeReport& report) {
    std::vector<std::string> notes = bdfSfntReportNotes(report.sfnt);
    if (report.gray_bpp)
        notes.push_back("The outlines take the pixels at or above half intensity; the embedded " +
                        std::to_string(report.gray_bpp) + "-bit strike keeps every gray level.");
    if (report.names_left_out)
        notes.push_back("The glyph names were left out: " +
                        std::to_string(report.names_left_out) +
                        " glyphs are more than the names a TrueType font holds.");
    return notes;
}

namespace {

BdfStatus saveTrueTypeFormat(std::FILE* file, BdfFont& font, const BdfFormatOptions&, BdfCallback,
                             void*, std::vector<std::string>* notes) {
    BdfTrueTypeReport report;
    BdfStatus status = bdfExportTrueTypeFont(file, font, &report);
    if (!status)
        return status.error() == "write error"
                   ? status
                   : bdfFailure("Unable to export as TrueType: " + status.error() + ".");
    if (notes)
        for (std::string& note : bdfTrueTypeReportNotes(report)) notes->push_back(std::move(note));
    return status;
}

}  // namespace

const BdfFormat BDF_FORMAT_TTF = {
    .name = "TrueType",
    .description = "TrueType font",
    .save_extensions = {".ttf"},
    .save_description = "TrueType font (pixel outlines and the bitmap as an embedded strike)",
    .save = saveTrueTypeFormat,
    .export_entry = {.label = "TrueType",
                     .mnemonic = 'T',
                     .rank = 8,
                     .dialog_title = "Export TrueType Font",
                     .pattern = "*.[Tt][Tt][Ff]",
                     .extension = ".ttf"},
};
