// The format table: real files of every readable format recognised as
// theirs and read through their descriptor; multi-font files with their
// suffixes; writers found by extension, refusing what they cannot hold
// before writing, and writing what the writer they wrap writes; the
// editor's menu entries consistent with what the formats can do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "bdf.h"
#include "console_font_files.h"
#include "core/io.h"
#include "format_files.h"
#include "formats/bdf_text.h"
#include "formats/c_header.h"
#include "formats/console.h"
#include "formats/cpi.h"
#include "formats/fnt.h"
#include "formats/format_table.h"
#include "formats/hex.h"
#include "formats/otb.h"
#include "formats/otf.h"
#include "formats/pcf.h"
#include "formats/psf.h"
#include "formats/tex_fonts.h"
#include "load_bdf.h"
#include "test_files.h"

namespace {

// The paths below add their own leading slash, so the directory must come from the build without a
// trailing one.
const std::string kFixtures = QUORVIN_FIXTURES_DIR;

// What `save` writes for `font`, or the failure's reason after "!".
std::string saved(const BdfFormat& format, BdfFont& font, const BdfFormatOptions& options,
                  std::vector<std::string>* notes = nullptr) {
    // The stream from tmpfile is open for both writing and reading, and the file disappears when
    // it is closed, so nothing is left behind.
    std::FILE* file = std::tmpfile();
    if (!file) return "!no temporary file";
    // The two null arguments are the progress callback and its data. A null notes pointer is
    // passed on as it is, so a writer has to accept it.
    BdfStatus status = format.save(file, font, options, nullptr, nullptr, notes);
    std::string text;
    if (status) {
        // C allows reading after writing on the same stream only after a flush or a reposition.
        // The bytes are then appended by count, so zero bytes in binary formats survive in the
        // string.
        std::fflush(file);
        std::rewind(file);
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    } else {
        // The end position tells whether the writer left anything behind before it failed. The
        // added remark breaks any exact comparison with an expected reason, which is how the
        // refusal tests also prove that the file stayed empty.
        std::fseek(file, 0, SEEK_END);
        text = "!" + status.error() + (std::ftell(file) ? " (and bytes written)" : "");
    }
    std::fclose(file);
    return text;
}

TEST(FormatTable, RealFilesAreRecognisedAndReadByTheirFormat) {
    struct Case {
        std::string path;
        // Descriptors are compared by address, so detection must return the table's own object and
        // not a copy.
        const BdfFormat* format;
        // The number of fonts that load gives with default options, not the number in the file:
        // sserife.fon holds three, but only font 0 is read unless another is asked for, while all
        // three of 161.cp are read.
        size_t fonts;
    };
    const Case cases[] = {
        {kFixtures + "/bdf/dejavusansmono-14-2bpp.bdf", &BDF_FORMAT_BDF, 1},
        {"/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz", &BDF_FORMAT_PCF, 1},
        {"/usr/share/consolefonts/Lat15-Fixed16.psf.gz", &BDF_FORMAT_PSF, 1},
        {"/usr/share/consolefonts/161.cp", &BDF_FORMAT_CP, 3},
        {kFixtures + "/fnt/sserife-0.fnt", &BDF_FORMAT_FNT, 1},
        {"/usr/share/wine/fonts/sserife.fon", &BDF_FORMAT_FNT, 1},
        {kFixtures + "/tex/cmr10.600pk", &BDF_FORMAT_PKGF, 1},
        {kFixtures + "/tex/cmbx12.300gf", &BDF_FORMAT_PKGF, 1},
        {"/usr/share/fonts/opentype/terminus/terminus-normal.otb", &BDF_FORMAT_OTF, 1},
        {"/usr/share/fonts/truetype/freefont/FreeMono.ttf", &BDF_FORMAT_OTF, 1},
    };
    // Counts the files actually read, so that a machine with none of them reports a skip instead
    // of an empty success.
    int read = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Some of these files are gzipped, and detection and load both need the inflated bytes.
        std::vector<uint8_t> bytes = readInflated(c.path);
        if (bytes.empty()) continue;  // not installed here
        EXPECT_EQ(bdfDetectFormat(bytes), c.format) << bdfDetectFormat(bytes)->name;
        BdfFormatOptions options;
        // The name matches none of the cases, so a loader that chose its path by extension would
        // fail here.
        options.file_name = "x.bin";
        // A size that the bitmap-only OpenType font has (16 pixels).
        options.font.point_size = 16;
        // At 72 dots per inch a point is one pixel, so 16 points ask for 16 * 72 / 72 = 16 pixels.
        options.font.resolution_x = options.font.resolution_y = 72;
        BdfResult<BdfLoadedFonts> loaded = c.format->load(bytes, options, nullptr, nullptr);
        // A failed ASSERT leaves the whole test, so the remaining cases are not tried. It has to
        // stop here because the next lines use the loaded value.
        ASSERT_TRUE(loaded) << loaded.error();
        ASSERT_EQ(loaded->fonts.size(), c.fonts);
        for (const BdfLoadedFont& font : loaded->fonts) {
            EXPECT_FALSE(font.font->partial);
            EXPECT_FALSE(font.font->glyphs.empty());
        }
        ++read;
    }
    if (read == 0) GTEST_SKIP() << "none of the fonts is here";
}

