// The table of font formats: one descriptor per format, as a font driver
// records what it reads and writes.  The converter's inputs and outputs,
// the editor's open-by-content path and its Import and Export menus and
// dialogs are all made from it.
//
// Every reader has the same shape (whole decompressed bytes, options,
// progress callback; one or more fonts and their messages), every writer
// too (an open file, the font, options, progress callback; a status with
// the reason).  A format's own choices travel in BdfFormatOptions.
//
// Adding a format: its reader/writer source and header in lib/formats/
// (with the descriptor, defined beside the code it calls), one line in
// bdfFormats() (format_table.cpp), its tests and its fuzz target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/io.h"
#include "core/model.h"
#include "core/result.h"

// PSF, C header and PNG chart output: the codes exported (what a PSF
// file holds is the BdfOptions' psf_flags).  Without a range, the font's
// encoded glyphs from first to last.
struct BdfPsfExportOptions {
    bool has_range = false;
    long first = 0;
    long last = 0;
};

// OpenType input: the face of a collection, the character map (platform
// and encoding; BDF_OTF_DEFAULT_MAP for the face's default) and whether
// the size was asked for (otherwise a font of one bitmap strike is read at
// that strike).  Resolutions of 0 in the BdfOptions become
// `default_resolution`.
struct BdfOtfImportOptions {
    long face_index = 0;
    int platform_id = -1;
    int encoding_id = -1;
    bool size_given = false;
    int32_t default_resolution = 75;
};

// Windows input: the font of the file to read, or every font (-1).
// `chosen` tells a choice from the default, which reads font 0 and says
// so when there are others.
struct BdfFntImportOptions {
    long font_index = 0;
    bool chosen = false;
};

// PNG output: a chart of the glyphs, or with `has_text` a specimen of
// `text` (UTF-8); each font pixel drawn `scale` pixels square.
struct BdfPngExportOptions {
    int32_t scale = 1;
    bool has_text = false;
    std::string text;
};

// What a reader or writer is told.
struct BdfFormatOptions {
    BdfOptions font = bdfDefaultOptions();
    // The file's name without directories ("lat1.cp"); it names the fonts
    // of formats that keep no name of their own and the messages.  Empty
    // for standard input.
    std::string file_name;
    // The folder of that file, for formats whose files name others beside
    // them (BMFont pages); empty when there is none to use (bytes from
    // memory): such formats then read and write no other file.
    std::string directory;
    // Keep the fonts that could be read when another font of the same file
    // cannot be read (Windows files of several fonts).
    bool keep_partial = false;
    BdfPsfExportOptions psf;
    BdfOtfImportOptions otf;
    BdfFntImportOptions fnt;
    BdfPngExportOptions png;
    // Which file a writer of several files per font (a chart's pages)
    // writes, from 0.
    size_t file_index = 0;
    // The program named in an SBIT metrics file.
    std::string generator;
};

// One font of a file: `suffix` tells the fonts of a multi-font file apart
// and extends the names written from them ("-16" for the fonts of a CP
// file, the point size for those of a Windows file); empty for a single
// font.
struct BdfLoadedFont {
    BdfFontPtr font;
    std::string suffix;
};

struct BdfLoadedFonts {
    std::vector<BdfLoadedFont> fonts;
    // Said about the file as a whole (other fonts it holds, fonts left
    // out), besides each font's own messages.
    std::vector<std::string> messages;
};

// How much of a file a probe of a format that streams looks at.
constexpr size_t BDF_PROBE_PREFIX = 65536;

// Recognises the (decompressed) bytes: 0 when they are not the format's;
// the highest score among the formats wins.  Formats with a magic number
// score 50 and more, guesses by size below.
using BdfFormatProbe = int (*)(std::span<const uint8_t> bytes);
// Reads the fonts; fails with the reason (to follow "Problem loading
// <noun> 'NAME': " when the format has a failure_noun; complete otherwise).
using BdfFormatLoad = BdfResult<BdfLoadedFonts> (*)(std::span<const uint8_t> bytes,
                                                    const BdfFormatOptions& options,
                                                    BdfCallback callback, void* client_data);
// Writes one font to `file`.  A font the format cannot hold is refused
// before anything is written, with the reason in full; a write error
// gives the system's reason.  `notes` (when given) receives what the file
// could not keep of the font.
using BdfFormatSave = BdfStatus (*)(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                                    BdfCallback callback, void* client_data,
                                    std::vector<std::string>* notes);

// Optional: whether the format can hold the font at all (its depth, its
// spacing, its glyphs), refused as the save refuses it; lets the editor
// refuse an export before a file is chosen.
using BdfFormatCheck = BdfStatus (*)(const BdfFont& font);

