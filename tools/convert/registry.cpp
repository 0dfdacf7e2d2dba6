// The registry of formats, options and operations, and the helpers they share.
#include <algorithm>
#include <cctype>

#include "convert.h"
#include "core/paths.h"
#include "core/replace_file.h"

ConvertRegistry& ConvertRegistry::instance() {
    static ConvertRegistry registry;
    return registry;
}

const ConvertOption* ConvertRegistry::findOption(const std::string& name) const {
    for (const auto& o : options_)
        if (std::find(o.names.begin(), o.names.end(), name) != o.names.end()) return &o;
    return nullptr;
}

const ConvertOutputFormat* ConvertRegistry::findOutput(const std::string& path) const {
    // "NAME.bdf.gz" (.xz, .bz2, .zst) is BDF, written compressed.
    const std::string name = path.substr(0, bdfCompressionExtensionStart(path));
    const size_t dot = bdfExtensionStart(name);
    if (dot == name.size()) return nullptr;
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& f : outputs_)
        if (std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end())
            return &f;
    return nullptr;
}

const ConvertInputFormat* ConvertRegistry::detectInput(std::span<const uint8_t> bytes,
                                                       const std::string& path) const {
    const ConvertInputFormat* best = nullptr;
    int best_score = 0;
    for (const auto& f : inputs_) {
        int score = f.probe ? f.probe(bytes, path) : 0;
        if (score > best_score) {
            best_score = score;
            best = &f;
        }
    }
    return best;
}

void ConvertContext::warn(const std::string& text) const {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
}

std::string convertInputName(const std::string& path) {
    return path == "-" ? "standard input" : std::string(bdfBaseName(path));
}

bool convertParseCode(const std::string& text, long* code, long max) {
    if (text.empty()) return false;
    const char* s = text.c_str();
    int base = 10;
    if ((s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) ||
        ((s[0] == 'U' || s[0] == 'u') && s[1] == '+')) {
        base = 16;
        s += 2;
    }
    if (!*s) return false;
    const char* end = nullptr;
    uint32_t v = bdfParseUnsigned(s, &end, base);
    if (*end || end == s || long(v) > max) return false;
    *code = static_cast<long>(v);
    return true;
}

bool convertParseRange(const std::string& text, long* start, long* end, long max) {
    // The separator is the first '-' after the first character ("U+" forms
    // never contain '-').
    auto dash = text.find('-', 1);
    if (dash == std::string::npos) {
        if (!convertParseCode(text, start, max)) return false;
        *end = *start;
        return true;
    }
    return convertParseCode(text.substr(0, dash), start, max) &&
           convertParseCode(text.substr(dash + 1), end, max);
}
