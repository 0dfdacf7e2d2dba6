// Support for the end-to-end tests of the editor: the built quorvin runs as
// a child process on the test process's private Xvfb with HOME in a
// temporary directory, xdotool types and clicks, and the test watches
// window titles, X selections, pixels, files and the program's stderr.
//
// Every wait polls with a deadline; nothing sleeps for a fixed time.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"
#include "xvfb_server.h"

extern char** environ;

namespace qa {

using Clock = std::chrono::steady_clock;

inline std::string programPath() {
    if (const char* p = std::getenv("QUORVIN_PROGRAM")) return p;
#ifdef QUORVIN_PROGRAM_PATH
    return QUORVIN_PROGRAM_PATH;
#else
    return "quorvin";
#endif
}

inline std::string samplePath() {
    return std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf";
}

// Polls `done` every few milliseconds until it holds or `seconds` pass.
// The deadlines are generous: a loaded machine (sanitizers, two cores)
// can take seconds to map a window; a wait that succeeds returns at once.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 30) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// ---------------------------------------------------------------------------
// Files

// The tests' files and private directories are those of test_files.h;
// `dir / "name"` names a file in a directory.
using ::readFile;
using ::TempDir;
using ::writeFile;

inline std::string operator/(const TempDir& dir, const std::string& name) { return dir.file(name); }

inline bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// ---------------------------------------------------------------------------
// The program under test

class Program {
public:
    // Starts quorvin with `args` and HOME = `home`; `env` adds variables.
    Program(const std::vector<std::string>& args, const std::string& home,
            const std::vector<std::pair<std::string, std::string>>& env = {}) {
        errors_path_ = home + "/.stderr." + std::to_string(counter()++);
        std::vector<std::string> argv_s = {programPath()};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<std::string> env_s;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "HOME=", 5) != 0) env_s.push_back(*e);
        env_s.push_back("HOME=" + home);
        for (auto& [k, v] : env) env_s.push_back(k + "=" + v);
        std::vector<char*> argv, envp;
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env_s) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errors_path_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(rc);
            pid_ = -1;
        }
    }
    ~Program() {
        if (running()) {
            kill(pid_, SIGKILL);
            int status;
            waitpid(pid_, &status, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    bool running() {
        if (pid_ <= 0 || exited_) return false;
        int status;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            status_ = status;
            return false;
        }
        return true;
    }
    // Waits for the end; true with the exit status when it ended in time.
    bool waitExit(int* status, double seconds = 30) {
        bool ended = waitUntil([&] { return !running(); }, seconds);
        if (ended && status) *status = status_;
        return ended;
    }
    std::string errors() const { return readFile(errors_path_); }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string errors_path_;
};

// ---------------------------------------------------------------------------
// xdotool

inline bool xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid, "xdotool", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot run xdotool: " << std::strerror(rc);
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
        std::string line;
        for (auto& a : all) line += a + " ";
        ADD_FAILURE() << "failed: " << line;
    }
    return ok;
}

inline std::string id(Window w) { return std::to_string(w); }

// Gives `w` the keyboard focus and presses the keys, one after the other.
inline void keys(Window w, const std::vector<std::string>& names) {
    ASSERT_NE(w, 0u) << "no window for keys";
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", id(w)}));
    std::vector<std::string> args = {"key", "--delay", "5"};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_TRUE(xdotool(args));
}

inline void typeText(Window w, const std::string& text) {
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", id(w)}));
    ASSERT_TRUE(xdotool({"type", "--delay", "2", text}));
}

inline void click(Window w, int x, int y, int button = 1, const std::string& modifier = "") {
    ASSERT_TRUE(
        xdotool({"mousemove", "--sync", "--window", id(w), std::to_string(x), std::to_string(y)}));
    if (!modifier.empty()) {
        ASSERT_TRUE(xdotool({"keydown", modifier}));
    }
    ASSERT_TRUE(xdotool({"click", std::to_string(button)}));
    if (!modifier.empty()) {
        ASSERT_TRUE(xdotool({"keyup", modifier}));
    }
}

// ---------------------------------------------------------------------------
// The test's own X connection

