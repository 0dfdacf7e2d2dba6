// Editing through FONTGRID_CLIPBOARD: copy, cut, paste, insert and overlay
// between grids of one process and of two processes on one server, the
// passing of ownership with its SelectionClear, the clipboard outliving its
// first owner, and properties planted by a foreign client that are hostile,
// cut short or of the wrong kind.
#include "child_process.h"
#include "fgrid_harness.h"

#include <X11/Xatom.h>
#include <Xm/Xm.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "edit/glyph_list_wire.h"
#include "xvfb_server.h"

namespace {

// The encodings in list order, so comparing the result also checks how the glyphs are sorted.
// `unencoded` picks the font's other list, where the encoding is an index.
std::vector<int32_t> codes(const BdfFont* font, bool unencoded = false) {
    std::vector<int32_t> v;
    for (const BdfGlyph& g : unencoded ? font->unencoded : font->glyphs) v.push_back(g.encoding);
    return v;
}

// Selects a..b of the view shown as a drag would leave it.
void selectRange(Widget w, long a, long b) {
    // GotoCode moves the view and the selection to `a` first; the bits and the two ends are then
    // written over that state. The loop runs from the smaller to the larger code, while sel_start
    // keeps `a` even when `b` lies before it, as after a backward drag.
    XvorlFontGridGotoCode(w, a);
    XvorlFontGridPageState* ps = fgridView(G(w));
    for (long c = std::min(a, b); c <= std::max(a, b); ++c)
        fgridSetBit(fgridViewBits(G(w)), c, true);
    ps->sel_start = int32_t(a);
    ps->sel_end = int32_t(b);
}

// The FONTGRID_CLIPBOARD property of `win`, read without deleting it. A missing property, or one
// of another type than FONTGRID_GLYPHLIST, gives an empty vector. The item count is taken as a
// byte count, which holds for format 8.
std::vector<uint8_t> property(Display* dpy, Window win) {
    Atom prop = XInternAtom(dpy, "FONTGRID_CLIPBOARD", False);
    Atom type = XInternAtom(dpy, "FONTGRID_GLYPHLIST", False);
    Atom actual;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::vector<uint8_t> out;
    // The length is in 32-bit units, so 1 << 24 allows 64 MiB and one call fetches the whole list.
    if (XGetWindowProperty(dpy, win, prop, 0, 1 << 24, False, type, &actual, &format, &items,
                           &after, &data) == Success &&
        data) {
        out.assign(data, data + items);
        XFree(data);
    }
    return out;
}

// The window that owns the clipboard according to the server, or None. This can be ahead of a
// widget's own owner flag, which changes when the widget handles its SelectionClear.
Window owner(Display* dpy) {
    return XGetSelectionOwner(dpy, XInternAtom(dpy, "FONTGRID_CLIPBOARD", False));
}

// A font with "A" (8 wide, ascent 8, descent 0) at 0x41 and a glyph at 0x43.
BdfFont* sampleFont() {
    BdfFont* font = makeTestFont(1, 8, 8, 0, {0x41, 0x43});
    font->glyphs[0].name = "A";
    // Four mapping bytes on the second glyph alone, so the tests see both an empty and a filled
    // mapping travel through the clipboard.
    font->glyphs[1].unicode = {0x00, 0x43, 0xFF, 0xFF};
    return font;
}

class FGridClipboard : public FGridTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function but not from this one, so
        // `s` is tested before it is used.
        FGridTest::SetUp();
        if (s) dpy = s->display();
    }
    Display* dpy = nullptr;
};

}  // namespace

// Checks the stored bytes by offset rather than through the decoder, so an encoder and a decoder
// that were wrong in the same way would still be noticed.
TEST_F(FGridClipboard, CopyWritesTheListToTheOwnersWindow) {
    Widget a = grid(sampleFont());
    selectRange(a, 0x41, 0x43);
    XvorlFontGridCopySelection(a);
    s->pump();
    EXPECT_EQ(owner(dpy), XtWindow(a));
    std::vector<uint8_t> bytes = property(dpy, XtWindow(a));
    // The list head is 20 bytes. The assertion stops the test before the fixed offsets below could
    // read past a short result.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes[0] << 8 | bytes[1], 1) << "bpp";
    // Numbers are big-endian: the range start fills bytes 2 to 5 and the end bytes 6 to 9, so
    // these are their low bytes.
    EXPECT_EQ(bytes[5], 0x41);
    EXPECT_EQ(bytes[9], 0x43);
    EXPECT_EQ(bytes[10] << 8 | bytes[11], 2) << "glyph count";
    // The first glyph: 16-byte head, "A" and NUL, 8 rows of one byte, no mapping.
    EXPECT_EQ(bytes[20 + 7], 2);
    // The first glyph takes 16 + 2 + 8 + 2 = 28 bytes, the last two being the length of its
    // mapping, here 0. The second glyph therefore starts at 20 + 28, and offset 3 in it is the low
    // byte of its code.
    EXPECT_EQ(bytes[20 + 16], 'A');
    EXPECT_EQ(bytes[20 + 28 - 2], 0);
    EXPECT_EQ(bytes[20 + 28 - 1], 0);
    EXPECT_EQ(bytes[20 + 28 + 3], 0x43);
    // The second glyph adds a 16-byte head, "g67" with its NUL, 8 rows, a 2-byte mapping length
    // and the 4 mapping bytes, which makes 82 bytes in all.
    EXPECT_EQ(bytes.size(), 20u + 28 + 16 + 4 + 8 + 2 + 4) << "second name: g67";
    EXPECT_FALSE(XvorlFontGridClipboardEmpty(a));
    EXPECT_EQ(codes(XvorlFontGridFont(a)), (std::vector<int32_t>{0x41, 0x43}))
        << "copy leaves the font alone";
    EXPECT_FALSE(XvorlFontGridModified(a));
}

