#include "graph/CompactFrame.h"
#include "graph/PlotRender.h"
#include "graph/PlotView.h"
#include "graph/SampleValues.h"
#include "graph/TraceLabelStrip.h"
#include "graph/X11Present.h"
#include "help/frmHelp.h"
#include "settings/ColorSwatch.h"
#include "settings/frmSettings.h"
#include "support/MainWindowFixture.h"
#include "support/PlotFrames.h"
#include "ui/Fonts.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

// What reaches an X display: the plot's frames go to its window past Qt, and the window's
// pixels, read back from the X server, must be the ordinary path's frame after every tick, an
// option change, a resize and an expose. These run on a private X server (on-xvfb.sh) and
// fail, not skip, without one.

using namespace corvalo;
using namespace corvalo::test;
using corvalo::test::MainWindowFixture;

namespace {

// A frame that the connection to the X server cannot take at once, as on a busy machine, goes
// out a little later: a check of the screen waits for it, this long at most.
constexpr int kFrameWaitMs = 2000;

// A plot in a window of its own, ticked as the main window ticks it.
class ShownPlot {
public:
    explicit ShownPlot(QSize size) : view_(new PlotView(&window_)) {
        // The border takes the palette's colour: make it the one the ordinary frame is drawn
        // with, so that the whole window can be compared.
        QPalette palette = view_->palette();
        palette.setColor(QPalette::Dark, QColor::fromRgb(kPlotBorder));
        view_->setPalette(palette);
        HideAllTraces(model());
        resize(size);
        window_.show();
    }

    PlotView& view() { return *view_; }
    PlotModel& model() { return view_->model(); }
    QWidget& window() { return window_; }
    QWidget* surface() const { return view_->findChild<QWidget*>(); }

    void resize(QSize size) {
        window_.resize(size + QSize(40, 30));
        view_->setGeometry(QRect(QPoint(20, 10), size));
        scale_ = scaleFor(size);
        LayOutGrid(model(), scale_, size.width() * twips::perPixel(),
                   size.height() * twips::perPixel());
    }

    // One sample of every Series and the frame it brings, as on a tick of one second; the
    // event loop then runs, unless `thenEvents` says not to.
    bool tick(bool thenEvents = true) {
        ++ticks_;
        for (int s = 0; s < kSeriesCount; ++s)
            AdvanceSeries(model(), s, sampleAt(ticks_, s), scale_);
        RevealSegments(model(), static_cast<std::int16_t>(std::min(ticks_, kSegmentCount)),
                       {true, true, true});
        const bool presented = view_->presentOnTick(1000);
        if (thenEvents)
            QCoreApplication::processEvents();
        return presented;
    }

