// WOFF 1.0 by hand (a header, a table directory and zlib streams), WOFF2
// through libwoff2, and the two output formats.
#include "formats/woff.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>
#include <woff2/encode.h>
#include <zlib.h>

#include "core/byte_writer.h"
#include "core/io.h"
#include "formats/sfnt_directory.h"
#include "formats/ttf.h"

namespace {

// Turns a bitmap font into a WOFF or WOFF2 file by building its TrueType form in memory and
// repacking those bytes. saveWoff and saveWoff2 differ in the name and the packer they pass to
// saveWebFont, which calls bdfMakeWebFont, runs the packer on the sfnt, writes the result and then
// hands over the notes. The WOFF packer compresses the tables before it writes a byte, because
// header and directory state sizes and offsets that depend on the result. The WOFF2 packer checks
// the directory and leaves the rest to the library, with standard error silenced for the length of
// that call.
constexpr uint32_t kWoffSignature = 0x774F4646;  // "wOFF"
// These sizes feed the length totals and the first table's offset in bdfWoffFromSfnt, so they must
// agree with the fields written there: the header's fields add up to 44 bytes, and five 32-bit
// values make a 20-byte entry.
constexpr size_t kWoffHeaderSize = 44;
constexpr size_t kWoffEntrySize = 20;
constexpr size_t kSfntHeaderSize = 12;
constexpr size_t kSfntEntrySize = 16;

// Past this size the strongest compression costs seconds for a few
// percent (Unifont's sfnt of 12 MB: Brotli at 11 takes 17 s, at 9 one
// second for 15% more; zlib at 9 four times as long as at 6 for 3% less):
// a large font gets the quicker settings.
constexpr size_t kLargeFont = size_t(1) << 20;

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8. The 64-bit type lets the callers'
// sums pass 32 bits, so that they can be checked before they are narrowed.
uint64_t padded4(uint64_t size) { return (size + 3) & ~uint64_t(3); }

// The table compressed as a zlib stream; empty when that is no smaller.
std::vector<uint8_t> compressed(std::span<const uint8_t> data, int level) {
    // compressBound gives the worst case, so the buffer is large enough for any input; compress2
    // then replaces size with the length it really used. A zlib failure also returns an empty
    // vector, which the caller takes as "store the table as it is".
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), level) != Z_OK ||
        size >= data.size())
        return {};
    out.resize(size);
    return out;
}

// The font's version for the WOFF header: head's fontRevision, its whole
// part and thousandths.
void fontVersion(const BdfSfnt& sfnt, uint16_t* major, uint16_t* minor) {
    *major = *minor = 0;
    // A head table too short to hold the revision leaves the version at 0.0 and is no error.
    BdfByteReader r(bdfSfntTable(sfnt, "head"));
    r.skip(4);
    // The revision is 16.16 fixed point. 0x00018000 gives major 1 and minor (32768 * 1000 + 32768)
    // >> 16 = 500. A fraction of 0xFFFF would round to 1000, hence the cap at 999.
    const uint32_t revision = r.u32be();
    if (!r.ok()) return;
    *major = uint16_t(revision >> 16);
    *minor = uint16_t(std::min<uint32_t>(999, ((revision & 0xFFFF) * 1000 + 0x8000) >> 16));
}

// libwoff2, as Debian builds it, tells the sizes it reached on standard
// error: the encoder runs with that stream sent to /dev/null, so that the
// converter's output and the editor's terminal say only what quorvin says.
class QuietStderr {
public:
    // Flushing first sends text already buffered to the real stream. If a step fails, standard
    // error stays as it was and saved_ stays -1, so the encoder still runs, only audibly. The
    // descriptor belongs to the whole process, so keep the object's scope short.
    QuietStderr() {
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ >= 0 && ::dup2(null, STDERR_FILENO) < 0) {
            ::close(saved_);
            saved_ = -1;
        }
        ::close(null);
    }
    // The flush comes before the descriptor is put back, so that what the library left in the
    // buffer still goes to /dev/null.
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    // The duplicate of the original standard error, owned by this object; -1 when nothing was
    // redirected.
    int saved_ = -1;
};

}  // namespace

