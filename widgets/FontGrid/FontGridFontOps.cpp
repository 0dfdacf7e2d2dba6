// XvorlFontGrid font operations: name and XLFD, comments, font info, the
// font box, writing back an edited glyph, Unicode mappings and the four
// font-wide transforms.  Each one changes the font through the library,
// then redraws or re-measures the grid and reports through fontModified.
#include <algorithm>
#include <functional>
#include <string>

#include "FontGrid/FontGridP.h"

namespace {

// Passed to bdfMakeXlfdName when a font name has to be made up; the fixed name stands in if the
// toolkit has none.
const char* applicationName(Widget w) {
    String name = nullptr, class_name = nullptr;
    XtGetApplicationNameAndClass(XtDisplay(w), &name, &class_name);
    return name ? name : "quorvin";
}

// The code range a font-wide transform works on; false when there is none.
bool transformRange(XvorlFontGridWidget fw, Boolean all, long* start, long* end) {
    XvorlFontGridPageState* ps = fgridView(fw);
    long n = fw->fgrid.cells_per_page;
    if (all) {
        *start = long(ps->first_page) * n;
        *end = long(ps->last_page) * n + n;
    } else {
        *start = std::min(ps->sel_start, ps->sel_end);
        *end = std::max(ps->sel_start, ps->sel_end);
    }
    return *start >= 0 && *end >= 0;
}

// After translate, rotate and shear (and a growing embolden): the cells may
// need another size.
void afterTransform(XvorlFontGridWidget fw, FgridStep* step, long start, long end, bool remeasure) {
    step->end();
    if (remeasure)
        fgridRemeasure(fw, start, end);
    else
        fgridDrawCells(fw, start, end, true, true);
    fgridSignal(fw, XVORL_FG_MODIFIED, 0, 0, false);
}

}  // namespace

// Runs the fontModified callbacks. The record lives on the stack, so a callback must copy what it
// wants to keep. Reasons that concern the whole font pass 0, 0 as the range, and font_name stays
// null here; fgridSignalName is the variant that fills it.
void fgridSignal(XvorlFontGridWidget fw, int32_t reason, long start, long end, bool unencoded) {
    XvorlFontGridModifiedCallbackStruct cb = {};
    cb.reason = reason;
    cb.start = int32_t(start);
    cb.end = int32_t(end);
    cb.font_name = nullptr;
    cb.unencoded = unencoded;
    XtCallCallbackList(reinterpret_cast<Widget>(fw), fw->fgrid.font_modified, &cb);
}

void fgridSignalName(XvorlFontGridWidget fw) {
    XvorlFontGridModifiedCallbackStruct cb = {};
    cb.reason = XVORL_FG_NAME_CHANGED;
    // Borrowed from the font: the pointer holds until the name changes again, so a callback that
    // stores it must copy the text.
    cb.font_name = fw->fgrid.font->name.c_str();
    XtCallCallbackList(reinterpret_cast<Widget>(fw), fw->fgrid.font_modified, &cb);
}

// A null or empty name asks for a made-up XLFD name instead. Either way the font is marked
// modified and the name callback runs, even if the new name equals the old one.
void XvorlFontGridSetFontName(Widget w, const char* name) {
    XvorlFontGridWidget fw = fgridCheck(w);
    BdfFont* font = fw->fgrid.font;
    FgridStep step(fw, FGRID_STEP_FONT_NAME);
    font->name.clear();
    if (name && *name) {
        font->name = name;
        bdfFitText(&font->name);  // a longer FONT line would not read back
    } else
        font->name = bdfMakeXlfdName(font, applicationName(w), "Unknown");
    bdfSetModified(font, 1);
    step.end();
    fgridSignalName(fw);
}

Boolean XvorlFontGridHasXlfdName(Widget w) {
    return bdfHasXlfdName(fgridCheck(w)->fgrid.font) ? True : False;
}

// Leaves a font that already has an XLFD name alone. Otherwise the old name is saved in a property
// first, since the renaming at the end overwrites it.
void XvorlFontGridMakeXlfdName(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    BdfFont* font = fw->fgrid.font;
    if (bdfHasXlfdName(font)) return;
    FgridStep step(fw);  // the property and the name
    BdfProperty original;
    original.name = "_ORIGINAL_FONT_NAME";
    original.format = BDF_PROPERTY_ATOM;
    original.value.atom = font->name;
    bdfAddFontProperty(font, &original);
    // Held in a local string because XvorlFontGridSetFontName empties font->name before it reads
    // its argument.
    std::string name = bdfMakeXlfdName(font, applicationName(w), "Unknown");
    XvorlFontGridSetFontName(w, name.c_str());
}