    // The plot's window as the X server holds it. The frames go out on Qt's connection, so
    // this request is answered after every frame sent before it.
    QImage onScreen() const {
        return view_->screen()
            ->grabWindow(surface()->internalWinId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage expected() const {
        return ordinaryFrame(view_->model(),
                             plotFrameGeometry(view_->size(), view_->devicePixelRatioF()));
    }
    QString difference() const { return firstDifference(onScreen(), expected()); }

private:
    QWidget window_;
    PlotView* view_;
    PlotScale scale_{};
    int ticks_ = 0;
};

// Shows the plot and ticks until its frames go straight to the window: empty once they do and
// the window shows the frame, else what is wrong.
QString startDirect(ShownPlot& plot) {
    if (!QTest::qWaitForWindowExposed(&plot.window()))
        return QStringLiteral("the window was not shown");
    // The first frame of a size is Qt's to paint, from the event loop.
    for (int i = 0; i < 3; ++i)
        plot.tick();
    if (QTest::qWaitFor([&] { return plot.difference().isEmpty(); }, kFrameWaitMs) &&
        plot.view().presentsDirectly())
        return {};
    if (!plot.view().presentsDirectly())
        return QStringLiteral("the frames do not go straight to the X server");
    return plot.difference();
}

// A compact frame of `size` with the pixels of `changed` set.
QImage compactWith(QSize size, const QList<QPoint>& changed) {
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(0);
    for (const QPoint& p : changed)
        image.scanLine(p.y())[p.x()] = compact::traceBit(CpuSeries);
    return image;
}

// A window's pixels as the X server holds them.
QImage onScreen(const QWidget& widget) {
    return widget.screen()
        ->grabWindow(widget.internalWinId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QWidget* surfaceOf(QWidget* widget) {
    return widget->findChild<QWidget*>();
}

// The main window's plot as Qt's paint path draws it from the main window's options.
QImage plotAsDrawn(frmMain& main) {
    PlotView* view = parts(main).PlotArea;
    return ordinaryFrame(main.plot(), plotFrameGeometry(view->size(), view->devicePixelRatioF()),
                         view->palette().color(QPalette::Dark).rgb());
}

// A bare window of Qt's connection that Qt knows nothing of: it never paints over what the
// presenter sends, and the server keeps no background of it to clear exposed parts to.
class BareWindow {
public:
    explicit BareWindow(QSize size)
        : connection_(qApp->nativeInterface<QNativeInterface::QX11Application>()->connection()),
          size_(size) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        id_ = xcb_generate_id(connection_);
        const std::uint32_t noBackground = XCB_BACK_PIXMAP_NONE;
        xcb_create_window(
            connection_, XCB_COPY_FROM_PARENT, id_, screen->root, 0, 0,
            static_cast<std::uint16_t>(size.width()), static_cast<std::uint16_t>(size.height()), 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXMAP, &noBackground);
        xcb_map_window(connection_, id_);
        xcb_flush(connection_);
    }
    ~BareWindow() {
        xcb_destroy_window(connection_, id_);
        xcb_flush(connection_);
    }
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;

    WId id() const { return id_; }
    // What the server holds, read on the connection the frames went out on: after them.
    QImage pixels() const {
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, id_, 0, 0,
                                              static_cast<std::uint16_t>(size_.width()),
                                              static_cast<std::uint16_t>(size_.height()), ~0u),
                                nullptr);
        if (!reply)
            return {};
        QImage image(size_, QImage::Format_RGB32);
        const auto* data = xcb_get_image_data(reply);
        for (int y = 0; y < size_.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            std::memcpy(row, data + std::size_t(y) * size_.width() * 4,
                        std::size_t(size_.width()) * 4);
            for (int x = 0; x < size_.width(); ++x)
                row[x] |= 0xFF000000; // the unused byte, as the table's colours have it
        }
        std::free(reply);
        return image;
    }

private:
    xcb_connection_t* connection_;
    QSize size_;
    xcb_window_t id_ = 0;
};

// The X server as another client sees it: the properties a window has there.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(connection_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool connected() const { return connection_ && !xcb_connection_has_error(connection_); }

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    QString atomName(xcb_atom_t atom) {
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr);
        QString name;
        if (reply)
            name = QString::fromLatin1(xcb_get_atom_name_name(reply),
                                       xcb_get_atom_name_name_length(reply));
        std::free(reply);
        return name;
    }

    // The atoms a window's property of atoms holds, by name.
    QStringList atomsOf(WId window, const char* property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, static_cast<xcb_window_t>(window), atom(property),
                             XCB_ATOM_ATOM, 0, 1024),
            nullptr);
        QStringList names;
        if (reply && reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                names << atomName(atoms[i]);
        }
        std::free(reply);
        return names;
    }

    // Sets a window's state as another client would.
    void setState(WId window, const QStringList& names) {
        std::vector<xcb_atom_t> atoms;
        for (const QString& name : names)
            atoms.push_back(atom(qPrintable(name)));
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                            atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Whether a window's WM_HINTS put it in a window group.
    bool inWindowGroup(WId window) {
        constexpr std::uint32_t kWindowGroupHint = 1U << 6;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, static_cast<xcb_window_t>(window), XCB_ATOM_WM_HINTS,
                             XCB_ATOM_WM_HINTS, 0, 9),
            nullptr);
        bool grouped = false;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            grouped = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) &
                      kWindowGroupHint;
        std::free(reply);
        return grouped;
    }

private:
    xcb_connection_t* connection_;
};

} // namespace

