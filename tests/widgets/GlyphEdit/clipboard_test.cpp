// GLYPHEDIT_CLIPBOARD: the bytes a copy writes, copy and paste between two
// widgets of one process and of two processes, the passing of ownership with
// its SelectionClear, and properties planted by a foreign client that are
// short, inconsistent, of another depth, type or format (told with their
// reason), or larger than the first read.
#include "child_process.h"
#include "gedit_harness.h"

#include <X11/Xatom.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "xvfb_server.h"

namespace {

// Reads the clipboard property as raw bytes, past the widget's own paste code. A property that is
// missing or of another type comes back as an empty vector.
std::vector<uint8_t> property(Display* dpy, Window win) {
    Atom prop = XInternAtom(dpy, XVORL_GLYPHEDIT_CLIPBOARD, False);
    Atom type = XInternAtom(dpy, XVORL_GLYPHEDIT_BITMAP, False);
    Atom actual;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    std::vector<uint8_t> out;
    // The length is given in units of 4 bytes, so 1 << 24 allows 64 MiB and one call is enough for
    // the tests' bitmaps.
    if (XGetWindowProperty(dpy, win, prop, 0, 1 << 24, False, type, &actual, &format, &items,
                           &after, &data) == Success &&
        data) {
        // At format 8 an item is one byte, so the item count is the byte count.
        out.assign(data, data + items);
        XFree(data);
    }
    return out;
}

// One atom names both the selection that is owned and the property that holds the data.
Window owner(Display* dpy) {
    return XGetSelectionOwner(dpy, XInternAtom(dpy, XVORL_GLYPHEDIT_CLIPBOARD, False));
}

// Builds the three 16-bit fields at the front of the property: depth, width and height, in the
// byte order of the host. On a little-endian machine header(1, 3, 2) gives 1, 0, 3, 0, 2, 0.
std::vector<uint8_t> header(int bpp, int width, int height) {
    auto put = [](std::vector<uint8_t>& v, int x) {
        if (bdfLittleEndian()) {
            v.push_back(uint8_t(x));
            v.push_back(uint8_t(x >> 8));
        } else {
            v.push_back(uint8_t(x >> 8));
            v.push_back(uint8_t(x));
        }
    };
    std::vector<uint8_t> v;
    put(v, bpp);
    put(v, width);
    put(v, height);
    return v;
}

// A plain X window of this process that owns the clipboard with whatever
// property it is given.
class ForeignOwner {
public:
    explicit ForeignOwner(Display* dpy) : dpy_(dpy) {
        win_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    }
    // When the window goes, the server also drops its ownership of the selection, so the next case
    // starts without this owner. The sync makes sure that has happened before the test goes on.
    ~ForeignOwner() {
        XDestroyWindow(dpy_, win_);
        XSync(dpy_, False);
    }
    void own(const std::vector<uint8_t>& bytes, const char* type = XVORL_GLYPHEDIT_BITMAP,
             int format = 8) {
        Atom prop = XInternAtom(dpy_, XVORL_GLYPHEDIT_CLIPBOARD, False);
        int n = format == 8 ? int(bytes.size()) : int(bytes.size() / 4);
        XChangeProperty(dpy_, win_, prop, XInternAtom(dpy_, type, False), format, PropModeReplace,
                        bytes.data(), n);
        // Ownership is taken after the property is in place, so whoever sees the new owner finds
        // its data. The time comes from the server because a request with a time older than the
        // last change of owner, or ahead of the server's clock, is ignored.
        XSetSelectionOwner(dpy_, prop, win_, FGridSession::shared()->serverTime());
        XSync(dpy_, False);
    }
    Window window() const { return win_; }

private:
    Display* dpy_;
    Window win_;
};

class GEditClipboard : public GEditTest {
protected:
    Widget focused(BdfGlyphGrid* grid) {
        Widget w = edit(grid);
        // This input object lives just long enough to give the focus; tests that need more events
        // make their own.
        GEditInput(w).focusIn();
        return w;
    }
};

}  // namespace

