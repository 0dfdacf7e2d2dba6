// Editing operations of quorvin-convert: the code range they act on
// (--range, --unencoded), the font-wide transforms (--translate, --rotate,
// --shear, --embolden), glyph naming (--name-glyphs), deleting a range
// (--delete) and pasting the glyphs of another font (--paste with --at and
// --mode), each queued in command-line order and applied to every font.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "convert.h"
#include "core/io.h"

namespace {

// One stretch of glyphs of one area that a library operation takes.
struct Piece {
    // First glyph of the stretch, with `end` the last, both inclusive. They are codes when
    // `unencoded` is false and indexes into the font's unencoded glyphs when it is true, so the
    // two numbers mean nothing without that flag.
    long start = 0;
    long end = 0;
    bool unencoded = false;
};

// The glyphs an operation acts on, fixed when its option is read.
struct Target {
    // Tells a range that was given from the defaults below. `start` and `end` count only when it
    // is true; otherwise bounds() works out the range from the font at hand.
    bool has_range = false;
    long start = 0;
    long end = BDF_MAX_CODE;
    bool unencoded = false;

    // Copies the context's settings by value. The operation lambdas hold this copy, so a later
    // --range or --unencoded changes what later operations act on and leaves the ones already
    // queued as they are.
    static Target of(const ConvertContext& ctx) {
        return Target{ctx.has_range, ctx.range_start, ctx.range_end, ctx.unencoded};
    }
    // The range for a font: without --range, every glyph of the area.
    std::pair<long, long> bounds(const BdfFont& font) const {
        // A given range comes back as it is, even where it reaches past the last glyph of the
        // font.
        if (has_range) return {start, end};
        // The last index is the size less one. The floor at 0 turns an area without glyphs into
        // 0-0 instead of 0 to -1, so the end does not fall below the start.
        if (unencoded) return {0, std::max<long>(0, long(font.unencoded.size()) - 1)};
        // The default stops at the last encoded code. pieces() then leaves before its scan, so
        // unencoded glyphs with a wide code are reached only by a --range that goes past 65535 or
        // by --unencoded.
        return {0, BDF_MAX_CODE};
    }
    // The stretches the range covers in a font: codes up to 65535 are the
    // encoded glyphs; codes past it are the unencoded glyphs that keep such
    // a code, in runs of consecutive indexes.  With --unencoded the range
    // is one stretch of indexes.
    std::vector<Piece> pieces(const BdfFont& font) const {
        auto [lo, hi] = bounds(font);
        if (unencoded) return {Piece{lo, hi, true}};
        std::vector<Piece> out;
        // Cuts the encoded stretch off at the last code. A range 65000-70000 gives the piece
        // 65000-65535 here, and the scan below looks for the codes from there up to 70000 among
        // the unencoded glyphs.
        if (lo <= BDF_MAX_CODE) out.push_back(Piece{lo, std::min<long>(hi, BDF_MAX_CODE), false});
        if (hi < BDF_MIN_WIDE_CODE) return out;
        const long wide_lo = std::max<long>(lo, BDF_MIN_WIDE_CODE);
        // Walks the unencoded glyphs by index and tests their wide codes, which need not be in
        // order. Matches at indexes 3, 4 and 7 become the pieces 3-4 and 7-7, in ascending order
        // of index; --delete relies on that order.
        for (size_t i = 0; i < font.unencoded.size(); ++i) {
            const long code = font.unencoded[i].wide_code;
            if (code < wide_lo || code > hi) continue;
            // Extends a run only when the last piece is itself one of unencoded glyphs. The
            // encoded piece ends at code 65535 whenever this loop runs, so without the flag test
            // an unencoded glyph at index 65536 would be joined to it as if a code and an index
            // were the same thing.
            if (!out.empty() && out.back().unencoded && out.back().end + 1 == long(i))
                out.back().end = long(i);
            else
                out.push_back(Piece{long(i), long(i), true});
        }
        return out;
    }
    size_t glyphsIn(const BdfFont& font) const {
        // Counts the glyphs that exist inside the pieces, since a piece may cover codes the font
        // does not have. For unencoded glyphs it compares `encoding` with indexes, so that field
        // must hold the glyph's index, as applyPaste sets it for the glyphs it appends.
        size_t n = 0;
        for (const Piece& piece : pieces(font)) {
            const auto& glyphs = piece.unencoded ? font.unencoded : font.glyphs;
            for (const auto& g : glyphs) n += g.encoding >= piece.start && g.encoding <= piece.end;
        }
        return n;
    }
    std::string describe() const {
        // Words for the warnings: "the unencoded glyphs" without a range, "glyphs 65-90" with one.
        // The numbers are printed in decimal even if the option gave them as 0x or U+.
        std::string area = unencoded ? "unencoded glyphs" : "glyphs";
        if (!has_range) return "the " + area;
        return area + " " + std::to_string(start) + "-" + std::to_string(end);
    }
};

// Accepts a decimal number that fills the whole text and leaves `*value` alone on failure. Text
// such as "5px" fails because parsing stops before the end, and a number too large for a long
// fails through errno.
bool parseInteger(const std::string& text, long* value) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || end == text.c_str()) return false;
    *value = v;
    return true;
}