class tst_x11screen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void screenShowsTheFrame_data();
    void screenShowsTheFrame();
    void optionChangeSendsTheWholePlot_data();
    void optionChangeSendsTheWholePlot();
    void frameAfterResize_data();
    void frameAfterResize();
    void exposeRedrawsWhatItUncovered_data();
    void exposeRedrawsWhatItUncovered();
    void movingGraphReadsBackAsItsPixels_data();
    void movingGraphReadsBackAsItsPixels();
    void refusedFrameEndsTheDirectPath();
    void screenShowsTheMovedLabels();
    void anotherClientSeesTheTicksFrame();
    void toolWindowsStayOutOfTheTaskbar_data();
    void toolWindowsStayOutOfTheTaskbar();
    void optionChangeReachesTheMainWindowsScreen_data();
    void optionChangeReachesTheMainWindowsScreen();
};

void tst_x11screen::initTestCase() {
    // Without an X display every test here would pass on Qt's paint path, testing nothing.
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "needs an X display: run through tests/support/on-xvfb.sh");
}

void tst_x11screen::screenShowsTheFrame_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("width");
    QTest::newRow("default plot") << QSize(338, 138) << 1;
    QTest::newRow("default plot, width 3") << QSize(338, 138) << 3;
    // Frames of many requests each, rows split across them.
    QTest::newRow("large, width 7") << QSize(1211, 583) << 7;
}

void tst_x11screen::screenShowsTheFrame() {
    // Frame after frame, while the graph fills and then scrolls with traces that jump and
    // wander, the window holds exactly the ordinary path's pixels: the bands sent carry every
    // change, in the right place and form.
    QFETCH(QSize, size);
    QFETCH(int, width);
    ShownPlot plot(size);
    plot.model().traces[VmemSeries].width = width;
    plot.model().traces[CpuSeries].width = width;
    QCOMPARE(startDirect(plot), QString());
    for (int tick = 0; tick < 130; ++tick) {
        QVERIFY(plot.tick());
        QVERIFY(plot.view().presentsDirectly());
        QTRY_COMPARE_WITH_TIMEOUT(plot.difference(), QString(), kFrameWaitMs);
    }
}

void tst_x11screen::optionChangeSendsTheWholePlot_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("trace colour") << 0;
    QTest::newRow("grid colour") << 1;
    QTest::newRow("background") << 2;
    QTest::newRow("trace width") << 3;
    QTest::newRow("grid hidden") << 4;
    QTest::newRow("border colour") << 5;
    QTest::newRow("grid width") << 6;
}

void tst_x11screen::optionChangeSendsTheWholePlot() {
    // A change of colour touches pixels whose compact value stays as it was: all of them
    // must go out again, not only the bands that changed.
    QFETCH(int, change);
    ShownPlot plot(QSize(338, 138));
    QCOMPARE(startDirect(plot), QString());
    for (int tick = 0; tick < 20; ++tick)
        plot.tick();
    PlotModel& model = plot.model();
    switch (change) {
    case 0:
        model.traces[CpuSeries].colour = 0x00FF00FF;
        break;
    case 1:
        model.gridColour = 0x00203040;
        break;
    case 2:
        model.background = 0x00100008;
        break;
    case 3:
        model.traces[PmemSeries].width = 6;
        break;
    case 4:
        model.gridVisible = false;
        break;
    case 5: {
        QPalette palette = plot.view().palette();
        palette.setColor(QPalette::Dark, QColor(0x30, 0x60, 0x90));
        plot.view().setPalette(palette);
        break;
    }
    case 6:
        model.gridWidth = 4;
        break;
    }
    // As an option is applied: a frame from the event loop, then ticks.
    plot.view().scheduleRepaint();
    const auto expected = [&] {
        const FrameGeometry g = plotFrameGeometry(plot.view().size(), 1);
        return ordinaryFrame(model, g, plot.view().palette().color(QPalette::Dark).rgb());
    };
    QTRY_COMPARE(firstDifference(plot.onScreen(), expected()), QString());
    QVERIFY(plot.view().presentsDirectly());
    for (int tick = 0; tick < 5; ++tick) {
        plot.tick();
        QTRY_COMPARE_WITH_TIMEOUT(firstDifference(plot.onScreen(), expected()), QString(),
                                  kFrameWaitMs);
    }
}

void tst_x11screen::frameAfterResize_data() {
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("larger") << QSize(338, 138) << QSize(700, 300);
    QTest::newRow("smaller") << QSize(700, 300) << QSize(338, 138);
    QTest::newRow("narrower, taller") << QSize(338, 138) << QSize(201, 250);
}

