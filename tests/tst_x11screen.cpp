#include "graph/CompactFrame.h"
#include "graph/PlotRender.h"
#include "graph/PlotView.h"
#include "graph/SampleValues.h"
#include "graph/TraceLabelStrip.h"
#include "graph/X11Present.h"
#include "support/PlotFrames.h"
#include "ui/Fonts.h"
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

// What reaches an X display: the plot's frames go to its window past Qt, and the window's
// pixels, read back from the X server, must be the ordinary path's frame after every tick, an
// option change, a resize and an expose. These run on a private X server (on-xvfb.sh) and
// fail, not skip, without one.

using namespace corvalo;
using namespace corvalo::test;

namespace {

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
    if (QTest::qWaitFor([&] { return plot.difference().isEmpty(); }, 2000) &&
        plot.view().presentsDirectly())
        return {};
    if (!plot.view().presentsDirectly())
        return QStringLiteral("the frames do not go straight to the X server");
    return plot.difference();
}

// Counts the paints Qt makes of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A compact frame of `size` with the pixels of `changed` set.
QImage compactWith(QSize size, const QList<QPoint>& changed) {
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(0);
    for (const QPoint& p : changed)
        image.scanLine(p.y())[p.x()] = compact::traceBit(CpuSeries);
    return image;
}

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
    void refusedFrameEndsTheDirectPath();
    void screenShowsTheMovedLabels();
    void anotherClientSeesTheTicksFrame();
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
        QCOMPARE(plot.difference(), QString());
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
        QCOMPARE(firstDifference(plot.onScreen(), expected()), QString());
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
        QCOMPARE(plot.difference(), QString());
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
    QCOMPARE(plot.difference(), QString());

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
        QCOMPARE(plot.difference(), QString());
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
    // Qt's paint of the strip draws, and Qt painted nothing for it.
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

    PaintCounter counter;
    surface->installEventFilter(&counter);
    const std::array<std::array<int, kSeriesCount>, 5> moves{
        {{22, 60, 100}, {5, 61, 129}, {70, 90, 110}, {0, 20, 40}, {-4, 130, 140}}};
    for (const auto& tops : moves) {
        strip->setTops(tops);
        QCoreApplication::processEvents();
        QVERIFY(strip->presentsDirectly());
        const QImage shown = onScreen();
        QCOMPARE(counter.paints, 0);
        QCOMPARE(firstDifference(shown, painted()), QString());
        counter.paints = 0; // grab() paints
    }
    strip->setShown(PmemSeries, false);
    strip->setColour(CpuSeries, Qt::yellow);
    strip->setBackground(QColor(0x10, 0x20, 0x30));
    QCoreApplication::processEvents();
    const QImage shown = onScreen();
    QCOMPARE(counter.paints, 0);
    QCOMPARE(firstDifference(shown, painted()), QString());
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

QTEST_MAIN(tst_x11screen)
#include "tst_x11screen.moc"