// Reports a name change without comparing old and new, so callbacks can also run when the name
// came out the same.
void XvorlFontGridUpdateNameFromProperties(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    FgridStep step(fw);
    bdfUpdateNameFromProperties(fw->fgrid.font);
    step.end();
    fgridSignalName(fw);
}

// The reverse direction: the name stays and the properties follow, so the general modified reason
// is sent rather than the one for names.
void XvorlFontGridUpdatePropertiesFromName(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    FgridStep step(fw);
    bdfUpdatePropertiesFromName(fw->fgrid.font);
    step.end();
    fgridSignal(fw, XVORL_FG_MODIFIED, 0, 0, false);
}

// Stays silent unless the library reports a change, and then uses the name callback.
void XvorlFontGridUpdateAverageWidth(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    FgridStep step(fw);
    bool changed = bdfUpdateAverageWidth(fw->fgrid.font);
    step.end();
    if (changed) fgridSignalName(fw);
}

void XvorlFontGridSetComments(Widget w, const char* text, size_t length) {
    XvorlFontGridWidget fw = fgridCheck(w);
    if (!text) return;
    FgridStep step(fw);
    BdfFont* font = fw->fgrid.font;
    // The library keeps the comments for an empty text; an emptied comment
    // text from the user removes them.
    bool changed = length == 0 ? !font->comments.empty() : bdfReplaceComments(font, text, length);
    if (length == 0 && changed) {
        font->comments.clear();
        font->modified = 1;
    }
    step.end();
    if (changed) fgridSignal(fw, XVORL_FG_MODIFIED, 0, 0, false);
}

// The three text pointers are borrowed from the font and hold until those strings change; the
// caller must neither free them nor keep them across an edit. The numbers and the box are copies.
void XvorlFontGridGetFontInfo(Widget w, XvorlFontGridFontInfo* info) {
    XvorlFontGridWidget fw = fgridCheck(w);
    if (!info) return;
    const BdfFont* font = fw->fgrid.font;
    info->name = font->name.c_str();
    info->comments = font->comments.c_str();
    info->messages = font->messages.c_str();
    info->bpp = font->bpp;
    info->default_char = font->default_code;
    info->point_size = font->point_size;
    info->monowidth = font->monowidth;
    info->spacing = int16_t(font->spacing);
    info->font_ascent = font->logical_ascent;
    info->font_descent = font->logical_descent;
    info->resolution_x = int32_t(font->resolution_x);
    info->resolution_y = int32_t(font->resolution_y);
    info->bbx = font->bbx;
}

