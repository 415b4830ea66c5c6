#include "graph/HoverReadout.h"
#include "support/MainWindowFixture.h"

#include "graph/PlotView.h"
#include "settings/frmSettings.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QCheckBox>

#include <QMouseEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <thread>

using namespace corvalo;
using corvalo::test::MainWindowFixture;
using corvalo::test::parts;

class tst_hoverreadout : public QObject {
    Q_OBJECT
private slots:
    void sampleUnderPointer_data();
    void sampleUnderPointer();
    void readoutText_data();
    void readoutText();
    void ageAfterAPeriodChange();
    void ageOfAHiddenSeriesIsNotTold();
    void captionGreyReadsOnTheBackground_data();
    void captionGreyReadsOnTheBackground();
    void hoverLeavesThePlotsPixelsAlone();
    void readoutTellsTheSampleUnderThePointer();
};

void tst_hoverreadout::sampleUnderPointer_data() {
    QTest::addColumn<float>("xScale");
    QTest::addColumn<double>("x");  // twips from the plot's inner left edge
    QTest::addColumn<int>("index"); // -1: none
    for (const float scale : {1.0f, 0.5f, 2.5f}) {
        const QByteArray at = QByteArray::number(scale);
        QTest::addRow("newest, scale %s", at.data()) << scale << 5000.0 * scale << 0;
        QTest::addRow("right of the newest, scale %s", at.data()) << scale << 5055.0 * scale << 0;
        QTest::addRow("one step in, scale %s", at.data()) << scale << 4950.0 * scale << 1;
        QTest::addRow("nearer the second, scale %s", at.data()) << scale << 4970.0 * scale << 1;
        QTest::addRow("nearer the first, scale %s", at.data()) << scale << 4980.0 * scale << 0;
        QTest::addRow("middle, scale %s", at.data()) << scale << 2500.0 * scale << 50;
        QTest::addRow("left edge, scale %s", at.data()) << scale << 0.0 << 100;
        QTest::addRow("on the border, scale %s", at.data()) << scale << -15.0 << 100;
    }
    QTest::newRow("before the first layout") << 0.0f << 100.0 << -1;
}

void tst_hoverreadout::sampleUnderPointer() {
    QFETCH(float, xScale);
    QFETCH(double, x);
    QFETCH(int, index);
    PlotScale scale;
    scale.xScale = xScale;
    QCOMPARE(corvalo::sampleUnderPointer(x, scale).value_or(-1), index);
}

void tst_hoverreadout::readoutText_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sampleCount");
    QTest::addColumn<bool>("vmemShown");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("stepMs");        // between two samples
    QTest::addColumn<int>("sinceNewestMs"); // from the newest sample to now
    QTest::addColumn<bool>("cpuTimed");     // whether the CPU samples have their times
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("full") << 25 << 101 << true << "en_US" << 333 << 0 << true
                          << QStringList{"8.325 s ago", "CPU 37%", "Pmem 62%", "Vmem 1%"};
    QTest::newRow("newest") << 0 << 101 << true << "en_US" << 333 << 0 << true
                            << QStringList{"0 s ago", "CPU 37%", "Pmem 62%", "Vmem 1%"};
    QTest::newRow("filling: not taken yet")
        << 25 << 10 << true << "en_US" << 333 << 0 << true
        << QStringList{"\u2014 s ago", "CPU \u2014", "Pmem \u2014", "Vmem \u2014"};
    QTest::newRow("filling: the first not taken")
        << 10 << 10 << true << "en_US" << 333 << 0 << true
        << QStringList{"\u2014 s ago", "CPU \u2014", "Pmem \u2014", "Vmem \u2014"};
    QTest::newRow("filling: taken") << 9 << 10 << true << "en_US" << 333 << 0 << true
                                    << QStringList{"2.997 s ago", "CPU 37%", "Pmem 62%", "Vmem 1%"};
    QTest::newRow("hidden Series left out") << 25 << 101 << false << "en_US" << 333 << 0 << true
                                            << QStringList{"8.325 s ago", "CPU 37%", "Pmem 62%"};
    QTest::newRow("German decimal comma")
        << 25 << 101 << true << "de_DE" << 333 << 0 << true
        << QStringList{"8,325 s ago", "CPU 37%", "Pmem 62%", "Vmem 1%"};
    // Samples taken 10 ms apart, read a second after the period became 3000 ms: the sample's
    // own age, not 35 periods of the new length (105 s).
    QTest::newRow("a second after 10 ms became 3000 ms")
        << 35 << 101 << true << "en_US" << 10 << 1000 << true
        << QStringList{"1.35 s ago", "CPU 37%", "Pmem 62%", "Vmem 1%"};
    // Ticks that stopped for an hour (a suspended machine) leave the newest sample that old; its
    // age reads as the elapsed captions do, without a group separator.
    QTest::newRow("an hour old: digits ungrouped")
        << 0 << 101 << true << "en_US" << 333 << 3'600'000 << true
        << QStringList{"3600 s ago", "CPU 37%", "Pmem 62%", "Vmem 1%"};
    // The read-out's clock read a moment before the newest sample's: no negative age.
    QTest::newRow("newest taken after the clock was read")
        << 0 << 101 << true << "en_US" << 333 << -20 << true
        << QStringList{"0 s ago", "CPU 37%", "Pmem 62%", "Vmem 1%"};
    QTest::newRow("first shown Series without a time there: the next one's")
        << 25 << 101 << true << "en_US" << 333 << 500 << false
        << QStringList{"8.825 s ago", "CPU 37%", "Pmem 62%", "Vmem 1%"};
}