// Builds an option for the registry in one expression. An empty `argument` marks an option that
// takes no value: the command line parser tests exactly that to decide whether to use up the next
// argument. The decltype lets a lambda convert to whatever type the field has.
ConvertOption option(std::vector<std::string> names, std::string argument, std::string help,
                     decltype(ConvertOption::handle) handle) {
    ConvertOption o;
    o.names = std::move(names);
    o.argument = std::move(argument);
    o.help = std::move(help);
    o.handle = std::move(handle);
    return o;
}

// Says on standard error that an operation left the font as it was.
bool unchanged(const ConvertContext& ctx, const std::string& why) {
    // The result is true because leaving a font alone counts as success. A false result from an
    // operation ends the whole conversion with an error, so callers return this value directly
    // when there is nothing to do.
    ctx.warn(why + "; font unchanged");
    return true;
}

// ---------------------------------------------------------------------------
// Pasting another font

enum class PasteMode { Replace, Insert, Overlay };

// What one --paste asks for. The queued operation and the context's option state share it, so --at
// and --mode can still fill it in after the operation has been queued; it is first used when the
// operations run, after the whole command line has been read.
struct PasteRequest {
    std::string path;
    // `start` and `end` are read only when this is set. Otherwise applyPaste takes the span from
    // the source's own first and last glyph.
    bool has_range = false;
    long start = 0, end = BDF_MAX_CODE;
    // Keeps "--at 0" apart from no --at at all, which pastes at the glyphs' own codes, and lets a
    // second --at for the same paste be refused.
    bool has_at = false;
    long at = 0;
    // The mode has a usable default, so this flag serves just to notice a second --mode.
    bool has_mode = false;
    PasteMode mode = PasteMode::Replace;
    bool unencoded = false;
    BdfFontPtr source;  // read on first use, kept for every font
};

// One slot for the latest request: each --paste overwrites it, which makes --at and --mode apply
// to the paste before them. An earlier request stays alive through the operation that holds it.
const char* kPasteKey = "edit.paste";

// Gives null until a --paste has been read. The cast is unchecked, so nothing but a PasteRequest
// may be stored under this key.
PasteRequest* lastPaste(ConvertContext& ctx) {
    auto it = ctx.option_state.find(kPasteKey);
    return it == ctx.option_state.end() ? nullptr : static_cast<PasteRequest*>(it->second.get());
}

// FONT or FONT:A-B; a colon followed by something that is not a range
// belongs to the file name.
void splitPasteArgument(const std::string& text, PasteRequest* request) {
    // The whole text is the file name unless a valid range is found, so the early returns below
    // need to undo nothing.
    request->path = text;
    // Searching from the end lets the path hold colons itself: "a:b.bdf:65-90" gives the path
    // "a:b.bdf" and the codes 65 to 90. A colon in first place would leave no file name, so such
    // text stays whole.
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return;
    long a, b;
    if (!convertParseRange(text.substr(colon + 1), &a, &b)) return;
    request->path = text.substr(0, colon);
    request->has_range = true;
    // The ends may come in either order; "90-65" selects the same glyphs as "65-90".
    request->start = std::min(a, b);
    request->end = std::max(a, b);
}

