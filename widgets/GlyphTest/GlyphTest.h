// XvorlGlyphTest: a Motif primitive that sets glyphs side by side on one
// baseline, left to right or right to left, so that spacing and kerning
// can be judged across glyphs and fonts.  1-bit glyphs are drawn in the
// foreground; 2- and 4-bit glyphs in the gray levels of XvorlNcolorList.
//
// The line keeps its own copy of every glyph it is given (bitmap and
// metrics) and of the box of the font it came from: the fonts may change or
// be freed at any time after a glyph was added, and nothing on the line
// refers to them.  The font is remembered only by its address, as a key for
// XvorlGlyphTestRemoveFont and XvorlGlyphTestRefreshFont; the line never
// reads through it outside those calls.
//
// Every public function checks its widget argument and ends the program
// through the toolkit's error handler when it is not an XvorlGlyphTest.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include "core/model.h"

extern WidgetClass xvorlGlyphTestWidgetClass;

typedef struct _XvorlGlyphTestClassRec* XvorlGlyphTestWidgetClass;
typedef struct _XvorlGlyphTestRec* XvorlGlyphTestWidget;

// Resources (with Motif's XmNtraversalOn and XmNnavigationType).
// XvorlNcolorList is shared with the other widgets that paint gray levels:
// entries 0..3 are the pixels of the 2-bit values, 4..19 of the 4-bit ones.
#define XvorlNdirection ((char*)"direction")
#define XvorlCDirection ((char*)"Direction")
#define XvorlNshowBaseline ((char*)"showBaseline")
#define XvorlCShowBaseline ((char*)"ShowBaseline")
// scale: each glyph pixel is drawn as a square of this many screen pixels
// a side (1 to 8; values outside are taken as the nearest); the line, its
// box and the pen's steps grow with it.
#define XvorlNscale ((char*)"scale")
#define XvorlCScale ((char*)"Scale")
constexpr int XVORL_GLYPHTEST_MAX_SCALE = 8;
#define XvorlNaddGlyphCallback ((char*)"addGlyphCallback")
#define XvorlCAddGlyphCallback ((char*)"AddGlyphCallback")
#ifndef XvorlNcolorList
#define XvorlNcolorList ((char*)"colorList")
#define XvorlCColorList ((char*)"ColorList")
#endif

// Appends a copy of `glyph` of `font` to the line (nothing when either is
// null), draws it and calls addGlyphCallback (no call data).
void XvorlGlyphTestAddGlyph(Widget w, const BdfFont* font, const BdfGlyph* glyph);
// Empties the line and redraws.
void XvorlGlyphTestErase(Widget w);
// Redraws the whole line.
void XvorlGlyphTestRedisplay(Widget w);
// Drops every glyph that came from `font`; when one was dropped, measures
// the line again and redraws.
void XvorlGlyphTestRemoveFont(Widget w, const BdfFont* font);
// Measures the line again, then grows the widget or redraws.
void XvorlGlyphTestUpdate(Widget w);
// Brings the copies of `font`'s glyphs up to date from the font as it is
// now: each is looked up again by its code (encoded) or index (unencoded);
// one that is no longer there leaves the line.  Then measures and redraws.
void XvorlGlyphTestRefreshFont(Widget w, const BdfFont* font);
// The number of glyphs on the line.
int XvorlGlyphTestCount(Widget w);
