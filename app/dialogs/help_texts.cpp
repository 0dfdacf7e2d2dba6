// The texts of the help topics.  Each paragraph is one line: the help
// window wraps it at its width.  The texts are plain ASCII, which every
// font of the text widget can show.
#include <X11/keysym.h>

#include <string>

#include "dialogs/help.h"
#include "quorvin_version.h"

namespace {

// Holds the words of the help window as string constants and hands them out as one table of
// topics. HelpTopics pairs each constant with a menu label and a mnemonic; ShowHelp takes a
// position in that table, so its order ties menu and window together. The constants are raw
// literals, taken character for character: a line break in the source is a line break in the text,
// and a text ends at the first closing parenthesis followed directly by a double quote. The text
// here starts with a comma, since HelpTopics puts the program name and version in front of it.
constexpr const char kAboutText[] = R"(, released in December 2026.

quorvin edits bitmap fonts in the Glyph Bitmap Distribution Format (BDF 2.1) on the X Window System, with the Motif toolkit.

Its main features:

* Several fonts open at once, each in a font editor window of its own (Editors menu).

* Cut, copy and paste of glyphs between fonts, also between quorvin programs running at the same time, and of bitmaps between glyph editors.

* Metrics corrections when a font is read: what was corrected is listed in View > Messages.

* XLFD font names made from the font's properties, the name updated from the properties and the properties updated from the name (Edit > Font Name).

* Editors for the font's properties (Edit > Properties) and comments (Edit > Comments).

* Unencoded glyphs are kept, shown and edited (View > Unencoded).

* Glyph codes shown in octal, decimal or hexadecimal (View > Code Base).

* This built-in help.

* Imports: TeX PK and GF fonts, console fonts (PSF1, PSF2, CP codepage files, DOS CPI files, raw VGA/EGA dumps, Sun vfont), GNU Unifont HEX and hexdraw files, fonts of the X server, Windows FNT and FON fonts (also those inside EXE and DLL files), OpenType and TrueType fonts and collections.

* Exports: PSF2 console fonts, with or without their Unicode table or with the table alone as a text map, HEX and hexdraw fonts, OpenType bitmap fonts (.otb), PCF fonts, Windows fonts (.fon) and C headers of Adafruit GFX fonts.

* Gray fonts with 2 or 4 bits per pixel beside the usual 1-bit fonts.
)";

// The codes given for -g are one and the same glyph in different spellings: 0x41 is 4 * 16 + 1 =
// 65, and octal 101 is 64 + 1 = 65. Their backslashes stand as typed because the literal is raw;
// in an ordinary literal \x41 would turn into the letter A. The option lines follow one another
// with a single line break, so each starts a line of its own without the blank line that parts the
// paragraphs. The name in parentheses is the X resource, not the key of kConfigurationText: -hres
// goes with fontHorizontalResolution here and horizontal_resolution there.
constexpr const char kProgramText[] = R"(quorvin [X toolkit options] [options] [font ...]

Each BDF font named on the command line opens in a font editor window of its own; several fonts may be named. Without a font one editor with an empty font opens. Fonts compressed with gzip, xz, bzip2 or zstd are read as well. The first window is the primary one: its File > Exit ends the program; the other windows are closed with File > Close and come back through the Editors menu.

By default the program keeps the comments and the unencoded glyphs of the fonts it reads and corrects their metrics (extra rows or columns in a glyph's bitmap, a missing device width, a font box that does not match the glyphs, a wrong glyph count). A font that had to be corrected opens marked [modified], and View > Messages lists what was changed. The options -nm, -nu and -nc turn this off.

The program takes the X toolkit's options (-display, -geometry, -xrm, ...) and these. Each sets an X resource of the class Quorvin (named in parentheses), whose default comes from the configuration file:

-nm: no metrics corrections while reading fonts (noMetricsCorrections).
-nu: unencoded glyphs are dropped while reading (noUnencodedGlyphs).
-nc: comments are dropped while reading (noComments).
-np: character-cell glyphs are not padded to the font box when written (padCharacterCells).
-bp: paging does not skip blank pages (skipBlankGlyphPages).
-ps points: point size of new fonts (fontPointSize).
-hres dpi: horizontal resolution of new fonts (fontHorizontalResolution).
-vres dpi: vertical resolution of new fonts (fontVerticalResolution).
-res dpi: both resolutions; wins over -hres and -vres (fontResolution). Without any resolution the screen's is used.
-sp spacing: spacing of new fonts: proportional, monowidth or charactercell; the first letter counts (fontSpacing).
-ed: no "Really Exit?" question at exit (reallyExitDialog).
-im: pasting inserts glyphs instead of overwriting them (gridOverwriteMode).
-bpp bits: bits per pixel of new fonts, 1, 2 or 4; another value is reported and replaced by 1 (bitsPerPixel).
-eol type: line ends of written files: dos, mac or unix (eolType).
-g code: the glyph selected when a font opens, written as 0x41, U+0041, \x41 or \u0041 (hexadecimal), \d65 (decimal), \o101 or 0101 (octal) (initialGlyph).
-pb: no progress dialog; long operations show the watch cursor instead (progressBar).
-cb base: code base of the cell labels: octal, decimal or hexadecimal (codeBase).
-h, -help, --help: print the options and exit; no X display is needed.
-version, --version: print the version and exit.
)";