// Reads the font to paste and leaves it in `request.source`. On failure it returns false with a
// message and the source stays empty; the operation then fails too, which stops the run.
bool loadSource(ConvertContext& ctx, PasteRequest& request, std::string* error) {
    // Later fonts find the source already there, so the file is read once per --paste and the
    // warning about several fonts appears once.
    if (request.source) return true;
    BdfResult<std::vector<uint8_t>> read = bdfReadWholeFile(request.path);
    if (!read) {
        *error = "--paste: cannot read " + request.path + ": " + read.error();
        return false;
    }
    const std::vector<uint8_t> bytes = read.take();
    std::string why;
    const ConvertInputFormat* format = ConvertRegistry::instance().detectInput(bytes, request.path);
    if (!format) {
        *error = "--paste: " + request.path + ": not a font in any known format";
        return false;
    }
    std::vector<ConvertLoadedFont> fonts;
    if (!format->load(ctx, bytes, request.path, &fonts, &why)) {
        *error = "--paste: " + request.path + ": " + why;
        return false;
    }
    // A reader may leave entries without a font, so the first one that has a font is taken. The
    // loop ends at that entry in either case: it is accepted or refused for being incomplete.
    for (auto& loaded : fonts)
        if (loaded.font) {
            // The flag is read when the operation runs, so --partial works before or after --paste
            // on the command line. This is the rule checkComplete applies to INPUT.
            if (loaded.font->partial && !ctx.keep_partial) {
                *error = "--paste: " + request.path +
                         ": reading stopped before the end of the font; --partial keeps the "
                         "part that was read";
                return false;
            }
            if (fonts.size() > 1)
                ctx.warn("--paste: " + request.path + " holds " + std::to_string(fonts.size()) +
                         " fonts; pasting the first");
            // Takes the font over from the list. The request owns it from here on, while any other
            // fonts of the file are freed on return.
            request.source = std::move(loaded.font);
            return true;
        }
    *error = "--paste: " + request.path + ": no font found";
    return false;
}

