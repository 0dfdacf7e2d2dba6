// The binary form of a BMFont descriptor (version 3): "BMF", the version,
// then blocks of a type byte and a 32-bit little-endian length: info (1),
// common (2), page names (3), characters (4, 20 bytes each) and kerning
// pairs (5, 10 bytes each).
#include <algorithm>
#include <string>

#include "core/io.h"
#include "formats/bmfont_descriptor.h"

namespace {

// Walks the block sequence of a binary descriptor and copies its contents into a BdfBmfDescriptor.
// bdfParseBmfBinary reads a block header, cuts a sub-reader to the bytes present and passes it to
// the function for that type, so a block is read within its own bounds. Blocks are taken in
// whatever order they come; when one repeats, characters and pages are appended while info and
// common values are overwritten. Damage is noted through bdfBmfProblem, and what was read before
// it stays in the record.
enum : uint8_t { kInfo = 1, kCommon = 2, kPages = 3, kChars = 4, kKerning = 5 };
constexpr size_t kCharSize = 20;
constexpr size_t kKerningSize = 10;
constexpr size_t kInfoFixed = 14;
constexpr size_t kCommonSize = 15;

// A NUL-terminated name from `in` (to the end of the block when there is
// no NUL).
std::string readName(BdfByteReader& in) {
    std::string name;
    while (in.remaining() > 0) {
        const uint8_t c = in.u8();
        if (c == 0) break;
        // Bytes past 4096 are consumed but not stored, so the next name still starts after this
        // one's NUL.
        if (name.size() < 4096) name.push_back(static_cast<char>(c));
    }
    return name;
}

void readInfo(BdfByteReader in, BdfBmfDescriptor* d) {
    d->size = in.s16le();
    const uint8_t bits = in.u8();
    // The format numbers its flag bits from the most significant.
    d->unicode = (bits & 0x40) != 0;
    d->italic = (bits & 0x20) != 0;
    d->bold = (bits & 0x10) != 0;
    const uint8_t charset = in.u8();
    if (!d->unicode) d->charset = std::to_string(charset);
    // Four of the 14 fixed bytes are read by now (size 2, flags 1, charset 1); the other 10 are
    // passed over to reach the face name.
    in.skip(kInfoFixed - 4);
    if (in.ok()) d->face = readName(in);
}

void readCommon(BdfByteReader in, BdfBmfDescriptor* d) {
    d->has_common = true;
    d->line_height = in.u16le();
    d->base = in.u16le();
    d->scale_w = in.u16le();
    d->scale_h = in.u16le();
    d->page_count = in.u16le();
    d->packed = (in.u8() & 0x01) != 0;
    // The bytes come in the order alpha, red, green, blue. A value above BDF_BMF_CHANNEL_ONE
    // becomes BDF_BMF_CHANNEL_GLYPH without a problem being noted, whereas bdfSetBmfField refuses
    // it.
    for (int32_t* channel : {&d->alpha_chnl, &d->red_chnl, &d->green_chnl, &d->blue_chnl}) {
        const uint8_t value = in.u8();
        *channel = value <= BDF_BMF_CHANNEL_ONE ? int32_t(value) : int32_t(BDF_BMF_CHANNEL_GLYPH);
    }
}

void readPages(BdfByteReader in, BdfBmfDescriptor* d) {
    // A name's position is its page number, so an empty name still takes an entry: "a", NUL, NUL,
    // "b", NUL gives three pages, the middle one unnamed.
    while (in.remaining() > 0 && d->pages.size() < size_t(BDF_BMF_MAX_PAGES))
        d->pages.push_back(readName(in));
}

void readChars(BdfByteReader in, BdfBmfDescriptor* d) {
    // Only whole records are read (4 + 4*2 + 3*2 + 1 + 1 = 20 bytes): 45 bytes give two characters
    // and the last 5 are left.
    while (in.has(kCharSize) && d->chars.size() < BDF_BMF_MAX_CHARS) {
        BdfBmfChar c;
        c.id = in.u32le();
        c.x = in.u16le();
        c.y = in.u16le();
        c.width = in.u16le();
        c.height = in.u16le();
        c.xoffset = in.s16le();
        c.yoffset = in.s16le();
        c.xadvance = in.s16le();
        c.page = in.u8();
        c.chnl = in.u8() & BDF_BMF_ALL_CHANNELS;
        d->chars.push_back(c);
    }
}

const char* blockName(uint8_t type) {
    switch (type) {
        case kInfo:
            return "info";
        case kCommon:
            return "common";
        case kPages:
            return "pages";
        case kChars:
            return "chars";
        default:
            return "kerning";
    }
}

}  // namespace

void bdfParseBmfBinary(std::span<const uint8_t> bytes, BdfBmfDescriptor* d) {
    d->form = BdfBmfForm::Binary;
    BdfByteReader in(bytes);
    in.skip(4);
    while (in.remaining() > 0) {
        const size_t at = in.tell();
        const std::string where = "offset " + std::to_string(at);
        const uint8_t type = in.u8();
        const uint32_t length = in.u32le();
        if (!in.ok()) {
            bdfBmfProblem(d, where, "the file ends inside a block header");
            return;
        }
        if (type < kInfo || type > kKerning) {
            bdfBmfProblem(
                d, where,
                "a block of unknown type " + std::to_string(type) + "; reading stopped there");
            return;
        }
        // The stated length may run past the end of the file; the block is then read as far as it
        // goes and `cut` ends the loop below.
        const size_t available = std::min<size_t>(length, in.remaining());
        BdfByteReader block = in.sub(in.tell(), available);
        const bool cut = available < length;
        if (cut)
            bdfBmfProblem(d, where,
                          std::string("the file ends inside the ") + blockName(type) + " block (" +
                              std::to_string(length) + " bytes stated, " +
                              std::to_string(available) + " there)");
        switch (type) {
            case kInfo:
                if (available < kInfoFixed && !cut)
                    bdfBmfProblem(d, where, "an info block too short to read");
                readInfo(block, d);
                break;
            case kCommon:
                if (available < kCommonSize && !cut)
                    bdfBmfProblem(d, where, "a common block too short to read");
                readCommon(block, d);
                break;
            case kPages:
                readPages(block, d);
                break;
            case kChars:
                if (!cut && length % kCharSize != 0)
                    bdfBmfProblem(d, where,
                                  "a chars block whose length is no multiple of 20 bytes");
                // Counts from the stated length, not the bytes present: a block stating 60 bytes
                // with 45 there adds 3 while two characters are read. A negative count is raised
                // to 0 before adding.
                d->chars_count = std::max<int64_t>(d->chars_count, 0) + length / kCharSize;
                readChars(block, d);
                break;
            case kKerning:
                // Pairs are only counted; their codes and amounts are not kept.
                d->kernings += available / kKerningSize;
                break;
        }
        if (cut) return;
        in.skip(length);
    }
}
