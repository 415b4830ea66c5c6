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
#include "graph/PlotView.h"
#include "graph/SampleValues.h"
#include "graph/X11Present.h"
#include "platform/LinuxPlatform.h"
#include "probes/clsCPUUsageNT.h"
#include "settings/SettingsStore.h"
#include "ui/Twips.h"

#include "../tests/support/MainWindowParts.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <sys/socket.h>
#include <vector>
#include <xcb/xcb.h>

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
    void movingFrames_data();
    void movingFrames();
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

void bench_corvalo::movingFrames_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");
    QTest::newRow("338x138") << QSize(338, 138) << 200;
    QTest::newRow("600x250") << QSize(600, 250) << 200;
    QTest::newRow("900x500") << QSize(900, 500) << 100;
    QTest::newRow("1835x1012") << QSize(1835, 1012) << 50;
    QTest::newRow("3763x2100") << QSize(3763, 2100) << 20;
}

namespace {
// What the process has written so far, to its X connection above all.
qint64 bytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar: "))
            return line.mid(7).toLongLong();
    return 0;
}

// The CPU time the X server at the other end of Qt's connection has run, in ns; 0 when not
// known.
qint64 serverCpuNanoseconds() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(xcb_get_file_descriptor(x11->connection()), SOL_SOCKET, SO_PEERCRED, &peer,
                   &length) != 0)
        return 0;
    QFile schedstat(QStringLiteral("/proc/%1/schedstat").arg(peer.pid));
    if (!schedstat.open(QIODevice::ReadOnly))
        return 0;
    return schedstat.readAll().split(' ').value(0).toLongLong();
}
} // namespace

void bench_corvalo::movingFrames() {
    // Frames of a moving graph at a plot's size, each sent whole and read by the server
    // before the next: the bytes a frame puts on the connection and the client's time for
    // it. Run under callgrind for the instructions, beside the X server's schedstat for its
    // share (the screen must hold the plot, or the server clips what it draws).
    QFETCH(QSize, size);
    QFETCH(int, frames);
    QWidget window;
    auto* plot = new PlotView(&window);
    plot->setGeometry(QRect(QPoint(0, 0), size));
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    plot->model() = fullModel(size, 1);
    const PlotScale scale =
        plotScaleFor(size.width() * twips::perPixel(), size.height() * twips::perPixel());
    int presented = 0;
    connect(plot, &PlotView::presented, this, [&presented] { ++presented; });
    const auto advance = [&](int i) {
        AdvanceSeries(plot->model(), CpuSeries, cpuFreeFraction(wanderingPercent(i)), scale);
        for (int s = 1; s < kSeriesCount; ++s)
            AdvanceSeries(plot->model(), s, 0.4 + 0.002 * ((i + s) % 7), scale);
    };
    // Past the first frames of the size, which Qt paints.
    for (int i = 0; i < 5; ++i) {
        advance(i);
        plot->presentOnTick(1000);
        QTest::qWait(40);
    }
    QVERIFY(plot->presentsDirectly());
    QVERIFY(xServerAnswers(std::chrono::seconds(5)));
    const qint64 serverBefore = serverCpuNanoseconds();
    const qint64 bytesBefore = bytesWritten();
    const int presentedBefore = presented;
    qint64 cpu = 0;
    for (int i = 0; i < frames; ++i) {
        advance(100 + i);
        const qint64 start = threadCpuNanoseconds();
        if (!plot->presentOnTick(1000))
            plot->presentPending();
        cpu += threadCpuNanoseconds() - start;
        QVERIFY(xServerAnswers(std::chrono::seconds(5)));
    }
    const int sent = presented - presentedBefore;
    QCOMPARE(sent, frames);
    const qint64 bytes = bytesWritten() - bytesBefore;
    const qint64 server = serverCpuNanoseconds() - serverBefore;
    qInfo("%dx%d: %lld bytes a frame; a frame took the client %lld us, the X server %lld us",
          size.width(), size.height(), bytes / frames, cpu / 1000 / frames, server / 1000 / frames);
    QTest::setBenchmarkResult(qreal(cpu) / frames, QTest::WalltimeNanoseconds);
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
