// Start-up reading of the fonts named on the command line.
//
// Starting the toolkit costs a few dozen round trips to the X server, and
// reading a big font costs as long again.  The two do not depend on each
// other, so while the main thread starts the toolkit and builds the first
// editor's menus, one helper thread reads the files.  It touches nothing
// but the files, the fonts it makes and the library's property table, and
// the main thread waits for it to finish before it uses any of these; the
// program's event loop stays single-threaded.
//
// The reading options are not final before the resources have been read,
// so the helper reads with the options the configuration file and the
// command line give.  Start-up compares them with the final ones
// (ConfirmPreloadOptions) and reads again in the main thread when another
// resource source changed them, and a path it did not read is read there
// too: the result is always the one a plain start-up read gives.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xresource.h>

#include "core/command_line.h"
#include "core/open_file.h"
#include "core/preload.h"
#include "core/settings.h"
#include "formats/font_file.h"

namespace {

struct Entry {
    std::string path;
    bool open_known = false;
    bool opened = false;
    bool loaded = false;
    bool taken = false;
    BdfResult<BdfFontPtr> font = bdfFailure("not read");
    std::optional<BdfFileVersion> version;  // of the file as it was read
    BdfFontFileFormat format = BDF_FONT_FILE_BDF;
};

struct Preloader {
    std::vector<std::unique_ptr<Entry>> entries;
    BdfOptions options = {};
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    bool active = false;  // results may be used
};

// Never destroyed: an exit while the helper still reads (the toolkit ends
// the program when the display cannot be opened) must not wait for it.
Preloader& preloader = *new Preloader;

void readAll() {
    for (auto& e : preloader.entries) {
        std::FILE* file = bdfOpenRegularFile(e->path);
        {
            std::lock_guard<std::mutex> lock(preloader.mutex);
            e->opened = file != nullptr;
            e->open_known = true;
        }
        preloader.changed.notify_all();
        BdfResult<BdfFontPtr> font = bdfFailure("not read");
        std::optional<BdfFileVersion> version;
        BdfFontFileFormat format = BDF_FONT_FILE_BDF;
        if (file) {
            if (BdfResult<BdfFileVersion> v = bdfFileVersionOf(fileno(file))) version = v.value();
            font = bdfLoadFontFile(file, &preloader.options, nullptr, nullptr, &format);
            std::fclose(file);
        }
        {
            std::lock_guard<std::mutex> lock(preloader.mutex);
            e->version = version;
            e->format = format;
            e->font = std::move(font);
            e->loaded = true;
        }
        preloader.changed.notify_all();
    }
}

// The value of an integer resource in a database, or `fallback`.
int32_t intResource(XrmDatabase db, const char* name, const char* cls, int32_t fallback) {
    char* type = nullptr;
    XrmValue value;
    std::string full_name = std::string("quorvin.") + name;
    std::string full_class = std::string("Quorvin.") + cls;
    if (!db || !XrmGetResource(db, full_name.c_str(), full_class.c_str(), &type, &value) ||
        !value.addr)
        return fallback;
    return static_cast<int32_t>(std::strtol(value.addr, nullptr, 10));
}

bool sameReadingOptions(const BdfOptions& a, const BdfOptions& b) {
    return a.correct_metrics == b.correct_metrics && a.keep_unencoded == b.keep_unencoded &&
           a.keep_comments == b.keep_comments && a.font_spacing == b.font_spacing;
}

Entry* find(const std::string& path) {
    for (auto& e : preloader.entries)
        if (!e->taken && e->path == path) return e.get();
    return nullptr;
}

}  // namespace

void StartPreloading(int argc, char** argv) {
    if (argc < 2) return;
    // What the command line says, in a database of its own.
    XrmInitialize();
    std::vector<std::string> copies(argv, argv + argc);
    std::vector<char*> args;
    for (auto& c : copies) args.push_back(c.data());
    args.push_back(nullptr);
    int count = argc;
    XrmDatabase db = nullptr;
    XrmParseCommand(&db, quorvinOptions, QUORVIN_OPTION_COUNT, "quorvin", &count, args.data());
    BdfOptions o = appSettings.font_options;
    o.correct_metrics = intResource(db, "noMetricsCorrections", "NoMetricsCorrections",
                                    o.correct_metrics);
    o.keep_unencoded = intResource(db, "noUnencodedGlyphs", "NoUnencodedGlyphs", o.keep_unencoded);
    o.keep_comments = intResource(db, "noComments", "NoComments", o.keep_comments);
    char* type = nullptr;
    XrmValue value;
    if (db && XrmGetResource(db, "quorvin.fontSpacing", "Quorvin.FontSpacing", &type, &value) &&
        value.addr) {
        switch (value.addr[0]) {
            case 'C':
            case 'c':
                o.font_spacing = BDF_SPACING_CHARCELL;
                break;
            case 'M':
            case 'm':
                o.font_spacing = BDF_SPACING_MONOWIDTH;
                break;
            case 'P':
            case 'p':
                o.font_spacing = BDF_SPACING_PROPORTIONAL;
                break;
            default:
                break;
        }
    }
    if (db) XrmDestroyDatabase(db);
    preloader.options = o;
    for (int i = 1; i < count; ++i) {
        auto e = std::make_unique<Entry>();
        e->path = args[size_t(i)];
        preloader.entries.push_back(std::move(e));
    }
    if (preloader.entries.empty()) return;
    preloader.active = true;
    preloader.worker = std::thread(readAll);
}

void WaitForPreloading() {
    if (preloader.worker.joinable()) preloader.worker.join();
}

void ConfirmPreloadOptions(const BdfOptions& final_options) {
    if (preloader.active && !sameReadingOptions(preloader.options, final_options)) {
        WaitForPreloading();
        preloader.active = false;
        preloader.entries.clear();
    }
}

std::optional<bool> PreloadOpened(const std::string& path) {
    if (!preloader.active) return std::nullopt;
    Entry* e = find(path);
    if (!e) return std::nullopt;
    std::unique_lock<std::mutex> lock(preloader.mutex);
    preloader.changed.wait(lock, [e] { return e->open_known; });
    return e->opened;
}

bool TakePreloadedFont(const std::string& path, BdfResult<BdfFontPtr>* font,
                       std::optional<BdfFileVersion>* version, BdfFontFileFormat* format) {
    if (!preloader.active) return false;
    Entry* e = find(path);
    if (!e) return false;
    // The fonts and the property table are the main thread's again only
    // once the helper is done with every file.
    WaitForPreloading();
    e->taken = true;
    *font = std::move(e->font);
    *version = e->version;
    *format = e->format;
    return true;
}

void FinishPreloading() {
    WaitForPreloading();
    preloader.active = false;
    preloader.entries.clear();
}