class Desktop {
public:
    static Desktop* get() {
        static Desktop* screen = nullptr;
        if (!screen) {
            if (!XvfbServer::shared()) return nullptr;
            Display* dpy = XOpenDisplay(nullptr);
            if (!dpy) return nullptr;
            screen = new Desktop(dpy);
        }
        return screen;
    }

    Display* dpy() const { return dpy_; }

    std::vector<Window> topLevels() {
        Window root_return, parent;
        Window* children = nullptr;
        unsigned n = 0;
        std::vector<Window> out;
        if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root_return, &parent, &children, &n)) {
            out.assign(children, children + n);
            if (children) XFree(children);
        }
        return out;
    }

    std::string title(Window w) {
        char* name = nullptr;
        std::string out;
        if (XFetchName(dpy_, w, &name) && name) {
            out = name;
            XFree(name);
        }
        return out;
    }

    bool viewable(Window w) {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
    }

    // Whether a pulldown or popup menu is up (menus are override-redirect
    // windows of their own).  Motif's drag window is one too, kept mapped
    // outside the screen from the first Motif program on: windows wholly
    // outside do not count.
    bool menuPosted() {
        XSync(dpy_, False);
        for (Window w : topLevels()) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable &&
                a.override_redirect && a.x + a.width > 0 && a.y + a.height > 0)
                return true;
        }
        return false;
    }

    // The window that has the keyboard focus.
    Window inputFocus() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy_, &focus, &revert);
        return focus;
    }

    // The viewable top-level window titled exactly `title`, or 0.
    Window find(const std::string& title_text) {
        XSync(dpy_, False);
        for (Window w : topLevels())
            if (viewable(w) && title(w) == title_text) return w;
        return 0;
    }
    std::vector<std::string> visibleTitles() {
        std::vector<std::string> out;
        for (Window w : topLevels())
            if (viewable(w)) {
                std::string t = title(w);
                if (!t.empty()) out.push_back(t);
            }
        return out;
    }
    std::string describe() {
        std::string s;
        for (auto& t : visibleTitles()) s += "[" + t + "] ";
        return s;
    }

    Window waitFor(const std::string& title_text, double seconds = 30) {
        Window found = 0;
        waitUntil([&] { return (found = find(title_text)) != 0; }, seconds);
        return found;
    }
    bool waitGone(const std::string& title_text, double seconds = 30) {
        return waitUntil([&] { return find(title_text) == 0; }, seconds);
    }

    // Sends WM_DELETE_WINDOW as a window manager does for its close button.
    void closeFromWindowManager(Window w) {
        Atom protocols = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        Atom del = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(del);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, w, False, NoEventMask, &e);
        XFlush(dpy_);
    }

    void geometry(Window w, int* x, int* y, unsigned* width, unsigned* height) {
        Window root;
        unsigned border, depth;
        XGetGeometry(dpy_, w, &root, x, y, width, height, &border, &depth);
    }

    // The largest window without children below `w`: an editor's font grid.
    Window largestLeaf(Window w) {
        Window best = 0;
        unsigned long best_area = 0;
        std::function<void(Window)> walk = [&](Window v) {
            Window root, parent;
            Window* children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(dpy_, v, &root, &parent, &children, &n)) return;
            if (n == 0 && v != w && viewable(v)) {
                int x, y;
                unsigned width, height;
                geometry(v, &x, &y, &width, &height);
                unsigned long area = (unsigned long)width * height;
                if (area > best_area) {
                    best_area = area;
                    best = v;
                }
            }
            for (unsigned i = 0; i < n; ++i) walk(children[i]);
            if (children) XFree(children);
        };
        walk(w);
        return best;
    }

    Window selectionOwner(const char* selection) {
        return XGetSelectionOwner(dpy_, XInternAtom(dpy_, selection, False));
    }

    // The value of a selection converted to `target`; false when the owner
    // refused or did not answer in time.
    bool selection(const char* selection, const char* target, std::vector<uint8_t>* out,
                   double seconds = 5) {
        if (!window_) {
            window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        }
        Atom sel = XInternAtom(dpy_, selection, False);
        Atom tgt = XInternAtom(dpy_, target, False);
        Atom prop = XInternAtom(dpy_, "QUORVIN_TEST_VALUE", False);
        XDeleteProperty(dpy_, window_, prop);
        XConvertSelection(dpy_, sel, tgt, prop, window_, CurrentTime);
        XFlush(dpy_);
        XEvent e;
        bool got = waitUntil(
            [&] { return XCheckTypedWindowEvent(dpy_, window_, SelectionNotify, &e) != 0; },
            seconds);
        if (!got || e.xselection.property == None) return false;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        out->clear();
        long offset = 0;
        do {
            if (XGetWindowProperty(dpy_, window_, prop, offset, 1 << 20, False, AnyPropertyType,
                                   &type, &format, &count, &after, &data) != Success)
                return false;
            size_t bytes = count * (format == 32 ? sizeof(long) : format / 8);
            out->insert(out->end(), data, data + bytes);
            offset += static_cast<long>(bytes / 4);
            XFree(data);
        } while (after > 0);
        XDeleteProperty(dpy_, window_, prop);
        return true;
    }

    // A property of a window read whole; false when it is missing.
    bool windowProperty(Window w, const char* name, std::vector<uint8_t>* out) {
        Atom prop = XInternAtom(dpy_, name, False);
        out->clear();
        long offset = 0;
        for (;;) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy_, w, prop, offset, 1 << 20, False, AnyPropertyType, &type,
                                   &format, &count, &after, &data) != Success ||
                type == None) {
                if (data) XFree(data);
                return false;
            }
            size_t bytes = count * (format == 32 ? sizeof(long) : size_t(format / 8));
            out->insert(out->end(), data, data + bytes);
            XFree(data);
            if (after == 0) return true;
            offset += long(bytes / 4);
        }
    }

    std::string selectionText(const char* selection_name = "PRIMARY") {
        std::vector<uint8_t> bytes;
        if (!selection(selection_name, "STRING", &bytes)) return std::string();
        return std::string(bytes.begin(), bytes.end());
    }

    // Pixel values of a window rectangle.
    std::vector<unsigned long> pixels(Window w, int x, int y, unsigned width, unsigned height) {
        std::vector<unsigned long> out;
        XImage* image = XGetImage(dpy_, w, x, y, width, height, AllPlanes, ZPixmap);
        if (!image) return out;
        for (unsigned j = 0; j < height; ++j)
            for (unsigned i = 0; i < width; ++i) out.push_back(XGetPixel(image, int(i), int(j)));
        XDestroyImage(image);
        return out;
    }