constexpr const char kFontGridText[] = R"(A font editor window shows one font. At its top:

Font: the font's name. Typing in the field renames the font.

Glyph: the name, code, ascent, descent, right and left bearing of the selected glyph, or the first and last code of a selected range. A code is followed by its two bytes in parentheses.

First Page, Previous Page, Next Page, Last Page: page through the font. Paging skips pages without glyphs unless that is turned off (-bp, skip_blank_pages); Previous Page or Next Page pressed with Shift held turns the skipping over, and it stays so.

Page: type a page number and Return to go there. Code: type a code in the code base shown and Return to go to its page and select it.

Below is the grid of glyph cells. Each cell shows its code above the glyph. The label of a glyph changed since the font was read or last saved is shown inverted. A cell that holds a glyph has a double frame around its label.

Glyphs are carried through the FONTGRID_CLIPBOARD, an X selection shared by every font editor of every quorvin program running on the display: copy in one editor and paste in another, also of another program.

MENUS

File menu:

New (Ctrl+N): opens a new editor with an empty font.

Open (Ctrl+O): reads a BDF font into this editor; a modified font is offered for saving first.

Save (Ctrl+S): writes the font to its file; the previous version is kept as FILE.BAK unless make_backups is off. Save is available while the font is modified.

Save As (Ctrl+W): writes the font to a file chosen in the file dialog.

Import > PK/GF Font (Ctrl+K), Console Font (Ctrl+L), Windows Font (Ctrl+B), TrueType Font (Ctrl+Y), HEX Font, Hexdraw Font, BMFont, Server Font (Ctrl+G): read a font of another format into this editor, replacing its font once the new one has been read (a modified font is offered for saving first). A BMFont descriptor (.fnt, in its text, XML, JSON or binary form) reads its PNG pages from its own folder. The editor then takes a name ending in .bdf beside the imported file; a font of the server stays unnamed.

Export > PSF (Ctrl+F): writes a PSF2 console font, with or without its Unicode table, or the table alone as a text map; a selected range limits the glyphs. Export > HEX: writes a HEX font, Export > Hexdraw the same glyphs drawn in '-' and '#'. Export > BMFont writes a text .fnt descriptor and its page NAME_0.png beside it, white glyphs on transparent. Export needs encoded glyphs.

File > Open also reads PCF fonts, the compiled format of the X server, and File > Export > PCF writes one. A PCF font read takes the name ending in .bdf beside its file, as an imported font does; Save writes BDF there and leaves the PCF file alone.

File > Export > OpenType Bitmap writes the font as an OpenType font that holds only bitmaps (.otb).