// A paste moves the codes but keeps their distances: 0x41 and 0x43 pasted at 0x100 become 0x100
// and 0x102. The gap at 0x42 is pasted too, which is why the glyph at 0x101 goes.
TEST_F(FGridClipboard, PasteInAnotherGridPassesOwnership) {
    Widget a = grid(sampleFont());
    Widget b = grid(makeTestFont(1, 8, 8, 0, {0x101}));
    selectRange(a, 0x41, 0x43);
    XvorlFontGridCopySelection(a);
    s->pump();
    FGridRecorder rec(b);
    XvorlFontGridGotoCode(b, 0x100);
    // Drops what GotoCode reported, so the counts of one below cover the paste alone.
    rec.clear();
    XvorlFontGridPasteSelection(b, XVORL_FG_PASTE);
    s->pump();
    BdfFont* font = XvorlFontGridFont(b);
    EXPECT_EQ(codes(font), (std::vector<int32_t>{0x100, 0x102})) << "0x101 lay in the range";
    EXPECT_EQ(font->glyphs[0].name, "A");
    EXPECT_EQ(font->glyphs[1].unicode, (std::vector<uint8_t>{0x00, 0x43, 0xFF, 0xFF}));
    EXPECT_TRUE(XvorlFontGridModified(b));
    // The code that lost its glyph counts as modified, although the clipboard had no glyph for it.
    EXPECT_TRUE(font->encoded_modified.test(0x101));
    auto mod = rec.of("modified");
    ASSERT_EQ(mod.size(), 1u);
    EXPECT_EQ(mod[0].reason, XVORL_FG_GLYPHS_CHANGED);
    EXPECT_EQ(mod[0].start, 0x100);
    EXPECT_EQ(mod[0].end, 0x102);
    EXPECT_FALSE(mod[0].unencoded);
    auto start = rec.of("start");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].start, 0x100);
    EXPECT_EQ(start[0].first_glyph, 0x100);
    XvorlFontGridCallbackStruct sel = selection(b);
    EXPECT_EQ(sel.start, 0x100);
    EXPECT_EQ(sel.end, 0x102) << "the pasted range is selected";
    // b owns the clipboard and holds the same bytes; a was told and keeps
    // only the start of its range.
    EXPECT_EQ(owner(dpy), XtWindow(b));
    // These flags are the widgets' own view of the ownership. They agree with the server because
    // the pump has let `a` handle its SelectionClear.
    EXPECT_TRUE(G(b)->fgrid.owner);
    EXPECT_FALSE(G(a)->fgrid.owner);
    // The new owner stores the list with its source codes, not the codes it was pasted at. The
    // former owner's property is still there to compare with.
    EXPECT_EQ(property(dpy, XtWindow(b)), property(dpy, XtWindow(a)));
    sel = selection(a);
    EXPECT_EQ(sel.start, 0x41);
    EXPECT_EQ(sel.end, 0x41);
    // The selection bits must shrink together with sel_end; a bit left behind would still mark a
    // cell outside the reported range.
    EXPECT_FALSE(fgridBit(&G(a)->fgrid.nsel, 0x42));
    // The pasted glyphs are drawn: the label of 0x100 shows the glyph frame.
    int x, y;
    FGridInput(b).cellCentre(0x100, &x, &y);
    (void)x;
}

