// What the editor sends to the X server, counted by the byte-counting
// display (quorvin-bench-xcount) that DISPLAY names: the editor runs in
// this process, and every count is read after an XSync, so that all bytes
// sent before it have passed the counter.
//
//   page turn  Unifont in the font grid, paged through the pages that hold
//              glyphs; the base is the bytes of each page's glyph bitmaps
//              (as BDF stores them) plus one XSync round trip.
//   drag       a stroke across a 200 x 200 glyph in the glyph editor, one
//              cell per motion event, each event handled and synced.
//   undo/redo  of that stroke.
//
// With DUMP_DIRECTORY, the windows' pixels at fixed points (pages of
// Unifont, a selected range, gray 2- and 4-bit fonts, the glyph editor at
// several pixel sizes) are written there as raw XGetImage data, one file
// each, so that two builds can be compared byte for byte.
//
// usage: quorvin-bench-app-wire DIRECTORY UNIFONT.bdf COUNTER_FILE [DUMP_DIRECTORY]
// Prints lines "NAME VALUE", and "request NAME BYTES COUNT" for the
// requests of an average page turn of Unifont.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <X11/IntrinsicP.h>
#include <X11/Xutil.h>

#include "FontGrid/FontGrid.h"
#include "FontGrid/FontGridP.h"
#include "GlyphEdit/GlyphEdit.h"
#include "GlyphEdit/GlyphEditP.h"
#include "app_session.h"
#include "bdf.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/open.h"
#include "glyphed/glyph_editor.h"
#include "start/startup.h"

namespace {

// The proxy's counters: the total, then bytes and number of requests by
// opcode.
const volatile uint64_t* counter = nullptr;
constexpr size_t kCounters = 1 + 2 * 256;
std::string dump_dir;

Display* appDisplay() { return XtDisplay(appState.toplevel); }

// Bytes sent so far; the XSync that makes the count complete is one
// request of 4 bytes, left out.
uint64_t sentBytes() {
    XSync(appDisplay(), False);
    return *counter - 4;
}

// The bytes and numbers of requests by opcode so far.
std::vector<uint64_t> requestCounts() {
    XSync(appDisplay(), False);
    return std::vector<uint64_t>(counter + 1, counter + kCounters);
}

// The core requests a grid draws, by name; others by number.
std::string requestName(int opcode) {
    static const std::pair<int, const char*> names[] = {{2, "ChangeWindowAttributes"},
                                                        {12, "ConfigureWindow"},
                                                        {18, "ChangeProperty"},
                                                        {20, "GetProperty"},
                                                        {43, "GetInputFocus"},
                                                        {53, "CreatePixmap"},
                                                        {54, "FreePixmap"},
                                                        {55, "CreateGC"},
                                                        {56, "ChangeGC"},
                                                        {59, "SetClipRectangles"},
                                                        {60, "FreeGC"},
                                                        {61, "ClearArea"},
                                                        {62, "CopyArea"},
                                                        {63, "CopyPlane"},
                                                        {64, "PolyPoint"},
                                                        {65, "PolyLine"},
                                                        {66, "PolySegment"},
                                                        {67, "PolyRectangle"},
                                                        {69, "FillPoly"},
                                                        {70, "PolyFillRectangle"},
                                                        {72, "PutImage"},
                                                        {74, "PolyText8"},
                                                        {76, "ImageText8"}};
    for (const auto& [code, name] : names)
        if (code == opcode) return name;
    return "opcode-" + std::to_string(opcode);
}

// Handles everything pending (as pumpEditor does) and returns the bytes
// that sent, less the round trips the handling itself made.
uint64_t settle(uint64_t since) {
    pumpEditor();
    // pumpEditor syncs twice and sentBytes once more.
    return sentBytes() - since - 8;
}

void dumpWindow(const std::string& name, Window window) {
    if (dump_dir.empty()) return;
    XSync(appDisplay(), False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(appDisplay(), window, &a)) return;
    XImage* image = XGetImage(appDisplay(), window, 0, 0, unsigned(a.width), unsigned(a.height),
                              AllPlanes, ZPixmap);
    if (!image) return;
    std::string path = dump_dir + "/" + name + ".raw";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "%d %d\n", a.width, a.height);
        std::fwrite(image->data, 1, size_t(image->bytes_per_line) * unsigned(image->height), f);
        std::fclose(f);
    }
    XDestroyImage(image);
}

