// TeX PK and GF fonts.
#include "formats/tex_fonts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "core/io.h"
#include "core/properties.h"

namespace {

constexpr uint8_t kPre = 247;
constexpr uint8_t kPkId = 89;
constexpr uint8_t kGfId = 131;

// PK command bytes between characters.
constexpr uint8_t kPkXxx1 = 240;
constexpr uint8_t kPkYyy = 244;
constexpr uint8_t kPkPost = 245;
constexpr uint8_t kPkNoOp = 246;

// GF command bytes.
constexpr uint8_t kGfPaint1 = 64;
constexpr uint8_t kGfBoc = 67;
constexpr uint8_t kGfBoc1 = 68;
constexpr uint8_t kGfEoc = 69;
constexpr uint8_t kGfSkip0 = 70;
constexpr uint8_t kGfNewRow0 = 74;
constexpr uint8_t kGfNewRowLast = 238;
constexpr uint8_t kGfXxx1 = 239;
constexpr uint8_t kGfYyy = 243;
constexpr uint8_t kGfNoOp = 244;
constexpr uint8_t kGfCharLoc = 245;
constexpr uint8_t kGfCharLoc0 = 246;
constexpr uint8_t kGfPost = 248;
constexpr uint8_t kGfPostPost = 249;

uint32_t readUnsigned(BdfByteReader& r, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | r.u8();
    return v;
}

int32_t clampInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The geometry of one character as the file states it, before it is
// checked against what a BdfGlyph can hold.
struct CharBox {
    int64_t width = 0;
    int64_t height = 0;
    int64_t x_offset = 0;
    int64_t y_offset = 0;
};

class Loader {
public:
    Loader(std::span<const uint8_t> bytes, const BdfOptions& options, BdfCallback callback,
           void* client_data, bool gf)
        : r_(bytes), options_(options), callback_(callback), client_data_(client_data), gf_(gf) {
        font_ = std::make_unique<BdfFont>();
        font_->bpp = 1;
        font_->spacing = BDF_SPACING_MONOWIDTH;
        font_->default_code = -1;
        font_->glyphs.reserve(128);
        file_size_ = clampInt32(static_cast<int64_t>(bytes.size()));
    }

    BdfFontPtr run() {
        r_.seek(2);
        readPreambleComment();
        if (!gf_) readPkSizes();
        report(BDF_LOAD_START, 0);
        if (r_.ok()) {
            if (gf_)
                readGfCharacters();
            else
                readPkCharacters();
        }
        finish();
        return std::move(font_);
    }

private:
    BdfByteReader r_;
    const BdfOptions& options_;
    BdfCallback callback_;
    void* client_data_;
    bool gf_;
    BdfFontPtr font_;
    int32_t file_size_ = 0;
    int32_t last_reported_ = -1;

    int32_t design_size_ = 0;
    int32_t hppp_ = 0;
    int32_t vppp_ = 0;
    std::string title_;
    // Encoded code -> index in font_->glyphs while loading (unsorted).
    std::unordered_map<int32_t, size_t> encoded_index_;

    const char* formatName() const { return gf_ ? "GF" : "PK"; }

    void report(int32_t reason, int32_t current) {
        last_reported_ = current;
        bdfReport(callback_, client_data_, reason, current, file_size_);
    }
    int32_t position() const { return clampInt32(static_cast<int64_t>(r_.tell())); }

    void message(const char* format, long value) {
        bdfAppendMessageF(font_.get(), format, value);
    }
    void note(const char* text) { bdfAppendMessage(font_.get(), text); }

    void readPreambleComment() {
        uint8_t k = r_.u8();
        auto text = r_.bytes(k);
        if (!r_.ok()) {
            bdfAppendMessageF(font_.get(), "The %s file ends inside its preamble.", formatName());
            return;
        }
        if (options_.keep_comments && !text.empty()) addComment(text);
    }

