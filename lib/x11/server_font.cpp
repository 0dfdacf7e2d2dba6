// Grabbing fonts from the X server.
#include "x11/server_font.h"
#include "core/properties.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <X11/Xatom.h>
#include <X11/Xmu/Error.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

namespace {

// Property values that are not atoms make XGetAtomName fail with BadAtom;
// those are expected and stay quiet.  Everything else is reported and the
// grab goes on.
int reportPropertyError(Display* display, XErrorEvent* event) {
    // Xlib's default handler ends the process, so returning from this one is what keeps the grab
    // alive; Xlib ignores the value returned.
    if (event->request_code == X_GetAtomName) return 0;
    XmuPrintDefaultErrorMessage(display, event, stderr);
    return 0;
}

// The empty string stands both for a value outside the atom range and for an atom the server does
// not know, so callers test for empty text and need no error code. The text is copied before
// Xlib's buffer is freed.
std::string atomName(Display* display, unsigned long atom) {
    // The test spares a request that could only fail: 0x20000000 is the first value turned away.
    if (atom == 0 || atom > 0x1FFFFFFFul) return std::string();  // not an atom at all
    char* text = XGetAtomName(display, static_cast<Atom>(atom));
    if (!text) return std::string();
    std::string result(text);
    XFree(text);
    return result;
}

// An X error handler belongs to the whole process, so it is swapped in for this loop and put back
// at the end. The loop body therefore leaves with continue and not with return. The size, metric
// and spacing steps read what is stored here.
void copyProperties(Display* display, const XFontStruct* fs, BdfFont* font) {
    XErrorHandler previous = XSetErrorHandler(reportPropertyError);
    for (int i = 0; fs->properties && i < fs->n_properties; ++i) {
        const XFontProp& xp = fs->properties[i];
        // FONT becomes the font's name and not a property. If its atom cannot be resolved the name
        // stays empty, and bdfGrabServerFont falls back to the loaded name.
        if (xp.name == XA_FONT) {
            font->name = atomName(display, xp.card32);
            continue;
        }
        std::string name = atomName(display, xp.name);
        if (name.empty()) continue;
        const BdfProperty* definition = bdfGetProperty(name.c_str());
        // The server sends 32 bits without a type, so the format has to come from the library's
        // definition. A name without one is registered as an atom property, and its value is then
        // looked up as an atom.
        if (!definition) definition = bdfCreateProperty(name.c_str(), BDF_PROPERTY_ATOM);
        if (!definition) continue;
        BdfProperty property;
        property.name = name;
        property.format = definition->format;
        switch (definition->format) {
            case BDF_PROPERTY_INTEGER:
                // card32 is an unsigned long, which can be 64 bits wide. Cutting it to 32 bits
                // first lets the sign come out right: 0xFFFFFFFE becomes -2.
                property.value.int32 = static_cast<int32_t>(static_cast<uint32_t>(xp.card32));
                break;
            case BDF_PROPERTY_CARDINAL:
                property.value.card32 = static_cast<uint32_t>(xp.card32);
                break;
            default:
                // A value that resolves to no atom gives an empty text here, and the property is
                // still added.
                property.value.atom = atomName(display, xp.card32);
                break;
        }
        bdfAddFontProperty(font, &property);
    }
    // Errors of the requests above arrive before the handler goes back.
    XSync(display, False);
    XSetErrorHandler(previous);
}

// Null and atom properties count as 0, which setSizes takes for a missing resolution.
long propertyValue(const BdfProperty* p) {
    if (!p) return 0;
    if (p->format == BDF_PROPERTY_CARDINAL) return static_cast<long>(p->value.card32);
    if (p->format == BDF_PROPERTY_INTEGER) return p->value.int32;
    return 0;
}

// X marks a character that does not exist by metrics that are all zero. A space with width 5 and
// no ink still exists, because its width is not zero.
bool exists(const XCharStruct& c) {
    return c.lbearing || c.rbearing || c.width || c.ascent || c.descent;
}

// One character cell of the font and where its metrics live.
struct CharSlot {
    // The two X character bytes as one number, byte1 * 256 + byte2; draw() splits it again.
    int32_t code;
    // Points into the XFontStruct and owns nothing, so a slot is valid only until the font is
    // freed.
    const XCharStruct* metrics;
};

// Pixmaps beyond this many pixels are not shared between glyphs.
constexpr uint64_t kSharedPixmapPixels = uint64_t(1) << 26;

// The font and its box from the server's bounds.
BdfFontPtr newFont(const XFontStruct* fs) {
    auto font = std::make_unique<BdfFont>();
    font->bpp = 1;
    const XCharStruct& lo = fs->min_bounds;
    const XCharStruct& hi = fs->max_bounds;
    // The box reaches from the leftmost to the rightmost ink of the whole font: a smallest
    // lbearing of -2 and a largest rbearing of 9 give a width of 11. The clamp keeps crossed
    // bounds from wrapping to a huge width.
    font->bbx.width = static_cast<uint16_t>(std::clamp(hi.rbearing - lo.lbearing, 0, 65535));
    font->bbx.x_offset = lo.lbearing;
    font->bbx.height = static_cast<uint16_t>(std::clamp(hi.ascent + hi.descent, 0, 65535));
    // X counts the descent downwards from the baseline, while the offset counts upwards, so a
    // descent of 3 becomes -3. Limiting the descent to -32767 keeps the negated value within 16
    // bits.
    font->bbx.y_offset = static_cast<int16_t>(-std::max<int>(hi.descent, -INT16_MAX));
    bdfUpdateBBXDerived(&font->bbx);
    font->monowidth = static_cast<uint16_t>(std::max<int>(0, hi.width));
    // Provisional: setDefaultChar sets it to -1 when the character is 0 or above BDF_MAX_CODE.
    font->default_code = static_cast<int32_t>(fs->default_char);
    return font;
}

// Default character: a property only for a character above 0, and no
// property means no default character.
void setDefaultChar(const XFontStruct* fs, BdfFont* font) {
    if (fs->default_char > 0 && fs->default_char <= static_cast<unsigned>(BDF_MAX_CODE)) {
        bdfAddFontPropertyInteger(font, "DEFAULT_CHAR", static_cast<int32_t>(fs->default_char));
    } else {
        // copyProperties may have brought a DEFAULT_CHAR along from the server's list; it has to
        // go too, or it would contradict the -1 below.
        if (bdfGetFontProperty(font, "DEFAULT_CHAR")) bdfDeleteFontProperty(font, "DEFAULT_CHAR");
        font->default_code = -1;
    }
}

// Point size, then the resolutions: RESOLUTION, then RESOLUTION_X and
// RESOLUTION_Y, then the screen.
void setSizes(Display* display, BdfFont* font) {
    const BdfProperty* point_size = bdfGetFontProperty(font, "POINT_SIZE");
    // POINT_SIZE counts tenths of a point: 120 gives 12, and 125 also gives 12 because the
    // division drops the rest.
    font->point_size = point_size ? static_cast<int32_t>(propertyValue(point_size) / 10) : 12;

    long rx = 0, ry = 0;
    // The general value fills both axes and the specific ones then override it, so the order
    // matters: RESOLUTION 75 with RESOLUTION_X 100 ends as 100 by 75.
    if (const BdfProperty* p = bdfGetFontProperty(font, "RESOLUTION")) rx = ry = propertyValue(p);
    if (const BdfProperty* p = bdfGetFontProperty(font, "RESOLUTION_X")) rx = propertyValue(p);
    if (const BdfProperty* p = bdfGetFontProperty(font, "RESOLUTION_Y")) ry = propertyValue(p);
    const int screen = DefaultScreen(display);
    // A property that is missing, zero, negative or no number leads here. The screen's pixels and
    // millimetres then give the resolution, or 75 when the server reports no physical size. Each
    // axis is decided on its own.
    if (rx <= 0) {
        int mm = DisplayWidthMM(display, screen);
        rx = mm > 0 ? bdfScreenResolution(DisplayWidth(display, screen), mm) : 75;
    }
    if (ry <= 0) {
        int mm = DisplayHeightMM(display, screen);
        ry = mm > 0 ? bdfScreenResolution(DisplayHeight(display, screen), mm) : 75;
    }
    font->resolution_x = static_cast<uint32_t>(rx);
    font->resolution_y = static_cast<uint32_t>(ry);
}

// A value the server gave wins; a missing one is added as a property from the font box. This needs
// both the copied properties and the box from newFont.
void setLogicalMetrics(BdfFont* font) {
    if (const BdfProperty* p = bdfGetFontProperty(font, "FONT_ASCENT"))
        font->logical_ascent = static_cast<int32_t>(propertyValue(p));
    else
        bdfAddFontPropertyInteger(font, "FONT_ASCENT", font->bbx.ascent);
    if (const BdfProperty* p = bdfGetFontProperty(font, "FONT_DESCENT"))
        font->logical_descent = static_cast<int32_t>(propertyValue(p));
    else
        bdfAddFontPropertyInteger(font, "FONT_DESCENT", font->bbx.descent);
}

// Spacing from the SPACING property; the common width stays the server's
// maximum advance.
void setSpacing(uint16_t monowidth, BdfFont* font) {
    font->spacing = BDF_SPACING_PROPORTIONAL;
    if (const BdfProperty* p = bdfGetFontProperty(font, "SPACING");
        p && p->format == BDF_PROPERTY_ATOM && !p->value.atom.empty()) {
        // Only the first letter counts, in either case. P and unknown letters keep the
        // proportional spacing set above.
        switch (p->value.atom[0]) {
            case 'C':
            case 'c':
                font->spacing = BDF_SPACING_CHARCELL;
                break;
            case 'M':
            case 'm':
                font->spacing = BDF_SPACING_MONOWIDTH;
                break;
            default:
                break;
        }
    }
    // The caller saved this value before the properties were copied, so a change made to monowidth
    // since then does not last.
    font->monowidth = monowidth;
}

// The characters that exist.
std::vector<CharSlot> existingChars(const XFontStruct* fs) {
    std::vector<CharSlot> slots;
    const unsigned b1_min = fs->min_byte1, b1_max = fs->max_byte1;
    const unsigned b2_min = fs->min_char_or_byte2, b2_max = fs->max_char_or_byte2;
    // Reversed ranges give an empty list. The test also keeps the unsigned column count below from
    // wrapping around.
    if (b1_min <= b1_max && b2_min <= b2_max && b1_max <= 255) {
        const unsigned columns = b2_max - b2_min + 1;
        for (unsigned b1 = b1_min; b1 <= b1_max; ++b1)
            for (unsigned b2 = b2_min; b2 <= b2_max; ++b2) {
                const unsigned long code = b1 * 256ul + b2;
                // Codes grow along a row, so nothing later in this row can fit either.
                if (code > static_cast<unsigned long>(BDF_MAX_CODE)) break;
                // per_char is stored row by row: with 94 columns, the fourth cell of the second
                // row is entry 94 + 3 = 97. Without the array the characters share the metrics of
                // max_bounds, and each one in the range counts as existing.
                const XCharStruct* m = fs->per_char
                                           ? &fs->per_char[(b1 - b1_min) * columns + (b2 - b2_min)]
                                           : &fs->max_bounds;
                if (!fs->per_char || exists(*m)) slots.push_back({static_cast<int32_t>(code), m});
            }
    }
    return slots;
}

void boxOf(const XCharStruct& m, int* w, int* h) {
    *w = std::max(0, m.rbearing - m.lbearing);
    *h = std::max(0, m.ascent + m.descent);
}

// The bitmap size is multiplied in 64 bits, so a huge box cannot overflow and pass. GlyphCanvas
// and grabGlyphs both use this test, so the shared pixmap is measured for the same glyphs that are
// drawn.
bool fitsGlyph(int w, int h) {
    return static_cast<uint64_t>(bdfRowBytes(w, 1)) * h <= BDF_MAX_BITMAP_SIZE;
}

// A 1-bit pixmap to draw glyphs into (ink 1 on 0) and the two GCs that
// clear it and draw the font.  One pixmap serves every glyph unless the
// largest glyph box would make it too large; then each glyph gets its own.
struct GlyphCanvas {
    Display* display;
    Window root;
    // When false, pixmap is 0 and draw() creates and frees a pixmap for each call.
    bool shared;
    Pixmap pixmap;
    // The drawable the GCs are created with. A GC works on drawables of the same screen and depth,
    // so one made on a 1 x 1 bitmap also serves the separate glyph pixmaps.
    Pixmap gc_drawable;
    GC clear_gc;
    GC draw_gc;