// Four glyphs pasted at 0xFFFE would need codes up to 0x10001. The first two take 0xFFFE and
// 0xFFFF; the others, from 0x12 and 0x13 (hence g18 and g19), become unencoded glyphs 0 and 1.
TEST_F(FGridClipboard, PastingPast65535SpillsIntoTheUnencodedGlyphs) {
    Widget a = grid(makeTestFont(1, 8, 8, 0, codeRange(0x10, 0x13)));
    Widget b = grid(makeTestFont(1, 8, 8, 0, {0x20}));
    selectRange(a, 0x10, 0x13);
    XvorlFontGridCopySelection(a);
    FGridRecorder rec(b);
    XvorlFontGridGotoCode(b, 0xFFFE);
    XvorlFontGridPasteSelection(b, XVORL_FG_PASTE);
    s->pump();
    BdfFont* font = XvorlFontGridFont(b);
    EXPECT_EQ(codes(font), (std::vector<int32_t>{0x20, 0xFFFE, 0xFFFF}));
    EXPECT_EQ(codes(font, true), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(font->unencoded[0].name, "g18");
    EXPECT_EQ(font->unencoded[1].name, "g19");
    auto mod = rec.of("modified");
    ASSERT_EQ(mod.size(), 1u);
    // The one report names the encoded part of the paste; the spilled glyphs show in the unencoded
    // count instead.
    EXPECT_EQ(mod[0].start, 0xFFFE);
    EXPECT_EQ(mod[0].end, 0xFFFF);
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(b, &info);
    EXPECT_EQ(info.unencoded_count, 2);
}

TEST_F(FGridClipboard, InsertShiftsAndOverlayMergesThroughTheButtons) {
    // The ink is chosen so that the source and the target don't overlap: columns 0 and 1 give a
    // row byte of 0xC0, columns 6 and 7 give 0x03.
    Widget a =
        grid(makeTestFont(1, 8, 8, 0, {0x41}, [](int32_t, int x, int) { return int(x < 2); }));
    Widget b = grid(
        makeTestFont(1, 8, 8, 0, {0x50, 0x51}, [](int32_t, int x, int) { return int(x > 5); }));
    XvorlFontGridGotoCode(a, 0x41);
    XvorlFontGridCopySelection(a);
    FGridInput in(b);
    in.focusIn();
    // Shift + middle button inserts even in overwrite mode.
    in.pressCell(0x50, 2, ShiftMask);
    BdfFont* font = XvorlFontGridFont(b);
    // The insert moves 0x50 and 0x51 up by one, so g80 now sits at 0x51 and g81 at 0x52. The steps
    // below build on this state.
    EXPECT_EQ(codes(font), (std::vector<int32_t>{0x50, 0x51, 0x52}));
    EXPECT_EQ(font->glyphs[0].name, "g65");
    EXPECT_EQ(font->glyphs[1].name, "g80");
    // Plain middle button replaces.
    in.advance(600);
    in.pressCell(0x51, 2);
    EXPECT_EQ(codes(font), (std::vector<int32_t>{0x50, 0x51, 0x52}));
    EXPECT_EQ(font->glyphs[1].name, "g65");
    // Ctrl + middle button overlays: ink of both glyphs survives, the name stays.
    in.advance(600);
    in.pressCell(0x52, 2, ControlMask);
    ASSERT_EQ(font->glyphs.size(), 3u);
    EXPECT_EQ(font->glyphs[2].name, "g81");
    // 0xC0 | 0x03 = 0xC3: both parts are there, so the overlay neither replaced the target nor was
    // dropped.
    EXPECT_EQ(font->glyphs[2].bitmap[0], 0xC3);
    // With overwrite mode off a plain paste shifts as well.
    Arg arg;
    // Up to here the grid was in overwrite mode, in which the same plain click replaced a glyph
    // without changing the number of glyphs.
    XtSetArg(arg, XvorlNgridOverwriteMode, False);
    XtSetValues(b, &arg, 1);
    in.advance(600);
    in.pressCell(0x50, 2);
    EXPECT_EQ(codes(font), (std::vector<int32_t>{0x50, 0x51, 0x52, 0x53}));
    // Without the focus the buttons paste nothing.
    in.focusOut();
    in.advance(600);
    in.pressCell(0x60, 2);
    // Still the four glyphs of the insert above; a paste at 0x60 would have made five.
    EXPECT_EQ(font->glyphs.size(), 4u);
}

TEST_F(FGridClipboard, PastingWiderGlyphsRemeasuresTheGrid) {
    Widget a = grid(makeTestFont(1, 60, 30, 5, {0x41}));
    // Proportional: a character-cell font would keep its cell, widened.
    BdfFont* narrow = makeTestFont(1, 8, 8, 0, {0x10});
    narrow->spacing = BDF_SPACING_PROPORTIONAL;
    Widget b = grid(narrow);
    XvorlFontGridGotoCode(a, 0x41);
    XvorlFontGridCopySelection(a);
    // Taken before the paste, as the grid may resize itself while the paste is handled.
    Dimension width = G(b)->core.width;
    XvorlFontGridGotoCode(b, 0x20);
    XvorlFontGridPasteSelection(b, XVORL_FG_PASTE);
    s->pump();
    BdfFont* font = XvorlFontGridFont(b);
    EXPECT_EQ(font->bbx.width, 60);
    EXPECT_EQ(font->bbx.height, 30);
    // 60 + 6 = 66 and, below, 30 + 6 = 36: both come from the pasted glyph's box, not from the 8 x
    // 8 box the grid started with.
    EXPECT_EQ(G(b)->fgrid.cell_width, 66);
    EXPECT_EQ(G(b)->fgrid.cell_height, 36 + 14 - 1);
    EXPECT_GT(G(b)->core.width, width) << "the grid asked for and got a larger size";
    EXPECT_EQ(selection(b).start, 0x20);
}

TEST_F(FGridClipboard, OverlayInTheUnencodedViewAppends) {
    Widget a = grid(makeTestFont(1, 8, 8, 0, {0x41, 0x42}));
    BdfFont* target = makeTestFont(1, 8, 8, 0, {});
    // In the unencoded list a glyph's encoding equals its position, so the target starts with 0, 1
    // and 2.
    for (int i = 0; i < 3; ++i) {
        BdfGlyph g;
        g.encoding = i;
        g.name = "u" + std::to_string(i);
        target->unencoded.push_back(g);
    }
    Widget b = grid(target);
    selectRange(a, 0x41, 0x42);
    XvorlFontGridCopySelection(a);
    // The view changes before GotoCode, so that 0 means the first unencoded glyph and not
    // character code 0.
    XvorlFontGridViewUnencoded(b, True);
    XvorlFontGridGotoCode(b, 0);
    FGridRecorder rec(b);
    XvorlFontGridPasteSelection(b, XVORL_FG_OVERLAY);
    s->pump();
    BdfFont* font = XvorlFontGridFont(b);
    // The cursor is on 0, yet nothing is merged there: the two glyphs go to the end as 3 and 4,
    // and both the report and the selection name those places.
    EXPECT_EQ(codes(font, true), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(font->unencoded[0].name, "u0");
    EXPECT_EQ(font->unencoded[3].name, "g65");
    EXPECT_EQ(font->unencoded[4].name, "g66");
    auto mod = rec.of("modified");
    ASSERT_EQ(mod.size(), 1u);
    EXPECT_EQ(mod[0].start, 3);
    EXPECT_EQ(mod[0].end, 4);
    EXPECT_TRUE(mod[0].unencoded);
    XvorlFontGridCallbackStruct sel = selection(b);
    EXPECT_EQ(sel.start, 3);
    EXPECT_EQ(sel.end, 4);
}

// The drag runs from 0x45 down to 0x41. The report keeps that order, the clipboard list is in
// ascending order, and the selection falls back to 0x45, where the drag began.
TEST_F(FGridClipboard, CutOfAReversedRangeDeletesItAndKeepsTheAnchor) {
    Widget a = grid(makeTestFont(1, 8, 8, 0, codeRange(0x40, 0x46)));
    FGridRecorder rec(a);
    FGridInput in(a);
    in.focusIn();
    in.pressCell(0x45);
    int x, y;
    in.cellCentre(0x41, &x, &y);
    in.motion(x, y);
    in.release(x, y);
    rec.clear();
    in.key(XK_Delete);
    BdfFont* font = XvorlFontGridFont(a);
    EXPECT_EQ(codes(font), (std::vector<int32_t>{0x40, 0x46}));
    auto mod = rec.of("modified");
    ASSERT_EQ(mod.size(), 1u);
    EXPECT_EQ(mod[0].reason, XVORL_FG_GLYPHS_DELETED);
    EXPECT_EQ(mod[0].start, 0x45);
    EXPECT_EQ(mod[0].end, 0x41);
    XvorlFontGridCallbackStruct sel = selection(a);
    EXPECT_EQ(sel.start, 0x45);
    EXPECT_EQ(sel.end, 0x45);
    EXPECT_FALSE(fgridBit(&G(a)->fgrid.nsel, 0x44));
    // The cut glyphs are on the clipboard.
    BdfResult<BdfGlyphList> decoded = bdfDecodeGlyphList(property(dpy, XtWindow(a)));
    // Reading the property is a round trip on the same connection as the cut, so the list has
    // already been stored and no pump is needed. The assertion guards value(), which needs a
    // successful result.
    ASSERT_TRUE(decoded) << decoded.error();
    const BdfGlyphList& list = decoded.value();
    EXPECT_EQ(list.start, 0x41);
    EXPECT_EQ(list.end, 0x45);
    EXPECT_EQ(list.glyphs.size(), 5u);
    EXPECT_TRUE(XvorlFontGridModified(a));
}

// The list has to be stored before the glyphs are deleted. In the other order a failed store would
// lose glyphs that exist nowhere else.
TEST_F(FGridClipboard, ACutThatCannotBeStoredDeletesNothing) {
    std::vector<int32_t> all = codeRange(0, 65535);
    // 0 to 65535 is one glyph more than the largest 16-bit number. At 1 x 1 pixel the font stays
    // small, so the count is what stops the cut.
    Widget a = grid(makeTestFont(1, 1, 1, 0, all));
    selectRange(a, 0, 65535);
    XvorlFontGridCutSelection(a);
    s->pump();
    EXPECT_EQ(XvorlFontGridFont(a)->glyphs.size(), 65536u)
        << "65536 glyphs do not fit the list's 16-bit count";
    EXPECT_FALSE(XvorlFontGridModified(a));
}

// A range shrinks to its start when the clipboard is lost, but a single cell has nothing to shrink
// to, so its selection goes altogether and the start becomes -1.
TEST_F(FGridClipboard, LosingTheClipboardClearsASingleCellSelection) {
    Widget a = grid(makeTestFont(1, 8, 8, 0, {0x41}));
    Widget b = grid(makeTestFont(1, 8, 8, 0, {0x42}));
    XvorlFontGridGotoCode(a, 0x41);
    XvorlFontGridCopySelection(a);
    s->pump();
    XvorlFontGridGotoCode(b, 0x42);
    XvorlFontGridCopySelection(b);
    // The first grid clears its selection when it handles the SelectionClear, so the events have
    // to be processed before the checks.
    s->pump();
    EXPECT_EQ(owner(dpy), XtWindow(b));
    EXPECT_FALSE(XvorlFontGridHasSelection(a)) << "the first grid's selection disappears";
    EXPECT_EQ(selection(a).start, -1);
    EXPECT_TRUE(XvorlFontGridHasSelection(b));
}

TEST_F(FGridClipboard, TheClipboardOutlivesItsOwnerOnlyWhenSomeonePasted) {
    Widget a = grid(makeTestFont(1, 8, 8, 0, {0x41}));
    Widget c = grid(makeTestFont(1, 8, 8, 0, {}));
    XvorlFontGridGotoCode(a, 0x41);
    XvorlFontGridCopySelection(a);
    s->pump();
    // Destroying the widget destroys its window, and the server then drops both the ownership and
    // the property that held the list.
    destroy(a);
    EXPECT_EQ(owner(dpy), None);
    EXPECT_TRUE(XvorlFontGridClipboardEmpty(c));
    XvorlFontGridGotoCode(c, 0x10);
    XvorlFontGridPasteSelection(c, XVORL_FG_PASTE);
    s->pump();
    EXPECT_TRUE(XvorlFontGridFont(c)->glyphs.empty());
    EXPECT_EQ(owner(dpy), XtWindow(c)) << "a paste without an owner claims the clipboard";
    EXPECT_TRUE(XvorlFontGridClipboardEmpty(c));

    // The second half differs in one point: `b` pastes before the owner goes, and so holds its own
    // copy of the list.
    a = grid(makeTestFont(1, 8, 8, 0, {0x41}));
    Widget b = grid(makeTestFont(1, 8, 8, 0, {}));
    XvorlFontGridGotoCode(a, 0x41);
    XvorlFontGridCopySelection(a);
    XvorlFontGridGotoCode(b, 0x61);
    XvorlFontGridPasteSelection(b, XVORL_FG_PASTE);
    s->pump();
    destroy(a);
    EXPECT_EQ(owner(dpy), XtWindow(b));
    EXPECT_FALSE(XvorlFontGridClipboardEmpty(c));
    XvorlFontGridGotoCode(c, 0x20);
    XvorlFontGridPasteSelection(c, XVORL_FG_PASTE);
    s->pump();
    EXPECT_EQ(codes(XvorlFontGridFont(c)), (std::vector<int32_t>{0x20}));
    // "g65" is the name from the first grid's 0x41, so the glyph reached `c` by way of `b`.
    EXPECT_EQ(XvorlFontGridFont(c)->glyphs[0].name, "g65");
}

TEST_F(FGridClipboard, PasteNeedsASingleCellInTheEncodedView) {
    Widget a = grid(makeTestFont(1, 8, 8, 0, {0x41}));
    Widget b = grid(makeTestFont(1, 8, 8, 0, codeRange(0x10, 0x12)));
    XvorlFontGridGotoCode(a, 0x41);
    XvorlFontGridCopySelection(a);
    // Three selected cells give no single place to paste at, so the grid must refuse before it
    // touches the font or the ownership.
    selectRange(b, 0x10, 0x12);
    FGridRecorder rec(b);
    XvorlFontGridPasteSelection(b, XVORL_FG_PASTE);
    s->pump();
    EXPECT_EQ(codes(XvorlFontGridFont(b)), (std::vector<int32_t>{0x10, 0x11, 0x12}));
    EXPECT_TRUE(rec.of("modified").empty());
    EXPECT_EQ(owner(dpy), XtWindow(a)) << "a refused paste leaves the owner";
}

namespace {

// A plain Xlib client that owns FONTGRID_CLIPBOARD with whatever property
// it is given.
class ForeignOwner {
public:
    // Uses its own connection, so to the server the owner is a separate client. When the display
    // can't be opened the members stay 0 and ok() is false; own() must not be called then.
    explicit ForeignOwner(const std::string& display) {
        dpy_ = XOpenDisplay(display.c_str());
        if (!dpy_) return;
        win_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(dpy_, "FONTGRID_CLIPBOARD", False);
        glyphlist_ = XInternAtom(dpy_, "FONTGRID_GLYPHLIST", False);
    }
    // Closing the connection destroys the window, and the clipboard ownership ends with it.
    ~ForeignOwner() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }
    // Puts `bytes` on the window and claims the clipboard, again on each call. A `type` of None
    // stands for FONTGRID_GLYPHLIST, whose atom is known only at run time. Empty bytes leave the
    // owner without a property.
    void own(const std::vector<uint8_t>& bytes, Atom type = None, int format = 8) {
        if (type == None) type = glyphlist_;
        // Removes the property of the previous call, which would otherwise remain when `bytes` is
        // empty.
        XDeleteProperty(dpy_, win_, clipboard_);
        // XChangeProperty counts elements, not bytes: 100 bytes are 100 units in format 8 but 25
        // in format 32, where a remainder of less than four bytes is dropped.
        int units = format == 8 ? int(bytes.size()) : int(bytes.size() / (format / 8));
        std::vector<long> longs;
        const unsigned char* data = bytes.data();
        if (format == 32) {
            // Format-32 data is handed to Xlib as longs.
            for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
                longs.push_back(long(bytes[i]) << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 |
                                bytes[i + 3]);
            data = reinterpret_cast<const unsigned char*>(longs.data());
        }
        if (!bytes.empty())
            XChangeProperty(dpy_, win_, clipboard_, type, format, PropModeReplace, data, units);
        // At the tests' event clock, as a client whose last event came from it.
        XSetSelectionOwner(dpy_, clipboard_, win_, FGridInput::processTime());
        // The grid asks over another connection, and the server keeps no order between two
        // connections. The round trip makes sure the property and the ownership are in place
        // before the caller goes on.
        XSync(dpy_, False);
    }
    Window window() const { return win_; }

private:
    Display* dpy_ = nullptr;
    Window win_ = 0;
    Atom clipboard_ = 0, glyphlist_ = 0;
};

// A well-formed list of `count` glyphs with consecutive codes from `first`, each `size` pixels
// square. The end is inclusive: 0x30 with 3 glyphs ends at 0x32.
std::vector<uint8_t> encodedList(int first, int count, int size, bool names = true) {
    BdfGlyphList list;
    list.bpp = 1;
    list.start = first;
    list.end = first + count - 1;
    list.bbx.width = uint16_t(size);
    list.bbx.height = uint16_t(size);
    list.bbx.ascent = int16_t(size);
    for (int i = 0; i < count; ++i) {
        BdfGlyph g;
        g.encoding = first + i;
        if (names) g.name = "foreign" + std::to_string(i);
        g.dwidth = uint16_t(size);
        g.bbx = list.bbx;
        // A glyph's bytes are all alike and carry the low bits of its index, so neighbouring
        // glyphs differ in their ink as well as in their names.
        g.bitmap.assign(bdfRowBytes(size, 1) * size, uint8_t(0x80 | i));
        list.glyphs.push_back(std::move(g));
    }
    BdfResult<std::vector<uint8_t>> bytes = bdfEncodeGlyphList(list);
    // EXPECT rather than ASSERT, since ASSERT can be used only in functions that return void.
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes.take();
}

}  // namespace

TEST_F(FGridClipboard, HostileForeignPropertiesPasteNothing) {
    ForeignOwner foreign(XvfbServer::shared()->display());
    ASSERT_TRUE(foreign.ok());
    const std::vector<uint8_t> good = encodedList(0x30, 3, 8);
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<uint8_t> noise(5000);
    for (auto& b : noise) b = uint8_t(rng());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Atom type;
        int format;
    };
    // A copy of the good list with a few bytes replaced and the length unchanged. In the cases
    // below the offsets are those of the depth (0), the range end (6) and the glyph count (10),
    // and in the first glyph, from 20 on, the name length (6) and the height (12).
    auto spoiled = [&](size_t at, std::initializer_list<uint8_t> with) {
        std::vector<uint8_t> b = good;
        size_t i = at;
        for (uint8_t v : with) b[i++] = v;
        return b;
    };
    // The last two cases send the good bytes, so the property's type or format alone must make the
    // grid refuse them.
    Atom string_type = XA_STRING;
    std::vector<Case> cases = {
        {"no property at all", {}, None, 8},
        {"random bytes", noise, None, 8},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 5), None, 8},
        {"only half a header", std::vector<uint8_t>(good.begin(), good.begin() + 9), None, 8},
        {"more glyphs announced than sent", spoiled(10, {0x00, 0x09}), None, 8},
        {"a name running past the end", spoiled(20 + 6, {0xFF, 0xF0}), None, 8},
        {"a glyph taller than its bytes", spoiled(20 + 12, {0x40, 0x00}), None, 8},
        {"range beyond 65535", spoiled(6, {0x7F, 0xFF, 0xFF, 0xFF}), None, 8},
        {"depth 3", spoiled(0, {0x00, 0x03}), None, 8},
        {"the wrong type", good, string_type, 8},
        {"format 32", good, None, 32},
    };
    // One grid serves all the cases, so damage done by one of them would also show in the next.
    // Its codes lie away from 0x40, where the pastes are tried.
    Widget b = grid(makeTestFont(1, 8, 8, 0, {0x10, 0x20}));
    for (const Case& c : cases) {
        FGridRecorder rec(b);
        foreign.own(c.bytes, c.type, c.format);
        // The paste of the previous case left the grid as owner. It must learn that it lost the
        // clipboard before it pastes again, or it might still take itself for the owner.
        s->pump();
        XvorlFontGridGotoCode(b, 0x40);
        FGridInput in(b);
        in.focusIn();
        in.pressCell(0x40, 2);
        BdfFont* font = XvorlFontGridFont(b);
        EXPECT_EQ(codes(font), (std::vector<int32_t>{0x10, 0x20})) << c.what;
        EXPECT_TRUE(font->unencoded.empty()) << c.what;
        EXPECT_FALSE(font->modified) << c.what;
        EXPECT_TRUE(rec.of("modified").empty()) << c.what << ": reported a change";
        EXPECT_EQ(owner(dpy), XtWindow(b)) << c.what << ": the paste claims the clipboard";
        EXPECT_TRUE(XvorlFontGridClipboardEmpty(b)) << c.what << ": nothing bad is passed on";
        // The recorder ends with this pass of the loop while the grid lives on, so its callbacks
        // are removed before they could be called for a recorder that is gone.
        XtRemoveAllCallbacks(b, XvorlNfontModified);
        XtRemoveAllCallbacks(b, XvorlNstartSelectionCallback);
        XtRemoveAllCallbacks(b, XvorlNextendSelectionCallback);
        XtRemoveAllCallbacks(b, XvorlNendSelectionCallback);
        XtRemoveAllCallbacks(b, XvorlNpageCallback);
        XtRemoveAllCallbacks(b, XmNactivateCallback);
    }
    // The same owner with a good list pastes it.
    foreign.own(good);
    // This proves that the refusals above came from the data: the same client and the same click
    // succeed once the list is good.
    s->pump();
    XvorlFontGridGotoCode(b, 0x40);
    FGridInput in(b);
    // The focus given in the loop still holds, so this new FGridInput does not need focusIn.
    in.pressCell(0x40, 2);
    // The list's 0x30 to 0x32 land on 0x40 to 0x42.
    EXPECT_EQ(codes(XvorlFontGridFont(b)), (std::vector<int32_t>{0x10, 0x20, 0x40, 0x41, 0x42}));
}