File > Export > C Header (Adafruit GFX) writes the font as a C header (.h) for the Adafruit GFX library of microcontroller displays: the glyphs of the codes from the first to the last encoded glyph or of the selected range, codes without a glyph as empty glyphs, one bit deep (a gray font's every inked pixel is set), named after the font's family and pixel size.

File > Export > WOFF2 Web Font and WOFF 1.0 Web Font write the font as a web font (.woff2, .woff): its TrueType form with pixel outlines and the bitmap strike, compressed. HTML Specimen Page writes a page (.html) that carries the WOFF2 and shows the font at 1, 2 and 3 times its pixel size, with its name, glyph count and properties.

Exit (Ctrl+F4) in the first window ends the program, asking about modified fonts and glyphs; Close (Ctrl+F4) in the others hides the window, asking about its modified font. The accelerator is set with close_accelerator and close_accelerator_text.

Edit menu:

Edit > Undo (Alt+BackSpace) takes back the last change of the font, and Redo (Shift+Alt+BackSpace) makes it again.

Copy (Ctrl+C): copies the selected glyphs to the clipboard.

Cut (Ctrl+X): copies the selected glyphs and removes them from the font.

Paste (Ctrl+V): puts the clipboard's glyphs at the selected cell, replacing the glyphs there (or shifting them up when the grid is in insert mode).

Overlay (Ctrl+Shift+V): adds the clipboard's glyphs to those at the selected cell, pixel by pixel.

Insert (Ctrl+Meta+V): inserts the clipboard's glyphs at the selected cell; the glyphs from there on move up.

Properties (Ctrl+P): the font's properties, or every known property definition, with name, type and value; Update adds or changes a property, Delete removes one.

Comments (Ctrl+M): edits the font's comment text.

Font Info (Ctrl+I): the number of encoded and unencoded glyphs; the default character, device width, font ascent and descent, resolutions and spacing, which can be changed.

Font Name > Make XLFD Name: gives a font without an XLFD name one made from its properties. Update Name From Properties, Update Properties From Name: bring the XLFD name and the properties in step, one from the other. Update Average Width: recomputes the average width of the glyphs in the name and the AVERAGE_WIDTH property.

Name Glyphs > Unicode Names, Adobe Names: rename the glyphs from the Unicode data file (name_file) or the Adobe glyph list (adobe_name_file) of the configuration. Name Glyphs > Unicode Values > uniXXXX, 0xUUUU, U+XXXX, \uXXXX: name every glyph after its code in that form.

Test Glyphs (Ctrl+Z): shows or hides the glyph test window. While it is open, every glyph selected in any font editor (with a click, or Ctrl+Return for the glyph at the cursor) is set at the end of its line, to see how the glyphs look together.

Compare With... (Ctrl+Shift+D): compares the font with a font file (of any format that quorvin-convert reads, recognised by its content), chosen in a file dialog. A window lists the glyphs changed, added, removed and moved to another code, then the properties and font values that differ, as quorvin-convert --diff finds them, the file's font being the old one. Selecting a line selects its glyph in the font grid and shows the two bitmaps side by side, the old one left, the row on the baseline marked _ and each row that differs *. Compare Again reads the file again.

Setup (Ctrl+T): the setup dialog (see Setup Dialog).

View menu:

Unencoded (Ctrl+E): shows the glyphs without a code; the item then reads Encoded and switches back.

Code Base > Octal, Decimal, Hexadecimal: the base of the cell labels and the codes shown.

Other Page (Ctrl+Shift+S): returns to the page shown before the last jump; repeated, it goes back and forth between two pages.

Vertical View (Ctrl+Q): the codes run down the columns; the item then reads Horizontal View and switches back.

Messages (Ctrl+A): what the reader corrected in the font; available when there is something to show.

Operations menu:

Translate Glyphs (Ctrl+D), Rotate Glyphs (Ctrl+R), Shear Glyphs (Ctrl+J), Embolden Glyphs (Ctrl+Shift+B): open a dialog that moves, rotates, shears or emboldens the selected glyphs or all glyphs of the font.

Editors menu:

New (Ctrl+N): a new editor with an empty font. Below it one item per editor, which brings that window up.

Help menu: the topics of this window.

KEYS AND BUTTONS IN THE GRID

Left button: selects a cell; dragging selects a range. Shift+left button: extends the selection to the cell.

Double click or Return: opens a glyph editor on the glyph.

Ctrl+Return: adds the selected glyph to the glyph test window.

Middle button: pastes at the cell pressed; Shift+middle button inserts; Ctrl+middle button overlays.

Right button: copies the selection to the clipboard.

Arrow keys: move the selected cell; Shift+arrow keys extend the selection. A number typed first repeats the move (5 Right moves five cells).

Home, End, Page Up, Page Down: first, last, previous and next page, the selection carried along; with Shift they extend the selection.

BackSpace, Delete: cut the selection. The Copy, Cut and Paste keys of Sun and Motif keyboards copy, cut and paste.

Tab, Shift+Tab: move the keyboard focus to the next or previous field.
)";

// Accelerators here belong to the glyph editor and differ from the font editor's in kFontGridText:
// Ctrl+Z is Undo here and Test Glyphs there, Ctrl+B is Update and Previous here and the Windows
// import there. A note that gives one of them has to make the window plain, as kPsfText does for
// Ctrl+F, which exports from the font editor and opens the Unicode mappings in the glyph editor.
// The rule of the first paragraph, that edits work on a copy until Update, carries over to other
// topics: the steps in kPsfText and kTipsText end with Update because of it.
constexpr const char kGlyphEditorText[] =
    R"(A double click or Return on a glyph cell opens a glyph editor window on a copy of the glyph. Changes reach the font only with File > Update.

