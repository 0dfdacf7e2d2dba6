/*
 * Gives tests a temporary directory that cleans up after itself, and helpers that read or write
 * whole files in binary mode, so line ends and NUL bytes survive. TempDir makes its directory in
 * the constructor, and callers check path() before building names with it. readInflated() goes
 * through the library's own reader instead of a plain stream.
 */
#include "test_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/io.h"

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& tag) {
    std::string base = testing::TempDir();
    if (base.empty() || base.back() != '/') base += '/';
    std::string pattern = base + "quorvin-" + tag + "-XXXXXX";
    // mkdtemp() replaces the X's in the buffer itself; on failure path_ stays empty and the
    // destructor does nothing.
    if (const char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    // A test may leave a directory without write permission; its entries
    // could not be removed then.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // Each directory gets its permissions before increment() steps into it. Symlinks are passed
    // over, since the change would hit their target, perhaps outside this tree.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

std::vector<uint8_t> readInflated(const std::string& path) {
    BdfResult<std::vector<uint8_t>> bytes = bdfReadWholeFile(path);
    EXPECT_TRUE(bytes.ok()) << bytes.error();
    return bytes.take();
}

bool writeFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing here brings out errors of buffered writes; a failed open gives false as well.
    return bool(out.flush());
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return bool(out.flush());
}
