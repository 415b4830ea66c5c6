#pragma once

#include "graph/BitPlanes.h"
#include "graph/CompactFrame.h"

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QtGui/qwindowdefs.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;
struct xcb_rectangle_t;

namespace corvalo {

// Puts frames straight into a native X window: only the given rectangles, as plain image
// requests in one flush, without waiting for any reply. Qt's repaint costs a blocking round
// trip to the X server and a copy of the whole window per frame; this costs what changed.
// A compact frame goes as 1-bit images of its layers where the colour table is their OR
// (as the program's tables are) and the frame is large enough for that to pay, else as 32-bit
// pixels through the table.
class X11Presenter : public QAbstractNativeEventFilter {
public:
    // A picture of 32-bit pixels (QImage::Format_RGB32) and where in the window it goes.
    struct RgbPiece {
        QImage image;
        QPoint at;
    };

    // A presenter for the window, or nothing when the program does not run on X or the
    // window's pixels are not in a form this writes (32 bits a pixel, 8 bits a colour). `what`
    // names what the window shows, for the one line that tells that the server refused it.
    static std::unique_ptr<X11Presenter> create(WId window, const char* what = "the plot");
    ~X11Presenter() override;

    // Called once, from the event loop, when the X server refuses a request of this presenter
    // or the connection is lost; the presenter sends nothing more after that.
    void setOnFailure(std::function<void()> onFailure) { onFailure_ = std::move(onFailure); }
    bool failed() const { return failed_; }

    // The form a compact frame's parts go in: each as whichever costs less, or all in one, as
    // a check of either form wants.
    enum class Form { Cheaper, Pixels, Layers };
    void setForm(Form form) { form_ = form; }

    // Whether the connection takes the rectangles' requests now, without waiting for the
    // server to read what went before: when nothing waits in it, or they fit in the room that
    // libxcb writes into without waiting. A server that is reading may be given a moment.
    // With the table, the rectangles are counted as put() sends them for it; without, as
    // 32-bit pixels.
    bool sendsAtOnce(const std::vector<QRect>& rects, const ColourTable* table = nullptr) const;
    // Whether put() writes its requests out at once, or leaves them to a flush() to come, so
    // that what more goes to the same connection in the meantime goes out in the same write.
    enum class Send { Now, WithNext };
    // Sends the rectangles of the compact frame; false once it cannot any more.
    bool put(const QImage& compactFrame, const ColourTable& table, const std::vector<QRect>& rects,
             Send send = Send::Now);
    // Sends the pictures as they are; false once it cannot any more.
    bool put(const std::vector<RgbPiece>& pieces);
    // Writes out what the connection holds; false once the presenter cannot send any more.
    bool flush();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11Presenter(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc,
                 std::uint8_t depth, std::uint32_t maximumRequestBytes, const char* what);
    struct Sent;
    // The graphics contexts of the layers: the base layer as a bitmap or the grid's
    // rectangles, the background's fill, each trace ORed over them, and the border's
    // rectangles.
    enum Layer {
        BaseLayer,
        FillLayer,
        TraceLayer,
        BorderLayer = TraceLayer + kSeriesCount,
        LayerCount
    };
    void createLayerContexts();
    bool useLayersFor(const ColourTable& table, Sent& sent);
    // Whether the rectangles of a frame go as layers, where the table allows them.
    bool choosesLayers(const std::vector<QRect>& rects, const QRect& frame) const;
    void putRgb(const QImage& frame, const ColourTable& table, const QRect& rect, Sent& sent);
    void putLayers(const QImage& frame, const ColourTable& table, const QRect& part, Sent& sent);
    // The planes of packLayers(), one a layer bit.
    enum Plane { GridPlane, TracePlane, BorderPlane = TracePlane + kSeriesCount };
    std::uint8_t packLayers(const QImage& frame, const QRect& part);
    std::uint8_t* plane(int layer);
    void putTrace(int series, const QRect& part);
    // A bitmap kept to go out with the layers of the other parts.
    struct PendingBitmap {
        Layer layer;
        QRect at;
        int leftPad; // pixels of the first unit before `at`
        std::size_t offset;
    };
    void keepBitmap(std::vector<PendingBitmap>& into, Layer layer, const QRect& at, int leftPad,
                    const std::uint8_t* data);
    void sendLayers(Sent& sent);
    int rowBytes(const QRect& part) const;
    void sendBitmap(Layer layer, const QRect& at, int leftPad, const std::uint8_t* data,
                    Sent& sent);
    void fillRects(Layer layer, const std::vector<QRect>& rects, Sent& sent);
    std::size_t rgbBytes(const QRect& rect) const;
    std::size_t bitmapBytes(int width, int rows) const;
    int bitmapRowsAtOnce(int width) const;
    static void note(std::uint32_t sequence, Sent& sent);
    bool readyToSend();
    void sendPart(const QRect& part, const std::uint32_t* pixels, Sent& sent);
    bool finishSending(const Sent& sent, Send send = Send::Now);
    int rowsAtOnce(int width) const;
    void fail(const char* why);
    bool ownsSequence(std::uint32_t sequence) const;
    // Waits while the server reads from the connection, until `enough` holds for what waits
    // in it. False once the server has read nothing for a moment, and from then on without
    // waiting, until it reads again.
    bool serverReadsUntil(const std::function<bool(int waiting)>& enough) const;