void tst_hoverreadout::readoutText() {
    QFETCH(int, index);
    QFETCH(int, sampleCount);
    QFETCH(bool, vmemShown);
    QFETCH(QString, locale);
    QFETCH(int, stepMs);
    QFETCH(int, sinceNewestMs);
    QFETCH(bool, cpuTimed);
    QFETCH(QStringList, lines);
    PlotModel model;
    for (int s = 0; s < kSeriesCount; ++s)
        model.traces[s].colour = kDesignTraceColours[s];
    constexpr std::int64_t kNewestTakenAt = 1'000'000;
    for (int i = 0; i < kHistoryLength; ++i) {
        model.histories[CpuSeries][i] = 0.63;
        model.histories[PmemSeries][i] = 0.38;
        model.histories[VmemSeries][i] = 0.994;
        for (int s = 0; s < kSeriesCount; ++s)
            if (i < sampleCount && (cpuTimed || s != CpuSeries))
                model.takenAt[s][i] = kNewestTakenAt - std::int64_t(stepMs) * i;
    }
    const HoverReadout readout{
        index, kNewestTakenAt + sinceNewestMs, std::int16_t(sampleCount), {true, true, vmemShown}};
    const QString html = hoverReadoutText(readout, model, QLocale(locale));
    QTextDocument document;
    document.setHtml(html);
    QStringList shown = document.toPlainText().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(shown, lines);
    // Each Series in its trace colour, on the plot's background.
    QVERIFY(html.contains(QStringLiteral("color:#ffff00")));
    QVERIFY(html.contains(QStringLiteral("background-color:#000000")));
}

// The main window gives each sample the time of the tick that took it, and the read-out the
// time it shows: samples of a short period keep their short ages after a change to a long one.
void tst_hoverreadout::ageAfterAPeriodChange() {
    MainWindowFixture f;
    frmMain& main = f.start();
    main.SetSamplingPeriod(10);
    f.ticks(60);
    main.SetSamplingPeriod(3000);
    // A quarter of a second later on the monotonic clock, which cannot run slow: the read-out
    // must tell at least that.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    QWidget* plot = parts(main).PlotArea;
    const QPointF at(plot->width() / 2, plot->height() / 2); // about 50 samples back
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    QVERIFY(QToolTip::isVisible());
    QTextDocument document;
    document.setHtml(QToolTip::text());
    const QString first = document.toPlainText().split(u'\n', Qt::SkipEmptyParts).value(0);
    QVERIFY2(first.endsWith(QStringLiteral(" s ago")), qPrintable(first));
    bool number = false;
    const double seconds = QLocale::system().toDouble(first.chopped(6), &number);
    QVERIFY2(number, qPrintable(first));
    // Taken a moment ago; counted in periods of 3000 ms it would read 150 s.
    QVERIFY2(seconds >= 0.25 && seconds < 60, qPrintable(first));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plot, &leave);
}

