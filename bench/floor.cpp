// The least a monitor like Corvalo can cost on this machine, for the benchmark to measure
// beside it: the same wake-ups and reads, and one new column of pixels a tick, without any
// drawing of its own. Plain xcb, no toolkit.
//   corvalo_floor PERIOD_MS [WIDTH HEIGHT]      (the plot's default size: 338 x 138)
// A timer at the period reads /proc/meminfo and /proc/self/statm and puts one 1-pixel column
// into the window (at most one every 33 ms, as Corvalo presents); a timer at 500 ms reads
// /proc/stat, as Corvalo's CPU reading does. The window's title is "corvalo-floor".
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

enum { kFrameIntervalMs = 33, kCpuIntervalMs = 500 };

static int openTimer(long periodMs) {
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const timespec every{periodMs / 1000, (periodMs % 1000) * 1000000L};
    const itimerspec timing{every, every};
    if (fd < 0 || timerfd_settime(fd, 0, &timing, nullptr) != 0) {
        perror("corvalo_floor: timerfd");
        exit(1);
    }
    return fd;
}

// Reads a /proc file whole into buf through a descriptor kept open, as Corvalo does.
static void readAll(int fd, char* buf, size_t size) {
    size_t got = 0;
    ssize_t n;
    while (got + 1 < size &&
           (n = pread(fd, buf + got, size - 1 - got, static_cast<off_t>(got))) > 0)
        got += static_cast<size_t>(n);
    buf[got] = '\0';
}

static int openProc(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        perror(path);
        exit(1);
    }
    return fd;
}

// The busy fraction of the processors since the last call, from the first line of /proc/stat.
static double cpuBusy(int fd) {
    static unsigned long long lastBusy, lastTotal;
    char buf[16384];
    readAll(fd, buf, sizeof buf);
    unsigned long long v[8] = {0};
    if (sscanf(buf, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3],
               &v[4], &v[5], &v[6], &v[7]) < 4)
        return 0;
    unsigned long long total = 0;
    for (int i = 0; i < 8; ++i)
        total += v[i];
    const unsigned long long busy = total - v[3] - v[4];
    const double fraction = total > lastTotal ? static_cast<double>(busy - lastBusy) /
                                                    static_cast<double>(total - lastTotal)
                                              : 0;
    lastBusy = busy;
    lastTotal = total;
    return fraction;
}

// The free fraction of physical memory, and this process's address space in pages.
static double memoryFree(int meminfo, int statm, unsigned long* pages) {
    char buf[8192];
    readAll(meminfo, buf, sizeof buf);
    unsigned long total = 0, available = 0;
    const char* t = strstr(buf, "MemTotal:");
    const char* a = strstr(buf, "MemAvailable:");
    if (t)
        total = strtoul(t + 9, nullptr, 10);
    if (a)
        available = strtoul(a + 13, nullptr, 10);
    readAll(statm, buf, sizeof buf);
    *pages = strtoul(buf, nullptr, 10);
    return total ? static_cast<double>(available) / static_cast<double>(total) : 0;
}

static long nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

int main(int argc, char** argv) {
    const long period = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const int width = argc > 3 ? std::atoi(argv[2]) : 338;
    const int height = argc > 3 ? std::atoi(argv[3]) : 138;
    if (period <= 0 || width <= 0 || height <= 0 || height > 65535 / 4) {
        fprintf(stderr, "usage: corvalo_floor PERIOD_MS [WIDTH HEIGHT]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "corvalo_floor: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel};
    xcb_create_window(c, screen->root_depth, window, screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 13,
                        "corvalo-floor");
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_map_window(c, window);
    xcb_flush(c);

    const int procStat = openProc("/proc/stat"), meminfo = openProc("/proc/meminfo"),
              statm = openProc("/proc/self/statm");
    pollfd fds[3] = {
        {openTimer(period), POLLIN, 0},
        {openTimer(kCpuIntervalMs), POLLIN, 0},
        {xcb_get_file_descriptor(c), POLLIN, 0},
    };
    std::vector<uint32_t> column(static_cast<size_t>(height));
    double busy = 0;
    long lastFrame = 0;
    int x = 0;
    while (poll(fds, 3, -1) >= 0) {
        uint64_t expirations;
        if ((fds[1].revents & POLLIN) && read(fds[1].fd, &expirations, sizeof expirations) > 0)
            busy = cpuBusy(procStat);
        if ((fds[0].revents & POLLIN) && read(fds[0].fd, &expirations, sizeof expirations) > 0) {
            unsigned long pages = 0;
            const double memFree = memoryFree(meminfo, statm, &pages);
            const long now = nowMs();
            if (now - lastFrame >= kFrameIntervalMs) {
                lastFrame = now;
                const int cpuRow = static_cast<int>((1 - busy) * (height - 1));
                const int memRow = static_cast<int>(memFree * (height - 1));
                for (int y = 0; y < height; ++y)
                    column[static_cast<size_t>(y)] = y == cpuRow   ? 0x00FF00u
                                                     : y == memRow ? 0xFFFF00u
                                                                   : 0u;
                xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, 1,
                              static_cast<uint16_t>(height), static_cast<int16_t>(x), 0, 0,
                              screen->root_depth, static_cast<uint32_t>(height) * 4,
                              reinterpret_cast<const uint8_t*>(column.data()));
                xcb_flush(c);
                x = (x + 1) % width;
            }
        }
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(c)))
            std::free(event);
        if (xcb_connection_has_error(c))
            break;
    }
    return 0;
}
