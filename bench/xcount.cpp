// A byte-counting X display for the benchmarks: listens on the UNIX socket
// of a free display number, forwards every connection to the real server's
// socket, and keeps the number of bytes sent from the clients to the server
// in a counter file that the benchmark maps and reads (after an XSync every
// byte sent before it has passed through here).  The file holds 8-byte
// counters: the total first, then the bytes of each request opcode (256),
// then the number of requests of each (256), for a breakdown by request.
//
// usage: quorvin-bench-xcount REAL_DISPLAY_NUMBER COUNTER_FILE
// Prints the display number it serves on stdout, then runs until killed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

namespace {

std::atomic<uint64_t>* counter = nullptr;
constexpr size_t kCounters = 1 + 2 * 256;
std::string lock_path, socket_path;

void cleanUp(int) {
    if (!socket_path.empty()) unlink(socket_path.c_str());
    if (!lock_path.empty()) unlink(lock_path.c_str());
    _exit(0);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Splits what a client sends into requests, counting bytes and requests by
// opcode: the connection setup first (its byte order, then the lengths of
// its authorisation), then requests of a 4-byte header whose length (in
// 4-byte units) is 0 when the BIG-REQUESTS length follows.
class RequestCounter {
public:
    void feed(const uint8_t* data, size_t size) {
        while (size > 0) {
            if (skip_ > 0) {
                size_t n = std::min<uint64_t>(skip_, size);
                skip_ -= n;
                data += n;
                size -= n;
                continue;
            }
            size_t want = header_want();
            size_t n = std::min(want - have_, size);
            std::memcpy(header_ + have_, data, n);
            have_ += n;
            data += n;
            size -= n;
            if (have_ == want) take_header();
        }
    }

private:
    size_t header_want() const {
        if (!set_up_) return 12;
        return have_ >= 4 && word16(2) == 0 ? 8 : 4;
    }
    uint32_t word16(size_t at) const {
        return big_endian_ ? (header_[at] << 8) | header_[at + 1]
                           : header_[at] | (header_[at + 1] << 8);
    }
    uint32_t word32(size_t at) const {
        return big_endian_ ? (word16(at) << 16) | word16(at + 2)
                           : word16(at) | (word16(at + 2) << 16);
    }
    void take_header() {
        if (!set_up_) {
            big_endian_ = header_[0] == 'B';
            auto padded = [](uint32_t n) { return (n + 3) / 4 * 4; };
            skip_ = padded(word16(6)) + padded(word16(8));
            set_up_ = true;
            have_ = 0;
            return;
        }
        if (have_ == 4 && word16(2) == 0) return;  // the long length follows
        uint64_t length = have_ == 8 ? uint64_t(word32(4)) * 4 : uint64_t(word16(2)) * 4;
        length = std::max<uint64_t>(length, have_);
        counter[1 + header_[0]].fetch_add(length);
        counter[1 + 256 + header_[0]].fetch_add(1);
        skip_ = length - have_;
        have_ = 0;
    }
    uint8_t header_[12];
    size_t have_ = 0;
    uint64_t skip_ = 0;
    bool set_up_ = false;
    bool big_endian_ = false;
};

// Forwards both ways until either side closes; counts what the client sends.
void relay(int client, int server) {
    static thread_local char buffer[1 << 16];
    RequestCounter requests;
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        bool done = false;
        for (int i = 0; i < 2 && !done; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                done = true;
                break;
            }
            // Counted before it goes on, so that a reply the client waits
            // for never arrives ahead of the count of its request.
            if (i == 0) {
                requests.feed(reinterpret_cast<const uint8_t*>(buffer), size_t(n));
                counter->fetch_add(uint64_t(n));
            }
            if (!writeAll(fds[1 - i].fd, buffer, size_t(n))) done = true;
        }
        if (done) break;
    }
    close(client);
    close(server);
}

int connectTo(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Claims a free display number the way X servers do (its lock file made
// exclusively) and listens on its socket; -1 when none is free.
int listenOnFreeDisplay(int* number) {
    for (int n = 400; n < 1000; ++n) {
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        int lock_fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (lock_fd < 0) continue;
        char pid[16];
        int len = std::snprintf(pid, sizeof pid, "%10d\n", int(getpid()));
        writeAll(lock_fd, pid, size_t(len));
        close(lock_fd);
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) {
            unlink(lock.c_str());
            continue;
        }
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd, 16) != 0) {
            if (fd >= 0) close(fd);
            unlink(lock.c_str());
            continue;
        }
        lock_path = lock;
        socket_path = path;
        *number = n;
        return fd;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s REAL_DISPLAY_NUMBER COUNTER_FILE\n", argv[0]);
        return 2;
    }
    const std::string real = "/tmp/.X11-unix/X" + std::string(argv[1]);
    int counter_fd = open(argv[2], O_RDWR | O_CREAT | O_TRUNC, 0600);
    const size_t counter_bytes = kCounters * sizeof(uint64_t);
    if (counter_fd < 0 || ftruncate(counter_fd, off_t(counter_bytes)) != 0) {
        std::fprintf(stderr, "xcount: cannot make the counter file %s\n", argv[2]);
        return 1;
    }
    void* mapped = mmap(nullptr, counter_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, counter_fd, 0);
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "xcount: cannot map %s\n", argv[2]);
        return 1;
    }
    counter = static_cast<std::atomic<uint64_t>*>(mapped);
    for (size_t i = 0; i < kCounters; ++i) new (counter + i) std::atomic<uint64_t>(0);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, cleanUp);
    signal(SIGINT, cleanUp);
    signal(SIGHUP, cleanUp);
    int number = 0;
    int listener = listenOnFreeDisplay(&number);
    if (listener < 0) {
        std::fprintf(stderr, "xcount: no free display number\n");
        return 1;
    }
    std::printf("%d\n", number);
    std::fflush(stdout);
    for (;;) {
        int client = accept(listener, nullptr, nullptr);
        if (client < 0) {
            if (errno == EINTR) continue;
            break;
        }
        int server = connectTo(real);
        if (server < 0) {
            close(client);
            continue;
        }
        std::thread(relay, client, server).detach();
    }
    cleanUp(0);
}
