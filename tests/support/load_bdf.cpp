/*
 * Moves fonts between BDF text, files and memory for tests, with the library's own reader and
 * writer doing the work. The message helpers split the text the reader left on a font into lines
 * for exact comparison.
 */
#include "load_bdf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <sstream>

#include "core/io.h"

BdfFontPtr loadBdfText(std::string_view text, const BdfOptions* options, BdfCallback callback,
                       void* client_data) {
    BdfMemorySource source(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return bdfLoadFont(source, options, callback, client_data).take();
}

BdfFontPtr loadBdfFile(const std::string& path, const BdfOptions* options) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    BdfFontPtr font = bdfLoadFont(file, options, nullptr, nullptr).take();
    std::fclose(file);
    return font;
}

std::string writeBdfText(BdfFont& font, const BdfOptions* options) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    if (!f) return std::string();
    (void)bdfSaveFont(f, &font, options, nullptr, nullptr);
    // The stream sets buffer and size for good only when closed, so the close must come before the
    // copy; the buffer is then the caller's to free.
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

std::vector<std::string> messageLines(const BdfFont& font) {
    std::vector<std::string> lines;
    std::istringstream in(font.messages);
    // A final newline adds no empty line: "a\nb\n" gives two lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool hasMessage(const BdfFont& font, const std::string& line) {
    auto lines = messageLines(font);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