    GlyphCanvas(Display* display, const XFontStruct* fs, const std::vector<CharSlot>& slots)
        : display(display), root(RootWindow(display, DefaultScreen(display))) {
        // X refuses a pixmap without width or height, so an empty slot list or a font of blanks
        // still gets 1 x 1.
        int pixmap_w = 1, pixmap_h = 1;
        for (const CharSlot& s : slots) {
            int w, h;
            boxOf(*s.metrics, &w, &h);
            if (!fitsGlyph(w, h)) continue;
            // Width and height grow independently: glyphs of 100 x 10 and 20 x 300 need a pixmap
            // of 100 x 300.
            pixmap_w = std::max(pixmap_w, w);
            pixmap_h = std::max(pixmap_h, h);
        }
        shared = static_cast<uint64_t>(pixmap_w) * static_cast<uint64_t>(pixmap_h) <=
                 kSharedPixmapPixels;
        pixmap = shared ? XCreatePixmap(display, root, pixmap_w, pixmap_h, 1) : 0;
        gc_drawable = shared ? pixmap : XCreatePixmap(display, root, 1, 1, 1);
        XGCValues values;
        values.function = GXcopy;
        values.foreground = 0;
        clear_gc = XCreateGC(display, gc_drawable, GCFunction | GCForeground, &values);
        values.foreground = 1;
        values.background = 0;
        values.font = fs->fid;
        draw_gc = XCreateGC(display, gc_drawable, GCFunction | GCForeground | GCBackground | GCFont,
                            &values);
    }
    ~GlyphCanvas() {
        XFreeGC(display, clear_gc);
        XFreeGC(display, draw_gc);
        // In shared mode this is the same pixmap as `pixmap`, so one call frees it in both modes.
        XFreePixmap(display, gc_drawable);
    }
    // A copy would free the same GCs and pixmap a second time.
    GlyphCanvas(const GlyphCanvas&) = delete;
    GlyphCanvas& operator=(const GlyphCanvas&) = delete;

