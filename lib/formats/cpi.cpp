// DOS CPI files: the walk over their code page headers, and the fonts read
// through the console code's cell-font reader.
#include "formats/cpi.h"

#include <cstring>

#include "core/io.h"
#include "core/paths.h"
#include "core/properties.h"
#include "formats/console.h"

namespace {

// Turns the bytes of a DOS code page file into character-cell fonts in two stages. bdfScanCpi
// checks the signature, follows the chain of code page entries and has scanCodepage turn the
// headers of each screen code page into BdfCpiFont records, without reading a bitmap.
// bdfLoadCpiFont then takes one record by index and hands its glyphs to bdfLoadCellFont, so it
// needs the same bytes that were scanned. Trouble met on the way is kept as messages and a damaged
// flag, and the fonts found before it stay usable. The functions at the end fit both stages to the
// format table, for loading, listing and offering choices.
constexpr size_t kEntryHeaderSize = 28;
constexpr size_t kInfoHeaderSize = 6;
constexpr size_t kFontHeaderSize = 6;
constexpr uint16_t kScreenDevice = 1;
constexpr uint16_t kDrfontVersion = 2;
// The largest cell the VGA character generator holds.
constexpr uint32_t kMaxCell = 32;
// DR-DOS writes four sets of shared bitmaps (6, 8, 14 and 16 rows); more
// than this is no DRFONT file, and would let every code page multiply the
// glyphs read from the same bytes.
constexpr uint8_t kMaxSharedSets = 8;

struct Signature {
    uint8_t id0;
    // Seven characters, padded with blanks ("FONT" + 3, "DRFONT" + 1); with id0 they make the 8
    // bytes that bdfCpiForm compares.
    const char* id;
    BdfCpiForm form;
};
constexpr Signature kSignatures[] = {
    {0xFF, "FONT   ", BDF_CPI_FONT},
    {0xFF, "FONT.NT", BDF_CPI_FONT_NT},
    {0x7F, "DRFONT ", BDF_CPI_DRFONT},
};

// DR-DOS's extended file header: the cell heights of the shared bitmaps
// and where each set starts.
struct SharedBitmaps {
    // Parallel to `offsets`: heights[i] is the row count of the set that starts at offsets[i].
    // Both stay empty unless the file is a DRFONT.
    std::vector<uint8_t> heights;
    std::vector<uint32_t> offsets;
};

const char* formName(BdfCpiForm form) {
    switch (form) {
        case BDF_CPI_FONT_NT:
            return "FONT.NT";
        case BDF_CPI_DRFONT:
            return "DRFONT";
        default:
            return "FONT";
    }
}

// The screen fonts of one code page whose info header is at `info`.
// Returns false when its headers end early or contradict the file (the
// reason added to `file`).  `budget` is the bytes no earlier font has
// claimed: code pages that point at each other's data would otherwise
// multiply the fonts of a small file.
bool scanCodepage(BdfByteReader in, size_t info, uint16_t codepage, const SharedBitmaps& shared,
                  BdfCpiFile* file, size_t* budget) {
    // The longest text, "code page 65535", takes 16 bytes with its terminator.
    char where[48];
    std::snprintf(where, sizeof where, "code page %u", unsigned(codepage));
    in.seek(info);
    const uint16_t version = in.u16le();
    const uint16_t declared = in.u16le();
    in.u16le();  // the size of the font data
    if (!in.ok()) {
        file->messages.push_back(std::string("the file ends inside the info header of ") + where +
                                 ".");
        return false;
    }
    // Decided for each code page, not for the file: a DRFONT file may also hold a code page of
    // another version, whose glyphs then follow their headers as in the other forms.
    const bool indexed = version == kDrfontVersion;
    if (indexed && file->form != BDF_CPI_DRFONT) {
        file->messages.push_back(std::string(where) +
                                 " is in DR-DOS's indexed form, which only a DRFONT file holds.");
        return false;
    }
    std::vector<BdfCpiFont> fonts;
    // The offset of the next font header. Indexed headers follow each other directly; otherwise
    // the glyphs lie between them, so a 256-glyph 8x16 font moves it by 6 + 256 * 16 = 4102 bytes.
    size_t at = info + kInfoHeaderSize;
    for (uint16_t k = 0; k < declared; ++k) {
        in.seek(at);
        BdfCpiFont font;
        font.codepage = codepage;
        font.height = in.u8();
        font.width = in.u8();
        in.u16le();  // aspect ratio, unused
        font.count = in.u16le();
        // An indexed code page can have no more fonts than there are shared sets, which bounds the
        // fonts that one index table serves. When the reader is still good, the claim of the
        // headers is at fault and not the length of the file, hence the two messages.
        if (!in.ok() || kFontHeaderSize > *budget || (indexed && k >= shared.heights.size())) {
            if (in.ok()) {
                file->messages.push_back(std::string(where) + " names more fonts than the file " +
                                         "holds; " + std::to_string(declared - k) + " of its " +
                                         std::to_string(declared) + " fonts are not read.");
                break;
            }
            file->messages.push_back("the file ends inside the font headers of " +
                                     std::string(where) + ": " + std::to_string(declared - k) +
                                     " of its " + std::to_string(declared) + " fonts are missing.");
            break;
        }
        // These limits keep a glyph between 1 and 4 * 32 = 128 bytes. A zero size would make
        // CellFontLayout::present divide by zero, and without a usable size the next header after
        // unindexed glyphs cannot be found, so the loop ends here.
        if (font.height == 0 || font.height > kMaxCell || font.width == 0 ||
            font.width > kMaxCell || font.count == 0 || (indexed && font.width != 8)) {
            file->messages.push_back(
                "font " + std::to_string(k + 1) + " of " + where + " has an unusable header (" +
                std::to_string(font.width) + " x " + std::to_string(font.height) + ", " +
                std::to_string(font.count) + " glyphs); it and the " +
                std::to_string(declared - k - 1) + " fonts after it are not read.");
            break;
        }
        *budget -= kFontHeaderSize;
        at += kFontHeaderSize;
        // Rows are padded to whole bytes: 9 x 16 pixels take 2 * 16 = 32 bytes.
        const size_t glyph_bytes = size_t((font.width + 7) / 8) * font.height;
        if (indexed) {
            size_t set = 0;
            while (set < shared.heights.size() && shared.heights[set] != font.height) ++set;
            // No set has this height. Leaving the loop keeps the fonts already collected, but
            // makes the code page count as incomplete.
            if (set == shared.heights.size()) {
                file->messages.push_back(std::string(where) + " names a " +
                                         std::to_string(font.height) +
                                         "-row font that the file's bitmaps do not hold.");
                break;
            }
            font.indexed = true;
            // The shared bitmaps are not taken from the budget, because all code pages may use the
            // same ones; the index table is charged instead, once per code page.
            font.shared = shared.offsets[set];
        } else {
            // Glyphs follow their header; the end of the file may cut them.
            font.glyphs = at;
            // The test of `at` keeps the unsigned subtraction from wrapping. With 4096 bytes
            // declared and 1000 left, `present` is 1000 and the font is still accepted with its
            // full count; bdfLoadCellFont later marks it partial.
            const size_t present = std::min(size_t(font.count) * glyph_bytes,
                                            at < in.size() ? in.size() - at : 0);
            if (present == 0) {
                file->messages.push_back("the file ends before the glyphs of font " +
                                         std::to_string(k + 1) + " of " + where + ".");
                break;
            }
            // Unlike the breaks above, this return drops the fonts already collected from this
            // code page; the bytes they claimed stay claimed.
            if (present > *budget) {
                file->messages.push_back("the fonts of " + std::string(where) +
                                         " share the bytes of earlier fonts; they are not read.");
                return false;
            }
            *budget -= present;
            // Advances by the declared size even when the glyphs are cut, so that reading a
            // further header runs past the end and reports the remaining fonts as missing.
            at += size_t(font.count) * glyph_bytes;
        }
        fonts.push_back(font);
    }
    // False after any break above. A code page that declares no fonts counts as whole and adds
    // none.
    bool whole = fonts.size() == declared;
    if (indexed && !fonts.empty()) {
        // The character index table follows the font headers; the fonts of
        // the code page read their glyphs through it.
        const size_t table = info + kInfoHeaderSize + size_t(declared) * kFontHeaderSize;
        // Two bytes per character, with the count of the first font standing for all. The table's
        // place is worked out from the declared number of fonts, not the number read, so a font
        // that was given up does not shift it.
        const size_t table_bytes = size_t(fonts.front().count) * 2;
        if (table + table_bytes > in.size() || table_bytes > *budget) {
            file->messages.push_back("the character index table of " + std::string(where) +
                                     " lies beyond the end of the file or over earlier "
                                     "data; its fonts are not read.");
            return false;
        }
        *budget -= table_bytes;
        // The fonts of an indexed code page differ in height and shared set only; table and count
        // are made the same for all of them.
        for (BdfCpiFont& font : fonts) {
            font.glyphs = table;
            font.count = fonts.front().count;
        }
    }
    // Reached after a break too, so the fonts read before the trouble are kept while the result
    // tells the caller that some are missing.
    file->fonts.insert(file->fonts.end(), fonts.begin(), fonts.end());
    return whole;
}

}  // namespace

