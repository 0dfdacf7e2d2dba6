// The floor of reading a text font: maps the file and counts its newlines,
// the least any reader does that looks at every line.  Prints the count.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    long lines = 0;
    if (size > 0) {
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            std::perror(argv[1]);
            return 1;
        }
        const char* at = static_cast<const char*>(map);
        const char* end = at + size;
        while (at < end) {
            const void* newline = std::memchr(at, '\n', static_cast<size_t>(end - at));
            if (!newline) break;
            ++lines;
            at = static_cast<const char*>(newline) + 1;
        }
    }
    std::printf("%ld\n", lines);
    return 0;
}