void tst_x11screen::frameAfterResize() {
    // A frame of a new size is not sent as changes to the old one: the window shows the
    // frame of its new size, and the frames after it go straight to it again.
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    ShownPlot plot(from);
    QCOMPARE(startDirect(plot), QString());
    for (int tick = 0; tick < 10; ++tick)
        plot.tick();
    plot.resize(to);
    plot.tick();
    QTRY_COMPARE(plot.onScreen().size(), to);
    QTRY_COMPARE(plot.difference(), QString());
    for (int tick = 0; tick < 20; ++tick) {
        plot.tick();
        QTRY_COMPARE_WITH_TIMEOUT(plot.difference(), QString(), kFrameWaitMs);
    }
    QVERIFY(plot.view().presentsDirectly());
}

void tst_x11screen::exposeRedrawsWhatItUncovered_data() {
    QTest::addColumn<QRect>("covered"); // in the plot's pixels
    QTest::newRow("the whole plot") << QRect(0, 0, 338, 138);
    QTest::newRow("a part inside") << QRect(180, 30, 120, 60);
    QTest::newRow("across an edge") << QRect(300, 100, 100, 100);
}

void tst_x11screen::exposeRedrawsWhatItUncovered() {
    // A window laid over the plot and taken away again exposes it, and Qt repaints it: the
    // frame the screen showed, not what Qt last drew itself, many frames before.
    QFETCH(QRect, covered);
    ShownPlot plot(QSize(338, 138));
    QCOMPARE(startDirect(plot), QString());
    // Traces across most of the plot, none of them where Qt last drew them.
    for (int tick = 0; tick < 70; ++tick)
        plot.tick();
    QTRY_COMPARE_WITH_TIMEOUT(plot.difference(), QString(), kFrameWaitMs);

    QWidget cover(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    QPalette red = cover.palette();
    red.setColor(QPalette::Window, Qt::red);
    cover.setPalette(red);
    cover.setAutoFillBackground(true);
    cover.setGeometry(QRect(plot.surface()->mapToGlobal(covered.topLeft()), covered.size()));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY(!plot.difference().isEmpty()); // it did cover the plot
    cover.hide();
    QTRY_COMPARE(plot.difference(), QString());
    for (int tick = 0; tick < 5; ++tick) {
        plot.tick();
        QTRY_COMPARE_WITH_TIMEOUT(plot.difference(), QString(), kFrameWaitMs);
    }
}

void tst_x11screen::movingGraphReadsBackAsItsPixels_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<ColorValue>("background");
    QTest::addColumn<bool>("orTable"); // false: a table that no OR of layers gives
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("form");
    // Colours whose bits overlap: a trace adds to the background only some of its bits, and
    // different ones over the grid.
    const ColorValue grey = 0x00808080;
    const int layers = int(X11Presenter::Form::Layers);
    const int pixels = int(X11Presenter::Form::Pixels);
    const int cheaper = int(X11Presenter::Form::Cheaper);
    QTest::newRow("default size, as layers")
        << QSize(338, 138) << 1 << true << grey << true << 130 << layers;
    QTest::newRow("default size, as 32-bit pixels")
        << QSize(338, 138) << 1 << true << grey << true << 60 << pixels;
    QTest::newRow("default size, the cheaper form")
        << QSize(338, 138) << 1 << true << grey << true << 60 << cheaper;
    QTest::newRow("default size, black, as layers")
        << QSize(338, 138) << 2 << true << 0u << true << 40 << layers;
    QTest::newRow("odd size, no grid, width 3, as layers")
        << QSize(201, 97) << 3 << false << grey << true << 60 << layers;
    QTest::newRow("narrow, width 5, as layers")
        << QSize(37, 250) << 5 << true << grey << true << 40 << layers;
    QTest::newRow("large, width 2")
        << QSize(1211, 583) << 2 << true << grey << true << 30 << cheaper;
    QTest::newRow("larger than a request")
        << QSize(1835, 1012) << 1 << true << grey << true << 8 << cheaper;
    QTest::newRow("table no OR gives")
        << QSize(338, 138) << 1 << true << grey << false << 30 << layers;
}