// Applies an edited record in three stages: the properties, then the XLFD name if a property
// changed, then the cell width of a font that is not proportional. At most one callback is sent
// from here at the end, besides the one the renaming sends itself.
void XvorlFontGridSetFontInfo(Widget w, const XvorlFontGridFontInfo* info) {
    XvorlFontGridWidget fw = fgridCheck(w);
    if (!info) return;
    BdfFont* font = fw->fgrid.font;
    // One step, also for the renaming inside.
    FgridStep step(fw);
    // With the flag cleared (the glyph marks stay), the flag afterwards
    // tells whether the steps below changed anything.
    uint16_t was_modified = font->modified;
    // The old value is merged back at the end; until then a flag that is set means one of the
    // property calls changed something.
    font->modified = 0;
    int32_t reason = XVORL_FG_MODIFIED;

    // A negative default character means there is none, so the property is removed instead of
    // stored.
    if (info->default_char < 0)
        bdfDeleteFontProperty(font, "DEFAULT_CHAR");
    else
        bdfAddFontPropertyCardinal(font, "DEFAULT_CHAR", uint32_t(info->default_char));
    // The record holds points, the property decipoints: an unchanged point
    // size keeps a fractional POINT_SIZE such as 125 as it is.
    BdfProperty* point_size = bdfGetFontProperty(font, "POINT_SIZE");
    // Whole points are compared: 125 / 10 is 12, so a record with 12 leaves 125 in place, while 13
    // stores 130. A missing property or one of another type is always written.
    if (!point_size || point_size->format != BDF_PROPERTY_INTEGER ||
        point_size->value.int32 / 10 != info->point_size)
        bdfAddFontPropertyInteger(font, "POINT_SIZE", info->point_size * 10);
    bdfAddFontPropertyInteger(font, "FONT_ASCENT", info->font_ascent);
    bdfAddFontPropertyInteger(font, "FONT_DESCENT", info->font_descent);
    bdfAddFontPropertyCardinal(font, "RESOLUTION_X", uint32_t(info->resolution_x));
    bdfAddFontPropertyCardinal(font, "RESOLUTION_Y", uint32_t(info->resolution_y));
    if (info->spacing == BDF_SPACING_PROPORTIONAL)
        bdfAddFontPropertyAtom(font, "SPACING", "P");
    else if (info->spacing == BDF_SPACING_MONOWIDTH)
        bdfAddFontPropertyAtom(font, "SPACING", "M");
    else if (info->spacing == BDF_SPACING_CHARCELL)
        bdfAddFontPropertyAtom(font, "SPACING", "C");

    // Read before the renaming below, so that `changed` reflects the property edits alone at this
    // point.
    bool changed = font->modified != 0;
    if (changed && bdfHasXlfdName(font)) XvorlFontGridUpdateNameFromProperties(w);

    bool box_changed = false;
    // The font's own spacing decides here, not the record's. A proportional font has no common
    // width, so the record's monowidth is ignored for it.
    if (font->spacing != BDF_SPACING_PROPORTIONAL) {
        // A font without a common width first takes that of its box, so that the comparison below
        // has a real value to test against.
        if (font->monowidth == 0) {
            font->monowidth = font->bbx.width;
            changed = true;
        }
        // A monowidth of 0 in the record means "not given".
        if (info->monowidth != 0 && info->monowidth != font->monowidth) {
            font->monowidth = info->monowidth;
            font->several_widths = false;
            // The box width follows the monowidth, since the cells are laid out from the font box
            // and would otherwise keep the old size.
            font->bbx.width = info->monowidth;
            changed = true;
            box_changed = true;
            reason = XVORL_FG_BBX_CHANGED;
        }
    }
    if (box_changed) {
        long first = fgridView(fw)->first_code;
        fgridRemeasure(fw, first, first + fw->fgrid.cells_per_page - 1);
    }
    // A font that was modified before stays so even if this record changed nothing. The result is
    // reduced to 0 or 1.
    font->modified = uint16_t((was_modified || font->modified || changed) ? 1 : 0);
    step.end();
    if (changed) fgridSignal(fw, reason, 0, 0, false);
}

// When the library declines the new box or finds nothing to do, the function returns without
// re-measuring or calling back. Otherwise the grid is measured again with the current page as the
// range to show.
void XvorlFontGridSetFontBBX(Widget w, const BdfMetrics* metrics) {
    XvorlFontGridWidget fw = fgridCheck(w);
    if (!metrics) return;
    FgridStep step(fw);
    if (!bdfSetFontBBX(fw->fgrid.font, metrics)) return;
    // The font now differs from its file even though the library leaves the
    // flag to the caller.
    fw->fgrid.font->modified = 1;
    step.end();
    long first = fgridView(fw)->first_code;
    fgridRemeasure(fw, first, first + fw->fgrid.cells_per_page - 1);
    fgridSignal(fw, XVORL_FG_BBX_CHANGED, 0, 0, false);
}

void XvorlFontGridUpdateGlyph(Widget w, const BdfGlyph* glyph, Boolean unencoded) {
    XvorlFontGridWidget fw = fgridCheck(w);
    if (!glyph) return;
    BdfFont* font = fw->fgrid.font;
    long code = glyph->encoding;
    if (code < 0 || code > BDF_MAX_CODE) return;
    BdfGlyphList list;
    list.bpp = font->bpp;
    list.start = list.end = int32_t(code);
    list.glyphs.push_back(*glyph);
    list.bbx = glyph->bbx;
    FgridStep step(fw);
    step.note(unencoded, code, code);
    const bool grew = bdfReplaceGlyphs(font, code, &list, unencoded);
    step.end();
    bool shown = (unencoded != False) == (fw->fgrid.unencoded != False);
    fgridUpdateLastPage(fw, unencoded);
    if (grew)
        fgridRemeasure(fw, shown ? code : -1, shown ? code : -1);
    else if (shown)
        fgridDrawCells(fw, code, code, true, true);
    fgridSignal(fw, XVORL_FG_GLYPHS_CHANGED, code, code, unencoded);
}

