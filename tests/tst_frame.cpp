#include "graph/CompactFrame.h"
#include "graph/PlotView.h"
#include "graph/SampleValues.h"
#include "support/PlotFrames.h"
#include "ui/Twips.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace corvalo;

namespace {

// The scale a layout gives a plot of this many pixels.
PlotScale scaleFor(QSize logical) {
    const double width = logical.width() * twips::perPixel();
    const double height = logical.height() * twips::perPixel();
    const auto xScale = static_cast<float>(width / 5055),
               yScale = static_cast<float>(height / 2055);
    return {height, xScale, yScale, 200 * xScale, 200 * yScale};
}

// A plot of this size with its grid laid out, no trace shown yet, every trace this wide.
PlotModel gridOnlyModel(QSize size, const PlotScale& scale, int width) {
    PlotModel model;
    HideAllTraces(model);
    LayOutGrid(model, scale, size.width() * twips::perPixel(), size.height() * twips::perPixel());
    for (Trace& trace : model.traces)
        trace.width = width;
    return model;
}

enum class Cpu { Wandering, Jumping };

double sampleAt(int tick, int series, Cpu cpu) {
    if (series == CpuSeries && cpu == Cpu::Jumping)
        return tick % 2;
    if (series == VmemSeries) // flat for a while: lines drawn again where they were
        return tick < 12 ? 0.5 : 0.5 + 0.03 * std::sin(tick);
    return std::fmod(0.13 + 0.37 * tick * (series + 1) + 0.05 * series, 1.0);
}

QString firstDifference(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.constScanLine(y)[x] != b.constScanLine(y)[x])
                return QStringLiteral("(%1, %2)").arg(x).arg(y);
    return {};
}

// What the process holds of its own, in kB.
qint64 privateKilobytes() {
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 sum = 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("Private_Dirty:") || line.startsWith("Private_Clean:"))
            sum += line.simplified().split(' ').value(1).toLongLong();
    return sum;
}

void* volatile kept = nullptr;

bool overlap(const std::vector<QRect>& rects, QSize size) {
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(size.width()) * size.height());
    for (const QRect& r : rects)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (covered[static_cast<std::size_t>(y) * size.width() + x]++)
                    return true;
    return false;
}

} // namespace

class tst_frame : public QObject {
    Q_OBJECT
private slots:
    void tickIsAFrame_data();
    void tickIsAFrame();
    void ticksPresentAtMostOneFrameAnInterval_data();
    void ticksPresentAtMostOneFrameAnInterval();
    void bandsCarryEveryChange_data();
    void bandsCarryEveryChange();
    void frameIsTheOneBegunAfresh_data();
    void frameIsTheOneBegunAfresh();
    void largeFrameGoesBackWhenSmaller();
};

void tst_frame::tickIsAFrame_data() {
    QTest::addColumn<int>("sinceLast"); // ms since the last frame; -1 before the first
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("presents");
    constexpr int kInterval = PlotView::kFrameIntervalMs;
    QTest::newRow("the first tick") << -1 << 1 << true;
    QTest::newRow("period of the interval, a tick a little early")
        << kInterval - 1 << kInterval << true;
    QTest::newRow("shorter period, too soon") << kInterval - 1 << kInterval - 1 << false;
    QTest::newRow("shorter period, an interval on") << kInterval << kInterval - 1 << true;
    QTest::newRow("long period, at once") << 0 << 1000 << true;
}

void tst_frame::tickIsAFrame() {
    QFETCH(int, sinceLast);
    QFETCH(int, period);
    QTEST(corvalo::tickPresents(sinceLast, period, PlotView::kFrameIntervalMs), "presents");
}

void tst_frame::ticksPresentAtMostOneFrameAnInterval_data() {
    QTest::addColumn<int>("periodMs");
    for (const int period : {1, 10, 16, 17, 20, 25, 32, 33, 100, 1000})
        QTest::addRow("%d ms", period) << period;
}

