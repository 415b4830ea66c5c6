#include "graph/X11Present.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace corvalo {

namespace {

// Why the direct path gave way to Qt's paint path; info only, off unless turned on.
Q_LOGGING_CATEGORY(lcDisplay, "corvalo.display", QtWarningMsg)

constexpr std::size_t kRequestHeaderBytes = 24;
constexpr std::size_t kFillRequestBytes = 20;
// How long a write waits for a server that reads nothing, and for one that reads.
constexpr int kServerIdleMs = 10;
constexpr int kLongestWaitMs = 200;
// All that X coordinates reach: rectangles cut to it are counted whole.
constexpr QRect kAnyWindow(0, 0, 1 << 16, 1 << 16);

// Qt's X connection; null on any other platform.
xcb_connection_t* qtConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == id)
                    return v.data;
    return nullptr;
}

bool writesAs32BitPixels(const xcb_setup_t* setup, std::uint8_t depth) {
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth)
            return f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    return false;
}

BitmapFormat bitmapFormatOf(const xcb_setup_t* setup) {
    BitmapFormat format;
    format.scanlineUnit = setup->bitmap_format_scanline_unit;
    format.scanlinePad = setup->bitmap_format_scanline_pad;
    format.leastBitFirst = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
    format.leastByteFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    return format;
}

// libxcb writes with writev(), so that a write to a server that has gone away raises
// SIGPIPE, which would end the process without a word. Ignored, the write fails instead and
// the lost connection is left to Qt, which says so and ends the program. Set once for the
// process, not held around each frame (four system calls a frame); a disposition that someone
// set already is kept. The program starts no other programs, so none inherits it.
void ignoreBrokenPipe() {
    static const bool once = [] {
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            !(current.sa_flags & SA_SIGINFO)) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            sigaction(SIGPIPE, &ignore, nullptr);
        }
        return true;
    }();
    (void)once;
}

// Whether the connection's socket takes a write now. libxcb writes what it holds, at a flush or
// when a request overflows its buffer, and waits for the server to read whatever does not fit:
// with the server stopped, that wait has no end. A socket that polls writable has most of its
// buffer free, far more than libxcb's buffer of requests.
bool takesWriteNow(xcb_connection_t* c) {
    pollfd socket{xcb_get_file_descriptor(c), POLLOUT, 0};
    return ::poll(&socket, 1, 0) == 1 && (socket.revents & POLLOUT);
}

// Writes out what libxcb holds when the socket takes it at once; else it goes with the next
// flush, of this program or of Qt.
void flushWithoutWaiting(xcb_connection_t* c) {
    if (takesWriteNow(c))
        xcb_flush(c);
}

std::int64_t pixelsOf(const std::vector<QRect>& rects, const QRect& frame) {
    std::int64_t pixels = 0;
    for (const QRect& rect : rects) {
        const QRect r = rect.intersected(frame);
        pixels += std::int64_t(r.width()) * r.height();
    }
    return pixels;
}

} // namespace

std::unique_ptr<X11Presenter> X11Presenter::create(WId window, const char* what) {
    xcb_connection_t* c = qtConnection();
    if (!c || !window || xcb_connection_has_error(c))
        return nullptr;
    ignoreBrokenPipe();
    const auto id = static_cast<xcb_window_t>(window);

    // Two round trips, once per window: the window's depth and visual decide whether its
    // pixels can be written as they are.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const std::uint8_t depth = geometry ? geometry->depth : 0;
    const xcb_visualid_t visual = attributes ? attributes->visual : 0;
    std::free(geometry);
    std::free(attributes);

    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_visualtype_t* type = visual ? findVisual(setup, visual) : nullptr;
    if (depth != 24 || !type || type->_class != XCB_VISUAL_CLASS_TRUE_COLOR ||
        type->red_mask != 0xFF0000 || type->green_mask != 0xFF00 || type->blue_mask != 0xFF ||
        !writesAs32BitPixels(setup, depth))
        return nullptr;

    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    const std::uint32_t maximumBytes = xcb_get_maximum_request_length(c) * 4u;
    auto presenter =
        std::unique_ptr<X11Presenter>(new X11Presenter(c, id, gc, depth, maximumBytes, what));
    const BitmapFormat format = bitmapFormatOf(setup);
    if (isWritable(format)) {
        presenter->bitmapFormat_ = format;
        presenter->createLayerContexts();
    }
    return presenter;
}