TEST_F(GEditClipboard, CopyWritesHeaderAndRowsInHostOrder) {
    Widget w = focused(makeEditGrid(1, 8, 8, 0, {"#..", "..."}));
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    XvorlGlyphEditChangeOperation(w, XVORL_GLYPHEDIT_COPY);
    GEditInput in(w);
    // The drag covers three columns and two rows, most of them blank. The copy must have the size
    // of the selection, 3 x 2, and not that of its single inked pixel.
    in.drag({{g->glyph_x, g->glyph_y}, {g->glyph_x + 2, g->glyph_y + 1}});
    ASSERT_TRUE(XvorlGlyphEditHasSelection(w));
    XvorlGlyphEditCopySelection(w);
    std::vector<uint8_t> bytes = property(dpy, XtWindow(w));
    // Six bytes of header and one byte for each of the two rows are the least that can be there;
    // the checks below index up to byte 7.
    ASSERT_GE(bytes.size(), 8u);
    std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 6);
    if (bdfLittleEndian())
        EXPECT_EQ(head, (std::vector<uint8_t>{1, 0, 3, 0, 2, 0}));
    else
        EXPECT_EQ(head, (std::vector<uint8_t>{0, 1, 0, 3, 0, 2}));
    // The leftmost pixel is the highest bit of its byte, so a row of "#.." is 0x80 and the blank
    // row is 0x00.
    EXPECT_EQ(bytes[6], 0x80);
    EXPECT_EQ(bytes[7], 0x00);
    EXPECT_EQ(owner(dpy), XtWindow(w));
}

TEST_F(GEditClipboard, CopyAndPasteBetweenTwoWidgetsPassesOwnership) {
    // At 2 bits the digits are pixel values. Three different ones at uneven places reveal a
    // swapped row or column as well as a lost value.
    Widget a = focused(makeEditGrid(2, 8, 8, 0, {"3.1", ".2."}));
    Widget b = focused(makeEditGrid(2, 8, 8, 0));
    XvorlGlyphEditSelectAll(a);
    XvorlGlyphEditCopySelection(a);
    EXPECT_EQ(E(a)->gedit.owner, True);
    EXPECT_FALSE(XvorlGlyphEditClipboardEmpty(b));
    GEditRecorder rec(b);
    XvorlGlyphEditPaste(b);
    // The paste makes B the owner, and the server tells A so with an event. Until that event is
    // handled, A still looks like the owner.
    s->pump();
    const BdfGlyphGrid* gb = XvorlGlyphEditGetGrid(b);
    ASSERT_TRUE(XvorlGlyphEditHasSelection(b));
    EXPECT_EQ(gb->selection.width, 3);
    EXPECT_EQ(gb->selection.height, 2);
    // Reads from the floating bitmap, not from the grid. Its rows are as long as the selection's
    // width requires, not the grid's.
    auto sel = [&](int x, int y) {
        return bdfGetPixel(gb->selection.bitmap.data(), bdfRowBytes(gb->selection.width, 2), 2, x,
                           y);
    };
    EXPECT_EQ(sel(0, 0), 3);
    EXPECT_EQ(sel(2, 0), 1);
    EXPECT_EQ(sel(1, 1), 2);
    EXPECT_EQ(E(b)->gedit.operation, XVORL_GLYPHEDIT_MOVE);
    EXPECT_EQ(owner(dpy), XtWindow(b));
    EXPECT_FALSE(rec.of(XVORL_GLYPHEDIT_OPERATION_SWITCH).empty());
    // A lost the clipboard: its floating selection is back in its grid.
    EXPECT_EQ(E(a)->gedit.owner, False);
    EXPECT_FALSE(XvorlGlyphEditHasSelection(a));
    // A returns to the state it would have had before a rectangle was drawn, with MOVE waiting for
    // the next selection.
    EXPECT_EQ(E(a)->gedit.operation, XVORL_GLYPHEDIT_SELECT);
    EXPECT_EQ(E(a)->gedit.pending, XVORL_GLYPHEDIT_MOVE);
    const BdfGlyphGrid* ga = XvorlGlyphEditGetGrid(a);
    // The top left pixel has its old value 3 again, so the lifted pixels were merged back and not
    // lost.
    EXPECT_EQ(gridPixel(ga, ga->glyph_x, ga->glyph_y), 3);
    // B's copy of the pasted selection is on its own window now.
    EXPECT_EQ(property(dpy, XtWindow(b)).size() >= 6 + 2, true);
}