void tst_x11screen::movingGraphReadsBackAsItsPixels() {
    // Frame after frame of a moving graph, sent as its bands, the window holds exactly the
    // compact frame's pixels through the table, whatever form the bands went in.
    QFETCH(QSize, size);
    QFETCH(int, width);
    QFETCH(bool, grid);
    QFETCH(ColorValue, background);
    QFETCH(bool, orTable);
    QFETCH(int, frames);
    QFETCH(int, form);
    BareWindow window(size);
    std::unique_ptr<X11Presenter> presenter = X11Presenter::create(window.id());
    QVERIFY(presenter);
    presenter->setForm(X11Presenter::Form(form));

    PlotModel model;
    const PlotScale scale = scaleFor(size);
    LayOutGrid(model, scale, size.width() * twips::perPixel(), size.height() * twips::perPixel());
    model.gridVisible = grid;
    model.gridColour = 0x00404040;
    model.background = background;
    model.traces[CpuSeries].colour = 0x000000FF;
    model.traces[VmemSeries].colour = 0x0000FF80;
    model.traces[PmemSeries].colour = 0x00C08000;
    for (Trace& trace : model.traces)
        trace.width = width;
    ColourTable table = compactColourTable(model, 0xFF3060A0);
    if (!orTable)
        table[compact::kGrid | compact::traceBit(CpuSeries)] = 0xFF102030;
    const FrameGeometry g = plotFrameGeometry(size, 1);
    CompactFrame frame;
    // The frames each form takes, where the presenter chooses.
    int asLayers = 0, asPixels = 0;
    for (int tick = 1; tick <= frames; ++tick) {
        for (int s = 0; s < kSeriesCount; ++s)
            AdvanceSeries(model, s, s == CpuSeries ? spikyAt(tick, s) : sampleAt(tick, s), scale);
        RevealSegments(model, static_cast<std::int16_t>(std::min(tick, kSegmentCount)),
                       {true, true, true});
        frame.update(model, g);
        std::int64_t changed = 0;
        for (const QRect& band : frame.bands())
            changed += std::int64_t(band.width()) * band.height();
        ++(layersPay(changed) ? asLayers : asPixels);
        QVERIFY(presenter->put(frame.image(), table, frame.bands()));
        const QString difference = firstDifference(
            window.pixels(), compactToRgb(frame.image(), table, frame.image().rect()));
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("frame %1: %2").arg(tick).arg(difference)));
    }
    QVERIFY(!presenter->failed());
    // At the default size the first frame, the whole plot, goes as layers, and most of those
    // of one more sample as pixels: both forms meet in the same window.
    if (X11Presenter::Form(form) == X11Presenter::Form::Cheaper && size == QSize(338, 138)) {
        QVERIFY(asLayers >= 1);
        QVERIFY2(asPixels > frames / 2, qPrintable(QString::number(asPixels)));
    }
}

void tst_x11screen::refusedFrameEndsTheDirectPath() {
    // A frame the X server refuses (here: its window is gone) is reported once, on the display
    // category, and the presenter stops instead of sending more.
    QLoggingCategory::setFilterRules(QStringLiteral("corvalo.display.info=true"));
    const auto defaultRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QTest::ignoreMessage(
        QtInfoMsg, QRegularExpression(QStringLiteral(
                       "^the X server refused a frame of the plot \\(error \\d+, request \\d+\\); "
                       "the plot is drawn through Qt from now on$")));
    auto target = std::make_unique<QWidget>();
    target->resize(40, 30);
    target->show();
    QVERIFY(QTest::qWaitForWindowExposed(target.get()));
    std::unique_ptr<X11Presenter> presenter = X11Presenter::create(target->winId());
    QVERIFY(presenter);
    int failures = 0;
    presenter->setOnFailure([&failures] { ++failures; });

    QImage frame = compactWith(QSize(40, 30), {{3, 4}});
    const ColourTable table{};
    QVERIFY(presenter->put(frame, table, {frame.rect()}));
    target.reset();
    QVERIFY(presenter->put(frame, table, {frame.rect()})); // the refusal comes later
    QTRY_VERIFY(presenter->failed());
    QVERIFY(!presenter->put(frame, table, {frame.rect()}));
    QCoreApplication::processEvents();
    QCOMPARE(failures, 1);
}