    // Draws the character into a w x h box and reads its ink back into
    // `glyph`.  False when the server gave no image back.
    bool draw(int32_t code, const XCharStruct& m, int w, int h, BdfGlyph* glyph) {
        // Expects w and h above 0 and a zeroed bitmap of that size in `glyph`, since only ink
        // pixels are written below.
        const uint32_t row_bytes = bdfRowBytes(w, 1);
        Pixmap target = shared ? pixmap : XCreatePixmap(display, root, w, h, 1);
        // Only the glyph box is read back, so only it needs clearing.
        XFillRectangle(display, target, clear_gc, 0, 0, w, h);
        XChar2b c;
        c.byte1 = static_cast<unsigned char>(code >> 8);
        c.byte2 = static_cast<unsigned char>(code & 0xFF);
        // The origin is moved so that the ink box starts at 0,0: with lbearing -2 and ascent 10
        // the character is drawn at x 2, baseline 10.
        XDrawString16(display, target, draw_gc, -m.lbearing, m.ascent, &c, 1);
        XImage* image = XGetImage(display, target, 0, 0, w, h, 1, XYPixmap);
        if (image) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (XGetPixel(image, x, y) & 1)
                        bdfSetPixel(glyph->bitmap.data(), row_bytes, 1, x, y, 1);
            XDestroyImage(image);
        }
        if (!shared) XFreePixmap(display, target);
        return image != nullptr;
    }
};