    xcb_connection_t* connection_;
    std::uint32_t window_;
    std::uint32_t gc_;
    std::uint8_t depth_;
    std::size_t maximumPixels_; // pixels that fit in one request
    int socket_ = -1;
    std::size_t socketBytes_ = 0; // what the connection's socket holds, 0 when not known
    mutable int idleAt_ = -1;     // what waited when the server was found not reading; -1: reads
    std::vector<std::uint32_t> pixels_;
    // The server's form of 1-bit images; nothing when this does not write it.
    std::optional<BitmapFormat> bitmapFormat_;
    std::array<std::uint32_t, LayerCount> layerGcs_{};
    std::size_t maximumBytes_ = 0; // image bytes that fit in one request
    // The table the layers' colours were set for, and those colours; nothing when that table
    // goes as 32-bit pixels.
    std::optional<ColourTable> layersTable_;
    std::optional<LayerColours> layers_;
    std::vector<std::uint8_t> planes_; // each layer bit of a part packed, one after another
    std::size_t planeBytes_ = 0;
    std::vector<QRect> borderRuns_;
    // The layers of the parts put, waiting to go out together.
    std::vector<QRect> backFills_, gridFills_, borderFills_;
    std::vector<PendingBitmap> baseBitmaps_, traceBitmaps_;
    std::vector<std::uint8_t> pendingBits_;
    std::vector<xcb_rectangle_t> boxes_;
    // The request numbers of the last few frames, so that an error can be told from Qt's own.
    struct Sent {
        std::uint32_t first = 0, last = 0;
        bool any = false;
    };
    std::array<Sent, 8> sent_{};
    std::size_t nextSent_ = 0;
    const char* what_;
    bool failed_ = false;
    Form form_ = Form::Cheaper;
    std::function<void()> onFailure_;
};

// Takes the window class off a native child window that only draws: Qt gives every native
// window one, and tools that look for the program's windows by their class would take the
// plot's surface for a window of its own.
void keepOutOfWindowSearches(WId window);

// Tells whether the X server runs without waiting for it: a request that it answers when it
// does. Qt waits for the server's replies in much of what it does with windows, and a server
// that is stopped holds such a wait for as long as it stays so.
class XServerProbe {
public:
    // Sends the request, once; false while it cannot go without waiting, as when the server
    // reads nothing.
    bool send();
    // Whether the server has answered what send() sent. True off X and once the connection
    // is lost, where nothing waits on the server.
    bool answered();

private:
    unsigned int sequence_ = 0;
    bool sent_ = false;
};

// Whether the X server answers within the time given; true off X.
bool xServerAnswers(std::chrono::milliseconds within);

} // namespace corvalo