At the top: Glyph Name, which can be edited; Encoding, the glyph's code in the font editor's code base (-1 for an unencoded glyph); Device Width, the advance width, which can be edited in proportional fonts only; Metrics, the width, height, ascent and descent of the glyph box.

The glyph is drawn magnified, one square per pixel, with the font box, the origin and the base line. The cap height and x height lines are drawn when show_cap_height and show_x_height are on (configuration file or Setup > Other Options). Above the glyph the pointer's position is shown, counted from the origin, with the pixel's color in gray fonts.

Bitmaps are carried through the GLYPHEDIT_CLIPBOARD, an X selection shared by all glyph editors of all quorvin programs on the display.

MENUS

File menu:

Update (Ctrl+S): writes the glyph back into the font. Update and Next (Ctrl+U), Update and Previous (Ctrl+B): the same, then the next or previous glyph.

Import XBM (Ctrl+I): reads an X bitmap file into the editor as a selection to be placed. Export XBM (Ctrl+O): writes the glyph as an X bitmap file.

Close (Ctrl+F4, see close_accelerator): closes the window, offering a modified glyph for Update.

Edit menu:

Undo (Ctrl+Z), Redo (Shift+Ctrl+Z): take back the last change of the bitmap, and make it again.

Reload (Ctrl+L): throws the changes away and shows the glyph as it is in the font.

Resize BBX (Ctrl+R): changes the font box the editor works in: left and right bearing, ascent and descent.

Copy (Ctrl+C), Cut (Ctrl+X), Paste (Ctrl+V): the selected pixels to and from the clipboard. A paste arrives as a selection that can be moved.

Select All (Ctrl+A): selects the whole glyph.

Next Glyph (Ctrl+N), Previous Glyph (Ctrl+P): show the next or previous glyph of the font, offering a modified glyph for Update first.

Edit PSF Unicode Mappings (Ctrl+F): the Unicode mappings of the glyph (see PSF Font Notes); for fonts that are not proportional.

Operation menu:

Draw (Ctrl+D), Move (Ctrl+M), Copy (Ctrl+Y): the operation of the mouse buttons, as in the toolbox.

Rotate (Ctrl+T), Shear (Ctrl+E): open a dialog that rotates or shears the glyph, or the selection, by an angle. Embolden (Ctrl+H): emboldens the glyph.

View menu:

Zoom In (Ctrl++, also Ctrl+= and Ctrl with the keypad's +), Zoom Out (Ctrl+-, also with the keypad's -): a larger or smaller pixel size; the cell at the middle of the view stays there. The window stays within 90% of the screen: a glyph that does not fit scrolls, and a new glyph of another size starts from the configured pixel size, lowered until it fits.

OPERATIONS

Draw: the left button sets pixels in the current color, the middle button inverts them, the right button clears them; holding a button draws along the path.

Move and Copy: drag a rectangle to select pixels, then drag the selection to its new place; Move takes the pixels along, Copy leaves them where they were as well. A press outside the selection puts it down. The right button copies the selection to the clipboard; Shift+middle button pastes.

KEYS

The arrow keys, also those of the keypad: shift the selection, or the whole glyph, by one pixel.

9, 0: rotate the selection or the glyph by one degree, counter-clockwise or clockwise. - and =: flip horizontally or vertically.

Comma and period, or z and x: a lighter or darker drawing color in gray fonts.

BackSpace, Delete: cut the selection. Shift+Ctrl+Return: in Draw, inverts the pixel under the pointer.

Alt+BackSpace, Shift+Alt+BackSpace: undo and redo, as Ctrl+Z and Shift+Ctrl+Z.

THE TOOLBOX

Beside the glyph: a preview of the glyph at its real size; the three operations Draw, Move and Copy; buttons that flip horizontally and vertically, shear by up to 45 degrees, rotate by -90 and +90 degrees and by any angle; and eight buttons that shift the selection or the glyph by one pixel in their direction, repeating while they are held down. The line above the toolbox names the button under the pointer.

In gray fonts a strip of color cells follows, one per level (4 for 2-bit fonts, 16 for 4-bit fonts): clicking a cell chooses the drawing color.
)";

