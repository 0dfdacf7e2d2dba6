// Help texts on pointer motion: one report per element entered, with the
// motion event, for every button, the preview, the colour cells and the
// space between them.
#include "toolbox_harness.h"

namespace {

class ToolboxHelp : public ToolboxTest {};

int zero(int, int) { return 0; }

}  // namespace

TEST_F(ToolboxHelp, EveryButtonNamesItself) {
    // The texts are ISO 8859-1: plus-minus 0xB1, degree 0xB0.
    const char* expected[TOOLBOX_BUTTONS] = {
        "Draw",
        "Move",
        "Copy",
        "Flip Horizontally",
        "Flip Vertically",
        "Shear \26145\260",
        "Rotate -90\260",
        "Rotate +90\260",
        "Rotate \261359\260",
        "Shift Up+Left",
        "Shift Up",
        "Shift Up+Right",
        "Shift Left",
        "Shift Right",
        "Shift Down+Left",
        "Shift Down",
        "Shift Down+Right",
    };
    Widget w = toolbox(nullptr);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    for (int index = 0; index < TOOLBOX_BUTTONS; ++index) {
        SCOPED_TRACE(index);
        rec.clear();
        int x, y;
        buttonCentre(w, index, &x, &y);
        in.motion(x, y, 0);
        in.motion(x + 3, y - 2, 0);  // the same element: no new report
        auto calls = rec.of("help");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].reason, XVORL_TOOLBOX_CONTEXT_HELP);
        EXPECT_EQ(calls[0].help, expected[index]);
        EXPECT_EQ(calls[0].event_type, MotionNotify);
        EXPECT_TRUE(rec.of("activate").empty());
    }
    EXPECT_EQ(std::string(expected[5]).size(), 10u);
    EXPECT_EQ(uint8_t(expected[5][6]), 0xB1);
    EXPECT_EQ(uint8_t(expected[5][9]), 0xB0);
    EXPECT_EQ(std::string(expected[8]), std::string("Rotate ") + char(0xB1) + "359" + char(0xB0));
}

TEST_F(ToolboxHelp, PreviewCellsAndEmptySpace) {
    BdfBitmap image = makeImage(4, 10, 10, zero);
    Widget w = toolbox(&image);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    const XPoint& p = TB(w)->toolbox.image_position;
    in.motion(p.x + 5, p.y + 5, 0);
    // Outside every element: a single blank.
    in.motion(2, TB(w)->core.height - 3, 0);
    int x, y;
    cellCentre(w, 4, &x, &y);
    in.motion(x, y, 0);
    cellCentre(w, 15, &x, &y);
    in.motion(x, y, 0);
    in.motion(x + 2, y, 0);
    cellCentre(w, 0, &x, &y);
    in.motion(x, y, 0);
    // Between the cells and the diamonds, then back to the same blank.
    in.motion(x + 15, y, 0);
    auto calls = rec.of("help");
    std::vector<std::string> texts;
    for (const auto& c : calls) texts.push_back(c.help);
    EXPECT_EQ(texts, (std::vector<std::string>{"Glyph Image", " ", "Color 5", "Color 16", "Color 1",
                                               " "}));
    // Motion with a button held reports too.
    rec.clear();
    buttonCentre(w, 0, &x, &y);
    in.motion(x, y, Button1Mask);
    ASSERT_EQ(rec.of("help").size(), 1u);
    EXPECT_EQ(rec.of("help")[0].help, "Draw");
}

TEST_F(ToolboxHelp, TheFirstMotionAlwaysReports) {
    Widget w = toolbox(nullptr);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    in.motion(1, 1, 0);
    ASSERT_EQ(rec.of("help").size(), 1u);
    EXPECT_EQ(rec.of("help")[0].help, " ");
    // Without an image the preview's place is empty.
    EXPECT_EQ(TB(w)->toolbox.image_region, nullptr);
}