void X11Presenter::createLayerContexts() {
    for (int layer = 0; layer < LayerCount; ++layer) {
        std::uint32_t function = XCB_GX_OR;
        if (layer == BaseLayer || layer == FillLayer || layer == BorderLayer)
            function = XCB_GX_COPY;
        const std::array<std::uint32_t, 2> values{function, 0};
        const xcb_gcontext_t gc = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc, window_, XCB_GC_FUNCTION | XCB_GC_GRAPHICS_EXPOSURES,
                      values.data());
        layerGcs_[static_cast<std::size_t>(layer)] = gc;
    }
}

X11Presenter::X11Presenter(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc,
                           std::uint8_t depth, std::uint32_t maximumRequestBytes, const char* what)
    : connection_(connection), window_(window), gc_(gc), depth_(depth), what_(what) {
    // Large requests cost the server and the connection less than many small ones; at most
    // 256 KiB keeps the buffer of pixels small, whatever the frame.
    constexpr std::size_t kMostBytes = 256 * 1024;
    const std::size_t bytes = std::min<std::size_t>(maximumRequestBytes, kMostBytes);
    maximumBytes_ = bytes > kRequestHeaderBytes ? bytes - kRequestHeaderBytes : 0;
    maximumPixels_ = maximumBytes_ / 4;
    socket_ = xcb_get_file_descriptor(connection);
    int sendBuffer = 0;
    socklen_t length = sizeof sendBuffer;
    if (getsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &length) == 0 && sendBuffer > 0)
        socketBytes_ = static_cast<std::size_t>(sendBuffer);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

X11Presenter::~X11Presenter() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    if (!xcb_connection_has_error(connection_)) {
        xcb_free_gc(connection_, gc_);
        for (const std::uint32_t gc : layerGcs_)
            if (gc)
                xcb_free_gc(connection_, gc);
        flushWithoutWaiting(connection_);
    }
}

std::size_t X11Presenter::rgbBytes(const QRect& r) const {
    const std::size_t pixels = static_cast<std::size_t>(r.width()) * r.height();
    return pixels * 4 +
           (pixels / std::max<std::size_t>(maximumPixels_, 1) + 1) * kRequestHeaderBytes;
}

std::size_t X11Presenter::bitmapBytes(int width, int rows) const {
    return kRequestHeaderBytes +
           static_cast<std::size_t>(bitmapRowBytes(width, *bitmapFormat_)) * std::size_t(rows);
}

int X11Presenter::bitmapRowsAtOnce(int width) const {
    // All the layers of a part are packed before any goes out: together they fit in what one
    // request takes.
    const auto rowBytes = static_cast<std::size_t>(bitmapRowBytes(width, *bitmapFormat_));
    return std::max(1, static_cast<int>(maximumBytes_ / (rowBytes * kLayerBits)));
}

bool X11Presenter::choosesLayers(const std::vector<QRect>& rects, const QRect& frame) const {
    if (form_ != Form::Cheaper)
        return form_ == Form::Layers;
    return layersPay(pixelsOf(rects, frame));
}

