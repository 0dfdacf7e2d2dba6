// Writing TrueType fonts of pixel outlines: the contours of every glyph go
// into glyf (indexed by loca), the bitmap into the strike, and the common
// tables are built over the outlines' boxes.
#include "formats/ttf.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

#include "core/byte_writer.h"
#include "formats/pixel_outline.h"
#include "formats/sfnt_strike.h"
#include "formats/sfnt_tables.h"
#include "formats/sfnt_tasks.h"

namespace {

// Units per em: at least this many, so that the numbers the tables hold
// stay fine-grained, and few more, so that most moves between points fit a
// byte.
constexpr int kMinUnitsPerEm = 256;

// glyf point flags.
constexpr uint8_t ON_CURVE = 0x01, X_SHORT = 0x02, Y_SHORT = 0x04, REPEAT = 0x08,
                  X_SAME_OR_POSITIVE = 0x10, Y_SAME_OR_POSITIVE = 0x20;

// Work space of appendGlyph, kept between glyphs.
struct GlyfScratch {
    struct Move {
        int dx, dy;
    };
    std::vector<Move> moves;     // from each point's predecessor, in font units
    std::vector<uint8_t> flags;  // the glyph's flags as written
};

// Appends one simple glyph of the outline, in font units (`scale` per
// pixel), padded to 4 bytes.  Each point moves along one axis from the one
// before (the first one from the origin may move along both), so the other
// coordinate is "the same" and costs no byte.
void appendGlyph(const BdfPixelOutline& o, int scale, GlyfScratch* scratch,
                 std::vector<uint8_t>* out) {
    const size_t n = o.points.size();
    const size_t contours = o.contour_ends.size();
    // The moves, the sizes of the coordinates, and the flags (three or more
    // equal ones as one with a repeat count), in one pass.
    std::vector<GlyfScratch::Move>& moves = scratch->moves;
    std::vector<uint8_t>& flags = scratch->flags;
    moves.resize(n);
    flags.clear();
    size_t x_bytes = 0, y_bytes = 0;
    int last_x = 0, last_y = 0;
    uint8_t run_flag = 0;
    size_t run = 0;
    auto endRun = [&flags, &run_flag, &run] {
        if (run >= 3) {
            flags.push_back(run_flag | REPEAT);
            flags.push_back(uint8_t(run - 1));
        } else {
            flags.insert(flags.end(), run, run_flag);
        }
    };
    for (size_t i = 0; i < n; ++i) {
        const int x = o.points[i].x * scale, y = o.points[i].y * scale;
        const int dx = x - last_x, dy = y - last_y;
        last_x = x;
        last_y = y;
        moves[i] = {dx, dy};
        uint8_t flag = ON_CURVE;
        if (dx == 0) {
            flag |= X_SAME_OR_POSITIVE;
        } else if (dx >= -255 && dx <= 255) {
            flag |= X_SHORT | (dx > 0 ? X_SAME_OR_POSITIVE : 0);
            x_bytes += 1;
        } else {
            x_bytes += 2;
        }
        if (dy == 0) {
            flag |= Y_SAME_OR_POSITIVE;
        } else if (dy >= -255 && dy <= 255) {
            flag |= Y_SHORT | (dy > 0 ? Y_SAME_OR_POSITIVE : 0);
            y_bytes += 1;
        } else {
            y_bytes += 2;
        }
        if (run > 0 && flag == run_flag && run < 256) {
            ++run;
        } else {
            if (run > 0) endRun();
            run_flag = flag;
            run = 1;
        }
    }
    if (run > 0) endRun();
    const size_t size = 10 + 2 * contours + 2 + flags.size() + x_bytes + y_bytes;
    const size_t at = out->size();
    out->resize(at + ((size + 3) & ~size_t(3)));
    uint8_t* p = out->data() + at;
    auto put16 = [&p](int v) {
        *p++ = uint8_t(uint32_t(v) >> 8);
        *p++ = uint8_t(v);
    };
    put16(int(contours));
    put16(o.box.left * scale);
    put16(o.box.bottom * scale);
    put16(o.box.right() * scale);
    put16(o.box.top() * scale);
    for (uint32_t end : o.contour_ends) put16(int(end));
    put16(0);  // no instructions
    p = std::copy(flags.begin(), flags.end(), p);
    uint8_t* xs = p;
    uint8_t* ys = xs + x_bytes;
    auto put = [](uint8_t*& to, int delta) {
        if (delta == 0) return;
        if (delta >= -255 && delta <= 255) {
            *to++ = uint8_t(delta > 0 ? delta : -delta);
        } else {
            *to++ = uint8_t(uint32_t(delta) >> 8);
            *to++ = uint8_t(delta);
        }
    };
    for (const GlyfScratch::Move& m : moves) {
        put(xs, m.dx);
        put(ys, m.dy);
    }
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
// from its character.
std::string glyphNameOf(const BdfSfntGlyph& sg, BdfCharsetKind kind) {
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
    return name;
}

// The names given so far, to tell a repeat: indices into the list of
// names, open-addressed by hash (a font's worth of names in a few
// allocations).
class NameSet {
public:
    NameSet(const std::vector<std::string>& names, size_t most)
        : names_(names), slots_(std::bit_ceil(most * 2 + 2), 0) {}

    bool contains(std::string_view name) const {
        for (size_t at = slotOf(name);; at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at] == 0) return false;
            if (names_[slots_[at] - 1] == name) return true;
        }
    }
    // Enters names[index] (not among them yet).
    void add(uint32_t index) {
        size_t at = slotOf(names_[index]);
        while (slots_[at] != 0) at = (at + 1) & (slots_.size() - 1);
        slots_[at] = index + 1;
    }

private:
    size_t slotOf(std::string_view name) const {
        return std::hash<std::string_view>{}(name) & (slots_.size() - 1);
    }
    const std::vector<std::string>& names_;
    std::vector<uint32_t> slots_;  // index + 1; 0 for none
};