private:
    explicit Desktop(Display* dpy) : dpy_(dpy) {}
    Display* dpy_;
    Window window_ = 0;
};

// The keys `posting` on `w`, which post a menu, then, once the menu is up,
// the keys `then`: keys sent before the menu takes the keyboard would go to
// the window's own widgets instead.
inline void menuKeys(Desktop* screen, Window w, const std::vector<std::string>& posting,
                     const std::vector<std::string>& then) {
    keys(w, posting);
    ASSERT_TRUE(waitUntil([&] { return screen->menuPosted(); }, 30)) << "no menu posted";
    std::vector<std::string> args = {"key", "--delay", "5"};
    args.insert(args.end(), then.begin(), then.end());
    ASSERT_TRUE(xdotool(args));
}

// Posts menus by their mnemonics as a user types them: Alt held with the
// first on `w` posts that menu of its bar, each further one the menu of a
// cascade in the menu up; then the keys `then` in the last menu.  The
// program moves the keyboard focus to each menu it posts, and keys sent
// before it did reach the window that had the focus: each step waits for
// its move.
inline void menuMnemonics(Desktop* screen, Window w, const std::vector<std::string>& mnemonics,
                          const std::vector<std::string>& then) {
    ASSERT_FALSE(mnemonics.empty());
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", id(w)}));
    for (size_t i = 0; i < mnemonics.size(); ++i) {
        const Window focus = screen->inputFocus();
        if (i == 0) {
            ASSERT_TRUE(xdotool({"keydown", "Alt_L"}));
            ASSERT_TRUE(xdotool({"key", mnemonics[0]}));
            ASSERT_TRUE(xdotool({"keyup", "Alt_L"}));
        } else {
            ASSERT_TRUE(xdotool({"key", mnemonics[i]}));
        }
        ASSERT_TRUE(
            waitUntil([&] { return screen->menuPosted() && screen->inputFocus() != focus; }, 30))
            << "no menu posted by " << mnemonics[i];
    }
    std::vector<std::string> args = {"key", "--delay", "5"};
    args.insert(args.end(), then.begin(), then.end());
    if (args.size() > 3) {
        ASSERT_TRUE(xdotool(args));
    }
}