Window shellWindow(Widget w) {
    while (w && !XtIsShell(w)) w = XtParent(w);
    return w ? XtWindow(w) : None;
}

bool loadFont(const std::string& path) {
    // The font shown before goes without a question.
    if (FontEditor* fe = EditorAt(0)) XvorlFontGridSetModified(fe->font_grid, False);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    BdfFontPtr font = file ? bdfLoadFont(file, &appSettings.font_options, nullptr, nullptr).take()
                           : nullptr;
    if (file) std::fclose(file);
    if (!font) {
        std::fprintf(stderr, "app_wire: cannot load %s\n", path.c_str());
        return false;
    }
    InstallFont(0, path, font.release());
    pumpEditor();
    return true;
}

// A gray font of `bpp` bits: 128 glyphs of 12 x 12 in bands of every level.
std::string writeGrayFont(const std::string& dir, int bpp) {
    std::string path = dir + "/gray" + std::to_string(bpp) + ".bdf";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return "";
    const int side = 12, levels = 1 << bpp;
    std::fprintf(f,
                 "STARTFONT 2.3\nFONT -bench-gray-medium-r-normal--12-120-75-75-c-120-iso10646-1\n"
                 "SIZE 12 75 75 %d\nFONTBOUNDINGBOX 12 12 0 -2\nSTARTPROPERTIES 2\n"
                 "FONT_ASCENT 10\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 128\n",
                 bpp);
    for (int code = 0; code < 128; ++code) {
        std::fprintf(f,
                     "STARTCHAR g%d\nENCODING %d\nSWIDTH 1000 0\nDWIDTH 12 0\nBBX 12 12 0 -2\n"
                     "BITMAP\n",
                     code, code);
        for (int y = 0; y < side; ++y) {
            std::string row;
            unsigned bits = 0;
            int filled = 0;
            for (int x = 0; x < side; ++x) {
                unsigned v = unsigned((x + y + code) % levels);
                if ((x * 7 + y * 3 + code) % 5 == 0) v = 0;
                bits = (bits << bpp) | v;
                filled += bpp;
                if (filled == 8) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02X", bits);
                    row += hex;
                    bits = 0;
                    filled = 0;
                }
            }
            if (filled) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02X", bits << (8 - filled));
                row += hex;
            }
            std::fprintf(f, "%s\n", row.c_str());
        }
        std::fputs("ENDCHAR\n", f);
    }
    std::fputs("ENDFONT\n", f);
    std::fclose(f);
    return path;
}

// Glyph 65 of `side` x `side`: a frame and two crossing bars of ink, the
// rest empty for the stroke.
std::string writeLargeGlyphFont(const std::string& dir, int side) {
    std::string path = dir + "/large" + std::to_string(side) + ".bdf";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return "";
    std::fprintf(f,
                 "STARTFONT 2.1\nFONT -bench-wire-medium-r-normal--%d-%d-75-75-p-%d-iso10646-1\n"
                 "SIZE %d 75 75\nFONTBOUNDINGBOX %d %d 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT %d\n"
                 "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\n"
                 "SWIDTH 1000 0\nDWIDTH %d 0\nBBX %d %d 0 0\nBITMAP\n",
                 side, side * 10, side * 10, side, side, side, side, side, side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; x += 8) {
            unsigned byte = 0;
            for (int b = 0; b < 8 && x + b < side; ++b) {
                int px = x + b;
                bool ink = px < 2 || y < 2 || px >= side - 2 || y >= side - 2 ||
                           std::abs(px - side / 3) < 2 || std::abs(y - 2 * side / 3) < 2;
                if (ink) byte |= 0x80u >> b;
            }
            std::fprintf(f, "%02X", byte);
        }
        std::fputc('\n', f);
    }
    std::fputs("ENDCHAR\nENDFONT\n", f);
    std::fclose(f);
    return path;
}

// The bytes of the BDF bitmaps of the glyphs on the grid's current page.
uint64_t pageBitmapBytes(Widget grid) {
    auto fw = reinterpret_cast<XvorlFontGridWidget>(grid);
    long first = fgridView(fw)->first_code, last = first + fw->fgrid.cells_per_page - 1;
    const std::vector<BdfGlyph>& glyphs = fgridViewGlyphs(fw);
    uint64_t bytes = 0;
    for (size_t i = bdfLowerBound(glyphs, first); i < glyphs.size() && glyphs[i].encoding <= last;
         ++i)
        bytes += glyphs[i].bitmap.size();
    return bytes;
}