TEST(FormatTable, BytesOfNoFormatAreNobodys) {
    const std::string text = "just some text\n";
    EXPECT_EQ(
        bdfDetectFormat(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
        nullptr);
    // Empty input is an ordinary "no format" answer, so callers need no length check of their own.
    EXPECT_EQ(bdfDetectFormat({}), nullptr);
}

TEST(FormatTable, TheChoiceCanBeLimitedToSomeFormats) {
    std::vector<uint8_t> bytes = readInflated("/usr/share/consolefonts/161.cp");
    if (bytes.empty()) GTEST_SKIP() << "no 161.cp";
    // The limit is a list of format names. The same bytes give null when their format is not
    // listed and the usual descriptor when it is, so the list narrows the choice and never forces
    // a format.
    const char* const bdf_or_pcf[] = {"BDF", "PCF"};
    EXPECT_EQ(bdfDetectFormat(bytes, bdf_or_pcf), nullptr);
    const char* const cp[] = {"CP"};
    EXPECT_EQ(bdfDetectFormat(bytes, cp), &BDF_FORMAT_CP);
}

TEST(FormatTable, MultiFontFilesGiveEveryFontItsSuffix) {
    std::vector<uint8_t> cp = readInflated("/usr/share/consolefonts/161.cp");
    std::vector<uint8_t> fon = readInflated("/usr/share/wine/fonts/sserife.fon");
    if (cp.empty() || fon.empty()) GTEST_SKIP() << "no 161.cp or sserife.fon";
    BdfFormatOptions options;
    // The loader builds the font names from this: the extension is dropped and the suffix added,
    // so "161.cp" with "-16" becomes "161-16".
    options.file_name = "161.cp";
    BdfResult<BdfLoadedFonts> fonts = BDF_FORMAT_CP.load(cp, options, nullptr, nullptr);
    ASSERT_TRUE(fonts) << fonts.error();
    std::vector<std::string> names, suffixes;
    for (const BdfLoadedFont& f : fonts->fonts) {
        names.push_back(f.font->name);
        suffixes.push_back(f.suffix);
    }
    // The order is part of the check. The height is padded to two digits here ("-08"), unlike the
    // CPI suffixes in the choices test below ("-850-8").
    EXPECT_EQ(suffixes, (std::vector<std::string>{"-16", "-14", "-08"}));
    EXPECT_EQ(names, (std::vector<std::string>{"161-16", "161-14", "161-08"}));

    // A Windows file: font 0 by default, told of the others; all of them
    // by point size; a font it does not have is refused with the count.
    options.file_name = "sserife.fon";
    BdfResult<BdfLoadedFonts> first = BDF_FORMAT_FNT.load(fon, options, nullptr, nullptr);
    ASSERT_TRUE(first) << first.error();
    ASSERT_EQ(first->fonts.size(), 1u);
    // This must be an ASSERT, since the next line indexes the first message.
    ASSERT_FALSE(first->messages.empty());
    EXPECT_NE(first->messages[0].find("sserife.fon holds 3 fonts"), std::string::npos);
    // The font index keeps its default, so the same font 0 is read. Only the flag that it was
    // chosen on purpose changes, and that alone silences the message about the other fonts.
    options.fnt.chosen = true;
    BdfResult<BdfLoadedFonts> chosen = BDF_FORMAT_FNT.load(fon, options, nullptr, nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->messages.empty());
    // An index of -1 asks for every font in the file.
    options.fnt.font_index = -1;
    BdfResult<BdfLoadedFonts> all = BDF_FORMAT_FNT.load(fon, options, nullptr, nullptr);
    ASSERT_TRUE(all) << all.error();
    suffixes.clear();
    for (const BdfLoadedFont& f : all->fonts) suffixes.push_back(f.suffix);
    EXPECT_EQ(suffixes, (std::vector<std::string>{"8", "10", "12"}));
    // Valid indices are 0 to 2, so 3 is the first one past the end and catches a bound that is off
    // by one.
    options.fnt.font_index = 3;
    BdfResult<BdfLoadedFonts> none = BDF_FORMAT_FNT.load(fon, options, nullptr, nullptr);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "there is no font 3; the file has 3 (--list shows them)");
    BdfResult<std::string> list = BDF_FORMAT_FNT.list(fon, options);
    ASSERT_TRUE(list) << list.error();
    // rfind with position 0 can only match at the start, so this is a "starts with" test that does
    // not scan the rest of the list.
    EXPECT_EQ(list->rfind("Fonts: 3\n", 0), 0u) << list.value();
}