// Optional: reads the font from a sequential source, so that a large file
// need not be held whole.  A format that gives one recognises its content
// from the first BDF_PROBE_PREFIX bytes.
using BdfFormatStreamLoad = BdfResult<BdfLoadedFonts> (*)(BdfSource& source,
                                                          const BdfFormatOptions& options,
                                                          BdfCallback callback, void* client_data);
// Optional: how many files writing the font makes (a chart too tall for
// one image makes pages); each is written by `save` with its file_index.
// Without it, one.  A font the format cannot hold may be refused here.
using BdfFormatFileCount = BdfResult<size_t> (*)(BdfFont& font, const BdfFormatOptions& options);
// Optional: what a file holds (faces, fonts), as lines of text.
using BdfFormatList = BdfResult<std::string> (*)(std::span<const uint8_t> bytes,
                                                 const BdfFormatOptions& options);

// One font of a file that holds several, as a choice of them lists it.
struct BdfFontChoice {
    std::string name;  // "MS Sans Serif 10pt", "CP 850 8x16"
    // Ends the name the font is saved under: "10" makes helv.fon's font
    // helv10.bdf, "-850-16" ega.cpi's ega-850-16.bdf.
    std::string suffix;
    long glyph_count = 0;  // for one progress report over the fonts chosen
};
// Optional: the fonts of a file that offers a choice of them (the fonts of
// a Windows or CPI file), each read by `load` with BdfFormatOptions::fnt
// naming it.  Fails with the bare reason when the file holds none.
using BdfFormatChoices = BdfResult<std::vector<BdfFontChoice>> (*)(std::span<const uint8_t> bytes);

struct BdfFormat;

// An entry of the editor's Import or Export menu and the file dialog it
// opens.  Menus list their entries by `rank`.
struct BdfFormatMenuEntry {
    const char* label = nullptr;  // null: not in the menu
    char mnemonic = 0;
    const char* accelerator = nullptr;  // Xt translation syntax, or null
    const char* accelerator_text = nullptr;
    int rank = 0;
    // The dialog's title after the program's name and ": ", its file
    // pattern and (exports) the extension of the name it proposes.
    const char* dialog_title = nullptr;
    const char* pattern = nullptr;
    const char* extension = nullptr;
    // Another format whose files the import takes as well, recognised by
    // that format's probe on the file's first bytes (the console import
    // takes CPI files).
    const BdfFormat* also_reads = nullptr;
};

struct BdfFormat {
    const char* name = nullptr;         // short, stable: "PCF"
    const char* short_name = nullptr;   // another name the converter takes ("TTF"), or null
    const char* description = nullptr;  // for lists of inputs and outputs
    // Written files: the extensions that choose this writer, with the dot,
    // the first being the one proposed.  A fixed array, so that the
    // descriptors are constants, ready before any code runs.
    const char* save_extensions[2] = {};
    const char* save_description = nullptr;
    BdfFormatProbe probe = nullptr;
    BdfFormatLoad load = nullptr;
    BdfFormatSave save = nullptr;
    BdfFormatCheck check = nullptr;
    BdfFormatStreamLoad load_stream = nullptr;
    BdfFormatList list = nullptr;
    BdfFormatFileCount file_count = nullptr;
    // With `choices`, the editor's import asks which fonts to read in a
    // dialog titled after `choice_title` ("Windows": "Windows Font Select").
    BdfFormatChoices choices = nullptr;
    const char* choice_title = nullptr;
    // "console font": load failures read "Problem loading console font
    // 'NAME': reason"; null when the reasons are complete.
    const char* failure_noun = nullptr;
    BdfFormatMenuEntry import_entry = {};
    BdfFormatMenuEntry export_entry = {};
};

// Every format, inputs in the order their lists show them.
const std::vector<const BdfFormat*>& bdfFormats();

// The readable format whose probe scores highest for `bytes`, or null.
// `among` limits the choice to the formats named there when not empty.
const BdfFormat* bdfDetectFormat(std::span<const uint8_t> bytes,
                                 std::span<const char* const> among = {});

// The writers that a file name's extension chooses among `formats` (case
// does not matter; a compression extension after it is skipped: "x.pcf.gz"
// is PCF): none, one, or several when formats share the extension and the
// format must be named.
std::vector<const BdfFormat*> bdfFormatsForOutput(
    std::string_view path, std::span<const BdfFormat* const> formats = bdfFormats());

// The format with a writer called `name` or `short_name`, case not
// mattering ("pcf"), or null.
const BdfFormat* bdfFindOutputFormat(std::string_view name,
                                     std::span<const BdfFormat* const> formats = bdfFormats());

// The failure of `format` reading the file `file_name` as its users read
// it: "Problem loading console font 'lat1.cp': reason", or the reason as
// it stands.
std::string bdfLoadFailureText(const BdfFormat& format, const std::string& file_name,
                               const std::string& reason);