TEST_F(GEditClipboard, PasteConvertsTheDepth) {
    Widget a = focused(makeEditGrid(1, 8, 8, 0, {"#."}));
    Widget b = focused(makeEditGrid(4, 8, 8, 0));
    XvorlGlyphEditSelectAll(a);
    XvorlGlyphEditCopySelection(a);
    // The result is checked without pumping events, so the paste has to be complete when the call
    // returns. Ink at 1 bit must become 15 at 4 bits, not keep the number 1.
    XvorlGlyphEditPaste(b);
    const BdfGlyphGrid* gb = XvorlGlyphEditGetGrid(b);
    ASSERT_TRUE(XvorlGlyphEditHasSelection(b));
    EXPECT_EQ(
        bdfGetPixel(gb->selection.bitmap.data(), bdfRowBytes(gb->selection.width, 4), 4, 0, 0), 15);
}

TEST_F(GEditClipboard, NobodyOwningMeansEmptyAndAPasteTakesIt) {
    // Setting the owner to None clears what an earlier test may have left on the shared server.
    XSetSelectionOwner(dpy, XInternAtom(dpy, XVORL_GLYPHEDIT_CLIPBOARD, False), None,
                       FGridSession::shared()->serverTime());
    XSync(dpy, False);
    Widget w = focused(makeEditGrid(1, 8, 8, 0));
    EXPECT_TRUE(XvorlGlyphEditClipboardEmpty(w));
    XvorlGlyphEditPaste(w);
    EXPECT_FALSE(XvorlGlyphEditHasSelection(w));
    // Even a paste that finds nothing makes the widget the owner.
    EXPECT_EQ(owner(dpy), XtWindow(w));
    EXPECT_TRUE(XvorlGlyphEditClipboardEmpty(w));  // it owns, but holds no data
}