// Returns -1 for no match because 0 is a valid form, BDF_CPI_FONT; callers must test for a
// negative value, not for zero.
int bdfCpiForm(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8) return -1;
    for (const Signature& s : kSignatures)
        if (bytes[0] == s.id0 && std::memcmp(bytes.data() + 1, s.id, 7) == 0) return s.form;
    return -1;
}

// A bad signature, file header or code page count fails at once. Trouble further on sets `damaged`
// and adds a message, and fails the scan only if no font at all was found.
BdfResult<BdfCpiFile> bdfScanCpi(std::span<const uint8_t> bytes) {
    const int form = bdfCpiForm(bytes);
    if (form < 0) return bdfFailure("not a CPI file: no FONT, FONT.NT or DRFONT signature");
    BdfCpiFile file;
    file.form = BdfCpiForm(form);
    BdfByteReader in(bytes);
    // The last four of the 23 header bytes hold the offset of the code page count.
    in.seek(19);
    const uint32_t info_header = in.u32le();
    if (!in.ok()) return bdfFailure("the file ends inside its CPI header");

    SharedBitmaps shared;
    if (file.form == BDF_CPI_DRFONT) {
        in.seek(BDF_CPI_FILE_HEADER_SIZE);
        // One count byte, then all heights, then all offsets: four sets take 1 + 4 + 16 = 21
        // bytes, from 23 up to 44. The reader's state is tested once, after the loops.
        const uint8_t sets = in.u8();
        for (uint8_t k = 0; k < sets; ++k) shared.heights.push_back(in.u8());
        for (uint8_t k = 0; k < sets; ++k) shared.offsets.push_back(in.u32le());
        if (!in.ok() || sets == 0)
            return bdfFailure("the DRFONT header that locates the shared bitmaps is cut or empty");
        if (sets > kMaxSharedSets)
            return bdfFailure("the DRFONT header names " + std::to_string(sets) +
                              " sets of shared bitmaps; DR-DOS writes at most " +
                              std::to_string(kMaxSharedSets));
    }

    in.seek(info_header);
    const uint16_t codepages = in.u16le();
    if (!in.ok())
        return bdfFailure("the count of code pages lies at offset " + std::to_string(info_header) +
                          ", beyond the end of the file");
    // Entry headers, font headers, unindexed glyphs and index tables all draw on this one amount,
    // so together they can never claim more bytes than the file has, however its offsets overlap.
    size_t budget = bytes.size();
    size_t entry = size_t(info_header) + 2;
    for (uint16_t k = 0; k < codepages; ++k) {
        // The fields read below add up to the entry header: 2 + 4 + 2 + 8 + 2 + 6 + 4 = 28 bytes.
        in.seek(entry);
        in.u16le();  // the entry header's size
        const uint32_t next = in.u32le();
        const uint16_t device = in.u16le();
        in.skip(8);  // the device name ("EGA     ")
        const uint16_t codepage = in.u16le();
        in.skip(6);
        const uint32_t info = in.u32le();
        // The budget also ends a chain whose links lead back to an earlier entry: a file of 2800
        // bytes allows at most 100 entries.
        if (!in.ok() || kEntryHeaderSize > budget) {
            file.damaged = true;
            file.messages.push_back("the entry header of code page " + std::to_string(k + 1) +
                                    " of " + std::to_string(codepages) +
                                    " lies beyond the end of the file; " +
                                    std::to_string(codepages - k) + " code pages are missing.");
            break;
        }
        budget -= kEntryHeaderSize;
        // FONT.NT counts from the entry header, the others from the file's start.
        const size_t base = file.form == BDF_CPI_FONT_NT ? entry : 0;
        // A printer code page is noted without marking the file damaged, and the walk goes on
        // through its link.
        if (device != kScreenDevice) {
            file.messages.push_back("code page " + std::to_string(codepage) +
                                    " is for a printer; only screen fonts are read.");
        } else if (!scanCodepage(in, base + info, codepage, shared, &file, &budget)) {
            file.damaged = true;
        }
        // The link of the last declared entry is ignored, whatever it holds.
        if (k + 1 < codepages) {
            if (next == 0) {
                file.damaged = true;
                file.messages.push_back("the file names " + std::to_string(codepages) +
                                        " code pages but links only " + std::to_string(k + 1) +
                                        ".");
                break;
            }
            // In a FONT.NT file an entry at 25 with a link of 1000 leads to 1025; in the other
            // forms the same link leads to 1000.
            entry = base + next;
        }
    }
    if (file.fonts.empty()) {
        std::string reason = std::string("the ") + formName(file.form) +
                             " file holds no readable screen font";
        // The first message is the earliest one of the walk, which may be just the note on a
        // printer code page.
        if (!file.messages.empty()) reason += ": " + file.messages.front();
        return bdfFailure(reason);
    }
    return file;
}