// Names for post when the font's glyphs have them and post can hold them
// all (indices past 258 in 16 bits); each distinct from those before it.
bool glyphNames(const BdfSfntLayout& L, std::vector<std::string>* names, long* left_out) {
    const bool any = std::any_of(L.glyphs.begin() + 1, L.glyphs.end(), [](const BdfSfntGlyph& g) {
        return g.glyph && !g.glyph->name.empty();
    });
    if (!any) return false;
    if (L.glyphs.size() - 1 > 0xFFFF - 258) {
        *left_out = long(L.glyphs.size());
        return false;
    }
    names->reserve(L.glyphs.size());
    NameSet taken(*names, L.glyphs.size());
    names->push_back(".notdef");
    taken.add(0);
    for (size_t g = 1; g < L.glyphs.size(); ++g) {
        std::string name = glyphNameOf(L.glyphs[g], L.kind);
        if (taken.contains(name)) {
            const std::string base = name.substr(0, 56);
            for (int n = 1; taken.contains(name); ++n) name = base + "." + std::to_string(n);
        }
        names->push_back(std::move(name));
        taken.add(uint32_t(g));
    }
    return true;
}

// The font's version for the name table and head: FONT_VERSION when it
// has one, else the program's.
std::string versionOf(const BdfFont& font, uint32_t* revision) {
    std::string version = bdfSfntAtom(font, "FONT_VERSION");
    if (version.empty()) version = QUORVIN_PROGRAM_VERSION;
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

namespace {

// The outlines of glyphs first..last - 1, traced by one worker into a glyf
// part of their own.
struct OutlinePart {
    size_t first = 0, last = 0;
    std::vector<uint8_t> glyf;
    std::vector<uint32_t> offsets;  // of each glyph in `glyf`
    std::vector<BdfSfntBox> boxes;  // of each glyph's outline, in pixels
    size_t max_points = 0, max_contours = 0;
    long points = 0, contours = 0;
    std::string refusal;  // why a glyph cannot be held, or empty
};

// What glyf holds at most: loca's 32-bit offsets reach no further.
constexpr uint64_t kMostGlyfBytes = 0xFFFFFFF0u;

// What a worker makes before it adds to the count of all: a count that
// every glyph touched would be fought over by the workers' caches.
constexpr uint64_t kCountedBytes = uint64_t(1) << 20;

// `glyf_bytes` counts what all the workers have made (to within
// kCountedBytes each), so that a font whose outlines cannot be held stops
// them all early.
void traceOutlines(const BdfSfntLayout& L, std::atomic<uint64_t>* glyf_bytes, OutlinePart* part) {
    // Gray fonts: the pixels at or above half intensity.
    const uint32_t threshold = 1u << (L.form.bpp - 1);
    BdfOutlineScratch scratch;
    BdfPixelOutline outline;
    GlyfScratch glyf_scratch;
    uint64_t uncounted = 0;  // bytes made, not yet in `glyf_bytes`
    part->offsets.reserve(part->last - part->first);
    part->boxes.reserve(part->last - part->first);
    // About what the glyphs take (a byte per pixel of their boxes and some),
    // so that the part seldom moves as it grows.
    size_t estimate = 0;
    for (size_t g = part->first; g < part->last; ++g)
        estimate += 32 + size_t(L.glyphs[g].ink.width) * L.glyphs[g].ink.height;
    part->glyf.reserve(std::min<size_t>(estimate, size_t(1) << 26));
    for (size_t g = part->first; g < part->last; ++g) {
        const BdfSfntGlyph& sg = L.glyphs[g];
        part->offsets.push_back(uint32_t(part->glyf.size()));
        if (sg.glyph)
            bdfTracePixelOutline(*sg.glyph, L.form.bpp, threshold, sg.ink, &scratch, &outline);
        else
            outline = BdfPixelOutline{};
        part->boxes.push_back(outline.box);
        if (outline.points.empty()) continue;
        if (outline.points.size() > 0xFFFF || outline.contour_ends.size() > 0x7FFF) {
            const std::string which = g == 0 ? std::string(".notdef")
                                             : "glyph " + std::to_string(sg.glyph->encoding);
            part->refusal = which + " needs " + std::to_string(outline.points.size()) +
                            " points in " + std::to_string(outline.contour_ends.size()) +
                            " contours, more than the 65535 points and 32767 contours a "
                            "TrueType glyph holds";
            return;
        }
        part->max_points = std::max(part->max_points, outline.points.size());
        part->max_contours = std::max(part->max_contours, outline.contour_ends.size());
        part->points += long(outline.points.size());
        part->contours += long(outline.contour_ends.size());
        const size_t before = part->glyf.size();
        appendGlyph(outline, L.scale, &glyf_scratch, &part->glyf);
        uncounted += part->glyf.size() - before;
        if (uncounted < kCountedBytes) continue;
        if (*glyf_bytes += uncounted; *glyf_bytes > kMostGlyfBytes) {
            part->refusal = "its outlines pass the 4 GB a TrueType font holds";
            return;
        }
        uncounted = 0;
    }
}

// Glyphs per worker below which more workers cost more than they save.
constexpr size_t kGlyphsPerWorker = 4096;

// Parts of the outlines for each worker.
constexpr size_t kPartsPerWorker = 8;

BdfResult<BdfSfntTables> trueTypeTables(const BdfFont& font, BdfTrueTypeReport* report) {
    BdfTrueTypeReport local;
    BdfTrueTypeReport& rep = report ? *report : local;
    rep = BdfTrueTypeReport{};
    BdfResult<BdfSfntLayout> layout = bdfSfntLayoutOf(font, "a TrueType font", kMinUnitsPerEm,
                                                      &rep.sfnt);
    if (!layout) return bdfFailure(layout.error());
    const BdfSfntLayout& L = layout.value();
    rep.units_per_pixel = L.scale;
    if (L.form.bpp > 1) rep.gray_bpp = L.form.bpp;

    // The outlines in parts, the strike and the glyph names, all at once.
    const size_t count = L.glyphs.size();
    const size_t workers = bdfSfntWorkersFor(count, kGlyphsPerWorker, 8);
    // Parts of about the same work, which grows with the ink box; several
    // for each worker, taken in turn by whichever worker is free, so that a
    // worker the system holds up does not hold up the rest.  Each part's
    // outlines go to its own place: the order the workers run in changes
    // nothing.
    std::vector<uint64_t> work(count + 1, 0);
    for (size_t g = 0; g < count; ++g)
        work[g + 1] = work[g] + 32 + uint64_t(L.glyphs[g].ink.width) * L.glyphs[g].ink.height;
    const size_t part_count = workers == 1 ? 1 : workers * kPartsPerWorker;
    std::vector<OutlinePart> parts(part_count);
    for (size_t k = 0, g = 0; k < part_count; ++k) {
        parts[k].first = g;
        const uint64_t until = work[count] * (k + 1) / part_count;
        while (g < count && work[g + 1] <= until) ++g;
        parts[k].last = k + 1 == part_count ? count : g;
        g = parts[k].last;
    }
    std::atomic<uint64_t> glyf_bytes{0};
    std::atomic<size_t> next_part{0};
    std::vector<std::function<void()>> tasks;
    for (size_t k = 0; k < workers; ++k)
        tasks.push_back([&L, &glyf_bytes, &next_part, &parts] {
            for (size_t p; (p = next_part++) < parts.size();)
                traceOutlines(L, &glyf_bytes, &parts[p]);
        });
    BdfSfntTables tables;
    std::vector<uint8_t>& eblc = tables["EBLC"];
    std::vector<uint8_t>& ebdt = tables["EBDT"];
    tasks.push_back([&L, &eblc, &ebdt] { bdfSfntBuildStrike(L, &eblc, &ebdt); });
    std::vector<std::string> names;
    std::vector<uint8_t> post;
    tasks.push_back([&] {
        rep.glyph_names = glyphNames(L, &names, &rep.names_left_out);
        post = bdfSfntPost(L, rep.glyph_names ? &names : nullptr);
    });
    std::optional<BdfResult<std::vector<uint8_t>>> cmap;
    tasks.push_back([&cmap, &L] { cmap.emplace(bdfSfntCmap(L)); });
    // Small fonts are quicker made in turn than with threads started.
    if (!bdfSfntRunTasks(tasks, count >= kGlyphsPerWorker))
        return bdfFailure("there is not enough memory for its outlines");

    std::vector<BdfSfntBox> boxes;
    boxes.reserve(count);
    size_t glyf_size = 0, max_points = 0, max_contours = 0;
    for (const OutlinePart& part : parts) {
        if (!part.refusal.empty()) return bdfFailure(part.refusal);
        glyf_size += part.glyf.size();
        boxes.insert(boxes.end(), part.boxes.begin(), part.boxes.end());
        max_points = std::max(max_points, part.max_points);
        max_contours = std::max(max_contours, part.max_contours);
        rep.points += part.points;
        rep.contours += part.contours;
    }
    if (glyf_size > kMostGlyfBytes)
        return bdfFailure("its outlines pass the 4 GB a TrueType font holds");
    const bool long_offsets = glyf_size > 0x1FFFC;
    // The parts follow one another in glyf as they are.
    std::vector<std::vector<uint8_t>>& glyf = tables.pieces["glyf"];
    std::vector<uint8_t>& loca = tables["loca"];
    loca.resize((count + 1) * (long_offsets ? 4 : 2));
    uint8_t* to = loca.data();
    auto offset = [&to, long_offsets](uint32_t at) {
        if (long_offsets) {
            *to++ = uint8_t(at >> 24);
            *to++ = uint8_t(at >> 16);
        } else {
            at /= 2;
        }
        *to++ = uint8_t(at >> 8);
        *to++ = uint8_t(at);
    };
    uint32_t base = 0;
    for (OutlinePart& part : parts) {
        for (uint32_t at : part.offsets) offset(base + at);
        base += uint32_t(part.glyf.size());
        glyf.push_back(std::move(part.glyf));
    }
    offset(base);

    const BdfSfntExtents extents = bdfSfntExtentsOf(L, boxes);
    const BdfSfntStyle style = bdfSfntStyleOf(font);
    uint32_t revision = 0;
    BdfSfntNameTexts texts;
    texts.version = versionOf(font, &revision);
    texts.notice = true;
    if (!cmap->ok()) return bdfFailure(cmap->error());
    tables["cmap"] = cmap->take();
    tables["name"] = bdfSfntName(font, style, texts);
    tables["head"] = bdfSfntHead(L, extents, style, revision, long_offsets);
    bdfSfntHorizontal(L, boxes, extents, &tables["hhea"], &tables["hmtx"]);
    tables["gasp"] = buildGasp(L.pixel_size);
    {
        BdfByteWriter w;
        w.u32(0x00010000);
        w.u16(uint32_t(count));
        w.u16(uint32_t(max_points));
        w.u16(uint32_t(max_contours));
        w.u16(0);  // no composite glyphs
        w.u16(0);
        w.u16(2);        // zones: the glyph's and the twilight zone
        w.zeros(2 * 8);  // no twilight points, storage, functions, instructions or components
        tables["maxp"] = w.take();
    }
    tables["OS/2"] = bdfSfntOs2(L, extents, style);
    tables["post"] = std::move(post);
    return tables;
}

}  // namespace

BdfResult<std::vector<uint8_t>> bdfMakeTrueTypeFont(const BdfFont& font,
                                                    BdfTrueTypeReport* report) {
    BdfResult<BdfSfntTables> tables = trueTypeTables(font, report);
    if (!tables) return bdfFailure(tables.error());
    return bdfSfntFile(tables.value());
}

std::vector<std::string> bdfTrueTypeReportNotes(const BdfTrueTypeReport& report) {
    std::vector<std::string> notes = bdfSfntReportNotes(report.sfnt);
    if (report.gray_bpp)
        notes.push_back("The outlines take the pixels at or above half intensity; the embedded " +
                        std::to_string(report.gray_bpp) + "-bit strike keeps every gray level.");
    if (report.names_left_out)
        notes.push_back("The glyph names were left out: " + std::to_string(report.names_left_out) +
                        " glyphs are more than the names a TrueType font holds.");
    return notes;
}

namespace {

BdfStatus saveTrueTypeFormat(std::FILE* file, BdfFont& font, const BdfFormatOptions&, BdfCallback,
                             void*, std::vector<std::string>* notes) {
    BdfTrueTypeReport report;
    BdfResult<BdfSfntTables> tables = trueTypeTables(font, &report);
    if (!tables) return bdfFailure("Unable to export as TrueType: " + tables.error() + ".");
    // Written as it is made, without the file's copy in memory.
    BdfStatus status = bdfSfntWriteFile(file, tables.value());
    if (!status) return status;
    if (notes)
        for (std::string& note : bdfTrueTypeReportNotes(report)) notes->push_back(std::move(note));
    return status;
}

}  // namespace

const BdfFormat BDF_FORMAT_TTF = {
    .name = "TrueType",
    .short_name = "TTF",
    .description = "TrueType font",
    .save_extensions = {".ttf"},
    .save_description = "TrueType font (pixel outlines and the bitmap as an embedded strike)",
    .save = saveTrueTypeFormat,
    .export_entry = {.label = "TrueType",
                     .mnemonic = 'T',
                     .rank = 9,
                     .dialog_title = "Export TrueType Font",
                     .pattern = "*.[Tt][Tt][Ff]",
                     .extension = ".ttf"},
};