struct GrabCounts {
    // Glyphs counted as too large or out of range are left out of the font; unreadable ones stay
    // in it, blank.
    long too_large = 0, unreadable = 0, out_of_range = 0;
};

// Each glyph drawn into a 1-bit pixmap and read back; the glyphs end up
// sorted by code.
GrabCounts grabGlyphs(Display* display, const XFontStruct* fs, const std::vector<CharSlot>& slots,
                      BdfFont* font, BdfCallback callback, void* client_data) {
    const int32_t count = static_cast<int32_t>(slots.size());
    GrabCounts counts;
    {
        GlyphCanvas canvas(display, fs, slots);
        // Room for every slot at once, so the list does not move glyphs while it grows.
        font->glyphs.reserve(slots.size());
        for (const CharSlot& s : slots) {
            const XCharStruct& m = *s.metrics;
            int w, h;
            boxOf(m, &w, &h);
            if (!fitsGlyph(w, h)) {
                ++counts.too_large;
                continue;
            }
            // The descent becomes the negated y offset, which 16 bits must hold.
            if (m.descent == INT16_MIN) {
                ++counts.out_of_range;
                continue;
            }
            BdfGlyph& glyph = font->glyphs.emplace_back();
            glyph.encoding = s.code;
            char name[32];
            std::snprintf(name, sizeof name, "char%ld", static_cast<long>(s.code));
            glyph.name = name;
            glyph.dwidth = static_cast<uint16_t>(std::max<int>(0, m.width));
            // Needs the point size and resolution of the font, so setSizes has to run before the
            // grab.
            glyph.swidth = bdfComputeSwidth(glyph.dwidth, font->point_size, font->resolution_x);
            glyph.bbx.width = static_cast<uint16_t>(w);
            glyph.bbx.height = static_cast<uint16_t>(h);
            glyph.bbx.x_offset = m.lbearing;
            glyph.bbx.y_offset = static_cast<int16_t>(-m.descent);
            bdfUpdateBBXDerived(&glyph.bbx);
            glyph.bitmap.assign(static_cast<size_t>(bdfRowBytes(w, 1)) * h, 0);
            // An empty box is not sent to the server, which would refuse a pixmap or image of size
            // 0. Such a glyph is blank by nature and is not counted as unreadable.
            if (w > 0 && h > 0 && !canvas.draw(s.code, m, w, h, &glyph)) ++counts.unreadable;
            // Progress counts glyphs kept, but the total counts slots: with 2 of 100 left out, the
            // last report says 98 of 100.
            bdfReport(callback, client_data, BDF_LOADING, static_cast<int32_t>(font->glyphs.size()),
                      count);
        }
    }
    // Two cells can share a code when byte 2 runs past 255: row 0, column 321 and row 1, column 65
    // both give 321. The stable sort keeps them in the order they were drawn.
    std::stable_sort(font->glyphs.begin(), font->glyphs.end(),
                     [](const BdfGlyph& a, const BdfGlyph& b) { return a.encoding < b.encoding; });
    return counts;
}

}  // namespace