// A file offering a choice of fonts lists them as `list` does, each with
// the suffix and glyph count of the font `load` reads when it is chosen
// (the suffix that reading them all gives it).
TEST(FormatTable, ChoicesNameTheFontsThatLoadReads) {
    // Each glyph takes one byte per row, so 256 glyphs need 256 * 8 = 2048 bytes here and 256 * 16
    // = 4096 for the large font. The large font sets no height and relies on the default, which
    // has to be 16 for its data and its "-16" suffix to agree.
    CpFont small;
    small.height = 8;
    small.glyphs.assign(256 * 8, 0x18);
    CpFont large;
    large.glyphs.assign(256 * 16, 0x3C);
    // Two code pages, the first with two fonts, flatten into one run of indices: 0 is 850 at 16
    // rows, 1 is 850 at 8, 2 is 437 at 16. The expected suffixes follow that order.
    const Bytes cpi = makeCpi(CpiLayout::Font, {{850, 1, {large, small}}, {437, 1, {large}}});
    struct Case {
        const BdfFormat* format;
        std::string file_name;
        std::vector<uint8_t> bytes;
        std::vector<std::string> suffixes;
    };
    // The CPI file is built in memory, so this case runs on every machine. The Windows file joins
    // only where it is installed.
    std::vector<Case> cases = {{&BDF_FORMAT_CPI, "ega.cpi", cpi, {"-850-16", "-850-8", "-437-16"}}};
    std::vector<uint8_t> fon = readInflated("/usr/share/wine/fonts/sserife.fon");
    if (!fon.empty()) cases.push_back({&BDF_FORMAT_FNT, "sserife.fon", fon, {"8", "10", "12"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_name);
        // Checked first because the pointer is called below; formats without a choice of fonts
        // leave it null.
        ASSERT_NE(c.format->choices, nullptr);
        EXPECT_NE(c.format->choice_title, nullptr);
        BdfResult<std::vector<BdfFontChoice>> choices = c.format->choices(c.bytes);
        ASSERT_TRUE(choices) << choices.error();
        BdfFormatOptions options;
        options.file_name = c.file_name;
        BdfResult<std::string> list = c.format->list(c.bytes, options);
        ASSERT_TRUE(list) << list.error();
        std::vector<std::string> suffixes;
        for (size_t i = 0; i < choices->size(); ++i) {
            const BdfFontChoice& choice = choices.value()[i];
            suffixes.push_back(choice.suffix);
            // The newline is part of the search, so the name must end its line. A list that
            // printed only a longer name beginning the same way would not match.
            EXPECT_NE(list->find("Font " + std::to_string(i) + ": " + choice.name + "\n"),
                      std::string::npos)
                << list.value();
            // The position in the choices list is used directly as the font index, for CPI as well
            // as FNT files, so choices and load must number the fonts alike.
            options.fnt = {long(i), true};
            BdfResult<BdfLoadedFonts> one = c.format->load(c.bytes, options, nullptr, nullptr);
            ASSERT_TRUE(one) << one.error();
            ASSERT_EQ(one->fonts.size(), 1u);
            // The count promised without loading has to equal what loading that one font yields.
            EXPECT_EQ(choice.glyph_count, long(one->fonts[0].font->glyphs.size())) << i;
        }
        EXPECT_EQ(suffixes, c.suffixes);
        // Reading everything must give the same suffixes in the same order as the choices did.
        options.fnt = {-1, true};
        BdfResult<BdfLoadedFonts> all = c.format->load(c.bytes, options, nullptr, nullptr);
        ASSERT_TRUE(all) << all.error();
        std::vector<std::string> loaded_suffixes;
        for (const BdfLoadedFont& f : all->fonts) loaded_suffixes.push_back(f.suffix);
        EXPECT_EQ(loaded_suffixes, c.suffixes);
    }
    // Bytes of neither format: the reason, no list.
    const std::vector<uint8_t> junk(64, 'x');
    for (const BdfFormat* format : bdfFormats()) {
        if (format->choices) {
            EXPECT_FALSE(format->choices(junk)) << format->name;
        }
    }
}

TEST(FormatTable, OpenTypeOptionsChooseFaceAndSize) {
    std::vector<uint8_t> bytes = readInflated("/usr/share/fonts/truetype/freefont/FreeMono.ttf");
    if (bytes.empty()) GTEST_SKIP() << "no FreeMono.ttf";
    BdfFormatOptions options;
    options.file_name = "FreeMono.ttf";
    options.otf.size_given = true;
    options.font.point_size = 20;
    BdfResult<BdfLoadedFonts> big = BDF_FORMAT_OTF.load(bytes, options, nullptr, nullptr);
    options.font.point_size = 10;
    BdfResult<BdfLoadedFonts> small = BDF_FORMAT_OTF.load(bytes, options, nullptr, nullptr);
    ASSERT_TRUE(big && small);
    // Both loads use the same bytes and resolution, so only the point size can make the difference
    // in height.
    EXPECT_GT(big->fonts[0].font->bbx.height, small->fonts[0].font->bbx.height);
    // The loader records the file name from the options in this property, so the font can be
    // traced back to its source.
    const BdfProperty* file = bdfGetFontProperty(small->fonts[0].font.get(), "_TTF_FONTFILE");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->value.atom, "FreeMono.ttf");
    options.otf.face_index = 5;
    BdfResult<BdfLoadedFonts> missing = BDF_FORMAT_OTF.load(bytes, options, nullptr, nullptr);
    ASSERT_FALSE(missing);
    // Only the beginning is compared, which leaves the loader free to add a hint after the count.
    EXPECT_EQ(missing.error().rfind("there is no face 5; the file has 1", 0), 0u)
        << missing.error();
}