// A hidden Series is not sampled, so its times stand still while the shown ones go on: the age
// comes from the shown Series only.
void tst_hoverreadout::ageOfAHiddenSeriesIsNotTold() {
    PlotModel model;
    for (int i = 0; i < kHistoryLength; ++i) {
        model.takenAt[CpuSeries][i] = 1'000 - 100 * i;
        model.takenAt[PmemSeries][i] = 61'000 - 100 * i;
    }
    const HoverReadout readout{10, 61'000, 101, {false, true, false}};
    QTextDocument document;
    document.setHtml(hoverReadoutText(readout, model, QLocale(QStringLiteral("en_US"))));
    QCOMPARE(document.toPlainText().split(u'\n', Qt::SkipEmptyParts).value(0),
             QStringLiteral("1 s ago"));
}

void tst_hoverreadout::captionGreyReadsOnTheBackground_data() {
    QTest::addColumn<quint32>("background");
    QTest::addColumn<QString>("grey");
    QTest::newRow("black") << quint32{0x000000} << "#c0c0c0";
    QTest::newRow("dark blue") << quint32{0x800000} << "#c0c0c0";
    QTest::newRow("white") << quint32{0xFFFFFF} << "#404040";
    QTest::newRow("light yellow") << quint32{0xC0FFFF} << "#404040";
}

void tst_hoverreadout::captionGreyReadsOnTheBackground() {
    QFETCH(quint32, background);
    QFETCH(QString, grey);
    PlotModel model;
    model.background = ColorValue{background};
    model.takenAt[CpuSeries][0] = 0;
    const HoverReadout readout{0, 0, 101, {true, true, true}};
    const QString html = hoverReadoutText(readout, model, QLocale(QStringLiteral("en_US")));
    QVERIFY2(html.contains(QStringLiteral("<td style=\"color:%1\">").arg(grey) +
                           QStringLiteral("0 s ago")),
             qPrintable(html));
}

// The read-out is a window of its own: the plot draws exactly what it draws without it.
void tst_hoverreadout::hoverLeavesThePlotsPixelsAlone() {
    MainWindowFixture f;
    frmMain& main = f.start();
    f.ticks(20);
    QWidget* plot = parts(main).PlotArea;
    const QImage before = plot->grab().toImage();
    QMouseEvent move(QEvent::MouseMove, QPointF(plot->width() / 2, plot->height() / 2),
                     plot->mapToGlobal(QPointF(plot->width() / 2, plot->height() / 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("s ago")));
    QCOMPARE(plot->grab().toImage(), before);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plot, &leave);
    QTRY_VERIFY(!QToolTip::isVisible());
    QCOMPARE(plot->grab().toImage(), before);
}

namespace {

// The read-out's lines, as a user reads them.
QStringList readoutLines() {
    QTextDocument document;
    document.setHtml(QToolTip::text());
    return document.toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

QWidget* tipWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

// The pointer resting on the plot at a sample: the read-out, right of and below the pointer,
// tells that sample's figures of the shown Series. As the graph scrolls on with a tick it
// tells the sample that moved under the pointer; once the pointer has left, a tick brings no
// read-out back.
void tst_hoverreadout::readoutTellsTheSampleUnderThePointer() {
    MainWindowFixture f;
    frmMain& main = f.start();
    const auto tick = [&](int cpu) {
        parts(main).LastCpuUsage = cpu;
        main.Timer1_Timer();
    };
    for (int i = 1; i <= 20; ++i)
        tick(i); // the newest sample reads 20 %, the one ten back 10 %
    main.existingSettingsWindow()->DisplayData[VmemSeries]->setChecked(false);
    QWidget* plot = parts(main).PlotArea;
    // Ten samples back from the newest: 500 twips at the design's scale left of it.
    const double x = (kNewestSampleX - 10 * kSegmentSpan) * main.scale().xScale / twips::perPixel();
    const QPoint at(PlotView::kBorderPixels + static_cast<int>(std::lround(x)), plot->height() / 2);
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    QVERIFY(QToolTip::isVisible());
    QStringList lines = readoutLines();
    QVERIFY2(lines.contains(QStringLiteral("CPU 10%")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.filter(QStringLiteral("Pmem")).size() == 1, qPrintable(lines.join(u'|')));
    QVERIFY2(lines.filter(QStringLiteral("Vmem")).isEmpty(), qPrintable(lines.join(u'|')));
    const QWidget* tip = tipWindow();
    QVERIFY(tip);
    const QPoint pointer = plot->mapToGlobal(at);
    QVERIFY(tip->x() > pointer.x());
    QVERIFY(tip->y() > pointer.y() + 16);

    tick(21);
    lines = readoutLines();
    QVERIFY2(lines.contains(QStringLiteral("CPU 11%")), qPrintable(lines.join(u'|')));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(plot, &leave);
    QTRY_VERIFY(!QToolTip::isVisible());
    tick(22);
    QVERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(tst_hoverreadout)
#include "tst_hoverreadout.moc"