std::string bdfCpiFontName(const BdfCpiFont& font) {
    return "CP " + std::to_string(font.codepage) + " " + std::to_string(font.width) + "x" +
           std::to_string(font.height);
}

std::string bdfCpiFontSuffix(const BdfCpiFont& font) {
    std::string suffix = "-" + std::to_string(font.codepage) + "-" + std::to_string(font.height);
    // Height comes before width here, the reverse of bdfCpiFontName: a font 9 wide and 16 high
    // gives "-850-16x9" but is listed as "CP 850 9x16".
    if (font.width != 8) suffix += "x" + std::to_string(font.width);
    return suffix;
}

BdfResult<BdfFontPtr> bdfLoadCpiFont(std::span<const uint8_t> bytes, const BdfCpiFile& file,
                                     size_t index, BdfCallback callback, void* client_data) {
    if (index >= file.fonts.size()) return bdfFailure("no such font");
    const BdfCpiFont& cpi = file.fonts[index];
    const std::string name = bdfCpiFontName(cpi);
    CellFontLayout layout;
    layout.width = cpi.width;
    layout.height = cpi.height;
    layout.declared = cpi.count;
    BdfFontPtr font;
    // Counts the glyphs that reach past the end of the file, wholly or in part, and keeps the code
    // of the first for the message.
    long outside = 0, first_outside = -1;
    if (cpi.indexed) {
        // The code page's glyphs gathered from the shared bitmaps through
        // its index table, into one run for the cell-font reader.
        const BdfByteReader in(bytes);
        const size_t glyph_size = layout.glyphSize();
        std::vector<uint8_t> run(size_t(cpi.count) * glyph_size, 0);
        for (uint32_t c = 0; c < cpi.count; ++c) {
            const size_t at = cpi.glyphs + size_t(c) * 2;
            // Low byte first: 0x41 0x01 gives slot 321, which in a 16-row set starts 321 * 16 =
            // 5136 bytes after `shared`.
            const uint16_t slot = uint16_t(in.at(at) | in.at(at + 1) << 8);
            const size_t start = cpi.shared + size_t(slot) * glyph_size;
            // A slot can be any 16-bit value, so each glyph is tested against the end of the file.
            // The counter rises only for glyphs outside, and its old value of 0 picks out the
            // first.
            if (start + glyph_size > bytes.size() && outside++ == 0) first_outside = long(c);
            for (size_t b = 0; b < glyph_size; ++b)
                run[size_t(c) * glyph_size + b] = in.at(start + b);
        }
        // The offset stays 0, since the run starts with glyph 0. The run has its full length even
        // where bitmaps were missing, so the reader cannot notice the gap and the font is marked
        // partial below.
        font = bdfLoadCellFont(run, layout, name.c_str(), callback, client_data);
    } else {
        layout.offset = cpi.glyphs;
        font = bdfLoadCellFont(bytes, layout, name.c_str(), callback, client_data);
    }
    if (!font) return bdfFailure("cannot create a font");
    if (outside > 0) {
        font->partial = true;
        bdfAppendMessageF(font.get(),
                          "%s: the bitmaps of %ld glyphs (the first is glyph %ld) lie beyond the "
                          "end of the file; their missing rows are blank.",
                          name.c_str(), outside, first_outside);
    }
    // Applies to every font of a damaged file, including those that were read completely, so each
    // one carries the messages by itself.
    if (file.damaged) {
        // Fonts the headers name after a damaged one are missing.
        font->partial = true;
        for (const std::string& message : file.messages)
            bdfAppendMessage(font.get(), message.c_str(), message.size());
    }
    bdfAddConsoleSizeProperties(font.get(), int32_t(cpi.width));
    bdfAddFontPropertyAtom(font.get(), "CHARSET_REGISTRY", "IBM");
    bdfAddFontPropertyAtom(font.get(), "CHARSET_ENCODING", std::to_string(cpi.codepage));
    static constexpr char kConverted[] = "Font converted from CPI to BDF.";
    bdfAppendComment(font.get(), kConverted, sizeof kConverted - 1);
    bdfAppendMessage(font.get(), kConverted, sizeof kConverted - 1);
    // Cleared last, after the properties and the comment were added, so that a font just loaded
    // does not count as edited.
    font->modified = 0;
    return font;
}