TEST(FormatTable, FailuresNameTheFileAsTheFormatSaysIt) {
    // Three bytes are too few for any PCF header, so load must fail and provide a reason to wrap.
    const std::vector<uint8_t> cut = {'p', 'r', 'e'};
    BdfFormatOptions options;
    options.file_name = "x.pcf";
    BdfResult<BdfLoadedFonts> pcf = BDF_FORMAT_PCF.load(cut, options, nullptr, nullptr);
    ASSERT_FALSE(pcf);
    EXPECT_EQ(bdfLoadFailureText(BDF_FORMAT_PCF, "x.pcf", pcf.error()),
              "Problem loading font 'x.pcf': " + pcf.error());
    // BDF reasons pass through unchanged, while PCF reasons get a prefix with the file name. The
    // wording belongs to the format, so callers should not add a prefix themselves.
    EXPECT_EQ(bdfLoadFailureText(BDF_FORMAT_BDF, "x.bdf", "why"), "why");
}

TEST(FormatTable, WritersAreFoundByExtensionWhateverTheCaseAndCompression) {
    EXPECT_EQ(formatForOutput("a/font.PCF.gz"), &BDF_FORMAT_PCF);
    EXPECT_EQ(formatForOutput("font.psfu"), &BDF_FORMAT_PSF);
    EXPECT_EQ(formatForOutput("font.uni"), &BDF_FORMAT_UNICODE_MAP);
    EXPECT_EQ(formatForOutput("font.bdf.xz"), &BDF_FORMAT_BDF);
    // OpenType can be read but not written, so its extension finds no writer.
    EXPECT_EQ(formatForOutput("font.otf"), nullptr);
    // The dot belongs to the directory, so the search for an extension must not go past the last
    // slash.
    EXPECT_EQ(formatForOutput("dir.v2/font"), nullptr);
    for (const BdfFormat* format : bdfFormats()) {
        EXPECT_EQ(formatNamed(format->name), format);
        if (format->save) {
            EXPECT_EQ(bdfFindOutputFormat(format->name), format);
        }
        for (const char* ext : format->save_extensions) {
            // The extension array has a fixed size and its unused places are null.
            if (!ext) continue;
            // An extension of several formats chooses none of them alone.
            const std::vector<const BdfFormat*> sharing =
                bdfFormatsForOutput(std::string("f") + ext);
            EXPECT_NE(std::find(sharing.begin(), sharing.end(), format), sharing.end()) << ext;
            EXPECT_EQ(formatForOutput(std::string("f") + ext),
                      sharing.size() == 1 ? format : nullptr)
                << ext;
        }
        // A format has a writer exactly when its first extension is set, so extensions must be
        // filled in from the front.
        EXPECT_EQ(format->save != nullptr, format->save_extensions[0] != nullptr) << format->name;
    }
}