// Keys here are positive where their command-line options are negative: -nm answers to
// correct_metrics false, -nu to keep_unencoded false and -im to grid_overwrite_mode false. A
// resolution of 0 means not given: with resolution 0, horizontal_resolution 100 and
// vertical_resolution 0, a new font gets 100 dpi across and the screen's value down. The 20 color
// keys serve two palettes, color0 to color3 for the 4 levels of 2 bits and color4 to color19 for
// the 16 levels of 4 bits. The quoted warning stands in parentheses without ending the literal,
// because there the quote comes before the closing parenthesis.
constexpr const char kConfigurationText[] =
    R"(The settings that last from run to run are kept in the file .quorvinrc in the home directory. X resources and command-line options override them for one run. Setup > Save Setup rewrites the file with the current settings.

Each line holds a key and a value separated by blanks or tabs; empty lines and lines starting with # are ignored. A key counts as the first known name it begins with. A line that cannot be used is reported on standard error with its line number ("bdf: warning: ...") and skipped; the setting then stays as it was.

Value types: boolean, true for a value beginning with 1, t, T, y or Y or the word on, false for one beginning with 0, f, F, n or N or the word off; number, a whole decimal number, or hexadecimal after 0x, within the key's range; name, where the first letter counts; text, one word: a blank or a tab ends it. The property key takes a property name and a type: atom (a string), cardinal (a number of 0 or more) or integer.

The program's keys:

skip_blank_pages boolean: paging skips pages without glyphs (default true).

really_exit boolean: ask "Really Exit?" before the program ends (default true).

grid_overwrite_mode boolean: paste overwrites glyphs (true, the default) or inserts them.

generate_sbit_metrics boolean: write an SBIT metrics file (FONT.met) beside each saved font (default false).

make_backups boolean: keep the previous version of a saved file as FONT.BAK (default true).

show_cap_height boolean, show_x_height boolean: draw the cap height and x height lines in the glyph editor (default false).

power2 boolean: the grid's rows and columns are rounded down to powers of two (default true).

progress_bar boolean: show the progress dialog during long operations (default true); otherwise the watch cursor.

percentage_only boolean: the progress bar shows the percentage only (default false).

font_grid_horizontal boolean: codes run along the rows (true, the default) or down the columns.

resolution number: both resolutions of new fonts, 0 to 65535 (default 0: from horizontal_resolution, vertical_resolution or the screen).

pixel_size number: the size of a glyph pixel in the glyph editor, 2 to 100 (default 10).

close_accelerator text: the accelerator of Exit and Close, in translation syntax (default Ctrl<Key>F4).

close_accelerator_text text: its text in the menus (default Ctrl+F4).

code_base name: decimal, octal or hexadecimal for the cell labels (default hexadecimal).

name_file text, also unicode_name_file: the Unicode data file for Name Glyphs > Unicode Names (default none).

adobe_name_file text: the Adobe glyph list for Name Glyphs > Adobe Names (default none).

color0 to color19 number: the gray levels, 0 to 65535; color0 to color3 for 2-bit fonts, color4 to color19 for 4-bit fonts (set with Setup > Colors).

The keys of the font options:

correct_metrics boolean: correct the metrics of fonts read (default true).

keep_unencoded boolean: keep the unencoded glyphs of fonts read (default true).

keep_comments boolean: keep the comments of fonts read (default true).

pad_character_cells boolean: pad character-cell glyphs to the font box when writing (default true).

bits_per_pixel number: bits per pixel of new fonts, 1, 2 or 4 (default 1).

eol name: line ends of written files: unix, dos or mac (default unix).

point_size number: point size of new fonts, 1 to 65535 (default 12).

horizontal_resolution number, vertical_resolution number: resolutions of new fonts, 0 to 65535 (default 0: the screen's).

font_spacing name: spacing of new fonts: proportional, monowidth or charactercell (default proportional).

hint_opentype_glyphs boolean, also hint_truetype_glyphs: hint the glyphs of OpenType and TrueType fonts when they are imported (default true).

property name type: defines a property with its type for all fonts of the run, for example: property _MY_VERSION integer

generate_ranges: accepted and ignored.
)";

// When a setting takes effect is the part to keep exact: Update applies the changes in general,
// while the gray levels and the two progress settings act at once, and a change outlasts the run
// through Save Setup. The paste mode is narrower still, as Update gives it to the one editor the
// dialog was opened from. The labels are those of the dialog, not the keys of kConfigurationText,
// and the two can run opposite ways: Insert Mode corresponds to grid_overwrite_mode false.
// Defaults are left out here; kConfigurationText gives them, so a changed default needs no edit in
// this text.
constexpr const char kSetupText[] =
    R"(Edit > Setup (Ctrl+T) opens the setup dialog. Its changes take effect with Update; Save Setup writes them to the configuration file; Close leaves the dialog.

