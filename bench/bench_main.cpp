// Measures the program's own work on the paths that run many times a second: the sampling
// tick, the plot's repaint, and the two /proc reads. Run: build/bench/corvalo_bench
// (QT_QPA_PLATFORM=offscreen when there is no display).

#include "app/frmMain.h"
#include "platform/LinuxPlatform.h"
#include "probes/clsCPUUsageNT.h"
#include "settings/SettingsStore.h"
#include "ui/Twips.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace corvalo;

class bench_corvalo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void samplingTick();
    void repaint_data();
    void repaint();
    void renderOnly();
    void cpuReading();
    void memoryRead();

private:
    QTemporaryDir dir_;
    std::unique_ptr<LinuxPlatform> platform_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<frmMain> main_;
};

void bench_corvalo::initTestCase() {
    platform_ = std::make_unique<LinuxPlatform>();
    store_ = std::make_unique<SettingsStore>(dir_.filePath(QStringLiteral("Corvalo.conf")));
    main_ = std::make_unique<frmMain>(*platform_, *store_);
    main_->setProcessEnder([] {});
    main_->Form_Load();
    main_->Timer1.stop();
    main_->tmrRefresh.stop();
    main_->show();
    // A full graph: every segment of all three traces visible.
    for (int i = 0; i < 120; ++i)
        main_->Timer1_Timer();
}

void bench_corvalo::cleanupTestCase() {
    main_.reset();
    store_.reset();
}

void bench_corvalo::samplingTick() {
    QBENCHMARK {
        main_->Timer1_Timer();
    }
}

void bench_corvalo::repaint_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("default window") << QSize();
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void bench_corvalo::repaint() {
    QFETCH(QSize, size);
    PlotView& plot = *main_->PlotArea;
    const QSize original = plot.size();
    if (size.isValid())
        main_->setPlacement({0, 0, static_cast<float>(twips::fromPixels(size.width())),
                             static_cast<float>(twips::fromPixels(size.height()))});
    main_->Timer1_Timer(); // lay the traces out at the new scale
    QImage target(plot.size(), QImage::Format_RGB32);
    QBENCHMARK {
        plot.renderFrame();
        QPainter painter(&target);
        plot.paintPlot(painter);
    }
    if (size.isValid())
        main_->setPlacement({100, 50, 6345, 3075});
    Q_UNUSED(original);
}

void bench_corvalo::renderOnly() {
    PlotView& plot = *main_->PlotArea;
    QBENCHMARK {
        plot.renderFrame();
    }
}

void bench_corvalo::cpuReading() {
    clsCPUUsageNT meter(*platform_);
    meter.Initialize();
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
