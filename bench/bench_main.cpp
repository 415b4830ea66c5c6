// Measures the program's own work on the paths that run many times a second: the sampling
// tick, the plot's frame on both paths, and the two /proc reads. Run: build/bench/corvalo_bench
// (QT_QPA_PLATFORM=offscreen when there is no display; on an X display the tick includes
// putting the frame on the screen).
//
// A program that samples once a second meets cold caches and figures that moved, not the
// warm loop that QBENCHMARK repeats; the tick is therefore timed one call at a time, after
// the caches were flushed by a walk over a large buffer, with new figures every time, and the
// median of their CPU time is reported.

#include "app/frmMain.h"
#include "graph/CompactFrame.h"
#include "graph/PlotRender.h"
#include "graph/SampleValues.h"
#include "platform/LinuxPlatform.h"
#include "probes/clsCPUUsageNT.h"
#include "settings/SettingsStore.h"
#include "ui/Twips.h"

#include "../tests/support/MainWindowParts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

using namespace corvalo;
using corvalo::test::parts;

namespace {

// Larger than the last-level cache of any machine this runs on.
std::vector<std::uint64_t>& evictionBuffer() {
    static std::vector<std::uint64_t> buffer(64u << 17, 1); // 64 MiB
    return buffer;
}

volatile std::uint64_t evictionSum = 0;

void evictCaches() {
    std::uint64_t sum = 0;
    auto& buffer = evictionBuffer();
    for (std::size_t i = 0; i < buffer.size(); i += 8) // one read a cache line
        sum += buffer[i]++;
    evictionSum = sum;
}

qint64 threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The median of the calls' CPU time (not wall time: what the X server does meanwhile is
// process-cpu.sh's to measure).
template <typename Work> qreal coldMedianNanoseconds(int rounds, Work work) {
    std::vector<qint64> times;
    for (int i = 0; i < rounds; ++i) {
        evictCaches();
        const qint64 start = threadCpuNanoseconds();
        work(i);
        times.push_back(threadCpuNanoseconds() - start);
    }
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return static_cast<qreal>(times[rounds / 2]);
}

// A CPU figure that wanders as a working machine's does: a slow swell with some jitter.
std::int32_t wanderingPercent(int i) {
    return static_cast<std::int32_t>(30 + 15 * std::sin(i * 0.21) + 5 * std::sin(i * 1.7));
}

PlotModel fullModel(QSize logical, int widths) {
    PlotModel model;
    const double width = logical.width() * twips::perPixel();
    const double height = logical.height() * twips::perPixel();
    const PlotScale scale = plotScaleFor(width, height);
    LayOutGrid(model, scale, width, height);
    for (Trace& trace : model.traces)
        trace.width = widths;
    for (int i = 0; i < kHistoryLength; ++i)
        for (int s = 0; s < kSeriesCount; ++s)
            AdvanceSeries(model, s, s == 0 ? cpuFreeFraction(wanderingPercent(i)) : 0.4 + 0.01 * s,
                          scale);
    return model;
}

} // namespace

class bench_corvalo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void samplingTick();
    void frame_data();
    void frame();
    void presentOnScreen();
    void cpuReading_data();
    void cpuReading();
    void memoryRead();

private:
    QTemporaryDir dir_;
    std::unique_ptr<LinuxPlatform> platform_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<frmMain> main_;
};

void bench_corvalo::initTestCase() {
    // The machine the program would read: a tree named by CORVALO_PROC_ROOT, or /proc.
    platform_ = std::make_unique<LinuxPlatform>(LinuxPlatform::procRootFromEnvironment());
    store_ = std::make_unique<SettingsStore>(dir_.filePath(QStringLiteral("Corvalo.conf")));
    main_ = std::make_unique<frmMain>(*platform_, *store_);
    main_->setProcessEnder([] {});
    main_->Form_Load();
    parts(*main_).Timer1.stop();
    parts(*main_).tmrRefresh.stop();
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    // A full graph: every segment of all three traces visible.
    for (int i = 0; i < 120; ++i)
        main_->Timer1_Timer();
    QCoreApplication::processEvents();
    qInfo("plot frames go %s", parts(*main_).PlotArea->presentsDirectly()
                                   ? "straight to the X server"
                                   : "through Qt's paint path");
}

void bench_corvalo::cleanupTestCase() {
    main_.reset();
    store_.reset();
}

void bench_corvalo::samplingTick() {
    // Cold, at the default period, with the event loop run between ticks as the program does.
    const qreal median = coldMedianNanoseconds(200, [this](int i) {
        parts(*main_).LastCpuUsage = wanderingPercent(i);
        main_->Timer1_Timer();
        QCoreApplication::processEvents();
    });
    QTest::setBenchmarkResult(median, QTest::WalltimeNanoseconds);
}

namespace {
enum class FramePath { Ordinary, Compact };
} // namespace