bool X11Presenter::sendsAtOnce(const std::vector<QRect>& rects, const ColourTable* table) const {
    int waiting = 0;
    if (socketBytes_ == 0 || ioctl(socket_, SIOCOUTQ, &waiting) != 0 || waiting <= 0)
        return true;
    const bool layered =
        table && bitmapFormat_ &&
        (layersTable_ == *table ? layers_.has_value() : layerColoursFor(*table).has_value()) &&
        choosesLayers(rects, kAnyWindow);
    std::size_t bytes = 0;
    for (const QRect& r : rects) {
        if (!layered) {
            bytes += rgbBytes(r);
            continue;
        }
        // At most every layer of every part, without looking at which show: a part never
        // goes as more than its 32-bit pixels.
        const int rows = bitmapRowsAtOnce(r.width());
        const std::size_t parts = static_cast<std::size_t>((r.height() + rows - 1) / rows);
        const std::size_t layers =
            (kFillRequestBytes + (2 + kSeriesCount) * bitmapBytes(r.width(), rows)) * parts;
        bytes += std::min(rgbBytes(r) + parts * kRequestHeaderBytes, layers);
    }
    // The socket counts its own bookkeeping against its size too; libxcb may hold a
    // buffer's worth of Qt's requests that go first.
    constexpr std::size_t kLibraryBuffer = 16 * 1024;
    const std::size_t needs = bytes + bytes / 8 + kLibraryBuffer;
    if (static_cast<std::size_t>(waiting) + needs > socketBytes_)
        return false;
    // Before each write libxcb waits for the socket to poll writable, which it does while no
    // more than a quarter of its size is taken: a frame whose writes all start within that
    // quarter never waits, however long the server does not read. A larger one goes once a
    // server that reads has read all that waits; one that has stopped reading costs a moment,
    // once, not the frame's wait for it.
    if (static_cast<std::size_t>(waiting) + needs <= socketBytes_ / 4)
        return true;
    return serverReadsUntil([](int w) { return w <= 0; });
}

bool X11Presenter::serverReadsUntil(const std::function<bool(int)>& enough) const {
    int waiting = 0;
    if (ioctl(socket_, SIOCOUTQ, &waiting) != 0)
        return false;
    // A server found not reading is not waited for again until it reads.
    if (idleAt_ >= 0 && waiting >= idleAt_)
        return enough(waiting);
    idleAt_ = -1;
    QDeadlineTimer idle(kServerIdleMs);
    const QDeadlineTimer longest(kLongestWaitMs);
    while (!enough(waiting)) {
        if (idle.hasExpired() || longest.hasExpired()) {
            idleAt_ = idle.hasExpired() ? waiting : -1;
            return false;
        }
        QThread::usleep(100);
        int now = 0;
        if (ioctl(socket_, SIOCOUTQ, &now) != 0)
            return false;
        if (now < waiting)
            idle.setRemainingTime(kServerIdleMs);
        waiting = now;
    }
    return true;
}

bool X11Presenter::readyToSend() {
    if (failed_)
        return false;
    if (xcb_connection_has_error(connection_)) {
        fail(nullptr);
        return false;
    }
    return true;
}

int X11Presenter::rowsAtOnce(int width) const {
    return std::max(1, static_cast<int>(maximumPixels_ / static_cast<std::size_t>(width)));
}

void X11Presenter::note(std::uint32_t sequence, Sent& sent) {
    if (!sent.any)
        sent.first = sequence;
    sent.last = sequence;
    sent.any = true;
}

void X11Presenter::sendPart(const QRect& part, const std::uint32_t* pixels, Sent& sent) {
    const xcb_void_cookie_t cookie = xcb_put_image(
        connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
        static_cast<std::uint16_t>(part.width()), static_cast<std::uint16_t>(part.height()),
        static_cast<std::int16_t>(part.left()), static_cast<std::int16_t>(part.top()), 0, depth_,
        static_cast<std::uint32_t>(std::size_t(part.width()) * part.height() * 4),
        reinterpret_cast<const std::uint8_t*>(pixels));
    note(cookie.sequence, sent);
}

