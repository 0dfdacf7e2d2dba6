// Glyph naming: names from a Unicode Character Database file, from an Adobe
// glyph list ("code;name" lines in any order), or formed from the glyph
// codes.  Only encoded glyphs are renamed; the caller marks the font
// modified when a function reports a change.  A name file that cannot be
// read to its end renames nothing: the names are taken from it first and
// given to the glyphs only then.
//
// The Adobe list is looked up through an index built on first use and kept
// until bdfCleanupGlyphNameTables.  The index holds the names themselves
// and remembers which file it came from (device, inode, size and
// modification time): a different or changed file, or one that cannot be
// identified (a pipe), gets a fresh index.  Holding the names also means
// the file need not be seekable.
#include "edit/glyph_naming.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/model.h"

namespace {

constexpr size_t kMaxLine = 255;  // longer lines are cut, the rest skipped
constexpr size_t kMaxName = 127;

// Reads the lines of a name file: LF, CR or CR LF end a line.
class NameFileReader {
public:
    explicit NameFileReader(std::FILE* file) : file_(file) {}

    // The next line, false at the end of the file.
    bool next(std::string* line) {
        if (has_pending_) {
            line->swap(pending_);
            has_pending_ = false;
            return true;
        }
        line->clear();
        int c = std::getc(file_);
        if (c == EOF) return false;
        while (c != EOF && c != '\n' && c != '\r') {
            if (line->size() < kMaxLine) line->push_back(static_cast<char>(c));
            c = std::getc(file_);
        }
        if (c == '\r') {
            int n = std::getc(file_);
            if (n != '\n' && n != EOF) std::ungetc(n, file_);
        }
        return true;
    }
    // Hands `line` out again on the next call.
    void putBack(std::string line) {
        pending_ = std::move(line);
        has_pending_ = true;
    }

private:
    std::FILE* file_;
    std::string pending_;
    bool has_pending_ = false;
};

// A "code;name;..." line.  False for empty and comment lines and for lines
// without a semicolon, which give no name.
bool parseNameLine(const std::string& line, long* code, std::string* name) {
    if (line.empty() || line[0] == '#') return false;
    size_t semi = line.find(';');
    if (semi == std::string::npos) return false;
    *code = bdfParseSigned(line.c_str(), nullptr, 16);
    size_t end = line.find(';', semi + 1);
    if (end == std::string::npos) end = line.size();
    *name = line.substr(semi + 1, std::min(end - semi - 1, kMaxName));
    return true;
}

// Renames the glyph; true when its name changed.
bool renameGlyph(BdfGlyph& glyph, const std::string& name) {
    if (glyph.name == name) return false;
    glyph.name = name;
    return true;
}

// The reason for a name file whose reading failed; errno holds the cause.
BdfFailure readFailure() {
    return bdfFailure(std::string("the name file cannot be read: ") +
                      (errno ? std::strerror(errno) : "read error"));
}

class NamingProgress {
public:
    NamingProgress(BdfCallback callback, void* client_data, size_t glyphs)
        : callback_(callback), client_data_(client_data) {
        maximum_ = static_cast<int32_t>(std::min<size_t>(glyphs, INT32_MAX));
        send(BDF_GLYPH_NAME_START, 0);
    }
    void named(size_t index) {
        send(BDF_GLYPH_NAMING, static_cast<int32_t>(std::min<size_t>(index, INT32_MAX)));
    }
    void finish() { send(BDF_GLYPH_NAMING, maximum_); }

private:
    void send(int32_t reason, int32_t current) {
        bdfReport(callback_, client_data_, reason, current, maximum_);
    }
    BdfCallback callback_;
    void* client_data_;
    int32_t maximum_ = 0;
};

bool privateUse(long code) { return code >= 0xE000 && code <= 0xF8FF; }
// Codes an Adobe list does not name: they are called "charN".
bool controlCode(long c) { return c < 32 || (c >= 127 && c <= 159) || c == 0xFFFE || c == 0xFFFF; }

std::string hexName(const char* format, long code) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned long>(code & 0xFFFF));
    return buffer;
}

// ---------------------------------------------------------------------------
// The Adobe name index

struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long mtime_sec = 0;
    long mtime_nsec = 0;
    bool operator==(const FileIdentity& o) const {
        return known && o.known && device == o.device && inode == o.inode && size == o.size &&
               mtime_sec == o.mtime_sec && mtime_nsec == o.mtime_nsec;
    }
};

FileIdentity identify(std::FILE* file) {
    FileIdentity id;
    int fd = fileno(file);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return id;
    id.known = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.mtime_sec = static_cast<long>(st.st_mtim.tv_sec);
    id.mtime_nsec = static_cast<long>(st.st_mtim.tv_nsec);
    return id;
}

struct AdobeEntry {
    long code;
    std::string name;
};

struct AdobeIndex {
    bool built = false;
    FileIdentity source;
    std::vector<AdobeEntry> entries;  // sorted by code, file order among equal codes
};

AdobeIndex& adobeIndex() {
    static AdobeIndex index;
    static const bool registered = (bdfRegisterCleanup(bdfCleanupGlyphNameTables), true);
    (void)registered;
    return index;
}