void bench_corvalo::frame_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("path");
    QTest::addColumn<bool>("jumping");
    for (const QSize size : {QSize(338, 138), QSize(1835, 1012), QSize(7595, 4252)}) {
        for (const bool jumping : {false, true}) {
            const QByteArray name = QByteArray::number(size.width()) + "x" +
                                    QByteArray::number(size.height()) +
                                    (jumping ? " CPU 0/100 %" : "");
            QTest::newRow(name + " ordinary: whole frame in 32 bits")
                << size << int(FramePath::Ordinary) << jumping;
            QTest::newRow(name + " compact, its bands in pixels")
                << size << int(FramePath::Compact) << jumping;
        }
    }
}

void bench_corvalo::frame() {
    // What one frame costs the program after one more sample, without the X server's part.
    // A CPU figure that jumps from 0 to 100 % every sample costs the bands the most.
    QFETCH(QSize, size);
    QFETCH(int, path);
    QFETCH(bool, jumping);
    PlotModel model = fullModel(size, 1);
    const PlotScale scale =
        plotScaleFor(size.width() * twips::perPixel(), size.height() * twips::perPixel());
    const FrameGeometry g = plotFrameGeometry(size, 1.0);
    CompactFrame frame;
    frame.update(model, g);
    QImage rgb;
    std::vector<std::uint32_t> pixels;
    const ColourTable table = compactColourTable(model, 0xFFA0A0A0);
    int i = 0;
    const qreal median = coldMedianNanoseconds(60, [&](int) {
        ++i;
        const double cpu = jumping ? (i % 2) : cpuFreeFraction(wanderingPercent(i));
        for (int s = 0; s < kSeriesCount; ++s)
            AdvanceSeries(model, s, s == 0 ? cpu : 0.4 + 0.002 * (i % 7), scale);
        if (path == int(FramePath::Ordinary)) {
            renderPlot(model, g, 0xFFA0A0A0, rgb);
            return;
        }
        frame.update(model, g);
        for (const QRect& r : frame.bands()) {
            pixels.resize(static_cast<std::size_t>(r.width()) * r.height());
            compactToRgb(frame.image(), table, r, pixels.data());
        }
    });
    QTest::setBenchmarkResult(median, QTest::WalltimeNanoseconds);
}

void bench_corvalo::presentOnScreen() {
    // The plot's own part of a tick on an X display: the frame drawn and its changed bands
    // sent, cold, after one more sample. The X server's part is process-cpu.sh's to measure.
    PlotView& plot = *parts(*main_).PlotArea;
    if (!plot.presentsDirectly())
        QSKIP("frames go straight to the screen only on an X display");
    const PlotScale scale = main_->scale();
    const qreal median = coldMedianNanoseconds(200, [&](int i) {
        AdvanceSeries(plot.model(), CpuSeries, cpuFreeFraction(wanderingPercent(i)), scale);
        plot.presentOnTick(1000);
    });
    QTest::setBenchmarkResult(median, QTest::WalltimeNanoseconds);
}

namespace {

// A /proc tree whose stat lists `processors` processors, laid out as the kernel's: counters of
// a machine up for some weeks, then the long interrupt line and the rest.
void writeStatTree(const QString& root, int processors) {
    QFile file(root + QStringLiteral("/stat"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray text = "cpu  " + QByteArray::number(2345678LL * processors) + " 1234 " +
                      QByteArray::number(1234567LL * processors) + ' ' +
                      QByteArray::number(98765432LL * processors) + " 123456 0 23456 0 0 0\n";
    for (int i = 0; i < processors; ++i)
        text += "cpu" + QByteArray::number(i) + ' ' + QByteArray::number(2345678 + i) +
                " 12 1234567 98765432 1234 0 234 0 0 0\n";
    text += "intr 123456789" + QByteArray(" 0").repeated(1200) + "\nctxt 987654321\n";
    text += "btime 1790000000\nprocesses 123456\nprocs_running 2\nprocs_blocked 0\n";
    text += "softirq 1 2 3 4 5 6 7 8 9 10 11\n";
    QCOMPARE(file.write(text), qint64(text.size()));
}

} // namespace

void bench_corvalo::cpuReading_data() {
    QTest::addColumn<int>("processors");
    QTest::newRow("this machine") << 0;
    for (const int processors : {1, 16, 256, 1024})
        QTest::newRow(QByteArray::number(processors) +
                      (processors == 1 ? " processor" : " processors"))
            << processors;
}

void bench_corvalo::cpuReading() {
    QFETCH(int, processors);
    QTemporaryDir tree;
    std::unique_ptr<LinuxPlatform> generated;
    if (processors > 0) {
        writeStatTree(tree.path(), processors);
        generated = std::make_unique<LinuxPlatform>(tree.path().toStdString());
    }
    Platform& platform = generated ? *generated : *platform_;
    clsCPUUsageNT meter(platform);
    meter.Initialize();
    CpuCounters counters;
    QVERIFY(platform.queryCpuCounters(counters));
    QBENCHMARK {
        meter.Query();
    }
}

void bench_corvalo::memoryRead() {
    MemoryStatus status;
    QBENCHMARK {
        platform_->readMemoryStatus(status);
    }
}

QTEST_MAIN(bench_corvalo)
#include "bench_main.moc"
