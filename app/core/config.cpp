// ~/.quorvinrc: reading the application's keys (the library reads its own
// and passes the rest here) and writing the whole file back.
//
// The file is the user's text and is read as untrusted input.  Writing
// replaces it only after the complete new text has been written, and writes
// every setting it reads, so that a save loses nothing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/config.h"
#include "core/io.h"
#include "core/settings.h"
#include "ui/messages.h"

namespace {

bool keyIs(const char* key, const char* name) {
    return std::strncmp(key, name, std::strlen(name)) == 0;
}

constexpr int64_t kMinPixelSize = QUORVIN_MIN_PIXEL_SIZE;
constexpr int64_t kMaxPixelSize = QUORVIN_MAX_PIXEL_SIZE;
constexpr int64_t kMaxResolution = BDF_MAX_RESOLUTION;  // 0: the screen's
constexpr int64_t kMaxColor = QUORVIN_MAX_COLOR;

const char* boolText(int32_t v) { return v ? "true" : "false"; }

}  // namespace

int LoadSetupLine(BdfOptions*, char** fields, long count, long line, void* client_data) {
    auto* s = static_cast<AppSettings*>(client_data);
    const char* key = fields[0];
    const char* value = count >= 2 ? fields[1] : "";

    struct BooleanKey {
        const char* name;
        int32_t* setting;
        const char* usage;
    };
    const BooleanKey booleans[] = {
        {"skip_blank_pages", &s->skip_blank_pages,
         "bdf: warning: %ld: skip_blank_pages <boolean>.\n"},
        {"really_exit", &s->really_exit, "bdf: warning: %ld: really_exit <boolean>.\n"},
        {"grid_overwrite_mode", &s->grid_overwrite_mode,
         "bdf: warning: %ld: grid_overwrite_mode <boolean>.\n"},
        {"generate_sbit_metrics", &s->generate_sbit_metrics,
         "bdf: warning: %ld: generate_sbit_metrics <boolean>.\n"},
        {"show_cap_height", &s->show_cap_height, "bdf: warning: %ld: show_cap_height <boolean>.\n"},
        {"show_x_height", &s->show_x_height, "bdf: warning: %ld: show_x_height <boolean>.\n"},
        {"power2", &s->power2, "bdf: warning: %ld: power2 <boolean>.\n"},
        {"percentage_only", &s->percentage_only, "bdf: warning: %ld: percentage_only <boolean>.\n"},
        {"progress_bar", &s->progress_bar, "bdf: warning: %ld: progress_bar <boolean>.\n"},
        {"make_backups", &s->make_backups, "bdf: warning: %ld: make_backups <boolean>.\n"},
    };
    for (const BooleanKey& b : booleans) {
        if (keyIs(key, b.name)) {
            bdfConfigBoolean(value, line, b.usage, b.setting);
            return 1;
        }
    }
    if (keyIs(key, "font_grid_horizontal")) {
        int32_t horizontal = 0;
        if (bdfConfigBoolean(value, line, "bdf: warning: %ld: font_grid_horizontal <boolean>.\n",
                             &horizontal))
            s->font_grid_vertical = horizontal ? 0 : 1;
        return 1;
    }
    if (keyIs(key, "resolution")) {
        bdfConfigNumber(value, 0, kMaxResolution, line,
                        "bdf: warning: %ld: resolution <cardinal>.\n", &s->resolution);
        return 1;
    }
    if (keyIs(key, "pixel_size")) {
        bdfConfigNumber(value, kMinPixelSize, kMaxPixelSize, line,
                        "bdf: warning: %ld: pixel_size <2 to 100>.\n", &s->pixel_size);
        return 1;
    }
    if (keyIs(key, "close_accelerator")) {
        // The key itself names the accelerator; any longer form its text.
        if (key[std::strlen("close_accelerator")] == '\0')
            s->close_accelerator = value;
        else
            s->close_accelerator_text = value;
        return 1;
    }
    if (keyIs(key, "code_base")) {
        switch (value[0]) {
            case 'D':
            case 'd':
                s->code_base = 10;
                break;
            case 'O':
            case 'o':
                s->code_base = 8;
                break;
            default:
                s->code_base = 16;
                break;
        }
        return 1;
    }
    if (keyIs(key, "name_file") || keyIs(key, "unicode_name_file")) {
        s->unicode_name_file = value;
        return 1;
    }
    if (keyIs(key, "adobe_name_file")) {
        s->adobe_name_file = value;
        return 1;
    }
    if (keyIs(key, "color")) {
        int32_t index = bdfParseSigned(key + 5, nullptr, 10);
        int32_t color = 0;
        if (index >= 0 && index < QUORVIN_COLOR_COUNT &&
            bdfConfigNumber(value, 0, kMaxColor, line,
                            "bdf: warning: %ld: color<n> <0 to 65535>.\n", &color))
            s->colors[index] = static_cast<uint16_t>(color);
        return 1;
    }
    return 0;
}