bool X11Presenter::useLayersFor(const ColourTable& table, Sent& sent) {
    if (!bitmapFormat_)
        return false;
    if (layersTable_ == table)
        return layers_.has_value();
    layersTable_ = table;
    const std::optional<LayerColours> colours = layerColoursFor(table);
    if (colours && colours != layers_) {
        // The contexts change only with the colours: a frame is then only its images.
        const auto set = [&](Layer layer, std::uint32_t foreground, std::uint32_t background) {
            const std::array<std::uint32_t, 2> values{foreground, background};
            note(xcb_change_gc(connection_, layerGcs_[layer], XCB_GC_FOREGROUND | XCB_GC_BACKGROUND,
                               values.data())
                     .sequence,
                 sent);
        };
        set(BaseLayer, colours->grid, colours->background);
        set(FillLayer, colours->background, colours->background);
        for (int s = 0; s < kSeriesCount; ++s)
            set(Layer(TraceLayer + s), colours->traces[static_cast<std::size_t>(s)], 0);
        set(BorderLayer, colours->border, colours->border);
    }
    layers_ = colours;
    return layers_.has_value();
}

void X11Presenter::putRgb(const QImage& frame, const ColourTable& table, const QRect& r,
                          Sent& sent) {
    const int rows = rowsAtOnce(r.width());
    for (int top = r.top(); top <= r.bottom(); top += rows) {
        const QRect part(r.left(), top, r.width(), std::min(rows, r.bottom() + 1 - top));
        // Grown only: each part overwrites what it sends, and a resize that grows the
        // buffer would first clear what the part then fills.
        const auto count = static_cast<std::size_t>(part.width()) * part.height();
        if (pixels_.size() < count)
            pixels_.resize(count);
        compactToRgb(frame, table, part, pixels_.data());
        sendPart(part, pixels_.data(), sent);
    }
}

// The layers go straight into the window, one after another in the same write: the server
// takes them in one go, and a compositor that repaints between two of them shows, for one of
// its frames, a band whose traces are still coming. Drawing them into a pixmap first and
// copying that would cost a pixmap of the band and a copy on the server for every band, to
// hide what does not last long enough to be seen.
//
// The server expands a bitmap pixel by pixel, which costs it more than copying 32-bit pixels
// does: only the base layer covers the part, and it goes as a fill of the background with the
// grid's few rectangles where it can. A trace goes as a bitmap of the rows and columns that
// hold it, the border as its rectangles.
void X11Presenter::putLayers(const QImage& frame, const ColourTable& table, const QRect& part,
                             Sent& sent) {
    const int width = part.width(), height = part.height();
    const int stride = rowBytes(part);
    const std::uint8_t bits = packLayers(frame, part);
    const auto shows = [&](int s) {
        return (bits & compact::traceBit(s)) && layers_->traces[static_cast<std::size_t>(s)];
    };
    // At most: the fill, then a bitmap of the part for the base, each trace and the border.
    const std::size_t bitmap = bitmapBytes(width, height);
    std::size_t most = kFillRequestBytes + bitmap;
    for (int s = 0; s < kSeriesCount; ++s)
        if (shows(s))
            most += bitmap;
    if (bits & compact::kBorder)
        most += bitmap;
    // A narrow part, padded to the server's units in every layer, costs more so; a border
    // of many pieces too.
    const std::size_t mostRuns = (bitmap - kFillRequestBytes) / sizeof(xcb_rectangle_t);
    borderRuns_.clear();
    bool asPixels = form_ != Form::Layers && most >= rgbBytes(part);
    if (!asPixels && (bits & compact::kBorder))
        asPixels = !appendRuns(plane(BorderPlane), stride, width, height, mostRuns, borderRuns_);
    if (asPixels) {
        putRgb(frame, table, part, sent);
        return;
    }

    backFills_.push_back(part);
    const std::size_t gridFrom = gridFills_.size();
    if ((bits & compact::kGrid) &&
        !appendRuns(plane(GridPlane), stride, width, height, gridFrom + mostRuns, gridFills_)) {
        gridFills_.resize(gridFrom);
        backFills_.pop_back();
        toServerOrder(plane(GridPlane), stride * height, *bitmapFormat_);
        keepBitmap(baseBitmaps_, BaseLayer, part, 0, plane(GridPlane));
    }
    for (std::size_t i = gridFrom; i < gridFills_.size(); ++i)
        gridFills_[i].translate(part.topLeft());
    for (const QRect& r : borderRuns_)
        borderFills_.push_back(r.translated(part.topLeft()));
    for (int s = 0; s < kSeriesCount; ++s)
        if (shows(s))
            putTrace(s, part);
    // What waits stays within about a request's worth of bytes.
    if (pendingBits_.size() + (backFills_.size() + gridFills_.size() + borderFills_.size()) *
                                  sizeof(xcb_rectangle_t) >
        maximumBytes_)
        sendLayers(sent);
}

