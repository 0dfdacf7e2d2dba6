// The specimen page in a real browser: headless Chromium loads it, the
// page's own check of document.fonts says the font loaded, and a
// screenshot holds the sample line at twice the pixel size exactly as the
// BDF's pixels, each 2x2, without gray edges.  Skipped where Chromium is
// not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <utility>

#include "glyph_art.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"

namespace {

std::string sampleFont() { return std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf"; }
constexpr const char* kSample = "The quick brown fox jumps over the lazy dog";

std::string chromium() {
    for (const char* name : {"chromium", "chromium-browser"})
        if (haveProgram(name)) return name;
    return "";
}

struct Gray {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * width + x] : 255;
    }
};

// A binary PGM as ImageMagick writes it.
bool readPgm(const std::string& path, Gray* image) {
    const std::string data = readFile(path);
    size_t at = 0;
    auto word = [&]() {
        while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        size_t start = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        return data.substr(start, at - start);
    };
    if (word() != "P5") return false;
    image->width = std::atoi(word().c_str());
    image->height = std::atoi(word().c_str());
    if (word() != "255" || image->width <= 0 || image->height <= 0) return false;
    ++at;
    const size_t size = size_t(image->width) * image->height;
    if (data.size() - at < size) return false;
    image->pixels.assign(data.begin() + long(at), data.begin() + long(at + size));
    return true;
}

// The device pixels the sample inks at `scale`, relative to the pen's
// start on the baseline (y down, as on the screen).
std::set<std::pair<int, int>> expectedInk(const BdfFont& font, const std::string& text, int scale) {
    std::set<std::pair<int, int>> ink;
    int pen = 0;
    for (char c : text) {
        const BdfGlyph* glyph = nullptr;
        for (const BdfGlyph& g : font.glyphs)
            if (g.encoding == static_cast<unsigned char>(c)) glyph = &g;
        if (!glyph) continue;
        for (const auto& [x, y] : inkPositions(*glyph, font.bpp))
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    ink.insert({(pen + x) * scale + dx, -(y + 1) * scale + dy});
        pen += glyph->dwidth;
    }
    return ink;
}

class SpecimenInBrowser : public testing::Test {
protected:
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT is not set";
        browser_ = chromium();
        if (browser_.empty())
            GTEST_SKIP() << "Chromium is not installed (Debian's chromium): the page is not "
                            "checked in a browser";
        ASSERT_FALSE(temp_.path().empty());
    }

    // Chromium on the page with its quiet flags and a fresh profile.
    RunResult runBrowser(const std::vector<std::string>& extra) {
        std::vector<std::string> words = {
            browser_,
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--user-data-dir=" + temp_.file("profile-" + std::to_string(runs_++)),
            "--hide-scrollbars",
            "--force-device-scale-factor=1",
            "--virtual-time-budget=5000"};
        // Chromium refuses to start as root with its sandbox.
        if (::geteuid() == 0) words.push_back("--no-sandbox");
        words.insert(words.end(), extra.begin(), extra.end());
        words.push_back("file://" + temp_.file("specimen.html"));
        return runProgram(shellWords(words), Stderr::Discarded);
    }

    std::string browser_;
    int runs_ = 0;
    TempDir temp_{"specimen-browser"};
};

TEST_F(SpecimenInBrowser, TheFontLoadsAndTheDoubleSizeLineHasTheFontsPixels) {
    RunResult r = convert(shellQuote(sampleFont()) + " " + shellQuote(temp_.file("specimen.html")));
    ASSERT_EQ(r.status, 0) << r.out;

    r = runBrowser({"--dump-dom"});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("data-font-status=\"loaded\""), std::string::npos)
        << r.out.substr(0, 2000);

    r = runBrowser({"--window-size=1000,700", "--screenshot=" + temp_.file("shot.png")});
    ASSERT_EQ(r.status, 0);
    if (!haveProgram("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
    RunResult converted =
        runProgram(shellWords({"convert", temp_.file("shot.png"), "-colorspace", "gray", "-depth",
                               "8", "pgm:" + temp_.file("shot.pgm")}));
    ASSERT_EQ(converted.status, 0) << converted.out;
    Gray shot;
    ASSERT_TRUE(readPgm(temp_.file("shot.pgm"), &shot));

    BdfFontPtr font = loadBdfFile(sampleFont());
    ASSERT_TRUE(font);
    const std::set<std::pair<int, int>> ink = expectedInk(*font, kSample, 2);
    ASSERT_FALSE(ink.empty());
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const auto& [x, y] : ink) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    const std::pair<int, int> first = *std::min_element(ink.begin(), ink.end(), [](auto a, auto b) {
        return std::tie(a.second, a.first) < std::tie(b.second, b.first);
    });

    // Where the first ink pixel of the line lands, every pixel of the
    // line's box is black where the font has ink and white elsewhere.
    auto matchesAt = [&](int ox, int oy) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const int v = shot.at(ox + x, oy + y);
                const bool inked = ink.count({x, y}) > 0;
                if (inked ? v > 64 : v < 192) return false;
            }
        return true;
    };
    int found = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) < 128 && matchesAt(x - first.first, y - first.second)) ++found;
    EXPECT_EQ(found, 1) << "the 2x line, each font pixel 2x2 and crisp, is not in the screenshot "
                        << temp_.file("shot.png");
}

}  // namespace
