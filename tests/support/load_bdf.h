// Reading BDF fonts in tests: from text in memory or from a file, writing
// them back to text, and the messages the reader left on the font.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bdf.h"

// The font read from `text`; null options mean the defaults.
BdfFontPtr loadBdfText(std::string_view text, const BdfOptions* options = nullptr,
                       BdfCallback callback = nullptr, void* client_data = nullptr);
// The font read from a BDF file, plain or gzip-compressed; null when the
// file cannot be opened or holds no font.
BdfFontPtr loadBdfFile(const std::string& path, const BdfOptions* options = nullptr);

// The BDF text the writer makes of `font`; null options mean the defaults.
std::string writeBdfText(BdfFont& font, const BdfOptions* options = nullptr);

// The font's message lines.
std::vector<std::string> messageLines(const BdfFont& font);
bool hasMessage(const BdfFont& font, const std::string& line);
