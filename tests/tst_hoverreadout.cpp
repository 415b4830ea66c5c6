#include "graph/HoverReadout.h"
#include "support/MainWindowFixture.h"

#include <QMouseEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

using namespace corvalo;
using corvalo::test::MainWindowFixture;

class tst_hoverreadout : public QObject {
    Q_OBJECT
private slots:
    void sampleUnderPointer_data();
    void sampleUnderPointer();
    void readoutText_data();
    void readoutText();
    void hoverLeavesThePlotsPixelsAlone();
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
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("full") << 25 << 101 << true << "en_US"
                          << QStringList{"8.325 s ago", "CPU 37 %", "Pmem 62 %", "Vmem 1 %"};
    QTest::newRow("newest") << 0 << 101 << true << "en_US"
                            << QStringList{"0 s ago", "CPU 37 %", "Pmem 62 %", "Vmem 1 %"};
    QTest::newRow("filling: not taken yet")
        << 25 << 10 << true << "en_US"
        << QStringList{"8.325 s ago", "CPU \u2014", "Pmem \u2014", "Vmem \u2014"};
    QTest::newRow("filling: taken")
        << 9 << 10 << true << "en_US"
        << QStringList{"2.997 s ago", "CPU 37 %", "Pmem 62 %", "Vmem 1 %"};
    QTest::newRow("hidden Series left out")
        << 25 << 101 << false << "en_US" << QStringList{"8.325 s ago", "CPU 37 %", "Pmem 62 %"};
    QTest::newRow("German decimal comma")
        << 25 << 101 << true << "de_DE"
        << QStringList{"8,325 s ago", "CPU 37 %", "Pmem 62 %", "Vmem 1 %"};
}

void tst_hoverreadout::readoutText() {
    QFETCH(int, index);
    QFETCH(int, sampleCount);
    QFETCH(bool, vmemShown);
    QFETCH(QString, locale);
    QFETCH(QStringList, lines);
    PlotModel model;
    for (int s = 0; s < kSeriesCount; ++s)
        model.traces[s].colour = kDesignTraceColours[s];
    for (int i = 0; i < kHistoryLength; ++i) {
        model.histories[CpuSeries][i] = 0.63;
        model.histories[PmemSeries][i] = 0.38;
        model.histories[VmemSeries][i] = 0.994;
    }
    const QString html = hoverReadoutText(
        {index, 333, std::int16_t(sampleCount), {true, true, vmemShown}}, model, QLocale(locale));
    QTextDocument document;
    document.setHtml(html);
    QStringList shown = document.toPlainText().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(shown, lines);
    // Each Series in its trace colour, on the plot's background.
    QVERIFY(html.contains(QStringLiteral("color:#ffff00")));
    QVERIFY(html.contains(QStringLiteral("background-color:#000000")));
}

// The read-out is a window of its own: the plot draws exactly what it draws without it.
void tst_hoverreadout::hoverLeavesThePlotsPixelsAlone() {
    MainWindowFixture f;
    frmMain& main = f.start();
    f.ticks(20);
    QWidget* plot = main.PlotArea;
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

QTEST_MAIN(tst_hoverreadout)
#include "tst_hoverreadout.moc"