// F10 on `w` enters its menu bar; then the keys `then`: Left and Right
// along the bar, the first Down posting that menu, the rest in it.  The
// program moves the keyboard focus to the bar and then to the menu, and
// keys sent before it did reach the window that had the focus: each step
// waits for its move.
inline void menuBarKeys(Desktop* screen, Window w, const std::vector<std::string>& then) {
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", id(w)}));
    const Window window_focus = screen->inputFocus();
    ASSERT_TRUE(xdotool({"key", "F10"}));
    ASSERT_TRUE(waitUntil([&] { return screen->inputFocus() != window_focus; }, 30))
        << "F10 did not reach the menu bar";
    const auto down = std::find(then.begin(), then.end(), std::string("Down"));
    std::vector<std::string> along_bar = {"key", "--delay", "5"};
    along_bar.insert(along_bar.end(), then.begin(), down);
    if (along_bar.size() > 3) {
        ASSERT_TRUE(xdotool(along_bar));
    }
    if (down == then.end()) return;
    const Window bar_focus = screen->inputFocus();
    ASSERT_TRUE(xdotool({"key", "Down"}));
    ASSERT_TRUE(
        waitUntil([&] { return screen->menuPosted() && screen->inputFocus() != bar_focus; }, 30))
        << "no menu posted";
    std::vector<std::string> in_menu = {"key", "--delay", "5"};
    in_menu.insert(in_menu.end(), down + 1, then.end());
    if (in_menu.size() > 3) {
        ASSERT_TRUE(xdotool(in_menu));
    }
}

// The program's question dialog is one window, shown again for every
// question.  This follows its mappings, so that each answer goes to a new
// question and never to one already answered.
class Questions {
public:
    explicit Questions(Desktop* screen) : screen_(screen) {}

    // Waits for the next question and answers it with its first (Return)
    // or second (Escape) button.  False when no question came.
    bool answer(bool first, double seconds = 30) {
        Window w = next(seconds);
        if (!w) return false;
        keys(w, {first ? "Return" : "Escape"});
        ++answered_;
        return true;
    }
    // Waits for the next question that offers Cancel beside its two
    // answers (Yes, No, Cancel) and presses one of its three buttons.
    enum Button { kYes, kNo, kCancel };
    bool press(Button button, double seconds = 30) {
        Window w = next(seconds);
        if (!w) return false;
        if (button == kYes)
            keys(w, {"Return"});
        else if (button == kNo)
            keys(w, {"Right", "Return"});  // from the default button to the next
        else
            keys(w, {"Escape"});
        ++answered_;
        return true;
    }
    // Waits for the next question without answering it.
    Window next(double seconds = 30) {
        bool ok = waitUntil(
            [&] {
                poll();
                return window_ && maps_ > answered_ && screen_->viewable(window_);
            },
            seconds);
        if (!ok) ADD_FAILURE() << "no question; windows: " << screen_->describe();
        return ok ? window_ : 0;
    }
    // Counts a question answered some other way (window manager).
    void answeredElsewhere() { ++answered_; }

private:
    void poll() {
        Display* dpy = screen_->dpy();
        if (!window_) {
            window_ = screen_->find("quorvin: Question");
            if (window_) {
                XSelectInput(dpy, window_, StructureNotifyMask);
                maps_ = 1;
            }
            return;
        }
        XEvent e;
        while (XCheckTypedWindowEvent(dpy, window_, MapNotify, &e)) ++maps_;
    }
    Desktop* screen_;
    Window window_ = 0;
    int maps_ = 0;
    int answered_ = 0;
};