void X11Presenter::keepBitmap(std::vector<PendingBitmap>& into, Layer layer, const QRect& at,
                              int leftPad, const std::uint8_t* data) {
    const std::size_t bytes = std::size_t(bitmapRowBytes(leftPad + at.width(), *bitmapFormat_)) *
                              std::size_t(at.height());
    into.push_back({layer, at, leftPad, pendingBits_.size()});
    pendingBits_.insert(pendingBits_.end(), data, data + bytes);
}

// The layers of the parts put so far, in their order: all the backgrounds, all the grids,
// the traces, the borders. The parts do not overlap, or hold the same frame where they do, so
// that each part gets its layers in its order, in a few requests for all of them.
void X11Presenter::sendLayers(Sent& sent) {
    // A trace's bitmaps one after another: the server makes a context ready for its drawing
    // when the context changes, not again for each request of the same one. ORs go in any
    // order.
    std::stable_sort(
        traceBitmaps_.begin(), traceBitmaps_.end(),
        [](const PendingBitmap& a, const PendingBitmap& b) { return a.layer < b.layer; });
    fillRects(FillLayer, backFills_, sent);
    fillRects(BaseLayer, gridFills_, sent);
    for (const auto* bitmaps : {&baseBitmaps_, &traceBitmaps_})
        for (const PendingBitmap& b : *bitmaps)
            sendBitmap(b.layer, b.at, b.leftPad, pendingBits_.data() + b.offset, sent);
    fillRects(BorderLayer, borderFills_, sent);
    backFills_.clear();
    gridFills_.clear();
    borderFills_.clear();
    baseBitmaps_.clear();
    traceBitmaps_.clear();
    pendingBits_.clear();
}

int X11Presenter::rowBytes(const QRect& part) const {
    return bitmapRowBytes(part.width(), *bitmapFormat_);
}

std::uint8_t* X11Presenter::plane(int layer) {
    return planes_.data() + planeBytes_ * static_cast<std::size_t>(layer);
}

std::uint8_t X11Presenter::packLayers(const QImage& frame, const QRect& part) {
    // Packed with the leftmost pixel in bit 0: runs and boxes are found in that form, and
    // what goes as a bitmap is put into the server's order after.
    const BitmapFormat packed{8, bitmapFormat_->scanlinePad, true, true};
    planeBytes_ =
        static_cast<std::size_t>(rowBytes(part)) * static_cast<std::size_t>(part.height());
    if (planes_.size() < planeBytes_ * kLayerBits)
        planes_.resize(planeBytes_ * kLayerBits);
    return corvalo::packLayers(frame, part, packed, planes_.data());
}