TEST(FormatTable, ASharedExtensionChoosesNoWriterUntilTheFormatIsNamed) {
    // A stub that succeeds without writing. The lookups never call it; they only care whether a
    // format has a writer at all.
    const BdfFormatSave write = [](std::FILE*, BdfFont&, const BdfFormatOptions&, BdfCallback,
                                   void*, std::vector<std::string>*) { return BdfStatus(); };
    const BdfFormat windows = {.name = "FNT", .save_extensions = {".fnt"}, .save = write};
    const BdfFormat games = {.name = "BMFont", .save_extensions = {".fnt", ".bmf"}, .save = write};
    // It has the shared extension but no writer, so neither the extension lookup nor the lookup by
    // name may return it.
    const BdfFormat reader = {.name = "Reader", .save_extensions = {".fnt"}};
    const BdfFormat* const formats[] = {&windows, &games, &reader, &BDF_FORMAT_BDF};
    // Case and the compression suffix are ignored, and the matches keep the order of the list
    // given.
    EXPECT_EQ(bdfFormatsForOutput("dir/font.FNT.gz", formats),
              (std::vector<const BdfFormat*>{&windows, &games}));
    EXPECT_EQ(bdfFormatsForOutput("font.bmf", formats), (std::vector<const BdfFormat*>{&games}));
    EXPECT_EQ(bdfFormatsForOutput("font.bdf", formats),
              (std::vector<const BdfFormat*>{&BDF_FORMAT_BDF}));
    // The full table does have a PCF writer, but this list does not contain it, so a list that is
    // passed in replaces the table.
    EXPECT_TRUE(bdfFormatsForOutput("font.pcf", formats).empty());
    EXPECT_TRUE(bdfFormatsForOutput("font", formats).empty());

    // Names, whatever their case, of formats that write.
    EXPECT_EQ(bdfFindOutputFormat("bmfont", formats), &games);
    EXPECT_EQ(bdfFindOutputFormat("Fnt", formats), &windows);
    EXPECT_EQ(bdfFindOutputFormat("reader", formats), nullptr);
    // An extension is not a name: ".bmf" finds this format by file name, but "BMF" does not find
    // it by format name.
    EXPECT_EQ(bdfFindOutputFormat("BMF", formats), nullptr);
    EXPECT_EQ(bdfFindOutputFormat("gfx"), &BDF_FORMAT_C_HEADER);
    EXPECT_EQ(bdfFindOutputFormat("pcf"), &BDF_FORMAT_PCF);
    EXPECT_EQ(bdfFindOutputFormat("otf"), nullptr);
    EXPECT_EQ(formatForOutput("font.H"), &BDF_FORMAT_C_HEADER);
}

TEST(FormatTable, MenuEntriesBelongToFormatsThatDoWhatTheyOffer) {
    // insert reports false for a value already present, which is how duplicates are caught. Import
    // and export use separate sets, so a format may have the same rank or key in both menus.
    std::set<int> import_ranks, export_ranks;
    std::set<char> import_keys, export_keys;
    for (const BdfFormat* format : bdfFormats()) {
        SCOPED_TRACE(format->name);
        if (format->import_entry.label) {
            EXPECT_TRUE(format->load);
            EXPECT_TRUE(import_ranks.insert(format->import_entry.rank).second);
            EXPECT_TRUE(import_keys.insert(format->import_entry.mnemonic).second);
            EXPECT_TRUE(format->import_entry.dialog_title && format->import_entry.pattern);
        }
        if (format->export_entry.label) {
            EXPECT_TRUE(format->save);
            EXPECT_TRUE(export_ranks.insert(format->export_entry.rank).second);
            EXPECT_TRUE(export_keys.insert(format->export_entry.mnemonic).second);
            EXPECT_TRUE(format->export_entry.dialog_title && format->export_entry.pattern);
        }
    }
    // Each labelled entry adds one distinct rank, so these are the numbers of menu entries. Adding
    // or removing an entry means changing the count here.
    EXPECT_EQ(import_ranks.size(), 7u);
    EXPECT_EQ(export_ranks.size(), 12u);
}