// Pastes like the font grid: in the encoded area the list lands at --at
// (or at its own codes); glyphs whose codes would pass 65535 are appended
// to the unencoded glyphs.  In the unencoded area the list is appended.
bool applyPaste(ConvertContext& ctx, PasteRequest& request, BdfFont& font, std::string* error) {
    if (!loadSource(ctx, request, error)) return false;
    const BdfFont& source = *request.source;
    BdfGlyphList list;
    // Without a range the source's own glyphs are pasted, from its first
    // code to its last: an insertion moves the glyphs after it by that
    // span, not by the whole code space.
    const std::vector<BdfGlyph>& area = request.unencoded ? source.unencoded : source.glyphs;
    // The span to copy, both ends inclusive. With neither a range nor any glyph in the area it
    // stays 0-0, and the copy below is skipped.
    long first = 0, last = 0;
    if (request.has_range) {
        first = request.start;
        last = request.end;
    } else if (!area.empty()) {
        // The ends of the vector are the lowest and highest code because the glyphs are kept
        // sorted by code. A source with glyphs 32 to 126 gives a span of 95 codes, whether or not
        // each code between has a glyph.
        first = area.front().encoding;
        last = area.back().encoding;
    }
    if (request.has_range || !area.empty())
        bdfCopyGlyphs(&source, first, last, &list, request.unencoded);
    if (list.glyphs.empty())
        return unchanged(ctx, "--paste: no glyphs in " + request.path +
                                  (request.has_range ? " in that range" : ""));

    if (request.unencoded) {
        // The copied glyphs may come from the middle of the source's area. Their bounds are reset
        // to 0 up to the count less one, so that the list describes as many places as it has
        // glyphs.
        list.start = 0;
        list.end = static_cast<int32_t>(list.glyphs.size() - 1);
        // The index just past the last glyph. Nothing exists there to replace, so --at has no say
        // in this branch and insert takes the same path as replace.
        long at = long(font.unencoded.size());
        if (request.mode == PasteMode::Overlay)
            bdfMergeGlyphs(&font, at, &list, true);
        else
            bdfReplaceGlyphs(&font, at, &list, true);
        return true;
    }

    // Without --at the list lands on its own first code, which makes the shift zero. The end is
    // moved by the same amount: a list of 65-90 pasted at 200 ends at 90 - 65 + 200 = 225.
    long at = request.has_at ? request.at : list.start;
    long target_end = long(list.end) - list.start + at;
    // Every glyph that loses its code is counted: pasted glyphs past 65535
    // and, for an insertion, the font's own glyphs that it pushes there.
    const size_t unencoded_before = font.unencoded.size();
    // Counts the pasted glyphs set apart below, so that the final warning can tell them from the
    // font's own glyphs.
    size_t pasted_over = 0;
    // Splits a list that runs past the last code. With codes 65-90 pasted at 65520 the end would
    // be 65545: codes 65 to 80 land on 65520 to 65535 and stay, while 81 to 90 go to the unencoded
    // glyphs.
    if (target_end > BDF_MAX_CODE) {
        // Finds the first glyph that no longer fits. The split at one index works because the list
        // is in ascending order of code. In a sparse range there may be no such glyph, and then
        // only the list's end is shortened.
        size_t first_over = 0;
        while (first_over < list.glyphs.size() &&
               long(list.glyphs[first_over].encoding) - list.start + at <= BDF_MAX_CODE)
            ++first_over;
        if (first_over < list.glyphs.size()) {
            // A list of its own for the glyphs that do not fit. It takes the depth and bounding
            // box of the list they came from, since the glyphs are unchanged.
            BdfGlyphList over;
            over.bpp = list.bpp;
            over.bbx = list.bbx;
            over.glyphs.assign(std::make_move_iterator(list.glyphs.begin() + first_over),
                               std::make_move_iterator(list.glyphs.end()));
            // The entries moved from are empty shells that still sit in the list; left there, they
            // would be pasted along with the rest.
            list.glyphs.erase(list.glyphs.begin() + first_over, list.glyphs.end());
            // Codes become indexes counted from 0, matching the bounds set just below.
            for (size_t i = 0; i < over.glyphs.size(); ++i)
                over.glyphs[i].encoding = static_cast<int32_t>(i);
            over.start = 0;
            over.end = static_cast<int32_t>(over.glyphs.size() - 1);
            pasted_over = over.glyphs.size();
            // Done before the main paste, so the pasted glyphs come ahead of any of the font's own
            // that an insertion pushes out afterwards.
            bdfReplaceGlyphs(&font, long(font.unencoded.size()), &over, true);
        }
        // Brings the end back to the code that lands on 65535. In the example above this is 65535
        // - 65520 + 65 = 80.
        list.end = static_cast<int32_t>(BDF_MAX_CODE - at + list.start);
    }
    switch (request.mode) {
        case PasteMode::Replace:
            bdfReplaceGlyphs(&font, at, &list, false);
            break;
        case PasteMode::Insert:
            bdfInsertGlyphs(&font, at, &list);
            break;
        case PasteMode::Overlay:
            bdfMergeGlyphs(&font, at, &list, false);
            break;
    }
    // The growth of the unencoded area covers both sources of lost codes: the glyphs appended
    // above and those the insertion pushed out.
    const size_t moved = font.unencoded.size() - unencoded_before;
    if (moved > 0) {
        std::string text = "--paste: " + std::to_string(moved) +
                           " glyph(s) beyond code 65535 appended to the unencoded glyphs";
        // The breakdown appears only if the font lost glyphs of its own. With 12 moved and 10 of
        // them pasted, the warning adds "10 pasted, 2 of the font moved by the insertion".
        if (moved > pasted_over)
            text += " (" + std::to_string(pasted_over) + " pasted, " +
                    std::to_string(moved - pasted_over) + " of the font moved by the insertion)";
        ctx.warn(text);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Naming

// Names only the encoded glyphs of the range: they are lent to a font of
// their own for the library's naming functions and taken back.
BdfResult<bool> nameRange(BdfFont& font, long start, long end,
                          const std::function<BdfResult<bool>(BdfFont*)>& name) {
    // The full range needs no lending: the naming function gets the font itself.
    if (start == 0 && end >= BDF_MAX_CODE) return name(&font);
    // `lo` and `hi` bound the range as indexes, `hi` being one past the end. For glyphs 60, 65, 70
    // and 80 and the range 65-70, `lo` is 1 and `hi`, the first glyph at 71 or above, is 3.
    size_t lo = bdfLowerBound(font.glyphs, start);
    size_t hi = std::max(lo, bdfLowerBound(font.glyphs, end + 1));
    BdfFont part;
    // The glyphs are moved out but their slots stay in the font, so nothing after them shifts.
    part.glyphs.assign(std::make_move_iterator(font.glyphs.begin() + lo),
                       std::make_move_iterator(font.glyphs.begin() + hi));
    BdfResult<bool> changed = name(&part);
    // Puts the glyphs back into the same slots, also when naming failed, since the font would
    // otherwise be left with emptied glyphs. The naming function must neither add nor remove
    // glyphs, or the slots would no longer match.
    std::move(part.glyphs.begin(), part.glyphs.end(), font.glyphs.begin() + lo);
    return changed;
}

// Runs once per font. `how` has passed validNaming when the option was read, and the branches
// below count on that: they do not test for other spellings.
bool applyNaming(ConvertContext& ctx, const std::string& how, const Target& target, BdfFont& font,
                 std::string* error) {
    if (target.unencoded)
        return unchanged(ctx, "--name-glyphs " + how + ": unencoded glyphs are never renamed");
    auto [start, end] = target.bounds(font);
    BdfResult<bool> changed = false;
    auto colon = how.find(':');
    // A colon marks the two forms that name a file. The split is at the first one, so the path
    // itself may contain more.
    if (colon != std::string::npos) {
        std::string kind = how.substr(0, colon), path = how.substr(colon + 1);
        // The file is opened when the operation runs, not when the option is read. A missing file
        // is therefore a failure of the conversion and not a usage error, and each font reads the
        // list from its start.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            *error = "--name-glyphs: cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        changed = nameRange(font, start, end, [&](BdfFont* f) {
            return kind == "adobe" ? bdfNameGlyphsFromAdobeFile(file, f, nullptr, nullptr)
                                   : bdfNameGlyphsFromUnicodeFile(file, f, nullptr, nullptr);
        });
        // Closed before the result is looked at, so the error return further down does not leave
        // the file open.
        std::fclose(file);
    } else {
        int form = how == "uni" ? 'u' : how == "0x" ? 'x' : how == "U+" ? '+' : '\\';
        changed = nameRange(font, start, end, [&](BdfFont* f) {
            return bdfNameGlyphsByCode(form, f, nullptr, nullptr);
        });
    }
    if (!changed) {
        *error = "--name-glyphs " + how + ": " + changed.error();
        return false;
    }
    // Set on the real font here: with a partial range the naming function saw just the temporary
    // font, and a mark made there is gone.
    if (changed.value()) font.modified = 1;
    return true;
}

