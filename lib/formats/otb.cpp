// Writing OpenType bitmap fonts: the strike and the common tables, with a
// maxp that says there are no outlines.
#include "formats/otb.h"

#include "core/byte_writer.h"
#include "formats/sfnt_strike.h"
#include "formats/sfnt_tables.h"

// The tables are all built from one layout L, so bitmaps, character map, widths and glyph count
// speak of the same glyphs in the same order. The report goes to the layout step alone. L refers
// into `layout`, which must stay alive until the tables are done.
BdfResult<std::vector<uint8_t>> bdfMakeOtbFont(const BdfFont& font, BdfOtbReport* report) {
    BdfResult<BdfSfntLayout> layout = bdfSfntLayoutOf(font, "an OpenType bitmap font", 16384,
                                                      report);
    if (!layout) return bdfFailure(layout.error());
    const BdfSfntLayout& L = layout.value();
    // One ink box for each glyph, at the glyph's own index, because the extents and the horizontal
    // metrics are worked out from this list and L together.
    std::vector<BdfSfntBox> boxes;
    boxes.reserve(L.glyphs.size());
    for (const BdfSfntGlyph& sg : L.glyphs) boxes.push_back(sg.ink);
    const BdfSfntExtents extents = bdfSfntExtentsOf(L, boxes);
    const BdfSfntStyle style = bdfSfntStyleOf(font);

    BdfSfntTables tables;
    bdfSfntBuildStrike(L, &tables["EBLC"], &tables["EBDT"]);
    BdfResult<std::vector<uint8_t>> cmap = bdfSfntCmap(L);
    if (!cmap) return bdfFailure(cmap.error());
    tables["cmap"] = cmap.take();
    tables["name"] = bdfSfntName(font, style, BdfSfntNameTexts{});
    tables["head"] = bdfSfntHead(L, extents, style, 0x00010000, false);
    bdfSfntHorizontal(L, boxes, extents, &tables["hhea"], &tables["hmtx"]);
    {
        // This short form of maxp is 6 bytes, the version and the glyph count. The later versions
        // add limits for outlines, which this font has none of.
        BdfByteWriter w;
        w.u32(0x00005000);  // version 0.5: no outlines
        w.u16(uint32_t(L.glyphs.size()));
        tables["maxp"] = w.take();
    }
    tables["OS/2"] = bdfSfntOs2(L, extents, style);
    tables["post"] = bdfSfntPost(L, nullptr);
    return bdfSfntFile(tables);
}

BdfStatus bdfExportOtbFont(std::FILE* file, const BdfFont& font, BdfOtbReport* report) {
    BdfResult<std::vector<uint8_t>> bytes = bdfMakeOtbFont(font, report);
    if (!bytes) return bdfFailure(bytes.error());
    return bdfSfntWrite(file, bytes.value());
}

std::vector<std::string> bdfOtbReportNotes(const BdfOtbReport& report) {
    return bdfSfntReportNotes(report);
}

namespace {

BdfStatus saveOtbFormat(std::FILE* file, BdfFont& font, const BdfFormatOptions&, BdfCallback, void*,
                        std::vector<std::string>* notes) {
    BdfOtbReport report;
    BdfStatus status = bdfExportOtbFont(file, font, &report);
    // "write error" is matched by its exact text and passed on bare, as it concerns the stream and
    // not the font. Other reasons are wrapped in a sentence, so their texts come without a final
    // period.
    if (!status)
        return status.error() == "write error"
                   ? status
                   : bdfFailure("Unable to export as OpenType bitmap: " + status.error() + ".");
    // Reached only after a successful export, so a failed one adds no notes.
    if (notes)
        for (std::string& note : bdfOtbReportNotes(report)) notes->push_back(std::move(note));
    return status;
}

}  // namespace

// Only saving and exporting are set here; .otb files are read through BDF_FORMAT_OTF.
const BdfFormat BDF_FORMAT_OTB = {
    .name = "OpenType bitmap",
    .description = "OpenType bitmap font",
    .save_extensions = {".otb"},
    .save_description = "OpenType bitmap font (one strike, gray for 2- and 4-bit fonts)",
    .save = saveOtbFormat,
    .export_entry = {.label = "OpenType Bitmap",
                     .mnemonic = 'O',
                     .rank = 3,
                     .dialog_title = "Export OpenType Bitmap Font",
                     .pattern = "*.[Oo][Tt][Bb]",
                     .extension = ".otb"},
};