Font Grid Edit Options: Insert Mode or Overwrite Mode, what a paste does to the glyphs at the selected cell: in insert mode they move up to make room, in overwrite mode they are replaced. Update gives the mode to the editor the dialog was opened from.

Font Load/Save Options: Make Backups (the previous version of a saved file is kept as FONT.BAK), Correct Metrics, Keep Unencoded and Keep Comments (when fonts are read), Pad Character Cells (when fonts are written), and EOL, the line ends of written files: Unix (LF), DOS (CRLF) or Mac (CR).

New Font Size Options: the Point Size, Horizontal Resolution and Vertical Resolution of new fonts; the OpenType import renders at these as well.

New Font Spacing Options: Proportional, Monowidth or Character Cell, the spacing of new fonts.

New Font Bits Per Pixel: 1 bpp, 2 bpp or 4 bpp for new fonts. Colors opens the gray levels of 2- and 4-bit fonts, which change on the screen at once.

Other Options opens a second dialog: Hint Glyphs for the OpenType import; the Unicode and Adobe glyph name files (Browse chooses one); the glyph editor's Pixel Size and its Show Cap Height and Show X Height lines; Use Progress Bar and Percentage Only, which apply at once; and Generate SBIT Metrics File, which writes an SBIT metrics file (FONT.met) beside every saved font.
)";

// The name in the last paragraph is put together from the file's name without its extension, the
// point size and .bdf: helv.fon with a 10-point font gives helv, 10 and .bdf, so helv10.bdf. The
// number keeps sizes from one file apart, which would otherwise share the name helv.bdf. The
// dialog is the one behind ImportChosenFonts, and the text has to agree with its contract: a file
// of one font skips the list, and the first chosen font goes into the editor that asked. DOS CPI
// files use the same dialog with another suffix, as in ega-850-16.bdf; kPsfText covers them.
constexpr const char kWindowsText[] =
    R"(File > Import > Windows Font (Ctrl+B) reads Windows bitmap fonts: bare FNT files and the font resources of FON files, and of EXE and DLL files.

A file with one font is read at once. A file with several fonts shows a list of them, each with its face name, Italic when it is, its weight and point size. Select one or more and press Import, or press Import All for every font; Cancel reads none. The first font goes into the editor, each further one into a new editor, which the Editors menu shows.

Each font is named after the file and its point size, so helv.fon's 10-point font becomes helv10.bdf.
)";

// The three lists depend on one another: the face decides which platforms are offered, and the
// platform which encodings, so the steps are told in that order. Point size and resolution
// together settle the size in pixels, at 72 points to the inch: 12 points at 100 dpi come to 12 *
// 100 / 72, about 16.7 pixels. That is why the text names the settings of both, and why a font
// made only of strikes can be refused at one setting and read at another. The hinting key has a
// second spelling, hint_truetype_glyphs, which kConfigurationText lists.
constexpr const char kOpenTypeText[] =
    R"(File > Import > TrueType Font (Ctrl+Y) reads OpenType and TrueType fonts and collections (.otf, .ttf, .ttc), rendered by the FreeType library as 1-bit bitmaps.

A dialog lists the faces of the file by their full names. Choosing a face lists its platforms; choosing a platform lists its encodings, the character maps of that platform. Ok reads the face through the chosen map, one glyph per code; Cancel reads nothing.

The glyphs are rendered at the point size and the horizontal and vertical resolution of new fonts, which come from the configuration file (point_size, horizontal_resolution, vertical_resolution, resolution), the command line (-ps, -hres, -vres, -res) or the setup dialog. Hinting is on unless hint_opentype_glyphs or the setup's Hint Glyphs turns it off. A bitmap-only font can be read only at the size of one of its strikes.

The font gets the property _TTF_FONTFILE with the name of the file it came from, and the editor a name ending in .bdf.
)";