void X11Presenter::putTrace(int series, const QRect& part) {
    std::uint8_t* data = plane(TracePlane + series);
    const int stride = rowBytes(part);
    QRect box = bytesHolding(data, stride, part.height());
    if (box.isEmpty())
        return;
    // The server expands each pixel of the image's width: it starts and ends at the trace's
    // outermost pixels, its rows at whole units before and after, the pixels before it in
    // the first unit skipped as the request's left padding.
    std::uint8_t leftmost = 0, rightmost = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        leftmost |= data[std::size_t(stride) * std::size_t(y) + std::size_t(box.left())];
        rightmost |= data[std::size_t(stride) * std::size_t(y) + std::size_t(box.right())];
    }
    const int first = box.left() * 8 + std::countr_zero(leftmost);
    const int last = box.right() * 8 + 7 - std::countl_zero(rightmost);
    const int padBytes = bitmapFormat_->scanlinePad / 8;
    box.setLeft(box.left() / padBytes * padBytes);
    box.setRight((box.right() / padBytes + 1) * padBytes - 1);
    const int sliceBytes = box.width();
    if (sliceBytes != stride || box.height() != part.height()) {
        // Moved forward within the plane, each row to no later place than its own.
        for (int y = 0; y < box.height(); ++y)
            std::memmove(data + std::size_t(sliceBytes) * std::size_t(y),
                         data + std::size_t(stride) * std::size_t(box.top() + y) + box.left(),
                         std::size_t(sliceBytes));
    }
    toServerOrder(data, sliceBytes * box.height(), *bitmapFormat_);
    const QRect at(part.left() + first, part.top() + box.top(), last + 1 - first, box.height());
    keepBitmap(traceBitmaps_, Layer(TraceLayer + series), at, first - box.left() * 8, data);
}

void X11Presenter::sendBitmap(Layer layer, const QRect& at, int leftPad, const std::uint8_t* data,
                              Sent& sent) {
    const auto bytes = static_cast<std::uint32_t>(
        std::size_t(bitmapRowBytes(leftPad + at.width(), *bitmapFormat_)) *
        std::size_t(at.height()));
    const xcb_void_cookie_t cookie = xcb_put_image(
        connection_, XCB_IMAGE_FORMAT_XY_BITMAP, window_, layerGcs_[layer],
        static_cast<std::uint16_t>(at.width()), static_cast<std::uint16_t>(at.height()),
        static_cast<std::int16_t>(at.left()), static_cast<std::int16_t>(at.top()),
        static_cast<std::uint8_t>(leftPad), 1, bytes, data);
    note(cookie.sequence, sent);
}

void X11Presenter::fillRects(Layer layer, const std::vector<QRect>& rects, Sent& sent) {
    if (rects.empty())
        return;
    const std::size_t perRequest =
        std::max<std::size_t>(1, maximumBytes_ / sizeof(xcb_rectangle_t));
    boxes_.clear();
    for (const QRect& r : rects)
        boxes_.push_back({static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(r.top()),
                          static_cast<std::uint16_t>(r.width()),
                          static_cast<std::uint16_t>(r.height())});
    for (std::size_t first = 0; first < boxes_.size(); first += perRequest) {
        const auto boxes = static_cast<std::uint32_t>(std::min(perRequest, boxes_.size() - first));
        note(xcb_poly_fill_rectangle(connection_, window_, layerGcs_[layer], boxes,
                                     boxes_.data() + first)
                 .sequence,
             sent);
    }
}

bool X11Presenter::finishSending(const Sent& sent, Send send) {
    if (sent.any) {
        sent_[nextSent_] = sent;
        nextSent_ = (nextSent_ + 1) % sent_.size();
        if (send == Send::Now)
            return flush();
    }
    return readyToSend();
}

bool X11Presenter::flush() {
    if (failed_)
        return false;
    // What is not written now goes with the next flush, of this program or of Qt.
    if (takesWriteNow(connection_) ||
        serverReadsUntil([this](int w) { return std::size_t(w) * 4 <= socketBytes_; }))
        xcb_flush(connection_);
    return readyToSend();
}

bool X11Presenter::put(const QImage& frame, const ColourTable& table,
                       const std::vector<QRect>& rects, Send send) {
    if (!readyToSend())
        return false;
    Sent sent;
    const bool layered = useLayersFor(table, sent) && choosesLayers(rects, frame.rect());
    for (const QRect& rect : rects) {
        const QRect r = rect.intersected(frame.rect());
        if (r.isEmpty())
            continue;
        if (!layered) {
            putRgb(frame, table, r, sent);
            continue;
        }
        const int rows = bitmapRowsAtOnce(r.width());
        for (int top = r.top(); top <= r.bottom(); top += rows)
            putLayers(frame, table,
                      QRect(r.left(), top, r.width(), std::min(rows, r.bottom() + 1 - top)), sent);
    }
    sendLayers(sent);
    return finishSending(sent, send);
}