void tst_x11screen::screenShowsTheMovedLabels() {
    // The trace names move past Qt's repaint: after every move the strip's window holds what
    // Qt's paint of the strip draws.
    QWidget window;
    window.setFont(windowFont());
    auto* strip = new TraceLabelStrip(&window);
    strip->setFont(arialFont(7.5));
    strip->setGeometry(10, 10, 40, 143);
    const std::array<QColor, kSeriesCount> colours{Qt::red, Qt::green, QColor(0x40, 0x80, 0xff)};
    for (int s = 0; s < kSeriesCount; ++s) {
        strip->setText(s, QStringLiteral("<-S%1").arg(s));
        strip->setColour(s, colours[s]);
        strip->setTop(s, 20 + 40 * s);
    }
    window.resize(60, 170);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* surface = strip->findChild<QWidget*>();
    QVERIFY(surface && surface->internalWinId());
    const auto onScreen = [&] {
        return window.screen()
            ->grabWindow(surface->internalWinId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto painted = [&] {
        return strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QTRY_COMPARE(firstDifference(onScreen(), painted()), QString());

    // Each change reaches the screen before the event loop runs again: Qt, which paints only
    // from there, had no part in it. The screen is read through Qt's connection, after every
    // request the strip wrote to it.
    const std::array<std::array<int, kSeriesCount>, 5> moves{
        {{22, 60, 100}, {5, 61, 129}, {70, 90, 110}, {0, 20, 40}, {-4, 130, 140}}};
    for (const auto& tops : moves) {
        strip->setTops(tops);
        QVERIFY(strip->presentsDirectly());
        QCOMPARE(firstDifference(onScreen(), painted()), QString());
    }
    strip->setShown(PmemSeries, false);
    strip->setColour(CpuSeries, Qt::yellow);
    strip->setBackground(QColor(0x10, 0x20, 0x30));
    QCOMPARE(firstDifference(onScreen(), painted()), QString());
}

// Another client of the X server sees a tick's frame as soon as the tick is over, with the
// program's event loop not run since: the tick wrote its requests out, and left nothing in the
// connection's buffer for a later pass of the event loop to send.
void tst_x11screen::anotherClientSeesTheTicksFrame() {
    ShownPlot plot(QSize(338, 138));
    const QString started = startDirect(plot);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    QVERIFY(other && !xcb_connection_has_error(other));
    const auto closeOther = qScopeGuard([other] { xcb_disconnect(other); });
    const auto window = static_cast<xcb_window_t>(plot.surface()->internalWinId());
    auto seenByOther = [&] {
        const QSize size = plot.view().size();
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(other,
                                xcb_get_image(other, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              static_cast<std::uint16_t>(size.width()),
                                              static_cast<std::uint16_t>(size.height()), ~0u),
                                nullptr);
        if (!reply)
            return QImage();
        const QImage image(xcb_get_image_data(reply), size.width(), size.height(), size.width() * 4,
                           QImage::Format_RGB32);
        const QImage copy = image.copy();
        std::free(reply);
        return copy;
    };
    for (int tick = 0; tick < 5; ++tick) {
        plot.tick(false);
        // The server reads the two clients in its own order: give it a moment, without the
        // event loop, to read what was written.
        QString difference = QStringLiteral("not read back");
        for (int attempt = 0; attempt < 100 && !difference.isEmpty(); ++attempt) {
            difference = firstDifference(seenByOther(), plot.expected());
            if (!difference.isEmpty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("tick %1: %2").arg(tick).arg(difference)));
    }
}

void tst_x11screen::toolWindowsStayOutOfTheTaskbar_data() {
    QTest::addColumn<bool>("help");
    QTest::newRow("settings window") << false;
    QTest::newRow("help window") << true;
}

// The settings and help windows are tool windows with no taskbar entry of their own, outside
// the main window's group, which a window manager would keep in the main window's layer; the
// main window has its entry. Each showing maps a tool window anew, and a window manager drops
// or keeps what it likes of the state of a withdrawn window: the next showing asks again, and
// adds to what the state holds.
void tst_x11screen::toolWindowsStayOutOfTheTaskbar() {
    QFETCH(bool, help);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    OtherClient x;
    QVERIFY(x.connected());
    const auto show = [&]() -> QWidget& {
        if (help) {
            main.Command2_Click();
            return *main.existingHelpWindow();
        }
        return f.showSettings();
    };
    QStringList left;
    for (int showing = 0; showing < 2; ++showing) {
        QWidget& window = show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(
            x.atomsOf(window.winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"),
            kFrameWaitMs);
        for (const QString& state : left)
            QVERIFY2(x.atomsOf(window.winId(), "_NET_WM_STATE").contains(state), qPrintable(state));
        QCOMPARE(x.atomsOf(window.winId(), "_NET_WM_WINDOW_TYPE"),
                 QStringList{"_NET_WM_WINDOW_TYPE_UTILITY"});
        QVERIFY(!x.inWindowGroup(window.winId()));
        window.hide();
        QVERIFY(!window.isVisible());
        left = {QStringLiteral("_NET_WM_STATE_STICKY")};
        x.setState(window.winId(), left);
    }
    QVERIFY(!x.atomsOf(main.winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));
}

void tst_x11screen::optionChangeReachesTheMainWindowsScreen_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("CPU colour") << "CPU colour";
    QTest::newRow("grid colour") << "grid colour";
    QTest::newRow("background") << "background";
    QTest::newRow("CPU width") << "CPU width";
    QTest::newRow("grid width") << "grid width";
    QTest::newRow("grid hidden") << "grid hidden";
    QTest::newRow("Pmem hidden") << "Pmem hidden";
}

// An option changed in the settings window reaches the main window's screen without waiting
// for the next tick, which at a long period may be seconds away: the plot and the trace names
// on the X server are drawn with it.
void tst_x11screen::optionChangeReachesTheMainWindowsScreen() {
    QFETCH(QString, change);
    MainWindowFixture f;
    frmMain& main = f.startShown();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    f.platform.memory.physical = {4LL << 30, 1LL << 30};
    parts(main).LastCpuUsage = 40;
    f.ticks(30);
    QWidget* plot = surfaceOf(parts(main).PlotArea);
    QWidget* strip = surfaceOf(parts(main).Picture1);
    QTRY_COMPARE_WITH_TIMEOUT(firstDifference(onScreen(*plot), plotAsDrawn(main)), QString(),
                              kFrameWaitMs);

    frmSettings& s = f.showSettings();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    f.colourAnswer = 0x00FF00FF;
    const auto click = [](QWidget* swatch) {
        QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
    };
    const QImage before = onScreen(*plot);
    if (change == "CPU colour")
        click(s.Swatch1);
    else if (change == "grid colour")
        click(s.Swatch4);
    else if (change == "background")
        click(s.Swatch5);
    else if (change == "CPU width")
        s.Text1->setText(QStringLiteral("5"));
    else if (change == "grid width")
        s.Text4->setText(QStringLiteral("4"));
    else if (change == "grid hidden")
        s.Check2->setChecked(false);
    else
        s.DisplayData[PmemSeries]->setChecked(false);

    QTRY_COMPARE_WITH_TIMEOUT(firstDifference(onScreen(*plot), plotAsDrawn(main)), QString(),
                              kFrameWaitMs);
    QVERIFY(onScreen(*plot) != before);
    // The trace names: what the strip's paint draws, on the plot's background, and only those
    // of the traces shown.
    QTRY_COMPARE_WITH_TIMEOUT(
        firstDifference(onScreen(*strip), parts(main).Picture1->grab().toImage().convertToFormat(
                                              QImage::Format_RGB32)),
        QString(), kFrameWaitMs);
    const QImage names = onScreen(*strip);
    QCOMPARE(QColor(names.pixel(names.width() - 1, names.height() - 1)),
             toQColor(main.plot().background));
    const QRect pmem = parts(main).Picture1->labelRect(PmemSeries);
    const bool pmemShown = change != "Pmem hidden";
    bool inked = false;
    for (int y = pmem.top(); y <= pmem.bottom(); ++y)
        for (int x = pmem.left(); x <= pmem.right(); ++x)
            inked = inked || QColor(names.pixel(x, y)) != toQColor(main.plot().background);
    QCOMPARE(inked, pmemShown);
}

QTEST_MAIN(tst_x11screen)
#include "tst_x11screen.moc"