std::string SetupPath() {
    const char* home = std::getenv("HOME");
    if (!home) return std::string();
    return std::string(home) + "/.quorvinrc";
}

void ReadSetupFile(std::FILE* file, AppSettings* settings) {
    bdfLoadOptions(file, &settings->font_options, LoadSetupLine, settings);
}

void LoadSetup() {
    bdfInitLibrary();
    SetDefaultSettings(&appSettings);
    std::string path = SetupPath();
    if (path.empty()) return;
    // Only a regular file is read: a FIFO or a device in its place would
    // block or never end.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    std::FILE* file = fdopen(fd, "r");
    if (!file) {
        close(fd);
        return;
    }
    ReadSetupFile(file, &appSettings);
    std::fclose(file);
}

bool WriteSetup(std::FILE* f, const AppSettings& s) {
    std::fputs("#########################\n", f);
    std::fputs("#\n# QuorvinEditor options.\n#\n", f);
    std::fputs("#########################\n\n", f);
    std::fprintf(f, "skip_blank_pages %s\n\n", boolText(s.skip_blank_pages));
    std::fprintf(f, "really_exit %s\n\n", boolText(s.really_exit));
    std::fprintf(f, "grid_overwrite_mode %s\n\n", boolText(s.grid_overwrite_mode));
    if (!s.close_accelerator.empty())
        std::fprintf(f, "close_accelerator %s\n\n", s.close_accelerator.c_str());
    if (!s.close_accelerator_text.empty())
        std::fprintf(f, "close_accelerator_text %s\n\n", s.close_accelerator_text.c_str());
    if (!s.unicode_name_file.empty())
        std::fprintf(f, "name_file %s\n\n", s.unicode_name_file.c_str());
    if (!s.adobe_name_file.empty())
        std::fprintf(f, "adobe_name_file %s\n\n", s.adobe_name_file.c_str());
    std::fprintf(f, "pixel_size %ld\n\n", static_cast<long>(s.pixel_size));
    std::fprintf(f, "show_cap_height %s\n\n", boolText(s.show_cap_height));
    std::fprintf(f, "show_x_height %s\n\n", boolText(s.show_x_height));
    std::fprintf(f, "progress_bar %s\n\n", boolText(s.progress_bar));
    std::fprintf(f, "percentage_only %s\n\n", boolText(s.percentage_only));
    std::fprintf(f, "generate_sbit_metrics %s\n\n", boolText(s.generate_sbit_metrics));
    // Settings that are read as well and would otherwise be lost by a save.
    std::fprintf(f, "resolution %ld\n\n", static_cast<long>(s.resolution));
    std::fprintf(f, "code_base %s\n\n",
                 s.code_base == 8    ? "octal"
                 : s.code_base == 10 ? "decimal"
                                     : "hexadecimal");
    std::fprintf(f, "make_backups %s\n\n", boolText(s.make_backups));
    std::fprintf(f, "power2 %s\n\n", boolText(s.power2));
    std::fprintf(f, "font_grid_horizontal %s\n\n", boolText(!s.font_grid_vertical));
    std::fputs("#\n# Color values for 2 bits per pixel.\n#\n", f);
    for (int i = 0; i < 4; ++i) std::fprintf(f, "color%d %d\n", i, static_cast<int>(s.colors[i]));
    std::fputs("\n#\n# Color values for 4 bits per pixel.\n#\n", f);
    for (int i = 4; i < QUORVIN_COLOR_COUNT; ++i)
        std::fprintf(f, "color%d %d\n", i, static_cast<int>(s.colors[i]));
    std::fputs("\n", f);
    std::fputs("#########################\n", f);
    std::fputs("#\n# BDF font options.\n#\n", f);
    std::fputs("#########################\n\n", f);
    int ok = bdfSaveOptions(f, &s.font_options);
    return ok && !std::ferror(f);
}

bool SaveSetup() {
    std::string path = SetupPath();
    if (path.empty()) {
        ShowErrorDialog("Unable to locate user home directory!");
        return false;
    }
    if (!bdfReplaceFile(path, [](std::FILE* f) { return WriteSetup(f, appSettings); })) {
        ShowErrorDialog("Unable to save setup!");
        return false;
    }
    appState.setup_saved = true;
    return true;
}