// Makes sure the index describes `file`, reading it from its start when
// not.  A file that cannot be read leaves no index behind.
BdfStatus adobeIndexFor(std::FILE* file) {
    AdobeIndex& index = adobeIndex();
    FileIdentity id = identify(file);
    if (index.built && id == index.source) return {};
    index.entries.clear();
    index.source = id;
    index.built = false;
    std::rewind(file);  // when the file cannot seek, it is read from where it is
    std::clearerr(file);
    errno = 0;
    NameFileReader reader(file);
    std::string line, name;
    long code;
    while (reader.next(&line)) {
        if (!parseNameLine(line, &code, &name) || privateUse(code)) continue;
        if (index.entries.size() == index.entries.capacity())
            index.entries.reserve(index.entries.size() + 512);
        index.entries.push_back({code, name});
    }
    if (std::ferror(file)) {
        BdfFailure failure = readFailure();
        index.entries.clear();
        return failure;
    }
    std::stable_sort(index.entries.begin(), index.entries.end(),
                     [](const AdobeEntry& a, const AdobeEntry& b) { return a.code < b.code; });
    index.built = true;
    return {};
}

const std::string* adobeLookup(const AdobeIndex& index, long code) {
    auto it = std::lower_bound(index.entries.begin(), index.entries.end(), code,
                               [](const AdobeEntry& e, long c) { return e.code < c; });
    return it != index.entries.end() && it->code == code ? &it->name : nullptr;
}

}  // namespace

BdfResult<bool> bdfNameGlyphsFromUnicodeFile(std::FILE* file, BdfFont* font, BdfCallback callback,
                                             void* client_data) {
    if (!file) return bdfFailure("no name file");
    if (!font) return bdfFailure("no font");
    NamingProgress progress(callback, client_data, font->glyphs.size());
    NameFileReader reader(file);
    std::string line, name;
    std::vector<std::pair<size_t, std::string>> found;
    bool at_end = false;
    errno = 0;
    for (size_t i = 0; i < font->glyphs.size() && !at_end; ++i) {
        const BdfGlyph& glyph = font->glyphs[i];
        long code;
        while (true) {
            if (!reader.next(&line)) {
                at_end = true;
                break;
            }
            if (!parseNameLine(line, &code, &name) || code < glyph.encoding) continue;
            if (code > glyph.encoding) {
                reader.putBack(std::move(line));
                break;
            }
            found.emplace_back(i, name);
            progress.named(i);
            break;
        }
    }
    if (std::ferror(file)) return readFailure();
    bool changed = false;
    for (auto& [i, found_name] : found)
        if (renameGlyph(font->glyphs[i], found_name)) changed = true;
    progress.finish();
    return changed;
}

BdfResult<bool> bdfNameGlyphsFromAdobeFile(std::FILE* file, BdfFont* font, BdfCallback callback,
                                           void* client_data) {
    if (!file) return bdfFailure("no name file");
    if (!font) return bdfFailure("no font");
    // The file is read only when a glyph's name is to be looked up in it.
    const bool needs_index = std::any_of(
        font->glyphs.begin(), font->glyphs.end(),
        [&](const BdfGlyph& g) { return !controlCode(g.encoding) && !privateUse(g.encoding); });
    NamingProgress progress(callback, client_data, font->glyphs.size());
    if (needs_index)
        if (BdfStatus indexed = adobeIndexFor(file); !indexed) return bdfFailure(indexed.error());
    const AdobeIndex& index = adobeIndex();
    bool changed = false;
    char buffer[32];
    for (size_t i = 0; i < font->glyphs.size(); ++i) {
        BdfGlyph& glyph = font->glyphs[i];
        long c = glyph.encoding;
        std::string name;
        if (controlCode(c)) {
            std::snprintf(buffer, sizeof buffer, "char%ld", c);
            name = buffer;
        } else {
            const std::string* found = privateUse(c) ? nullptr : adobeLookup(index, c);
            name = found ? *found : hexName("uni%04lX", c);
        }
        if (renameGlyph(glyph, name)) changed = true;
        progress.named(i);
    }
    progress.finish();
    return changed;
}

BdfResult<bool> bdfNameGlyphsByCode(int form, BdfFont* font, BdfCallback callback,
                                    void* client_data) {
    if (!font) return bdfFailure("no font");
    const char* format = nullptr;
    switch (form) {
        case 'u':
            format = "uni%04lX";
            break;
        case 'x':
            format = "0x%04lX";
            break;
        case '+':
            format = "U+%04lX";
            break;
        case '\\':
            format = "\\u%04lX";
            break;
        default:
            return bdfFailure("no glyph name form '" + std::string(1, char(form)) + "'");
    }
    NamingProgress progress(callback, client_data, font->glyphs.size());
    bool changed = false;
    for (size_t i = 0; i < font->glyphs.size(); ++i) {
        if (renameGlyph(font->glyphs[i], hexName(format, font->glyphs[i].encoding))) changed = true;
        progress.named(i);
    }
    progress.finish();
    return changed;
}

void bdfCleanupGlyphNameTables() {
    AdobeIndex& index = adobeIndex();
    index.entries.clear();
    index.entries.shrink_to_fit();
    index.built = false;
    index.source = FileIdentity{};
}