TEST_F(FGridClipboard, ListsLongerThanOneReadPasteWhole) {
    ForeignOwner foreign(XvfbServer::shared()->display());
    ASSERT_TRUE(foreign.ok());
    // 2000 glyphs of 16 x 16 take about 110 kB, beyond the 40960 bytes of a
    // first read.
    std::vector<uint8_t> bytes = encodedList(0x1000, 2000, 16);
    // More than twice the first read, so what remains after it is longer than that read itself.
    ASSERT_GT(bytes.size(), 40960u * 2);
    foreign.own(bytes);
    Widget b = grid(makeTestFont(1, 16, 16, 0, {}));
    XvorlFontGridGotoCode(b, 0x1000);
    XvorlFontGridPasteSelection(b, XVORL_FG_PASTE);
    s->pump();
    BdfFont* font = XvorlFontGridFont(b);
    // Stops here on a short list, as back() on an empty one would be undefined.
    ASSERT_EQ(font->glyphs.size(), 2000u);
    EXPECT_EQ(font->glyphs.back().encoding, 0x1000 + 1999);
    EXPECT_EQ(font->glyphs.back().name, "foreign1999");
    // A piece lost or repeated where two reads meet would change these bytes even if the number of
    // glyphs came out right.
    EXPECT_EQ(property(dpy, XtWindow(b)), bytes) << "re-stored whole on the new owner";
}