    void readPkSizes() {
        if (!r_.ok()) return;
        design_size_ = r_.s32be();
        r_.skip(4);  // checksum
        hppp_ = r_.s32be();
        vppp_ = r_.s32be();
        if (!r_.ok())
            bdfAppendMessageF(font_.get(), "The %s file ends inside its preamble.", formatName());
    }

    // One comment line per text: line breaks and NULs inside become spaces.
    void addComment(std::span<const uint8_t> text) {
        std::string line(text.begin(), text.end());
        for (char& c : line)
            if (c == '\n' || c == '\r' || c == '\0') c = ' ';
        bdfAppendComment(font_.get(), line.data(), line.size());
    }

    // Handles a text special whose length takes `length_bytes` bytes.
    bool readTextSpecial(int length_bytes) {
        uint32_t length = readUnsigned(r_, length_bytes);
        auto text = r_.bytes(length);
        if (!r_.ok()) return false;
        if (!options_.keep_comments) return true;
        static const char kTitle[] = "title ";
        if (text.size() >= 6 && std::equal(kTitle, kTitle + 6, text.begin())) {
            title_.assign(text.begin() + 6, text.end());
            for (char& c : title_)
                if (c == '\n' || c == '\r' || c == '\0') c = ' ';
        } else {
            addComment(text);
        }
        return true;
    }

    bool readValueSpecial() {
        int32_t value = r_.s32be();
        if (!r_.ok()) return false;
        if (options_.keep_comments) {
            std::string text = std::to_string(static_cast<long>(value)) + " (" +
                               bdfPrintScaled(value) + " scaled)";
            bdfAppendComment(font_.get(), text.data(), text.size());
        }
        return true;
    }

    // Reads specials and no-ops; returns the next other command byte, or -1
    // at the end of the file (or inside a truncated special).
    int nextCommand() {
        const uint8_t xxx1 = gf_ ? kGfXxx1 : kPkXxx1;
        const uint8_t yyy = gf_ ? kGfYyy : kPkYyy;
        const uint8_t no_op = gf_ ? kGfNoOp : kPkNoOp;
        for (;;) {
            if (!r_.has(1)) return -1;
            uint8_t c = r_.u8();
            if (c >= xxx1 && c < xxx1 + 4) {
                if (!readTextSpecial(c - xxx1 + 1)) return -1;
            } else if (c == yyy) {
                if (!readValueSpecial()) return -1;
            } else if (c != no_op) {
                return c;
            }
        }
    }

    void truncated() {
        bdfAppendMessageF(font_.get(), "The %s file ends early; the glyphs read so far are kept.",
                          formatName());
    }

    // Checks the stated geometry against what a glyph can hold.
    bool fits(const CharBox& box, long code) {
        bool ok = box.width >= 0 && box.height >= 0 && box.width <= 65535 &&
                  box.height <= 65535 &&
                  ((box.width + 7) / 8) * box.height <= int64_t(BDF_MAX_BITMAP_SIZE) &&
                  box.x_offset >= INT16_MIN && box.x_offset <= INT16_MAX &&
                  // The descent (-y offset) must fit 16 bits as well.
                  box.y_offset > INT16_MIN && box.y_offset <= INT16_MAX &&
                  box.height + box.y_offset >= INT16_MIN &&
                  box.height + box.y_offset <= INT16_MAX;
        if (!ok) message("Character %ld is too large for a glyph and is dropped.", code);
        return ok;
    }

    static BdfGlyph makeGlyph(const CharBox& box) {
        BdfGlyph g;
        g.bbx.width = static_cast<uint16_t>(box.width);
        g.bbx.height = static_cast<uint16_t>(box.height);
        g.bbx.x_offset = static_cast<int16_t>(box.x_offset);
        g.bbx.y_offset = static_cast<int16_t>(box.y_offset);
        bdfUpdateBBXDerived(&g.bbx);
        g.bitmap.assign(bdfRowBytes(g.bbx.width, 1) * g.bbx.height, 0);
        return g;
    }

