// Test support for the glyph edit toolbox: toolboxes in realized shells on
// the process's private Xvfb (the font grid tests' session and synthetic
// input, which work on any widget's window), a recorder of both callback
// lists, test images, a gray colour list, and the window positions of the
// toolbox's elements.
#pragma once

#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/Shell.h>

#include <string>
#include <vector>

#include "GlyphEditToolbox/GlyphEditToolboxP.h"
#include "fgrid_harness.h"

inline XvorlGlyphEditToolboxWidget TB(Widget w) {
    return reinterpret_cast<XvorlGlyphEditToolboxWidget>(w);
}

// An image of the given depth; pixel (x, y) has the value fill(x, y).
inline BdfBitmap makeImage(uint16_t bpp, int width, int height, int (*fill)(int x, int y)) {
    BdfBitmap image;
    image.bpp = bpp;
    image.width = uint16_t(width);
    image.height = uint16_t(height);
    uint32_t row_bytes = bdfRowBytes(uint32_t(width), bpp);
    image.bitmap.assign(size_t(row_bytes) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (int v = fill(x, y)) bdfSetPixel(image.bitmap.data(), row_bytes, bpp, x, y, v);
    return image;
}

// Gray levels as a 24-bit TrueColor server shows them: entries 0..3 for
// 2-bpp values, 4..19 for 4-bpp values, value 0 the lightest.
inline Pixel* grayColorList() {
    static Pixel colors[20];
    auto gray = [](int level) { return Pixel(level) << 16 | Pixel(level) << 8 | Pixel(level); };
    for (int v = 0; v < 4; ++v) colors[v] = gray(255 - v * 85);
    for (int v = 0; v < 16; ++v) colors[4 + v] = gray(255 - v * 17);
    return colors;
}

// Window positions of the elements, from the widget's layout.
inline void buttonCentre(Widget w, int index, int* x, int* y) {
    const XvorlToolboxButton& b = TB(w)->toolbox.buttons[index];
    if (b.radio) {
        *x = b.position.x;
        *y = b.position.y + 20;
    } else {
        *x = b.position.x + TOOLBOX_SQUARE_SIZE / 2;
        *y = b.position.y + TOOLBOX_SQUARE_SIZE / 2;
    }
}
inline void cellCentre(Widget w, int value, int* x, int* y) {
    const XPoint& c = TB(w)->toolbox.cells_position;
    *x = c.x + 1 + TOOLBOX_CELL_WIDTH / 2;
    *y = c.y + 1 + value * TOOLBOX_CELL_PITCH + TOOLBOX_CELL_HEIGHT / 2;
}

struct ToolboxCall {
    std::string list;  // "help" or "activate"
    int reason = 0;
    bool has_event = false;
    int event_type = 0;
    std::string help;
    int button = 0;
    int color = 0;
};

class ToolboxRecorder {
public:
    explicit ToolboxRecorder(Widget w) {
        XtAddCallback(w, XvorlNcontextHelpCallback, record, &help_tag_);
        XtAddCallback(w, XmNactivateCallback, record, &activate_tag_);
    }
    std::vector<ToolboxCall> calls;
    std::vector<ToolboxCall> of(const std::string& list) const {
        std::vector<ToolboxCall> out;
        for (const auto& c : calls)
            if (c.list == list) out.push_back(c);
        return out;
    }
    void clear() { calls.clear(); }

private:
    struct Tag {
        ToolboxRecorder* self;
        const char* list;
    };
    static void record(Widget, XtPointer client, XtPointer call) {
        auto* tag = static_cast<Tag*>(client);
        auto* cb = static_cast<XvorlGlyphEditToolboxCallbackStruct*>(call);
        ToolboxCall c;
        c.list = tag->list;
        c.reason = cb->reason;
        c.has_event = cb->event != nullptr;
        c.event_type = cb->event ? cb->event->type : 0;
        if (cb->help) c.help = cb->help;
        c.button = cb->button;
        c.color = cb->color;
        tag->self->calls.push_back(c);
    }
    Tag help_tag_{this, "help"};
    Tag activate_tag_{this, "activate"};
};

// A test that owns the toolboxes it makes: their shells go at its end.
class ToolboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        s = gridSession();
        ASSERT_TRUE(s);
    }
    void TearDown() override {
        for (Widget w : toolboxes) s->destroyGrid(w);
    }
    // A realized toolbox (black on a light gray) showing `image` when not
    // null, with the gray colour list.
    Widget toolbox(const BdfBitmap* image, std::vector<Arg> args = {},
                   const char* name = "toolbox") {
        Arg shell_args[2];
        XtSetArg(shell_args[0], XtNwaitForWm, False);
        XtSetArg(shell_args[1], XtNallowShellResize, True);
        Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass,
                                        s->display(), shell_args, 2);
        Arg a;
        XtSetArg(a, XmNforeground, blackPixel(s->display()));
        args.insert(args.begin(), a);
        XtSetArg(a, XmNbackground, background);
        args.insert(args.begin() + 1, a);
        XtSetArg(a, XvorlNcolorList, grayColorList());
        args.insert(args.begin() + 2, a);
        if (image) {
            XtSetArg(a, XvorlNglyphImage, image);
            args.push_back(a);
        }
        Widget w = XtCreateManagedWidget(name, xvorlGlyphEditToolboxWidgetClass, shell, args.data(),
                                         Cardinal(args.size()));
        XtRealizeWidget(shell);
        s->pump();
        toolboxes.push_back(w);
        return w;
    }
    void setImage(Widget w, const BdfBitmap* image) {
        XtVaSetValues(w, XvorlNglyphImage, image, nullptr);
        s->pump();
    }
    static constexpr Pixel background = 0xc0c0c0;
    FGridSession* s = nullptr;
    std::vector<Widget> toolboxes;
};

// Press and release of button 1 at the middle of button `index`.
inline void clickButton(FGridInput& in, Widget w, int index) {
    int x, y;
    buttonCentre(w, index, &x, &y);
    in.press(x, y);
    in.release(x, y);
}