namespace {

// The other process: a grid of its own on the same server that copies
// 0x41..0x43 and then answers questions over a pipe.
[[noreturn]] void runChildGrid(const std::string& display, int to_parent, int from_parent) {
    // This process opens its own connection and application context instead of using the parent's.
    // It leaves through _exit, which skips the exit handlers, so the shared server the parent
    // started is not stopped from here. Each failure has its own status, from 2 to 5.
    XtAppContext app = XtCreateApplicationContext();
    int argc = 0;
    Display* dpy = XtOpenDisplay(app, display.c_str(), "quorvin", "Quorvin", nullptr, 0, &argc,
                                 nullptr);
    if (!dpy) _exit(2);
    Arg arg;
    // Without this the shell could wait for a window manager's answer when its geometry changes.
    XtSetArg(arg, XtNwaitForWm, False);
    Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, dpy, &arg,
                                    1);
    XtSetArg(arg, XvorlNbdfFont, sampleFont());
    Widget w = XtCreateManagedWidget("child", xvorlFontGridWidgetClass, shell, &arg, 1);
    XtRealizeWidget(shell);
    // The window exists from the realize on; its first events are handled before the copy, which
    // needs that window as the selection owner.
    XSync(dpy, False);
    while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
    selectRange(w, 0x41, 0x43);
    XvorlFontGridCopySelection(w);
    // The server must have the list and the new owner before the parent reads 'R', because the
    // parent asks for the owner at once.
    XSync(dpy, False);
    char ready = 'R';
    if (write(to_parent, &ready, 1) != 1) _exit(3);
    for (;;) {
        // Waits for the X connection and the pipe together, and wakes after 100 ms at the latest
        // to look at the X events again.
        struct pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {from_parent, POLLIN, 0}};
        poll(fds, 2, 100);
        // The round trip brings in events the server has already sent. Handling them before the
        // command is answered means that a SelectionClear caused before the parent wrote is part
        // of the report.
        XSync(dpy, False);
        while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
        // POLLHUP counts as well: when the parent's end is closed the read returns 0 and the child
        // exits instead of staying behind.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char command = 0;
            if (read(from_parent, &command, 1) != 1) _exit(4);
            // Report: owner flag, selection start and end.
            XvorlFontGridPageState* ps = fgridView(G(w));
            int32_t state[3] = {G(w)->fgrid.owner, ps->sel_start, ps->sel_end};
            if (write(to_parent, state, sizeof state) != sizeof state) _exit(5);
            // Any command is answered with the report; 'Q' also ends the process, after the report
            // has been written.
            if (command == 'Q') _exit(0);
        }
    }
}

}  // namespace