    // Stores a finished glyph under `code`.  A code that appears again
    // replaces the earlier glyph (GF files may ship a character twice; the
    // last one is the one their postamble points to).
    void store(BdfGlyph glyph, int64_t code) {
        glyph.name = title_;
        if (code >= 0 && code <= BDF_MAX_CODE) {
            glyph.encoding = static_cast<int32_t>(code);
            auto it = encoded_index_.find(glyph.encoding);
            if (it != encoded_index_.end()) {
                message("Character %ld appears more than once; the last one is kept.", long(code));
                font_->glyphs[it->second] = std::move(glyph);
            } else {
                encoded_index_[glyph.encoding] = font_->glyphs.size();
                font_->glyphs.push_back(std::move(glyph));
            }
        } else if (options_.keep_unencoded) {
            glyph.encoding = static_cast<int32_t>(font_->unencoded.size());
            font_->unencoded.push_back(std::move(glyph));
        }
    }

    uint16_t dwidthFromFixed(int32_t dx) const {
        return static_cast<uint16_t>(std::clamp<int32_t>(dx >> 16, 0, 65535));
    }

    // ------------------------------------------------------------------ PK

    // Nybble stream over the raster of one character.
    struct Nybbles {
        BdfByteReader* r;
        bool high = true;
        uint8_t byte = 0;
        bool failed = false;
        int next() {
            if (high) {
                if (!r->has(1)) {
                    failed = true;
                    return 0;
                }
                byte = r->u8();
                high = false;
                return byte >> 4;
            }
            high = true;
            return byte & 15;
        }
    };

    // Decodes the run-length raster.  False when the data ran out first.
    bool decodePkRuns(BdfGlyph& g, int dyn_f, bool black) {
        const uint32_t w = g.bbx.width, h = g.bbx.height;
        const uint32_t row_bytes = bdfRowBytes(w, 1);
        Nybbles in{&r_};
        std::vector<uint8_t> row(row_bytes, 0);
        uint32_t rows_done = 0;
        uint32_t column = 0;
        int64_t repeat = 0;
        // Every packed number takes at least one nybble, so the loop is
        // bounded by the bytes of the file as well as by the rows.
        while (rows_done < h) {
            // Packed number, with repeat-count prefixes 14 and 15.
            int64_t count = 0;
            for (;;) {
                int i = in.next();
                if (in.failed) return false;
                if (i == 15) {
                    repeat = 1;
                    continue;
                }
                if (i == 14) {
                    repeat = readPackedNumber(in, dyn_f);
                    if (in.failed) return false;
                    continue;
                }
                count = packedValue(in, i, dyn_f);
                if (in.failed) return false;
                break;
            }
            while (count > 0 && rows_done < h) {
                uint32_t room = w - column;
                uint32_t take = count < room ? static_cast<uint32_t>(count) : room;
                if (black)
                    for (uint32_t x = column; x < column + take; ++x)
                        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                column += take;
                count -= take;
                if (column == w) {
                    // The row is complete: write it once plus its repeats.
                    int64_t copies = 1 + std::max<int64_t>(repeat, 0);
                    for (int64_t c = 0; c < copies && rows_done < h; ++c, ++rows_done)
                        std::copy(row.begin(), row.end(),
                                  g.bitmap.begin() + static_cast<std::ptrdiff_t>(rows_done) *
                                                         row_bytes);
                    repeat = 0;
                    column = 0;
                    std::fill(row.begin(), row.end(), 0);
                }
            }
            black = !black;
        }
        return true;
    }

    // Value of a packed number whose first nybble is `i` (not 14 or 15).
    // Saturates instead of overflowing on absurd zero prefixes.
    static int64_t packedValue(Nybbles& in, int i, int dyn_f) {
        if (i == 0) {
            int zeros = 0;
            int j;
            do {
                j = in.next();
                if (in.failed) return 0;
                ++zeros;
            } while (j == 0);
            // j is the first non-zero nybble of a (zeros + 1)-nybble number.
            // `zeros` zero nybbles are followed by zeros + 1 value nybbles,
            // the first of which is j.
            int64_t value = j;
            for (int k = 0; k < zeros; ++k) {
                int d = in.next();
                if (in.failed) return 0;
                if (value < (int64_t(1) << 40)) value = value * 16 + d;
            }
            return value - 15 + (13 - dyn_f) * 16 + dyn_f;
        }
        if (i <= dyn_f) return i;
        int d = in.next();
        if (in.failed) return 0;
        return (i - dyn_f - 1) * 16 + d + dyn_f + 1;
    }