namespace {

// Looks at the signature alone, so a cut or damaged CPI file is still recognised and bdfScanCpi
// gets to give the reason.
int probeCpi(std::span<const uint8_t> bytes) { return bdfCpiForm(bytes) >= 0 ? 60 : 0; }

BdfResult<BdfLoadedFonts> loadCpiFormat(std::span<const uint8_t> bytes,
                                        const BdfFormatOptions& options, BdfCallback callback,
                                        void* client_data) {
    const std::string name = options.file_name.empty() ? "-" : options.file_name;
    BdfResult<BdfCpiFile> scanned = bdfScanCpi(bytes);
    if (!scanned) return bdfFailure(scanned.error());
    const BdfCpiFile& file = scanned.value();
    const long count = long(file.fonts.size());
    // A negative index asks for all fonts; 0 and up picks one.
    const long choice = options.fnt.font_index;
    if (choice >= count)
        return bdfFailure("there is no font " + std::to_string(choice) + "; the file has " +
                          std::to_string(count) + " (--list shows them)");
    const std::string stem = name.substr(0, bdfExtensionStart(name));
    BdfLoadedFonts loaded;
    // Messages of a damaged file are left out here because bdfLoadCpiFont puts them into each
    // font; otherwise they would appear twice.
    for (const std::string& message : file.messages)
        if (!file.damaged) loaded.messages.push_back(name + ": " + message);
    // The font's own name gets the suffix in both cases ("ega" becomes "ega-850-16"); the suffix
    // field beside it is filled only when all fonts are read.
    auto read = [&](long index, bool with_suffix) -> BdfStatus {
        BdfResult<BdfFontPtr> font = bdfLoadCpiFont(bytes, file, size_t(index), callback,
                                                    client_data);
        if (!font) return bdfFailure(font.error());
        const std::string suffix = bdfCpiFontSuffix(file.fonts[size_t(index)]);
        font.value()->name = stem + suffix;
        loaded.fonts.push_back(BdfLoadedFont{font.take(), with_suffix ? suffix : std::string()});
        return {};
    };
    if (choice >= 0) {
        // Tells the user that a default was taken, when there was something to choose from and no
        // choice was made. front() is valid because a scan without fonts has already failed.
        if (count > 1 && !options.fnt.chosen)
            loaded.messages.push_back(
                name + " holds " + std::to_string(count) + " fonts; converting font 0, " +
                bdfCpiFontName(file.fonts.front()) + " (--font N or --font all choose others)");
        if (BdfStatus status = read(choice, false); !status) return bdfFailure(status.error());
        return loaded;
    }
    // One font that cannot be read fails the whole load, and the fonts read before it are
    // discarded.
    for (long i = 0; i < count; ++i)
        if (BdfStatus status = read(i, true); !status) return bdfFailure(status.error());
    return loaded;
}

// Keeps the order of the scan, so a position in this list is the index that bdfLoadCpiFont takes.
BdfResult<std::vector<BdfFontChoice>> cpiChoices(std::span<const uint8_t> bytes) {
    BdfResult<BdfCpiFile> scanned = bdfScanCpi(bytes);
    if (!scanned) return bdfFailure(scanned.error());
    std::vector<BdfFontChoice> choices;
    for (const BdfCpiFont& font : scanned->fonts)
        choices.push_back({bdfCpiFontName(font), bdfCpiFontSuffix(font), long(font.count)});
    return choices;
}

// Needs the scan only and reads no glyphs. The numbers printed are the indexes loadCpiFormat
// accepts, and the messages follow the fonts whether or not the file is damaged.
BdfResult<std::string> listCpiFormat(std::span<const uint8_t> bytes, const BdfFormatOptions&) {
    BdfResult<BdfCpiFile> scanned = bdfScanCpi(bytes);
    if (!scanned) return bdfFailure(scanned.error());
    std::string out = "Fonts: " + std::to_string(scanned->fonts.size()) + "\n";
    for (size_t i = 0; i < scanned->fonts.size(); ++i)
        out += "Font " + std::to_string(i) + ": " + bdfCpiFontName(scanned->fonts[i]) + "\n";
    for (const std::string& message : scanned->messages) out += message + "\n";
    return out;
}

}  // namespace

const BdfFormat BDF_FORMAT_CPI = {
    .name = "CPI",
    .description = "DOS CPI code page file (FONT, FONT.NT, DRFONT)",
    .probe = probeCpi,
    .load = loadCpiFormat,
    .list = listCpiFormat,
    .choices = cpiChoices,
    .choice_title = "CPI",
    .failure_noun = "console font",
};