// Ticks of a steady period over ten seconds: the frames they present are never closer than
// the interval (when the ticks are), and a frame held back is presented by a later tick.
void tst_frame::ticksPresentAtMostOneFrameAnInterval() {
    QFETCH(int, periodMs);
    constexpr int kInterval = PlotView::kFrameIntervalMs;
    constexpr qint64 kSpanMs = 10'000;
    qint64 last = -1, closest = kSpanMs;
    int frames = 0, heldInARow = 0, mostHeld = 0;
    for (qint64 now = 0; now <= kSpanMs; now += periodMs) {
        if (tickPresents(last < 0 ? -1 : now - last, periodMs, kInterval)) {
            if (last >= 0)
                closest = std::min(closest, now - last);
            last = now;
            ++frames;
            heldInARow = 0;
        } else {
            mostHeld = std::max(mostHeld, ++heldInARow);
        }
    }
    QVERIFY2(closest >= std::min(periodMs, kInterval), qPrintable(QString::number(closest)));
    QVERIFY(frames <= kSpanMs / std::max(periodMs, kInterval) + 1);
    // Held back only as long as it takes to reach the interval.
    QVERIFY(mostHeld <= (kInterval - 1) / periodMs);
    if (periodMs >= kInterval)
        QCOMPARE(frames, static_cast<int>(kSpanMs / periodMs) + 1);
}

void tst_frame::bandsCarryEveryChange_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<Cpu>("cpu");
    QTest::addColumn<int>("heldEvery"); // every n-th frame is not sent, but merged into the next
    QTest::newRow("default plot") << QSize(338, 138) << 1 << 1.0 << Cpu::Wandering << 0;
    QTest::newRow("width 5 at 1.5") << QSize(338, 138) << 5 << 1.5 << Cpu::Wandering << 3;
    QTest::newRow("width 20 at 2") << QSize(338, 138) << 20 << 2.0 << Cpu::Jumping << 2;
    QTest::newRow("large, jumping") << QSize(1211, 583) << 3 << 1.0 << Cpu::Jumping << 0;
    QTest::newRow("large, held") << QSize(1211, 583) << 1 << 1.5 << Cpu::Wandering << 2;
    QTest::newRow("very wide, width 20") << QSize(3600, 400) << 20 << 1.0 << Cpu::Jumping << 4;
    QTest::newRow("flat, width 7 at 1.25") << QSize(3000, 300) << 7 << 1.25 << Cpu::Wandering << 0;
    QTest::newRow("tall, width 1") << QSize(300, 1400) << 1 << 1.0 << Cpu::Jumping << 3;
    QTest::newRow("tiny") << QSize(7, 5) << 2 << 1.0 << Cpu::Wandering << 2;
}

// What the screen shows, the pixels of the bands copied in frame after frame (or, for a frame
// held back, of its bands and the next one's together), is the frame as drawn; and no pixel
// is sent twice in a frame.
void tst_frame::bandsCarryEveryChange() {
    QFETCH(QSize, size);
    QFETCH(int, width);
    QFETCH(double, ratio);
    QFETCH(Cpu, cpu);
    QFETCH(int, heldEvery);

    const PlotScale scale = scaleFor(size);
    PlotModel model = gridOnlyModel(size, scale, width);
    const FrameGeometry g = plotFrameGeometry(size, ratio);

    CompactFrame frame;
    QImage screen;
    FrameBands held;
    bool anyHeld = false;
    for (int tick = 1; tick <= 30; ++tick) {
        for (int s = 0; s < kSeriesCount; ++s)
            AdvanceSeries(model, s, sampleAt(tick, s, cpu), scale);
        RevealSegments(model, static_cast<std::int16_t>(tick), {true, true, true});
        if (tick == 20)
            SetTraceSegmentsVisible(model, PmemSeries, false, static_cast<std::int16_t>(tick));
        frame.update(model, g);
        if (screen.isNull()) {
            QCOMPARE(frame.bands(), std::vector<QRect>{frame.image().rect()});
            screen = frame.image().copy();
            continue;
        }
        std::vector<QRect> bands = frame.bands();
        QVERIFY(!overlap(bands, frame.image().size()));
        if (anyHeld || (heldEvery > 0 && tick % heldEvery == 0)) {
            for (const QRect& r : bands)
                held.addRect(r);
            anyHeld = heldEvery > 0 && tick % heldEvery == 0;
            if (anyHeld)
                continue;
            bands = held.bands();
            held.clear();
            QVERIFY(!overlap(bands, frame.image().size()));
        }
        for (const QRect& r : bands)
            test::copyRect(frame.image(), screen, r);
        QCOMPARE(firstDifference(screen, frame.image()), QString());
    }
}