void pageTurns(const std::string& unifont) {
    if (!loadFont(unifont)) std::exit(1);
    Widget grid = EditorAt(0)->font_grid;
    auto fw = reinterpret_cast<XvorlFontGridWidget>(grid);
    // The pages that hold glyphs, in the Basic Multilingual Plane.
    long pages = std::min<long>(fgridMaxPage(fw) + 1, 0x10000 / fw->fgrid.cells_per_page);
    uint64_t bytes = 0, base = 0, most = 0;
    long turned = 0;
    std::vector<uint64_t> by_request(2 * 256, 0);
    for (long page = 0; page < pages; ++page) {
        XvorlFontGridGotoPage(grid, page);
        uint64_t glyph_bytes = pageBitmapBytes(grid);
        if (glyph_bytes == 0) continue;
        XvorlFontGridGotoPage(grid, page > 0 ? page - 1 : page + 1);
        std::vector<uint64_t> requests_before = requestCounts();
        uint64_t before = sentBytes();
        XvorlFontGridGotoPage(grid, page);
        uint64_t sent = settle(before);
        std::vector<uint64_t> requests_after = requestCounts();
        for (size_t i = 0; i < by_request.size(); ++i)
            by_request[i] += requests_after[i] - requests_before[i];
        bytes += sent;
        most = std::max(most, sent);
        base += glyph_bytes + 4;  // and one XSync
        ++turned;
    }
    std::printf("page_turns %ld\n", turned);
    std::printf("page_turn_bytes %.0f\n", double(bytes) / double(turned));
    std::printf("page_turn_bytes_most %llu\n", (unsigned long long)most);
    std::printf("page_turn_base %.0f\n", double(base) / double(turned));
    for (int opcode = 0; opcode < 256; ++opcode)
        if (by_request[opcode])
            std::printf("request %s %.1f %.2f\n", requestName(opcode).c_str(),
                        double(by_request[opcode]) / double(turned),
                        double(by_request[256 + opcode]) / double(turned));
    // Pixels: a few pages, and a selected range.
    Window shell = shellWindow(grid);
    for (long code : {0x0000L, 0x0400L, 0x3000L, 0x4E00L, 0xAC00L, 0xFF00L}) {
        XvorlFontGridGotoCode(grid, code);
        pumpEditor();
        char name[32];
        std::snprintf(name, sizeof name, "unifont-%04lX", code);
        dumpWindow(name, shell);
    }
    XvorlFontGridGotoCode(grid, 0x0041);
    fgridSelectRange(fw, 0x0045, 0x0063);
    pumpEditor();
    dumpWindow("unifont-selected", shell);
}

void grayFonts(const std::string& dir) {
    for (int bpp : {2, 4}) {
        if (!loadFont(writeGrayFont(dir, bpp))) std::exit(1);
        Widget grid = EditorAt(0)->font_grid;
        auto fw = reinterpret_cast<XvorlFontGridWidget>(grid);
        XvorlFontGridGotoPage(grid, 0);
        uint64_t before = sentBytes();
        XvorlFontGridGotoPage(grid, 1);
        XvorlFontGridGotoPage(grid, 0);
        std::printf("gray%d_page_bytes %llu\n", bpp, (unsigned long long)(settle(before) / 2));
        dumpWindow("gray" + std::to_string(bpp), shellWindow(grid));
        fgridSelectRange(fw, 3, 20);
        pumpEditor();
        dumpWindow("gray" + std::to_string(bpp) + "-selected", shellWindow(grid));
    }
}

void sendButton(Widget w, int type, int x, int y) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = XtDisplay(w);
    e.xbutton.window = XtWindow(w);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    e.xbutton.time = CurrentTime;
    e.xbutton.same_screen = True;
    XtDispatchEvent(&e);
}

void sendMotion(Widget w, int x, int y) {
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.display = XtDisplay(w);
    e.xmotion.window = XtWindow(w);
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.state = Button1Mask;
    e.xmotion.time = CurrentTime;
    e.xmotion.same_screen = True;
    XtDispatchEvent(&e);
}