BdfResult<std::vector<uint8_t>> bdfWoffFromSfnt(std::span<const uint8_t> bytes) {
    BdfResult<BdfSfnt> read = bdfReadSfntDirectory(bytes);
    if (!read) return bdfFailure(read.error());
    const BdfSfnt& sfnt = read.value();
    const size_t count = sfnt.tables.size();

    // Runs parallel to sfnt.tables. An empty entry means that the table goes out uncompressed, and
    // the three loops below must all read it that way.
    std::vector<std::vector<uint8_t>> packed(count);
    // Two totals are kept: the size of the font once unpacked, which the header states, and the
    // size of the WOFF file itself.
    uint64_t total_sfnt = kSfntHeaderSize + kSfntEntrySize * count;
    uint64_t length = kWoffHeaderSize + kWoffEntrySize * count;
    for (size_t i = 0; i < count; ++i) {
        const std::span<const uint8_t> data = sfnt.tables[i].data;
        // The level follows the size of the whole font, so a small table in a large font gets the
        // quicker setting too.
        packed[i] = compressed(data, bytes.size() > kLargeFont ? 6 : Z_BEST_COMPRESSION);
        total_sfnt += padded4(data.size());
        length += padded4(packed[i].empty() ? data.size() : packed[i].size());
    }
    // Checked before the casts below, which would otherwise cut the sizes to 32 bits unnoticed.
    if (total_sfnt > UINT32_MAX || length > UINT32_MAX)
        return bdfFailure("the font is too large for a WOFF file");

    uint16_t major = 0, minor = 0;
    fontVersion(sfnt, &major, &minor);
    BdfByteWriter w;
    w.u32(kWoffSignature);
    w.u32(sfnt.flavor);
    w.u32(uint32_t(length));
    w.u16(uint32_t(count));
    w.u16(0);  // reserved
    w.u32(uint32_t(total_sfnt));
    w.u16(major);
    w.u16(minor);
    w.zeros(20);  // no metadata, no private data
    // Repeats the sum that made length, table by table. With two tables the first starts at 44 +
    // 40 = 84; if it stores 10 bytes, the second starts at 96.
    uint64_t offset = kWoffHeaderSize + kWoffEntrySize * count;
    for (size_t i = 0; i < count; ++i) {
        const BdfSfntTable& table = sfnt.tables[i];
        const size_t stored = packed[i].empty() ? table.data.size() : packed[i].size();
        w.u32(table.tag);
        w.u32(uint32_t(offset));
        w.u32(uint32_t(stored));
        w.u32(uint32_t(table.data.size()));
        // The checksum is the one from the sfnt's directory, so it covers the uncompressed table.
        w.u32(table.checksum);
        offset += padded4(stored);
    }
    // The data must follow in directory order, padded as padded4 counted it, or the offsets
    // written above would point elsewhere.
    for (size_t i = 0; i < count; ++i) {
        if (packed[i].empty()) {
            const std::span<const uint8_t> data = sfnt.tables[i].data;
            w.append(std::vector<uint8_t>(data.begin(), data.end()));
        } else {
            w.append(packed[i]);
        }
        w.align(4);
    }
    return w.take();
}

BdfResult<std::vector<uint8_t>> bdfWoff2FromSfnt(std::span<const uint8_t> bytes) {
    // The encoder trusts its input: only a directory that was checked
    // reaches it.
    if (BdfResult<BdfSfnt> read = bdfReadSfntDirectory(bytes); !read)
        return bdfFailure(read.error());
    // size goes in as the room available and comes back as the length written, which the resize
    // below trims to.
    size_t size = woff2::MaxWOFF2CompressedSize(bytes.data(), bytes.size());
    std::vector<uint8_t> out(size);
    bool encoded = false;
    {
        QuietStderr quiet;
        woff2::WOFF2Params params;
        params.brotli_quality = bytes.size() > kLargeFont ? 9 : 11;
        encoded = woff2::ConvertTTFToWOFF2(bytes.data(), bytes.size(), out.data(), &size, params);
    }
    if (!encoded) return bdfFailure("the WOFF2 encoder could not encode the font");
    out.resize(size);
    return out;
}