// Whether a glyph can keep its code's position depends on the size of the font: U+00E9 is 14 * 16
// + 9 = 233 and fits among 256 glyphs, code 300 needs a font of 512, and U+2500, which is 9472,
// lies beyond both. The two examples at the end of the mappings paragraph show the two kinds of
// entry: U+00E9 is one code for one character, while U+0041 U+030A is a single entry of two codes,
// a letter and its accent, that one glyph shows. The spaces make it a sequence; as two entries the
// same codes would be two separate characters.
constexpr const char kPsfText[] =
    R"(File > Import > Console Font (Ctrl+L) reads PSF1 and PSF2 console fonts with their Unicode tables, also compressed (gzip, xz, bzip2, zstd), beside CP codepage files, raw VGA/EGA dumps and Sun vfont files. A DOS CPI file (FONT, FONT.NT or DRFONT) lists every code page and size in the font selection dialog, to import one, some or all of them.

File > Export > PSF (Ctrl+F) writes PSF2 only, from a font with character-cell or monowidth spacing: at most 512 encoded glyphs, those of the selected range or of the whole font, each at its code's position where that fits in the font's 256 or 512 glyphs, with or without the Unicode table, or the table alone as a plain-text map.

A glyph has two kinds of Unicode mappings: single codes, each a character that the glyph shows, and sequences, several codes that the glyph shows together (a letter and a combining accent). A glyph without mappings is exported mapped to the character of its code in the font's charset: ISO10646 and ISO8859-1 codes as they stand, other charsets through iconv.

The mappings are edited in the glyph editor with Edit > Edit PSF Unicode Mappings (Ctrl+F), for fonts that are not proportional. The list shows one entry per mapping: Edit or a double click changes the selected entry, New adds one, Delete removes the selected one, and Apply takes the list; the font gets it with the glyph editor's Update. Write a code with the prefix U+ or 0x, as U+00E9 or 0xE9; write a sequence as its codes with spaces between them, as U+0041 U+030A.

The mappings travel with the glyphs through cut and paste, and are saved in the BDF file as comment lines inside the glyph's section, so a font read from PSF and saved as BDF exports its table again.

External mapping tables (files beside the font that map codes to Unicode) are not supported.
)";

// The widths are easiest to check with numbers. In a font box 16 pixels wide the narrow width is
// 8: a glyph with an advance of 8 and its ink in the left 8 columns is written narrow, and an
// advance of 9 makes it wide. In a box 24 or 32 wide a 1-bit glyph takes the least width that
// holds it, so an advance of 17 gives 24. The rows add up as 14 above the baseline and 2 below, 16
// together. In a font of another height a glyph 15 rows tall that stands on the baseline is
// therefore refused, although 15 is less than 16.
constexpr const char kHexText[] =
    R"(File > Export > HEX writes the font in the HEX format: one line per glyph, its code and its bitmap in hexadecimal.

HEX fonts have glyphs of two widths only, and the narrow width is half of the wide one, as 8 and 16 pixels, all 16 rows high. The wide width is the width of the font box. A glyph whose advance is no wider than half the font box and whose ink stays in that half is written at the narrow width, from the left half of its cell; any other glyph at the wide width. In a font box 24 or 32 pixels wide (a HEX font read with glyphs of those widths) each glyph of a 1-bit font is written at 8, 16, 24 or 32 pixels, the least that hold its advance and its ink. A font box 16 rows high is written as it is; the glyphs of a font of another height are placed with their baseline 2 rows above the bottom, as in GNU Unifont, and a font whose glyphs reach more than 14 rows above the baseline or 2 below it is refused. A font for HEX is therefore best drawn with its glyphs at the left edge of a font box twice as wide as its narrow glyphs.

File > Import > HEX Font reads a HEX font as GNU Unifont's hex2bdf makes a BDF font of it: 16 pixels, 14 rows above the baseline and 2 below, each glyph 8, 16, 24 or 32 pixels wide keeping its own width; codes past U+FFFF are kept unencoded with their codes. A line that cannot be read is left out and named in the messages. File > Import > Hexdraw Font reads the same glyphs drawn in rows of '-' and '#' under each code line, and File > Export > Hexdraw writes them so, as Unifont's hexdraw does.
)";

// The example SIZE 12 75 75 2 reads as 12 points, 75 by 75 dpi and 2 bits per pixel; without the
// last number it is a plain BDF line. Two bits give 2 * 2 = 4 levels and four bits 2 * 2 * 2 * 2 =
// 16, the blank one included. These counts return in other topics and have to agree: the toolbox
// strip in kGlyphEditorText has 4 or 16 cells, and kConfigurationText splits color0 to color19
// into 4 and 16. The keys for a lighter or darker color are repeated from kGlyphEditorText.
constexpr const char kColorText[] =
    R"(Beside the usual 1-bit fonts quorvin edits gray fonts with 2 or 4 bits per pixel: 4 or 16 levels from blank to black.

