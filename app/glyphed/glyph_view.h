// The part of a glyph editor window that shows the bitmap: a scrolled
// window around the editing widget, sized so that the window stays within
// 90% of the screen, the pixel size fitted to it, and zooming.
#pragma once

#include <string>

#include <X11/Intrinsic.h>

#include "glyph/glyph_grid.h"

struct GlyphEditor;

// The scrolled window for the editing widget, in `parent` below `above`
// and attached to the parent's other sides; the editor widget is created in
// it by the caller and made its work window by AttachGlyphView.
Widget CreateGlyphView(Widget parent, const std::string& prefix, Widget above);
void AttachGlyphView(GlyphEditor* ge);

// After a new grid (opening, Next, Previous, Reload) or one that grew: a
// grid of another size gets the pixel size fitted anew from the configured
// one; one of the same size keeps the zoom.  Either way the view takes the
// size it needs, within the screen.  Realizes the window when it is not.
void FollowGlyphGrid(GlyphEditor* ge);
// Fits the pixel size anew from the configured one (after the setup
// changed it).
void RefitGlyphView(GlyphEditor* ge);
// One zoom step in (direction > 0) or out; the cell at the view's centre
// stays there where the scrolling allows.
void ZoomGlyphView(GlyphEditor* ge, int direction);
// The pixel size after one zoom step from `size`, within the widget's range.
int ZoomedPixelSize(int size, int direction);
// The image the toolbox previews: the glyph image itself up to
// kPreviewSide pixels a side; a larger one reduced by a whole factor to
// fit (a pixel of the preview is the darkest of the ones it stands for),
// so that the toolbox stays within the window.
constexpr int kPreviewSide = 256;
BdfBitmap ToolboxPreview(const BdfBitmap& image);
// Gives the toolbox the preview of `image`; when that changes the
// toolbox's size, the view takes its size again so that the window stays
// within the screen (the pixel size stays).
void ShowToolboxPreview(GlyphEditor* ge, const BdfBitmap& image);

// The zoom keys of the View menu, anywhere in the window: Ctrl+plus (also
// Ctrl+equal, plus without Shift, and Ctrl with the keypad's plus) zooms
// in, Ctrl+minus (also with the keypad's minus) out.  Menu accelerators
// take one key each, so the items only show the text and these handle all.
void AddGlyphZoomKeys(GlyphEditor* ge);