TEST(FormatTable, WritersRefuseWhatTheyCannotHoldBeforeWriting) {
    BdfFontPtr proportional = loadBdfFile(kFixtures + "/bdf/dejavuserif-12-4bpp.bdf");
    ASSERT_TRUE(proportional);
    BdfFormatOptions options;
    // The exact text also shows that nothing was written, since saved would otherwise add its
    // remark to the end.
    EXPECT_EQ(saved(BDF_FORMAT_PSF, *proportional, options),
              "!Unable to export as PSF: the font is proportional; PSF holds character-cell and "
              "monowidth fonts only.");
    EXPECT_EQ(saved(BDF_FORMAT_PCF, *proportional, options).rfind("!PCF fonts hold 1-bit", 0), 0u);

    // A small character-cell font with codes 65 and 66 only, so the range checks below are reached
    // and not cut short by the refusal of proportional fonts.
    BdfFontPtr cell = loadBdfText(
        "STARTFONT 2.1\nFONT -x-y-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
        "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 2\n"
        "STARTCHAR A\nENCODING 65\nSWIDTH 750 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
        "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\n"
        "STARTCHAR B\nENCODING 66\nSWIDTH 750 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
        "18\n18\n18\n18\n18\n18\n18\n18\nENDCHAR\nENDFONT\n");
    ASSERT_TRUE(cell);
    // The values are a range in use, its first code and its last. Code 65 does have a glyph, so it
    // is the one-code range itself that is refused.
    options.psf = {true, 65, 65};
    EXPECT_EQ(saved(BDF_FORMAT_PSF, *cell, options),
              "!Unable to export as PSF: the range 65-65 holds a single code.");
    // Both glyphs lie below 100, so the range is well formed but selects nothing.
    options.psf = {true, 100, 200};
    EXPECT_EQ(saved(BDF_FORMAT_PSF, *cell, options),
              "!Unable to export as PSF: no encoded glyph in the range 100-200.");
    // The map-only writer writes text whatever the PSF mode says.
    options.psf = {};
    options.font.psf_flags = BDF_PSF_FONT;
    const std::string map = saved(BDF_FORMAT_UNICODE_MAP, *cell, options);
    EXPECT_NE(map.find("0x41"), std::string::npos) << map;
    // With the same options that gave the map as text, the PSF writer gives a binary font,
    // recognised by its opening bytes.
    EXPECT_EQ(saved(BDF_FORMAT_PSF, *cell, options).substr(0, 4), "\x72\xb5\x4a\x86");

    // What a descriptor writes is what its writer writes.
    EXPECT_EQ(saved(BDF_FORMAT_BDF, *cell, options), writeBdfText(*cell, &options.font));
    std::vector<std::string> notes;
    // The expected string needs its explicit length: it begins with a zero byte, and without the 4
    // it would be empty.
    EXPECT_EQ(saved(BDF_FORMAT_OTB, *cell, options, &notes).substr(0, 4),
              std::string("\0\1\0\0", 4));
}

TEST(FormatTable, TheHexWriterPassesOnWhyItRefusesAFont) {
    // Glyphs taller than HEX's 16 rows.
    std::string text =
        "STARTFONT 2.1\nFONT tall\nSIZE 20 75 75\nFONTBOUNDINGBOX 8 20 0 0\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 20\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR A\nENCODING 65\nSWIDTH 750 0\nDWIDTH 8 0\nBBX 8 20 0 0\nBITMAP\n";
    // One row of bitmap for each of the 20 rows declared in BBX; eight pixels fit in the two hex
    // digits.
    for (int row = 0; row < 20; ++row) text += "FF\n";
    text += "ENDCHAR\nENDFONT\n";
    BdfFontPtr font = loadBdfText(text);
    ASSERT_TRUE(font);
    // Makes sure the tall glyph survived loading, so that the refusal is about its height and not
    // about an empty font.
    ASSERT_EQ(font->glyphs.size(), 1u);
    const std::string written = saved(BDF_FORMAT_HEX, *font, BdfFormatOptions());
    ASSERT_EQ(written.substr(0, 1), "!") << written;
    EXPECT_EQ(written.find("(and bytes written)"), std::string::npos) << written;
    // The "!" counts as one character, so the reason itself must have at least ten. A failure with
    // an empty reason would not pass.
    EXPECT_GT(written.size(), 10u);
}

}  // namespace