    // A packed number that is itself a repeat count (after nybble 14).
    static int64_t readPackedNumber(Nybbles& in, int dyn_f) {
        int i = in.next();
        if (in.failed) return 0;
        if (i == 14 || i == 15) return 1;  // malformed: a repeat of a repeat
        return packedValue(in, i, dyn_f);
    }

    // Bit-mapped raster: w * h bits, rows not padded.
    bool decodePkBits(BdfGlyph& g) {
        const uint32_t w = g.bbx.width, h = g.bbx.height;
        const uint32_t row_bytes = bdfRowBytes(w, 1);
        const uint64_t bits = uint64_t(w) * h;
        const size_t need = static_cast<size_t>((bits + 7) / 8);
        size_t have = std::min(need, r_.remaining());
        auto src = r_.bytes(have);
        for (uint64_t b = 0; b < std::min<uint64_t>(bits, uint64_t(have) * 8); ++b)
            if (src[b / 8] & (0x80 >> (b % 8))) {
                uint32_t y = static_cast<uint32_t>(b / w), x = static_cast<uint32_t>(b % w);
                g.bitmap[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        return have == need;
    }

    void readPkCharacters() {
        for (;;) {
            int command = nextCommand();
            if (command < 0) {
                if (!r_.ok())
                    truncated();
                else
                    note("The PK file ends without its postamble.");
                return;
            }
            if (command == kPkPost) return;
            if (command >= 240) {
                message("Invalid PK command %ld; reading stops.", static_cast<long>(command));
                return;
            }
            const uint8_t flag = static_cast<uint8_t>(command);
            const int dyn_f = flag >> 4;
            const bool black = (flag & 8) != 0;
            const int form = flag & 7;
            // The packet length counts the bytes after the character code.
            int64_t code = 0, packet_end = 0;
            uint16_t dwidth = 0;
            CharBox box;
            int64_t hoff = 0, voff = 0;
            if (form < 4) {
                uint32_t pl = (uint32_t(flag & 3) << 8) | r_.u8();
                code = r_.u8();
                packet_end = int64_t(r_.tell()) + pl;
                r_.skip(3);
                dwidth = r_.u8();
                box.width = r_.u8();
                box.height = r_.u8();
                hoff = r_.s8();
                voff = r_.s8();
            } else if (form < 7) {
                uint32_t pl = (uint32_t(flag & 3) << 16) | r_.u16be();
                code = r_.u8();
                packet_end = int64_t(r_.tell()) + pl;
                r_.skip(3);
                dwidth = r_.u16be();
                box.width = r_.u16be();
                box.height = r_.u16be();
                hoff = r_.s16be();
                voff = r_.s16be();
            } else {
                uint32_t pl = r_.u32be();
                code = r_.s32be();
                packet_end = int64_t(r_.tell()) + pl;
                r_.skip(4);
                dwidth = dwidthFromFixed(r_.s32be());
                r_.skip(4);
                box.width = r_.u32be();
                box.height = r_.u32be();
                hoff = r_.s32be();
                voff = r_.s32be();
            }
            if (!r_.ok()) {
                truncated();
                return;
            }
            box.x_offset = -hoff;
            box.y_offset = voff - box.height + 1;
            if (!fits(box, static_cast<long>(code))) {
                // The raster of a glyph we cannot hold is skipped by its
                // packet length.
                if (packet_end < int64_t(r_.tell()) || !r_.seek(static_cast<size_t>(packet_end))) {
                    truncated();
                    return;
                }
                continue;
            }
            BdfGlyph g = makeGlyph(box);
            g.dwidth = dwidth;
            bool complete = true;
            if (box.width > 0 && box.height > 0)
                complete = dyn_f == 14 ? decodePkBits(g) : decodePkRuns(g, dyn_f, black);
            store(std::move(g), code);
            report(BDF_LOADING, position());
            if (!complete) {
                message("The raster of character %ld is truncated.", static_cast<long>(code));
                truncated();
                return;
            }
        }
    }

    // ------------------------------------------------------------------ GF

    // Executes the raster commands of one character up to eoc.  False when
    // the file ends first.
    bool paintGf(BdfGlyph* g, long code) {
        const int64_t w = g ? g->bbx.width : 0, h = g ? g->bbx.height : 0;
        const uint32_t row_bytes = bdfRowBytes(static_cast<uint32_t>(w), 1);
        int64_t row = 0, column = 0;
        bool black = false;
        constexpr int64_t kFar = int64_t(1) << 40;  // beyond any box; no overflow
        for (;;) {
            if (!r_.has(1)) return false;
            uint8_t c = r_.u8();
            int64_t d = -1;
            if (c < kGfPaint1) {
                d = c;
            } else if (c < kGfBoc) {
                d = readUnsigned(r_, c - kGfPaint1 + 1);
                if (!r_.ok()) return false;
            } else if (c == kGfEoc) {
                return true;
            } else if (c >= kGfSkip0 && c < kGfNewRow0) {
                int64_t skip = readUnsigned(r_, c - kGfSkip0);
                if (!r_.ok()) return false;
                row = std::min(row + skip + 1, kFar);
                column = 0;
                black = false;
                continue;
            } else if (c >= kGfNewRow0 && c <= kGfNewRowLast) {
                row = std::min(row + 1, kFar);
                column = c - kGfNewRow0;
                black = true;
                continue;
            } else {
                // boc, boc1 or a command above 238 inside a character: the
                // character ends here and the command is read again between
                // characters.
                r_.seek(r_.tell() - 1);
                message("Character %ld ends without eoc.", code);
                return true;
            }
            if (black && row >= 0 && row < h) {
                int64_t from = std::max<int64_t>(column, 0), to = std::min(column + d, w);
                for (int64_t x = from; x < to; ++x)
                    g->bitmap[row * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
            column = std::min(column + d, kFar);
            black = !black;
        }
    }

    void readGfCharacters() {
        for (;;) {
            int command = nextCommand();
            if (command < 0) {
                truncated();
                return;
            }
            if (command == kGfPost) {
                readGfPostamble();
                return;
            }
            int64_t code = 0, min_m = 0, max_m = 0, min_n = 0, max_n = 0;
            if (command == kGfBoc) {
                code = r_.s32be() & 0xFF;
                r_.skip(4);
                min_m = r_.s32be();
                max_m = r_.s32be();
                min_n = r_.s32be();
                max_n = r_.s32be();
            } else if (command == kGfBoc1) {
                code = r_.u8();
                int64_t del_m = r_.u8();
                max_m = r_.u8();
                int64_t del_n = r_.u8();
                max_n = r_.u8();
                min_m = max_m - del_m;
                min_n = max_n - del_n;
            } else {
                message("Invalid GF command %ld; reading stops.", static_cast<long>(command));
                return;
            }
            if (!r_.ok()) {
                truncated();
                return;
            }
            // An empty range (max below min) is an empty glyph.
            CharBox box;
            box.x_offset = min_m;
            box.width = std::max<int64_t>(max_m - min_m + 1, 0);
            box.height = std::max<int64_t>(max_n - min_n + 1, 0);
            box.y_offset = min_n;
            bool keep = fits(box, static_cast<long>(code));
            BdfGlyph g;
            if (keep) g = makeGlyph(box);
            bool complete = paintGf(keep ? &g : nullptr, static_cast<long>(code));
            if (keep) store(std::move(g), code);
            report(BDF_LOADING, position());
            if (!complete) {
                message("The raster of character %ld is truncated.", static_cast<long>(code));
                truncated();
                return;
            }
        }
    }

    void readGfPostamble() {
        r_.skip(4);  // pointer to the last eoc
        design_size_ = r_.s32be();
        r_.skip(4);  // checksum
        hppp_ = r_.s32be();
        vppp_ = r_.s32be();
        r_.skip(16);  // min_m, max_m, min_n, max_n
        if (!r_.ok()) {
            note("The GF file ends inside its postamble.");
            return;
        }
        const int32_t point_size = design_size_ / (1 << 20);
        const uint32_t resolution_x = resolution(hppp_);
        for (;;) {
            if (!r_.has(1)) {
                note("The GF postamble ends without post_post.");
                return;
            }
            uint8_t c = r_.u8();
            if (c == kGfPostPost) return;
            if (c == kGfNoOp) continue;
            int64_t code = 0;
            uint16_t dwidth = 0;
            if (c == kGfCharLoc) {
                code = r_.u8();
                dwidth = dwidthFromFixed(r_.s32be());
                r_.skip(12);  // dy, width, pointer
            } else if (c == kGfCharLoc0) {
                code = r_.u8();
                dwidth = r_.u8();
                r_.skip(8);  // width, pointer
            } else {
                message("Invalid GF postamble command %ld; reading stops.", static_cast<long>(c));
                return;
            }
            if (!r_.ok()) {
                note("The GF file ends inside its postamble.");
                return;
            }
            auto it = encoded_index_.find(static_cast<int32_t>(code));
            if (it != encoded_index_.end()) {
                BdfGlyph& g = font_->glyphs[it->second];
                g.dwidth = dwidth;
                g.swidth = bdfComputeSwidth(dwidth, point_size, resolution_x);
            }
            report(BDF_LOADING, position());
        }
    }

    // ------------------------------------------------------------ finishing

    static uint32_t resolution(int32_t pixels_per_point) {
        double v = std::trunc(pixels_per_point * 72.27 / 65536.0 + 0.5);
        return v <= 0 ? 0u : static_cast<uint32_t>(std::min(v, 4294967295.0));
    }

    void finish() {
        BdfFont* f = font_.get();
        const int32_t point_size = design_size_ / (1 << 20);
        const uint32_t resolution_x = resolution(hppp_);
        const uint32_t resolution_y = resolution(vppp_);
        f->point_size = point_size;
        f->resolution_x = resolution_x;
        f->resolution_y = resolution_y;

        std::stable_sort(f->glyphs.begin(), f->glyphs.end(),
                         [](const BdfGlyph& a, const BdfGlyph& b) { return a.encoding < b.encoding; });

        // Metrics over every glyph kept, encoded and unencoded.
        int32_t max_ascent = 0, max_descent = 0, min_x = 32767, max_right = 0;
        int64_t sum_widths = 0;
        size_t count = 0;
        bool same = true;
        const BdfGlyph* first = nullptr;
        auto track = [&](BdfGlyph& g) {
            if (!gf_) g.swidth = bdfComputeSwidth(g.dwidth, point_size, resolution_x);
            max_ascent = std::max<int32_t>(max_ascent, g.bbx.ascent);
            max_descent = std::max<int32_t>(max_descent, g.bbx.descent);
            min_x = std::min<int32_t>(min_x, g.bbx.x_offset);
            max_right = std::max<int32_t>(max_right, g.bbx.x_offset + g.bbx.width);
            sum_widths += g.bbx.width;
            ++count;
            if (!first)
                first = &g;
            else if (!(g.bbx == first->bbx) || g.dwidth != first->dwidth)
                same = false;
        };
        for (auto& g : f->glyphs) track(g);
        for (auto& g : f->unencoded) track(g);

        if (count == 0) {
            // Settled: a file without characters gives an empty,
            // proportional font with a zero box (no division by zero, and no
            // monowidth of 0 that glyphs added later would inherit).
            f->bbx = BdfBBX{};
            f->spacing = BDF_SPACING_PROPORTIONAL;
            f->monowidth = 0;
            bdfAppendMessageF(f, "The %s file holds no characters.", formatName());
        } else {
            f->bbx.width = static_cast<uint16_t>(std::clamp(max_right - min_x, 0, 65535));
            f->bbx.height = static_cast<uint16_t>(std::clamp(max_ascent + max_descent, 0, 65535));
            f->bbx.x_offset = static_cast<int16_t>(min_x);
            f->bbx.y_offset = static_cast<int16_t>(-max_descent);
            bdfUpdateBBXDerived(&f->bbx);
            // Monowidth needs one box and one advance for all glyphs: the
            // advance becomes the font's monowidth, which written files use.
            f->spacing = same ? BDF_SPACING_MONOWIDTH : BDF_SPACING_PROPORTIONAL;
            f->monowidth = same ? first->dwidth : 0;
        }
        f->default_code = -1;
        f->logical_ascent = f->bbx.ascent;
        f->logical_descent = f->bbx.descent;

        const int32_t spacing = f->spacing;
        const uint16_t monowidth = f->monowidth;
        bdfAddFontPropertyInteger(f, "POINT_SIZE", point_size * 10);
        bdfAddFontPropertyInteger(f, "PIXEL_SIZE", bdfComputePixelSize(point_size, resolution_y));
        bdfAddFontPropertyCardinal(f, "RESOLUTION_X", resolution_x);
        bdfAddFontPropertyCardinal(f, "RESOLUTION_Y", resolution_y);
        bdfAddFontPropertyInteger(f, "FONT_ASCENT", f->bbx.ascent);
        bdfAddFontPropertyInteger(f, "FONT_DESCENT", f->bbx.descent);
        bdfAddFontPropertyInteger(
            f, "AVERAGE_WIDTH",
            count ? static_cast<int32_t>(sum_widths / static_cast<int64_t>(count)) * 10 : 0);
        bdfAddFontPropertyAtom(f, "SPACING", spacing == BDF_SPACING_MONOWIDTH ? "M" : "P");
        f->spacing = spacing;
        f->monowidth = monowidth;

        if (last_reported_ != file_size_) report(BDF_LOADING, file_size_);
        char text[48];
        int n = std::snprintf(text, sizeof text, "Font converted from %s to BDF.", formatName());
        bdfAppendComment(f, text, static_cast<size_t>(n));
        bdfAppendMessage(f, text, static_cast<size_t>(n));
    }
};

}  // namespace

int bdfPkGfKind(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != kPre) return BDF_PKGF_NONE;
    if (bytes[1] == kPkId) return BDF_PKGF_PK;
    if (bytes[1] == kGfId) return BDF_PKGF_GF;
    return BDF_PKGF_NONE;
}

BdfResult<BdfFontPtr> bdfLoadPkGfFont(std::span<const uint8_t> bytes, const BdfOptions* options,
                                      BdfCallback callback, void* client_data) {
    int kind = bdfPkGfKind(bytes);
    if (kind == BDF_PKGF_NONE) return bdfFailure("not a PK or GF file (no PK or GF preamble)");
    BdfOptions defaults = bdfDefaultOptions();
    Loader loader(bytes, options ? *options : defaults, callback, client_data,
                  kind == BDF_PKGF_GF);
    return loader.run();
}

std::string bdfPrintScaled(int32_t value) {
    std::string out;
    int64_t s = value;
    if (s < 0) {
        out += '-';
        s = -s;
    }
    out += std::to_string(s >> 16);
    int64_t f = s & 0xFFFF;
    if (f != 0) {
        out += '.';
        int64_t t = 10 * f + 5;
        int64_t delta = 10;
        do {
            if (delta > 65536) t = t + 32768 - delta / 2;
            out += static_cast<char>('0' + (t >> 16));
            t = 10 * (t & 0xFFFF);
            delta *= 10;
        } while (t > delta);
    }
    return out;
}