This is an extension of BDF: a fourth number at the end of the SIZE line gives the bits per pixel, as SIZE 12 75 75 2. Programs that read plain BDF do not know it.

Such fonts serve to make the bitmap strikes that OpenType fonts can carry beside their outlines, which keep their gray levels.

New fonts get the bits per pixel of the configuration (bits_per_pixel), the command line (-bpp) or the setup dialog. The levels are shown in the font grid and the glyph editor; the glyph editor's toolbox has a strip of color cells that choose the drawing color, and comma and period (or z and x) make it lighter or darker. The gray values of the levels are set with Setup > Colors and kept as color0 to color19 in the configuration file.
)";

// Gathers hints from other topics, so a change to one of these features has to be made here as
// well: Test Glyphs, typed counts, Shift on the page buttons, Other Page and Messages are also in
// kFontGridText, and backups in kConfigurationText. The first tip speaks of a proportional font
// for a reason: kGlyphEditorText lets Device Width be edited in such fonts only. A typed count
// repeats the move of the arrow key and is not a distance in codes: in a horizontal grid 16 cells
// wide, 16 Down goes sixteen rows, which is 16 * 16 = 256 codes.
constexpr const char kTipsText[] =
    R"(A blank glyph of a proportional font, such as the space, needs a width: open its cell in the glyph editor, type the width in the Device Width field and Update. The glyph has no pixels; the saved font carries it with that width and an empty bitmap, made when the font is written.

Edit > Test Glyphs (Ctrl+Z) opens the glyph test window: click glyphs in one or more font editors and see them set side by side on a common base line.

Typing a number before an arrow key moves by that many cells: 16 Down moves sixteen rows.

Pressing Next Page or Previous Page with Shift held turns the skipping of blank pages on or off.

Other Page (Ctrl+Shift+S) goes back and forth between two pages far apart.

Glyphs can be copied between two running quorvin programs: the clipboards are X selections.

View > Messages shows what was corrected when the font was read; a font that needed corrections opens marked [modified].

A saved font keeps its previous version as FONT.BAK; with make_backups false no backup is made.
)";

}  // namespace

// The way to the texts from outside, since the constants themselves are in an unnamed namespace.
// The table is built on the first call, and later calls return the same one. The span and the
// strings it leads to last until the program ends, so a caller may keep them without copying.
// ShowHelp counts in the returned order from 0: About is 0, Font Grid is 2 and Tips is 11, so with
// these 12 topics 11 is the last valid index.
std::span<const HelpTopic> HelpTopics() {
    // Static because the first table entry keeps a bare pointer into this string: a plain local
    // would be destroyed on return and leave About pointing at freed memory. Being const, it
    // cannot be changed later in a way that moves its buffer. It also has to stand before topics,
    // since statics in a function are initialized as control reaches them and the table calls
    // c_str() on it. The explicit std::string at the start makes the plus signs join strings; two
    // bare literals cannot be added.
    static const std::string about = std::string("quorvin ") + QUORVIN_VERSION + kAboutText;
    // The order is that of the Help menu and gives the index ShowHelp takes, so a topic put in the
    // middle shifts those after it: one inserted before Tips moves Tips from 11 to 12. The
    // mnemonic is the keysym of a letter found in the label in the same case, because Motif
    // underlines the first character that matches it. Color Notes therefore has the small o: XK_O
    // would find no capital O in that label to underline. Some labels are also quoted inside the
    // texts, Setup Dialog in kFontGridText and PSF Font Notes in kGlyphEditorText.
    static const HelpTopic topics[] = {
        {"About", XK_A, about.c_str()},
        {"The Program", XK_P, kProgramText},
        {"Font Grid", XK_F, kFontGridText},
        {"Glyph Editor", XK_G, kGlyphEditorText},
        {"Configuration File", XK_C, kConfigurationText},
        {"Setup Dialog", XK_S, kSetupText},
        {"Windows Font Notes", XK_W, kWindowsText},
        {"OpenType Font Notes", XK_T, kOpenTypeText},
        {"PSF Font Notes", XK_P, kPsfText},
        {"HEX Font Notes", XK_H, kHexText},
        {"Color Notes", XK_o, kColorText},
        {"Tips", XK_i, kTipsText},
    };
    // The array converts to a span that carries its own length, so a new entry is counted without
    // a number to adjust elsewhere. No topic is copied; the span refers to the static table, which
    // is why returning it from a local scope works.
    return topics;
}