// Touches the mappings of a single code and leaves the drawing alone; the callback runs only if
// the library reports a change.
void XvorlFontGridSetGlyphMappings(Widget w, long code, const std::vector<uint8_t>& mapping,
                                   Boolean unencoded) {
    XvorlFontGridWidget fw = fgridCheck(w);
    FgridStep step(fw);
    step.note(unencoded, code, code);
    bool changed = bdfReplaceMappings(fw->fgrid.font, code, mapping, unencoded);
    step.end();
    if (changed) fgridSignal(fw, XVORL_FG_MAPPINGS_CHANGED, code, code, unencoded);
}

void XvorlFontGridSetMonowidth(Widget w, int width) {
    XvorlFontGridWidget fw = fgridCheck(w);
    BdfFont* font = fw->fgrid.font;
    // The width is stored in 16 bits, so values that would not fit are turned away, and an
    // unchanged width causes no step and no callback.
    if (width < 0 || width > 0xFFFF || width == font->monowidth) return;
    FgridStep step(fw);
    font->monowidth = uint16_t(width);
    font->several_widths = false;
    font->bbx.width = uint16_t(width);
    font->modified = 1;
    step.end();
    fgridSignal(fw, XVORL_FG_BBX_CHANGED, 0, 0, false);
}

namespace {

// Runs a transform of the shown area's glyphs start..end as one step.  In
// a character-cell font the transform is followed by keeping the cell,
// which can widen it and so change every glyph: the step then holds the
// whole font.  `transform` returns false when it changed nothing and sets
// `resized` when glyph boxes may have changed.
void transformStep(XvorlFontGridWidget fw, long start, long end,
                   const std::function<bool(BdfFont*, bool* resized)>& transform) {
    BdfFont* font = fw->fgrid.font;
    const bool one_cell = bdfKeepsCharacterCell(font);
    const BdfBBX before = font->bbx;
    const std::string name = font->name;
    FgridStep step(fw);
    if (one_cell)
        step.noteWholeFont();
    else
        step.note(fw->fgrid.unencoded, start, end);
    bool resized = true;
    if (!transform(font, &resized)) return;
    // A failure leaves a message in the font's messages.
    if (one_cell) (void)bdfKeepCharacterCell(font, before);
    if (!one_cell || font->bbx == before) {
        afterTransform(fw, &step, start, end, resized);
        return;
    }
    step.end();
    fgridShowWholeFontChange(fw, before, name);
}

}  // namespace

void XvorlFontGridTranslateGlyphs(Widget w, int16_t dx, int16_t dy, BdfCallback callback,
                                  void* client_data, Boolean all) {
    XvorlFontGridWidget fw = fgridCheck(w);
    long start, end;
    if (!transformRange(fw, all, &start, &end)) return;
    transformStep(fw, start, end, [&](BdfFont* font, bool*) {
        return bdfTranslateGlyphs(font, dx, dy, start, end, callback, client_data,
                                  fw->fgrid.unencoded);
    });
}

void XvorlFontGridRotateGlyphs(Widget w, int16_t degrees, BdfCallback callback, void* client_data,
                               Boolean all) {
    XvorlFontGridWidget fw = fgridCheck(w);
    long start, end;
    if (!transformRange(fw, all, &start, &end)) return;
    transformStep(fw, start, end, [&](BdfFont* font, bool*) {
        return bdfRotateGlyphs(font, degrees, start, end, callback, client_data,
                               fw->fgrid.unencoded);
    });
}

void XvorlFontGridShearGlyphs(Widget w, int16_t degrees, BdfCallback callback, void* client_data,
                              Boolean all) {
    XvorlFontGridWidget fw = fgridCheck(w);
    long start, end;
    if (!transformRange(fw, all, &start, &end)) return;
    transformStep(fw, start, end, [&](BdfFont* font, bool*) {
        return bdfShearGlyphs(font, degrees, start, end, callback, client_data,
                              fw->fgrid.unencoded);
    });
}

void XvorlFontGridEmboldenGlyphs(Widget w, BdfCallback callback, void* client_data, Boolean all) {
    XvorlFontGridWidget fw = fgridCheck(w);
    long start, end;
    if (!transformRange(fw, all, &start, &end)) return;
    transformStep(fw, start, end, [&](BdfFont* font, bool* resized) {
        return bdfEmboldenGlyphs(font, start, end, callback, client_data, fw->fgrid.unencoded,
                                 resized);
    });
}