BdfResult<BdfFontPtr> bdfGrabServerFont(Display* display, XFontStruct* fs, const char* loaded_name,
                                        const BdfOptions* options, BdfCallback callback,
                                        void* client_data) {
    if (!display || !fs) return bdfFailure("No display or no font.");
    (void)options;  // every setting comes from the server's font

    BdfFontPtr font = newFont(fs);
    // Taken before the properties are copied; setSpacing puts it back.
    const uint16_t monowidth = font->monowidth;
    // The properties come first because the four set steps below look them up.
    copyProperties(display, fs, font.get());
    if (font->name.empty() && loaded_name) font->name = loaded_name;
    setDefaultChar(fs, font.get());
    setSizes(display, font.get());
    setLogicalMetrics(font.get());
    setSpacing(monowidth, font.get());

    // The slots point into `fs`, and drawing uses its font id, so the caller must keep the font
    // loaded until this function returns.
    const std::vector<CharSlot> slots = existingChars(fs);
    bdfReport(callback, client_data, BDF_LOAD_START, 0, static_cast<int32_t>(slots.size()));
    const GrabCounts counts = grabGlyphs(display, fs, slots, font.get(), callback, client_data);

    static const char kGrabbed[] = "Font grabbed from the X server.";
    // The length leaves out the closing null byte.
    bdfAppendComment(font.get(), kGrabbed, sizeof kGrabbed - 1);
    bdfAppendMessage(font.get(), kGrabbed, sizeof kGrabbed - 1);
    bdfAppendLeftOutMessages(font.get(), counts.too_large, counts.out_of_range);
    if (counts.unreadable)
        bdfAppendMessageF(font.get(),
                          "%ld glyphs could not be read back from the server and are blank.",
                          counts.unreadable);
    font->modified = 1;
    return font;
}

BdfResult<BdfFontPtr> bdfGrabServerFontByName(Display* display, const char* name,
                                              const BdfOptions* options, BdfCallback callback,
                                              void* client_data) {
    if (!display || !name || !*name) return bdfFailure("No display or no font name.");
    XFontStruct* fs = XLoadQueryFont(display, name);
    if (!fs) return bdfFailure(std::string("Unable to load font '") + name + "'.");
    // The requested name is passed on as the fallback for a font without a FONT property.
    BdfResult<BdfFontPtr> font = bdfGrabServerFont(display, fs, name, options, callback,
                                                   client_data);
    // Reached whether the grab succeeded or failed. The slots that pointed into the structure are
    // gone by now, so it can be freed before the result is returned.
    XFreeFont(display, fs);
    return font;
}

std::vector<std::string> bdfListServerFonts(Display* display, const char* pattern, int max_names) {
    std::vector<std::string> names;
    if (!display || max_names <= 0) return names;
    int count = 0;
    char** list = XListFonts(display, pattern && *pattern ? pattern : "*", max_names, &count);
    if (list) {
        // The names are copied into strings first, because the next call frees the whole list.
        names.assign(list, list + count);
        XFreeFontNames(list);
    }
    std::sort(names.begin(), names.end());  // std::string compares bytewise
    return names;
}