void tst_frame::frameIsTheOneBegunAfresh_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<Cpu>("cpu");
    QTest::newRow("default plot") << QSize(338, 138) << 1 << 1.0 << Cpu::Wandering;
    QTest::newRow("default, jumping") << QSize(338, 138) << 1 << 1.0 << Cpu::Jumping;
    QTest::newRow("width 2 at 1.5") << QSize(338, 138) << 2 << 1.5 << Cpu::Wandering;
    QTest::newRow("large, width 5") << QSize(1211, 583) << 5 << 1.0 << Cpu::Jumping;
    QTest::newRow("large, width 1") << QSize(1211, 583) << 1 << 1.0 << Cpu::Wandering;
    QTest::newRow("width 20") << QSize(600, 300) << 20 << 1.0 << Cpu::Wandering;
    QTest::newRow("width 20, jumping at 2") << QSize(300, 200) << 20 << 2.0 << Cpu::Jumping;
    QTest::newRow("tall, width 2") << QSize(150, 900) << 2 << 1.0 << Cpu::Jumping;
    QTest::newRow("tiny, width 5") << QSize(9, 6) << 5 << 1.0 << Cpu::Wandering;
}

// A frame brought up to date tick after tick, by erasing and drawing only what moved, is the
// frame drawn afresh from the same model: while the graph fills, scrolls, and a trace is
// hidden and shown again.
void tst_frame::frameIsTheOneBegunAfresh() {
    QFETCH(QSize, size);
    QFETCH(int, width);
    QFETCH(double, ratio);
    QFETCH(Cpu, cpu);

    const PlotScale scale = scaleFor(size);
    PlotModel model = gridOnlyModel(size, scale, width);
    const FrameGeometry g = plotFrameGeometry(size, ratio);

    CompactFrame frame;
    for (int tick = 1; tick <= 300; ++tick) {
        // One trace steps now and then: its flat lines stay where they were beside the
        // steps that move.
        for (int s = 0; s < kSeriesCount; ++s)
            AdvanceSeries(model, s,
                          s == VmemSeries ? 0.3 + 0.2 * (tick / 9 % 3) : sampleAt(tick, s, cpu),
                          scale);
        RevealSegments(model, static_cast<std::int16_t>(tick), {true, true, true});
        if (tick == 150 || tick == 200)
            SetTraceSegmentsVisible(model, PmemSeries, tick == 200,
                                    static_cast<std::int16_t>(tick));
        frame.update(model, g);
        CompactFrame afresh;
        afresh.update(model, g);
        const QString difference = firstDifference(frame.image(), afresh.image());
        if (!difference.isEmpty())
            QFAIL(qPrintable(QStringLiteral("tick %1 at %2").arg(tick).arg(difference)));
    }
}

// A frame of a maximised window goes back to the system when the window becomes small again,
// also once the allocator has seen a block of that size freed (after which it takes such
// blocks from its heap, where what is freed stays the process's).
void tst_frame::largeFrameGoesBackWhenSmaller() {
    if (privateKilobytes() < 0)
        QSKIP("no /proc/self/smaps_rollup");
    constexpr std::size_t kBlock = 30u << 20;
    kept = std::malloc(kBlock);
    QVERIFY(kept);
    std::memset(kept, 1, kBlock);
    std::free(kept);
    kept = nullptr;

    PlotModel model;
    CompactFrame frame;
    const qint64 before = privateKilobytes();
    frame.update(model, plotFrameGeometry(QSize(4000, 3000), 1.0));
    QVERIFY(privateKilobytes() - before > 10'000);
    frame.update(model, plotFrameGeometry(QSize(338, 138), 1.0));
    QCOMPARE_LT(privateKilobytes() - before, 2'000);
}

QTEST_GUILESS_MAIN(tst_frame)
#include "tst_frame.moc"