// ---------------------------------------------------------------------------
// Editor windows

inline std::string editorTitle(const std::string& name, bool modified = false) {
    return "quorvin - " + name + (modified ? " [modified]" : "");
}

// A test of the running editor: a private home directory for its files
// and configuration, and the sample font's text to copy into it.
class EditorTest : public testing::Test {
protected:
    void SetUp() override {
        screen = Desktop::get();
        if (!screen) GTEST_SKIP() << "no X server";
        original = readFile(samplePath());
    }

    // Types a path into a file dialog's selection field and presses Return.
    void enterPath(Window dialog, const std::string& path) {
        keys(dialog, {"ctrl+slash"});
        typeText(dialog, path);
        keys(dialog, {"Return"});
    }

    // The text a dialog's selection field has selected (PRIMARY).
    std::string selected() {
        std::string s;
        // Generous: the editor may be slow to take the selection on a loaded machine.
        waitUntil([&] { return !(s = screen->selectionText()).empty(); }, 30);
        return s;
    }

    // A copy of the sample font as `name` in the home directory.
    std::string font(const std::string& name) {
        std::string path = home / name;
        writeFile(path, original);
        return path;
    }

    void config(const std::string& text) { writeFile(home / ".quorvinrc", text); }

    // Cuts the selected glyph of the editor of `name`, which makes the font
    // modified; the window under its new title.
    Window modify(Window w, const std::string& name) {
        keys(w, {"ctrl+x"});
        Window m = screen->waitFor(editorTitle(name, true));
        EXPECT_NE(m, 0u) << screen->describe();
        return m;
    }

    Desktop* screen = nullptr;
    TempDir home;
    std::string original;
};

// Geometry of the cells of a horizontal font grid with Motif's default
// shadow and highlight (2 each), margins 2, labels in "6x10" and a font
// box of `box_width` x `box_height`.
struct GridGeometry {
    int cell_width, cell_height, label_height, columns, rows, x0, y0;

    GridGeometry(Display* dpy, unsigned grid_width, unsigned grid_height, int box_width,
                 int box_height, int columns_ = 16) {
        XFontStruct* f = XLoadQueryFont(dpy, "6x10");
        int label_width = (f ? XTextWidth(f, "177777", 6) : 36) + 6;
        label_height = (f ? f->max_bounds.ascent : 8) + 6;
        label_height += label_height & 1;
        if (f) XFreeFont(dpy, f);
        cell_width = std::max(box_width + 6, label_width);
        cell_height = std::max(box_height + 6, label_height) + label_height - 1;
        const int base = 4 * 2 + 2 * 2, margin = 2;
        columns = columns_;
        rows = (int(grid_height) - (base + 4 * margin)) / cell_height;
        int xoff = (int(grid_width) - base) / 2 - (cell_width * columns) / 2;
        int yoff = (int(grid_height) - base) / 2 - (cell_height * rows) / 2;
        x0 = base / 2 + margin + xoff;
        y0 = base / 2 + margin + yoff;
    }
    // Middle of the glyph area of the cell at `index` on the page shown.
    void centre(long index, int* x, int* y) const {
        int c = int(index % columns), r = int(index / columns);
        *x = x0 + cell_width * c + cell_width / 2;
        *y = y0 + cell_height * r + label_height + (cell_height - label_height) / 2;
    }
};

// Clicks the cell of `code` (on page 0) in the font grid of the editor
// window `w`, whose font has a box of `box_width` x `box_height`.
inline void clickGridCell(Desktop* screen, Window w, int box_width, int box_height, long code,
                          const std::string& modifier = "") {
    Window grid = screen->largestLeaf(w);
    ASSERT_NE(grid, 0u);
    int x, y;
    unsigned width, height;
    screen->geometry(grid, &x, &y, &width, &height);
    GridGeometry g(screen->dpy(), width, height, box_width, box_height);
    int cx, cy;
    g.centre(code, &cx, &cy);
    click(grid, cx, cy, 1, modifier);
}

}  // namespace qa