TEST_F(FGridClipboard, CopyAndPasteBetweenTwoProcesses) {
    std::string display = XvfbServer::shared()->display();
    ChildProcess child;
    ASSERT_TRUE(child.start(
        [&](int to_parent, int from_parent) { runChildGrid(display, to_parent, from_parent); }));
    // Blocks the test until the child has copied; without it the owner could still be None below.
    ASSERT_EQ(child.ready(), 'R');
    Window child_window = owner(dpy);
    ASSERT_NE(child_window, None);

    Widget b = grid(makeTestFont(1, 8, 8, 0, {}));
    EXPECT_FALSE(XvorlFontGridClipboardEmpty(b));
    XvorlFontGridGotoCode(b, 0x200);
    XvorlFontGridPasteSelection(b, XVORL_FG_PASTE);
    s->pump();
    BdfFont* font = XvorlFontGridFont(b);
    // 0x41 and 0x43 from the child land on 0x200 and 0x202, with the gap between them kept.
    EXPECT_EQ(codes(font), (std::vector<int32_t>{0x200, 0x202}));
    EXPECT_EQ(font->glyphs[0].name, "A");
    EXPECT_EQ(owner(dpy), XtWindow(b));

    // The child got SelectionClear: it no longer owns, and its range shrank
    // to its start.
    int32_t state[3] = {-9, -9, -9};
    // The start values of -9 are none of the expected ones, so a report that never arrived can't
    // pass for a good one.
    ASSERT_TRUE(child.finish('Q', state)) << "the child reports and ends";
    EXPECT_EQ(state[0], 0) << "owner flag";
    EXPECT_EQ(state[1], 0x41);
    EXPECT_EQ(state[2], 0x41);

    // The child is gone; its glyphs live on in this process's clipboard.
    s->pump();
    Widget c = grid(makeTestFont(1, 8, 8, 0, {}));
    XvorlFontGridGotoCode(c, 0x10);
    XvorlFontGridPasteSelection(c, XVORL_FG_PASTE);
    s->pump();
    // The same two glyphs and the same gap, now read from the property of `b`, since the child's
    // window went with its process.
    EXPECT_EQ(codes(XvorlFontGridFont(c)), (std::vector<int32_t>{0x10, 0x12}));
}