void glyphEditor(const std::string& dir) {
    if (!loadFont(writeLargeGlyphFont(dir, 200))) std::exit(1);
    Widget grid = EditorAt(0)->font_grid;
    XvorlFontGridGotoCode(grid, 65);
    XvorlFontGridCallbackStruct cb{};
    XvorlFontGridGetSelectionInfo(grid, &cb);
    cb.reason = XVORL_FG_ACTIVATE;
    XtCallCallbacks(grid, XmNactivateCallback, &cb);
    pumpEditor();
    GlyphEditor* ge = GlyphEditorAt(0);
    if (!ge) {
        std::fprintf(stderr, "app_wire: no glyph editor\n");
        std::exit(1);
    }
    Widget w = ge->editor;
    Window shell = shellWindow(w);
    int pixel_size = XvorlGlyphEditPixelSize(w);
    int pitch = pixel_size + 4;
    // The cells visible in the scrolled window: the stroke stays inside.
    auto gw = reinterpret_cast<XvorlGlyphEditWidget>(w);
    Widget clip = XtParent(w);
    int margin = geditMargin(gw);
    int first_column = std::max(0, (-w->core.x - margin) / pitch + 1);
    int first_row = std::max(0, (-w->core.y - margin) / pitch + 1);
    int columns = std::min(200 - first_column, int(clip->core.width) / pitch - 2);
    int rows = std::min(200 - first_row, int(clip->core.height) / pitch - 2);
    auto centre = [&](int c, int r, int* x, int* y) {
        *x = margin + (first_column + c) * pitch + 2 + pixel_size / 2;
        *y = margin + (first_row + r) * pitch + 2 + pixel_size / 2;
    };
    dumpWindow("gedit-start", shell);
    int x, y;
    centre(0, 0, &x, &y);
    sendButton(w, ButtonPress, x, y);
    pumpEditor();
    // One cell to the right and down each event: a diagonal stroke.
    int steps = std::min(columns, rows) - 1;
    uint64_t total = 0, most = 0;
    int events = 0;
    for (int i = 1; i <= steps; ++i) {
        centre(i, i, &x, &y);
        uint64_t before = sentBytes();
        sendMotion(w, x, y);
        uint64_t sent = settle(before);
        total += sent;
        most = std::max(most, sent);
        ++events;
    }
    sendButton(w, ButtonRelease, x, y);
    pumpEditor();
    std::printf("glyph_pixel_size %d\n", pixel_size);
    std::printf("drag_events %d\n", events);
    std::printf("drag_event_bytes %.0f\n", double(total) / std::max(events, 1));
    std::printf("drag_event_bytes_most %llu\n", (unsigned long long)most);
    dumpWindow("gedit-stroke", shell);
    uint64_t before = sentBytes();
    XvorlGlyphEditUndo(w);
    std::printf("undo_bytes %llu\n", (unsigned long long)settle(before));
    dumpWindow("gedit-undone", shell);
    before = sentBytes();
    XvorlGlyphEditRedo(w);
    std::printf("redo_bytes %llu\n", (unsigned long long)settle(before));
    dumpWindow("gedit-redone", shell);
    for (int size : {1, 3, 8, 20}) {
        XvorlGlyphEditSetPixelSize(w, size);
        pumpEditor();
        dumpWindow("gedit-zoom" + std::to_string(size), shell);
        XvorlGlyphEditUndo(w);
        pumpEditor();
        dumpWindow("gedit-zoom" + std::to_string(size) + "-undone", shell);
        XvorlGlyphEditRedo(w);
        pumpEditor();
    }
    SetUpdateItems(ge, false);
    CloseGlyphEditor(0);
    pumpEditor();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DIRECTORY UNIFONT.bdf COUNTER_FILE [DUMP_DIRECTORY]\n",
                     argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    int fd = open(argv[3], O_RDONLY);
    void* mapped = fd < 0
                       ? MAP_FAILED
                       : mmap(nullptr, kCounters * sizeof(uint64_t), PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "app_wire: cannot map the counter %s\n", argv[3]);
        return 2;
    }
    counter = static_cast<const volatile uint64_t*>(mapped);
    if (argc > 4) dump_dir = argv[4];
    static char name[] = "quorvin";
    static char* args[] = {name, nullptr};
    int nargs = 1;
    InitializeQuorvin(&nargs, args);
    CreateFontEditor(appState.toplevel, nullptr, true);
    XtRealizeWidget(appState.toplevel);
    pumpEditor();
    pageTurns(argv[2]);
    grayFonts(dir);
    glyphEditor(dir);
    return 0;
}
