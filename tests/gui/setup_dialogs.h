// Pieces shared by the tests of the setup and colours dialogs.
#pragma once

// gtest ahead of the X headers, whose macros (None, Bool) it cannot take.
#include <gtest/gtest.h>

#include <Xm/Scale.h>
#include <Xm/Xm.h>

#include <string>

namespace qa {

// A 4-bit font whose glyphs 65 and 66 are 8x8 pixels of gray level
// `level` (65 starts selected and shows inverted; 66 in its gray).
inline std::string grayFontText(int level) {
    std::string row(8, "0123456789ABCDEF"[level]);
    std::string text =
        "STARTFONT 2.1\nFONT gray\nSIZE 8 75 75 4\nFONTBOUNDINGBOX 8 8 0 0\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 2\n";
    for (int code : {65, 66}) {
        text += "STARTCHAR g" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
                "\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n";
        for (int y = 0; y < 8; ++y) text += row + "\n";
        text += "ENDCHAR\n";
    }
    return text + "ENDFONT\n";
}

inline void press(Widget w) {
    XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
    XtCallCallbacks(w, XmNactivateCallback, &cb);
}

// Moves a scale as a drag ending there would.
inline void moveScale(Widget scale, int position) {
    XmScaleSetValue(scale, position);
    XmScaleCallbackStruct cb = {};
    cb.reason = XmCR_VALUE_CHANGED;
    cb.value = position;
    XtCallCallbacks(scale, XmNvalueChangedCallback, &cb);
}

}  // namespace qa