BdfResult<BdfWebFont> bdfMakeWebFont(const BdfFont& font) {
    BdfTrueTypeReport report;
    BdfResult<std::vector<uint8_t>> sfnt = bdfMakeTrueTypeFont(font, &report);
    if (!sfnt) return bdfFailure(sfnt.error());
    BdfWebFont web;
    web.sfnt = sfnt.take();
    web.pixel_size = report.sfnt.pixel_size;
    // The count includes .notdef, which is taken off here; the max keeps a count of zero from
    // becoming -1.
    web.glyphs = std::max(0L, report.sfnt.glyphs - 1);
    web.notes = bdfTrueTypeReportNotes(report);
    return web;
}

namespace {

using Packer = BdfResult<std::vector<uint8_t>> (*)(std::span<const uint8_t>);

BdfStatus saveWebFont(std::FILE* file, const BdfFont& font, const char* format_name, Packer pack,
                      std::vector<std::string>* notes) {
    const std::string refusal = std::string("Unable to export as ") + format_name + ": ";
    BdfResult<BdfWebFont> web = bdfMakeWebFont(font);
    if (!web) return bdfFailure(refusal + web.error() + ".");
    BdfResult<std::vector<uint8_t>> packed = pack(web->sfnt);
    if (!packed) return bdfFailure(refusal + packed.error() + ".");
    const std::vector<uint8_t>& b = packed.value();
    // The flush is part of the test because a full disk may show up only when the buffered bytes
    // leave the process.
    if (std::fwrite(b.data(), 1, b.size(), file) != b.size() || std::fflush(file) != 0 ||
        std::ferror(file))
        return bdfFailure("write error");
    // Notes are added only once the file is written, so a failed export leaves the caller's list
    // alone. A null list is allowed.
    if (notes)
        for (std::string& note : web->notes) notes->push_back(std::move(note));
    return BdfStatus();
}

BdfStatus saveWoff(std::FILE* file, BdfFont& font, const BdfFormatOptions&, BdfCallback, void*,
                   std::vector<std::string>* notes) {
    return saveWebFont(file, font, "WOFF", bdfWoffFromSfnt, notes);
}

BdfStatus saveWoff2(std::FILE* file, BdfFont& font, const BdfFormatOptions&, BdfCallback, void*,
                    std::vector<std::string>* notes) {
    return saveWebFont(file, font, "WOFF2", bdfWoff2FromSfnt, notes);
}

}  // namespace

const BdfFormat BDF_FORMAT_WOFF2 = {
    .name = "WOFF2",
    .description = "WOFF2 web font",
    .save_extensions = {".woff2"},
    .save_description = "WOFF2 web font (the TrueType font, compressed with Brotli)",
    .save = saveWoff2,
    .export_entry = {.label = "WOFF2 Web Font",
                     .mnemonic = '2',
                     .rank = 10,
                     .dialog_title = "Export WOFF2 Web Font",
                     .pattern = "*.[Ww][Oo][Ff][Ff]2",
                     .extension = ".woff2"},
};

const BdfFormat BDF_FORMAT_WOFF = {
    .name = "WOFF",
    .description = "WOFF web font",
    .save_extensions = {".woff"},
    .save_description = "WOFF 1.0 web font (the TrueType font, tables compressed with zlib)",
    .save = saveWoff,
    .export_entry = {.label = "WOFF 1.0 Web Font",
                     .mnemonic = '1',
                     .rank = 11,
                     .dialog_title = "Export WOFF Web Font",
                     .pattern = "*.[Ww][Oo][Ff][Ff]",
                     .extension = ".woff"},
};