bool X11Presenter::put(const std::vector<RgbPiece>& pieces) {
    if (!readyToSend())
        return false;
    Sent sent;
    for (const RgbPiece& piece : pieces) {
        const QImage& image = piece.image;
        if (image.isNull() || image.format() != QImage::Format_RGB32)
            continue;
        // The rows of a 32-bit picture lie one after another: they go out as they are, in
        // as few requests as the request size allows.
        const int rows = rowsAtOnce(image.width());
        for (int top = 0; top < image.height(); top += rows) {
            const QRect part(piece.at.x(), piece.at.y() + top, image.width(),
                             std::min(rows, image.height() - top));
            sendPart(part, reinterpret_cast<const std::uint32_t*>(image.constScanLine(top)), sent);
        }
    }
    return finishSending(sent);
}

bool X11Presenter::ownsSequence(std::uint32_t sequence) const {
    return std::any_of(sent_.begin(), sent_.end(), [sequence](const Sent& s) {
        return s.last != 0 && sequence - s.first <= s.last - s.first;
    });
}

bool X11Presenter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (failed_ || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (event->response_type != 0)
        return false;
    const auto* error = static_cast<const xcb_generic_error_t*>(message);
    const bool sentByFrame = error->major_code == XCB_PUT_IMAGE ||
                             error->major_code == XCB_POLY_FILL_RECTANGLE ||
                             error->major_code == XCB_CHANGE_GC;
    const bool createdHere =
        error->major_code == XCB_CREATE_GC &&
        (error->resource_id == gc_ ||
         std::find(layerGcs_.begin(), layerGcs_.end(), error->resource_id) != layerGcs_.end());
    const bool ours = (sentByFrame && ownsSequence(error->full_sequence)) || createdHere;
    if (!ours)
        return false;
    char why[96];
    std::snprintf(why, sizeof why, "error %d, request %d", int(error->error_code),
                  int(error->major_code));
    fail(why);
    return true;
}

void X11Presenter::fail(const char* why) {
    if (failed_)
        return;
    failed_ = true;
    // A lost connection is Qt's to report: it says so in one line and ends the program.
    if (why)
        qCInfo(lcDisplay,
               "the X server refused a frame of %s (%s); %s is drawn through Qt from now on", what_,
               why, what_);
    if (onFailure_)
        onFailure_();
}

void keepOutOfWindowSearches(WId window) {
    xcb_connection_t* c = qtConnection();
    if (!c || !window || xcb_connection_has_error(c))
        return;
    ignoreBrokenPipe();
    xcb_delete_property(c, static_cast<xcb_window_t>(window), XCB_ATOM_WM_CLASS);
    flushWithoutWaiting(c);
}

bool XServerProbe::send() {
    xcb_connection_t* c = qtConnection();
    if (sent_ || !c || xcb_connection_has_error(c))
        return true;
    if (!takesWriteNow(c))
        return false;
    sequence_ = xcb_get_input_focus(c).sequence;
    sent_ = true;
    xcb_flush(c);
    return true;
}

bool XServerProbe::answered() {
    xcb_connection_t* c = qtConnection();
    if (!c || xcb_connection_has_error(c))
        return true;
    if (!sent_)
        return false;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(c, sequence_, &reply, &error))
        return false;
    std::free(reply);
    std::free(error);
    return true;
}

bool xServerAnswers(std::chrono::milliseconds within) {
    const QDeadlineTimer deadline(within);
    XServerProbe probe;
    while (!(probe.send() && probe.answered())) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace corvalo
