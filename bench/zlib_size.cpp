// The base of the gzip size benchmark: the size of a file compressed into
// one gzip member by zlib at its default level, as quorvin wrote .gz files
// before (and as gzip -6 makes them).
#include <cstdio>
#include <vector>

#include <zlib.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return 1;
    std::vector<unsigned char> in(1 << 16), out(1 << 16);
    int flush = Z_NO_FLUSH;
    unsigned long long total = 0;
    do {
        stream.avail_in = static_cast<uInt>(std::fread(in.data(), 1, in.size(), file));
        if (std::ferror(file)) return 1;
        flush = std::feof(file) ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = in.data();
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            if (deflate(&stream, flush) == Z_STREAM_ERROR) return 1;
            total += out.size() - stream.avail_out;
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    std::fclose(file);
    std::printf("%llu\n", total);
    return 0;
}