TEST_F(GEditClipboard, HostilePropertiesPasteNothingAndSayWhy) {
    // `says`: the reason the warning gives; none for a property that holds
    // no data of this kind.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* type;
        int format;
        const char* says;
    };
    // Takes the header by value and appends filler, so each case states how many bytes of rows it
    // really holds.
    auto with = [](std::vector<uint8_t> v, size_t extra, uint8_t fill = 0xFF) {
        v.insert(v.end(), extra, fill);
        return v;
    };
    // The sizes in the messages follow from the headers. At 1 bit a row of 16 pixels takes 2
    // bytes, so 16 rows need 32. At 4 bits a row of 65535 pixels takes 32768 bytes, and 65535 such
    // rows need 2147450880, just under 2^31.
    std::vector<Case> cases = {
        {"empty", {}, XVORL_GLYPHEDIT_BITMAP, 8, ""},
        {"half a header",
         {1, 0, 3},
         XVORL_GLYPHEDIT_BITMAP,
         8,
         "clipboard bitmap shorter than its header (3 bytes)"},
        {"rows missing", with(header(1, 16, 16), 10), XVORL_GLYPHEDIT_BITMAP, 8,
         "clipboard bitmap of 16x16 pixels needs 32 bytes of rows but holds 10"},
        {"depth 3", with(header(3, 2, 2), 4), XVORL_GLYPHEDIT_BITMAP, 8,
         "clipboard bitmap has 3 bits per pixel"},
        {"depth 8", with(header(8, 2, 2), 4), XVORL_GLYPHEDIT_BITMAP, 8,
         "clipboard bitmap has 8 bits per pixel"},
        {"zero width", with(header(1, 0, 5), 5), XVORL_GLYPHEDIT_BITMAP, 8,
         "clipboard bitmap of 0x5 pixels holds no pixels"},
        {"another type", with(header(1, 2, 2), 2), "STRING", 8, ""},
        {"format 32", with(header(1, 2, 2), 6), XVORL_GLYPHEDIT_BITMAP, 32, ""},
        // A header asking for more rows than the property and than any grid.
        {"huge claim", with(header(4, 65535, 65535), 50000), XVORL_GLYPHEDIT_BITMAP, 8,
         "clipboard bitmap of 65535x65535 pixels needs 2147450880 bytes of rows"},
    };
    for (const Case& c : cases) {
        // Lives for one case; its destructor gives up the clipboard before the next case takes it.
        ForeignOwner foreign(dpy);
        foreign.own(c.bytes, c.type, c.format);
        Widget w = focused(makeEditGrid(1, 8, 8, 0, {"#"}));
        auto before = gridPicture(XvorlGlyphEditGetGrid(w));
        // Capturing starts right before the paste and ends after the pump, so the text holds only
        // what this case printed.
        testing::internal::CaptureStderr();
        XvorlGlyphEditPaste(w);
        s->pump();
        const std::string said = testing::internal::GetCapturedStderr();
        if (*c.says) {
            // The text is searched for, not compared whole, so it may go on after the given
            // reason, as the one for the huge claim may.
            EXPECT_NE(said.find(std::string("XvorlGlyphEdit: ignoring the clipboard: ") + c.says),
                      std::string::npos)
                << c.what << ": " << said;
        } else {
            EXPECT_EQ(said.find("ignoring the clipboard"), std::string::npos) << c.what;
        }
        EXPECT_FALSE(XvorlGlyphEditHasSelection(w)) << c.what;
        EXPECT_EQ(gridPicture(XvorlGlyphEditGetGrid(w)), before) << c.what;
        // A refused paste leaves the operation as it was, and does not switch to MOVE with nothing
        // to move.
        EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_DRAW) << c.what;
        destroy(w);
    }
}

TEST_F(GEditClipboard, ExtraBytesAreIgnoredAndALargeBitmapIsReadWhole) {
    {
        // A 2 x 2 bitmap followed by junk: only its rows count.
        std::vector<uint8_t> bytes = header(1, 2, 2);
        // The two rows hold one pixel each, at (0,0) and (1,1). The 0xFF bytes after them would
        // add ink if they were taken for rows.
        bytes.push_back(0x80);
        bytes.push_back(0x40);
        bytes.insert(bytes.end(), 100, 0xFF);
        ForeignOwner foreign(dpy);
        foreign.own(bytes);
        Widget w = focused(makeEditGrid(1, 8, 8, 0));
        XvorlGlyphEditPaste(w);
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
        ASSERT_TRUE(XvorlGlyphEditHasSelection(w));
        EXPECT_EQ(g->selection.width, 2);
        EXPECT_EQ(g->selection.height, 2);
        BdfBitmap image;
        // The bitmap still floats over a blank grid at this point, so a count of 2 also shows that
        // the image includes the floating pixels.
        XvorlGlyphEditGetImage(w, &image);
        int ink = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                ink += bdfGetPixel(image.bitmap.data(), bdfRowBytes(image.width, 1), 1, x, y);
        EXPECT_EQ(ink, 2);
        destroy(w);
    }
    {
        // 300 x 300 at 4 bits: 45000 bytes of rows, beyond the first read
        // of 40960 bytes.  The rest is read and the bitmap pastes whole.
        std::vector<uint8_t> bytes = header(4, 300, 300);
        size_t rows = size_t(bdfRowBytes(300, 4)) * 300;
        // Guards the test's own premise: 150 bytes a row times 300 rows plus the header is 45006
        // bytes, more than the first read returns.
        ASSERT_GT(rows + 6, 40960u);
        bytes.resize(6 + rows, 0);
        // Two pixels share a byte and the right one is the low half, so 0x0F sets just column 299
        // of row 299. It lies in the part fetched after the first read, and finding 15 there shows
        // that the tail arrived in its place.
        bytes[6 + rows - 1] = 0x0F;  // the very last pixel
        ForeignOwner foreign(dpy);
        foreign.own(bytes);
        Widget w = focused(makeEditGrid(4, 8, 8, 0));
        XvorlGlyphEditPaste(w);
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
        ASSERT_TRUE(XvorlGlyphEditHasSelection(w));
        EXPECT_EQ(g->selection.width, 300);
        EXPECT_EQ(g->selection.height, 300);
        EXPECT_EQ(bdfGetPixel(g->selection.bitmap.data(), bdfRowBytes(300, 4), 4, 299, 299), 15);
        destroy(w);
    }
    {
        // The same header with the rows cut after the first read: nothing.
        std::vector<uint8_t> bytes = header(4, 300, 300);
        // With 42000 bytes the first read still comes back full, and the shortage appears only
        // later: 41994 bytes of rows where 45000 are needed.
        bytes.resize(42000, 0x11);
        ForeignOwner foreign(dpy);
        foreign.own(bytes);
        Widget w = focused(makeEditGrid(4, 8, 8, 0));
        XvorlGlyphEditPaste(w);
        EXPECT_FALSE(XvorlGlyphEditHasSelection(w));
        destroy(w);
    }
}

