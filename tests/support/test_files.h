// Files for tests: a private temporary directory and whole-file reading and
// writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory quorvin-TAG-XXXXXX under the test temporary directory
// (TEST_TMPDIR, else TMPDIR, else /tmp), removed with everything in it,
// read-only parts included, when the object goes.
// path() is empty when the directory could not be made.
class TempDir {
public:
    explicit TempDir(const std::string& tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // PATH/name.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The file's bytes as they are; empty when it cannot be read.
std::string readFile(const std::string& path);
std::vector<uint8_t> readBytes(const std::string& path);
// The file's bytes with gzip content inflated, as the font readers see
// them.  A file that cannot be read fails the calling test.
std::vector<uint8_t> readInflated(const std::string& path);
// Replaces the file's contents; false when it cannot be written.
bool writeFile(const std::string& path, std::string_view text);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