bool validNaming(const std::string& how) {
    // The forms built from a glyph's code must match exactly, including upper and lower case.
    if (how == "uni" || how == "0x" || how == "U+" || how == "\\u") return true;
    // The prefix alone is not enough: "adobe:" without a file name is refused. Whether the file
    // exists is not tested here.
    for (const char* kind : {"unicode:", "adobe:"})
        if (how.starts_with(kind) && how.size() > std::strlen(kind)) return true;
    return false;
}

// ---------------------------------------------------------------------------

static ConvertRegistration registration([](ConvertRegistry& reg) {
    // The range stays in force until another --range replaces it. In "--range 65-90 --translate
    // 1,0 --range 97-122 --rotate 90" the move acts on 65-90 and the turn on 97-122.
    reg.addOption(option(
        {"--range"}, "A-B",
        "make the following operations act on codes A to B only (decimal, or hexadecimal "
        "with 0x or U+; codes past 0xFFFF are the unencoded glyphs that keep such a code; with "
        "--unencoded, indexes of unencoded glyphs)",
        [](ConvertContext& ctx, const std::string& arg, std::string* error) {
            long a, b;
            if (!convertParseRange(arg, &a, &b, BDF_MAX_WIDE_CODE)) {
                *error = "--range takes A-B with codes 0 to 0x10FFFF (65, 0x41 or U+0041), not '" +
                         arg + "'";
                return false;
            }
            ctx.has_range = true;
            ctx.range_start = std::min(a, b);
            ctx.range_end = std::max(a, b);
            return true;
        }));
    reg.addOption(option({"--unencoded"}, "",
                         "make the following operations act on the unencoded glyphs (by index)",
                         [](ConvertContext& ctx, const std::string&, std::string*) {
                             // Stays on for the rest of the command line. It also changes how a
                             // range is read: Target::of takes both settings together, so "--range
                             // 0-5 --unencoded" means indexes 0 to 5 whichever of the two comes
                             // first.
                             ctx.unencoded = true;
                             return true;
                         }));

    reg.addOption(option(
        {"--translate"}, "DX,DY",
        "move the glyphs by DX pixels right and DY pixels up (negative: left, down)",
        [](ConvertContext& ctx, const std::string& arg, std::string* error) {
            // Splits at the first comma. In "1,2,3" the second part is "2,3", which parseInteger
            // rejects, so extra numbers are refused. The limits are those of int16_t, to which
            // both values are cast below.
            auto comma = arg.find(',');
            long dx, dy;
            if (comma == std::string::npos || !parseInteger(arg.substr(0, comma), &dx) ||
                !parseInteger(arg.substr(comma + 1), &dy) || dx < INT16_MIN || dx > INT16_MAX ||
                dy < INT16_MIN || dy > INT16_MAX) {
                *error = "--translate takes DX,DY (whole pixels, -32768 to 32767), not '" + arg +
                         "'";
                return false;
            }
            Target target = Target::of(ctx);
            // Queued here and run later for each font. The capture copies the offsets and the
            // target, because the locals of this handler are gone by then.
            ctx.operations.push_back([=](ConvertContext& c, BdfFont& font, std::string*) {
                if (dx == 0 && dy == 0) return unchanged(c, "--translate 0,0 moves nothing");
                // Collects the result over all pieces, so one piece that moved something is
                // enough. The call stands on the right of |= and therefore runs for every piece,
                // whatever the earlier ones returned.
                bool moved = false;
                for (const Piece& piece : target.pieces(font))
                    moved |= bdfTranslateGlyphs(&font, int16_t(dx), int16_t(dy), piece.start,
                                                piece.end, nullptr, nullptr, piece.unencoded);
                if (!moved)
                    return unchanged(c, "--translate: no " + target.describe() + " to move");
                return true;
            });
            return true;
        }));

    reg.addOption(
        option({"--rotate"}, "DEG",
               "turn the glyphs by DEG whole degrees, clockwise on the screen (0 changes nothing)",
               [](ConvertContext& ctx, const std::string& arg, std::string* error) {
                   long degrees;
                   if (!parseInteger(arg, &degrees)) {
                       *error = "--rotate takes whole degrees, not '" + arg + "'";
                       return false;
                   }
                   // Whole turns stay whole turns when the value is brought into range.
                   if (degrees > INT16_MAX || degrees < INT16_MIN) {
                       // Brings the value into int16_t range for the cast below: 40000 becomes 40
                       // and -40000 becomes -40, as % keeps the sign. 36000 leaves no remainder
                       // and becomes 360, so it is not reported as a rotation by 0.
                       long reduced = degrees % 360;
                       degrees = reduced == 0 ? 360 : reduced;
                   }
                   Target target = Target::of(ctx);
                   ctx.operations.push_back([=](ConvertContext& c, BdfFont& font, std::string*) {
                       if (degrees == 0) return unchanged(c, "--rotate 0: a rotation by 0 degrees");
                       // The glyphs are counted first because the result of the rotation calls is
                       // not used to tell whether there was anything to turn.
                       if (target.glyphsIn(font) == 0)
                           return unchanged(c, "--rotate: no " + target.describe() + " to turn");
                       for (const Piece& piece : target.pieces(font))
                           bdfRotateGlyphs(&font, int16_t(degrees), piece.start, piece.end, nullptr,
                                           nullptr, piece.unencoded);
                       return true;
                   });
                   return true;
               }));

    reg.addOption(
        option({"--shear"}, "DEG",
               "slant the glyphs by DEG whole degrees, -45 to 45 (positive: the top moves right)",
               [](ConvertContext& ctx, const std::string& arg, std::string* error) {
                   long degrees;
                   if (!parseInteger(arg, &degrees)) {
                       *error = "--shear takes whole degrees, not '" + arg + "'";
                       return false;
                   }
                   Target target = Target::of(ctx);
                   ctx.operations.push_back([=](ConvertContext& c, BdfFont& font, std::string*) {
                       // An angle outside the range is a warning for each font, not a usage error,
                       // and the conversion goes on. The test also guarantees that the cast to
                       // int16_t below loses nothing.
                       if (degrees == 0 || degrees < -45 || degrees > 45)
                           return unchanged(c, "--shear " + std::to_string(degrees) +
                                                   ": the angle must lie in -45..45 and not be 0");
                       if (target.glyphsIn(font) == 0)
                           return unchanged(c, "--shear: no " + target.describe() + " to slant");
                       for (const Piece& piece : target.pieces(font))
                           bdfShearGlyphs(&font, int16_t(degrees), piece.start, piece.end, nullptr,
                                          nullptr, piece.unencoded);
                       return true;
                   });
                   return true;
               }));

    reg.addOption(option(
        {"--embolden"}, "", "thicken the glyphs' strokes by one pixel to the right",
        [](ConvertContext& ctx, const std::string&, std::string*) {
            Target target = Target::of(ctx);
            ctx.operations.push_back([=](ConvertContext& c, BdfFont& font, std::string*) {
                // Two cases get their own message: a range without glyphs here, and further down
                // glyphs that are there but could gain no pixel.
                if (target.glyphsIn(font) == 0)
                    return unchanged(c, "--embolden: no " + target.describe() + " to thicken");
                bool thickened = false;
                for (const Piece& piece : target.pieces(font))
                    thickened |= bdfEmboldenGlyphs(&font, piece.start, piece.end, nullptr, nullptr,
                                                   piece.unencoded, nullptr);
                if (!thickened) return unchanged(c, "--embolden: no pixel could be added");
                return true;
            });
            return true;
        }));

    reg.addOption(option(
        {"--name-glyphs"}, "HOW",
        "rename the encoded glyphs: unicode:FILE (a Unicode data file), adobe:FILE (an Adobe "
        "glyph list of code;name lines), or from their codes as uni, 0x, U+ or \\u "
        "(uni0041, 0x0041, U+0041, \\u0041)",
        [](ConvertContext& ctx, const std::string& arg, std::string* error) {
            // Tested while the command line is read, so a misspelt form stops the program before
            // any font is opened.
            if (!validNaming(arg)) {
                *error = "--name-glyphs takes unicode:FILE, adobe:FILE, uni, 0x, U+ or \\u, not '" +
                         arg + "'";
                return false;
            }
            Target target = Target::of(ctx);
            ctx.operations.push_back([=](ConvertContext& c, BdfFont& font, std::string* e) {
                return applyNaming(c, arg, target, font, e);
            });
            return true;
        }));

    reg.addOption(option(
        {"--delete"}, "A-B",
        "remove the glyphs with codes A to B (past 0xFFFF: the unencoded glyphs that keep such a "
        "code; with --unencoded, the unencoded glyphs A to B; "
        "the following ones move down)",
        [](ConvertContext& ctx, const std::string& arg, std::string* error) {
            long a, b;
            if (!convertParseRange(arg, &a, &b, BDF_MAX_WIDE_CODE)) {
                *error = "--delete takes A-B with codes 0 to 0x10FFFF, not '" + arg + "'";
                return false;
            }
            // Takes its own range and ignores --range, but an --unencoded given earlier still
            // turns the numbers into indexes.
            Target target{true, std::min(a, b), std::max(a, b), ctx.unencoded};
            ctx.operations.push_back([=](ConvertContext& c, BdfFont& font, std::string*) {
                // The total over both areas, since a range may cross from codes into unencoded
                // glyphs. An unchanged total afterwards means that nothing was deleted.
                size_t before = font.unencoded.size() + font.glyphs.size();
                // Last piece first: deleting unencoded glyphs renumbers the
                // ones after them.
                std::vector<Piece> pieces = target.pieces(font);
                // With the pieces 3-4 and 7-7, deleting 3-4 first would move the glyph at 7 down
                // to 5, and the second call would hit another glyph.
                for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
                    bdfDeleteGlyphs(&font, it->start, it->end, it->unencoded);
                if (font.unencoded.size() + font.glyphs.size() == before)
                    return unchanged(c, "--delete " + arg + ": no glyphs there");
                return true;
            });
            return true;
        }));

    reg.addOption(option(
        {"--paste"}, "FONT[:A-B]",
        "paste the glyphs of the font FONT (all, or codes A to B) into this one, at --at C "
        "(default: their own codes) in --mode replace, insert or overlay; glyphs that would "
        "pass code 65535 go to the unencoded glyphs. With --unencoded, FONT's unencoded "
        "glyphs are appended to the unencoded glyphs",
        [](ConvertContext& ctx, const std::string& arg, std::string* error) {
            // Shared ownership, because the request must outlive this handler and stay open to
            // changes by --at and --mode.
            auto request = std::make_shared<PasteRequest>();
            splitPasteArgument(arg, request.get());
            if (request->path.empty()) {
                *error = "--paste needs a font file";
                return false;
            }
            // Fixed at this point: an --unencoded that comes after --paste does not affect it.
            request->unencoded = ctx.unencoded;
            ctx.option_state[kPasteKey] = request;
            // Captures the pointer and not a copy of the request, so the operation sees the final
            // position and mode, and the source loaded for the first font is still there for the
            // next.
            ctx.operations.push_back([request](ConvertContext& c, BdfFont& font, std::string* e) {
                return applyPaste(c, *request, font, e);
            });
            return true;
        }));

    reg.addOption(option(
        {"--at"}, "C", "the code where the glyphs of the --paste before it land",
        [](ConvertContext& ctx, const std::string& arg, std::string* error) {
            PasteRequest* request = lastPaste(ctx);
            // Both mistakes are caught in one test, and a null request tells them apart. A second
            // --at is fine after another --paste, which starts a fresh request.
            if (!request || request->has_at) {
                *error = request ? "--at given twice for one --paste"
                                 : "--at must follow --paste FONT";
                return false;
            }
            if (!convertParseCode(arg, &request->at)) {
                *error = "--at takes a code 0 to 65535 (65, 0x41 or U+0041), not '" + arg + "'";
                return false;
            }
            // Set once the code has been accepted, so that the flag stands for a position that is
            // valid.
            request->has_at = true;
            return true;
        }));

    reg.addOption(
        option({"--mode"}, "replace|insert|overlay",
               "how the --paste before it treats the glyphs already there: replace them (default), "
               "insert before them (they move up), or overlay the pasted ink on them",
               [](ConvertContext& ctx, const std::string& arg, std::string* error) {
                   // Works on the same request as --at, and the two may come in either order after
                   // their --paste.
                   PasteRequest* request = lastPaste(ctx);
                   if (!request || request->has_mode) {
                       *error = request ? "--mode given twice for one --paste"
                                        : "--mode must follow --paste FONT";
                       return false;
                   }
                   if (arg == "replace")
                       request->mode = PasteMode::Replace;
                   else if (arg == "insert")
                       request->mode = PasteMode::Insert;
                   else if (arg == "overlay")
                       request->mode = PasteMode::Overlay;
                   else {
                       *error = "--mode takes replace, insert or overlay, not '" + arg + "'";
                       return false;
                   }
                   request->has_mode = true;
                   return true;
               }));
});

}  // namespace