TEST_F(GEditClipboard, AnOwnerWhoseWindowIsGoneIsEmpty) {
    Widget w = focused(makeEditGrid(1, 8, 8, 0));
    {
        ForeignOwner foreign(dpy);
        // A header without its row is enough for the clipboard to count as not empty. That
        // question does not look at whether the bitmap is complete.
        foreign.own(header(1, 1, 1));
        EXPECT_FALSE(XvorlGlyphEditClipboardEmpty(w));
    }
    // The owner's window was destroyed at the end of the block, which left the selection without
    // an owner.
    EXPECT_TRUE(XvorlGlyphEditClipboardEmpty(w));
    XvorlGlyphEditPaste(w);
    EXPECT_FALSE(XvorlGlyphEditHasSelection(w));
}

namespace {

// The other process: a widget of its own on the same server with a 2 x 2
// glyph lifted by Select All and copied; then it answers questions over a
// pipe with its owner flag and whether it still has a selection.
[[noreturn]] void runChild(const std::string& display, int to_parent, int from_parent) {
    // The child opens its own connection and context, as two processes cannot share one X
    // connection.
    XtAppContext app = XtCreateApplicationContext();
    int argc = 0;
    Display* dpy = XtOpenDisplay(app, display.c_str(), "quorvin", "Quorvin", nullptr, 0, &argc,
                                 nullptr);
    // Each failure leaves with its own status. _exit is used so that the child does not run the
    // exit handlers or flush the buffers it has from the test program.
    if (!dpy) _exit(2);
    Arg arg[2];
    // Keeps the shell from waiting for a window manager to answer its geometry requests.
    XtSetArg(arg[0], XtNwaitForWm, False);
    Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, dpy, arg, 1);
    XtSetArg(arg[0], XvorlNglyphGrid, makeEditGrid(1, 8, 8, 0, {"#.", "##"}));
    Widget w = XtCreateManagedWidget("child", xvorlGlyphEditWidgetClass, shell, arg, 1);
    XtRealizeWidget(shell);
    XSync(dpy, False);
    while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
    XvorlGlyphEditSelectAll(w);
    XvorlGlyphEditCopySelection(w);
    // The server must have the property and the new owner before the parent reads the 'R' and
    // looks for them.
    XSync(dpy, False);
    char ready = 'R';
    if (write(to_parent, &ready, 1) != 1) _exit(3);
    for (;;) {
        struct pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {from_parent, POLLIN, 0}};
        // The timeout matters because Xlib may already have read events into its own queue, where
        // poll cannot see them. The loop therefore comes round at least every 100 ms.
        poll(fds, 2, 100);
        XSync(dpy, False);
        while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
        // A hang-up counts as well: if the parent closes the pipe, the read returns 0 and the
        // child ends instead of looping for ever.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char command = 0;
            if (read(from_parent, &command, 1) != 1) _exit(4);
            // A SelectionClear the server sent before the command was written may not have been
            // read yet. Syncing and dispatching once more makes the answer describe the state
            // after it.
            XSync(dpy, False);
            while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
            // Three 32-bit values in the order the parent indexes them: owner flag, selection
            // flag, pixels in the grid.
            int32_t state[3] = {E(w)->gedit.owner, XvorlGlyphEditHasSelection(w),
                                countInkOf(XvorlGlyphEditGetGrid(w))};
            if (write(to_parent, state, sizeof state) != sizeof state) _exit(5);
            if (command == 'Q') _exit(0);
        }
    }
}

}  // namespace

TEST_F(GEditClipboard, CopyAndPasteBetweenTwoProcesses) {
    std::string display = XvfbServer::shared()->display();
    ChildProcess child;
    ASSERT_TRUE(child.start(
        [&](int to_parent, int from_parent) { runChild(display, to_parent, from_parent); }));
    ASSERT_EQ(child.ready(), 'R');
    // The owner is a window of the other process, seen here through the server they share.
    ASSERT_NE(owner(dpy), None);

    Widget w = focused(makeEditGrid(1, 8, 8, 0));
    EXPECT_FALSE(XvorlGlyphEditClipboardEmpty(w));
    XvorlGlyphEditPaste(w);
    s->pump();
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    ASSERT_TRUE(XvorlGlyphEditHasSelection(w));
    EXPECT_EQ(g->selection.width, 2);
    EXPECT_EQ(g->selection.height, 2);
    // Taking ownership is what makes the server notify the child, whose answers below depend on
    // it.
    EXPECT_EQ(owner(dpy), XtWindow(w));

    // None of the expected answers is -9, so a value the child never sent cannot pass for one.
    int32_t state[3] = {-9, -9, -9};
    ASSERT_TRUE(child.finish('Q', state)) << "the child reports and ends";
    EXPECT_EQ(state[0], 0) << "owner flag";
    EXPECT_EQ(state[1], 0) << "the child's selection was put down";
    // The glyph "#.", "##" has three pixels, and the child's grid holds them again.
    EXPECT_EQ(state[2], 3) << "and merged back into its grid";
}

TEST_F(GEditClipboard, TheKeysAndShiftButtonTwoDriveTheClipboard) {
    Widget a = focused(makeEditGrid(1, 8, 8, 0, {"##", "#."}));
    Widget b = focused(makeEditGrid(1, 16, 16, 0));
    // One input for each widget, as the cut goes to A and the paste to B.
    GEditInput ia(a), ib(b);
    XvorlGlyphEditSelectAll(a);
    ia.key(XK_BackSpace);  // cut: on the clipboard, gone from the grid
    EXPECT_FALSE(XvorlGlyphEditHasSelection(a));
    EXPECT_EQ(countInkOf(XvorlGlyphEditGetGrid(a)), 0);
    // The pointer rests on (5, 6); Shift+Button2 pastes there.
    ib.motionCell(5, 6, 0);
    // The Shift modifier makes the difference: a plain click with button 2 inverts the cell
    // instead.
    ib.pressCell(5, 6, 2, ShiftMask);
    ib.releaseCell(5, 6, 2, ShiftMask);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(b);
    ASSERT_TRUE(XvorlGlyphEditHasSelection(b));
    // The selection's top left corner lands on the cell under the pointer, not where the glyph
    // stood in A.
    EXPECT_EQ(g->selection.x, 5);
    EXPECT_EQ(g->selection.y, 6);
    EXPECT_EQ(g->selection.width, 2);
    EXPECT_EQ(countInkOf(g), 0) << "the pasted pixels float";
    // Unfocused, the keys do nothing.
    ib.focusOut();
    ib.key(XK_Delete);
    EXPECT_TRUE(XvorlGlyphEditHasSelection(b));
}
