/*
 * Checks the plot geometry against figures worked out by hand: where the plot, labels and buttons
 * go for a window size, how the grid is scaled to it, and how captions for elapsed time are
 * written. The layout tests ask computePlotLayout for an optional layout and compare its fields;
 * an empty result means that the layout in use stays. The grid test hands that optional on to
 * SetGridShown. The tests share no state.
 */
#include "graph/PlotLayout.h"

#include <QtTest>

using namespace corvalo;

class tst_layout : public QObject {
    Q_OBJECT
private slots:
    void defaultWindowSize();
    void tooSmallOrMinimisedKeepsPreviousLayout_data();
    void tooSmallOrMinimisedKeepsPreviousLayout();
    void smallestLayoutGivesEmptyPlot();
    void showingTheGridLaysItOut();
    void percentLabelBands_data();
    void percentLabelBands();
    void elapsedCaptions_data();
    void elapsedCaptions();
    void elapsedCaptionUsesLocaleDecimalSeparator();
};

void tst_layout::defaultWindowSize() {
    // The plot gets the window less 1275 in width and 1000 in height: 6345 - 1275 = 5070 and 3075
    // - 1000 = 2075.
    const auto layout = computePlotLayout(6345, 3075, false);
    QVERIFY(layout);
    QCOMPARE(layout->plotArea.left, 480.0);
    QCOMPARE(layout->plotArea.top, 70.0);
    QCOMPARE(layout->plotArea.width, 5070.0);
    QCOMPARE(layout->plotArea.height, 2075.0);
    QCOMPARE(layout->labelStrip.left, 5545.0);
    QCOMPARE(layout->labelStrip.height, 2200.0);
    QCOMPARE(layout->scale.plotHeight, 2075.0);
    QCOMPARE(layout->scale.xScale, 1.00296736f); // 5070 / 5055
    QCOMPARE(layout->scale.yScale, 1.00973237f); // 2075 / 2055
    QCOMPARE(layout->scale.gridStepX, 200.593475f);
    QCOMPARE(layout->scale.gridStepY, 201.946472f);
    QCOMPARE(layout->axisTitleTop, 437.5);
    QCOMPARE(layout->elapsedLabels[0].top, 2137.0);
    // The plot's right edge is at 480 + 5070 = 5550 and caption 0 starts 100 left of it. Captions
    // 1 and 4 lie one and four quarters of the width (1267.5 each) back from that edge.
    QCOMPARE(layout->elapsedLabels[0].left, 5450.0);
    QCOMPARE(layout->elapsedLabels[1].left, 4282.5);
    QCOMPARE(layout->elapsedLabels[4].left, 480.0);
    QCOMPARE(layout->elapsedLabels[5].top, 2305.0);
    QCOMPARE(layout->buttonTop, 2275.0);
    QCOMPARE(layout->buttonLefts[0], 2640.0);
    QCOMPARE(layout->buttonLefts[1], 3840.0);
    QCOMPARE(layout->buttonLefts[2], 5040.0);
    for (bool shown : layout->percentLabelShown)
        QVERIFY(shown);
    QCOMPARE(layout->percentLabelTops[10], 0.0);
    // The literal carries single-precision rounding, as the grid step is a float; the comparison
    // of doubles is too strict to accept the exact quotient.
    QCOMPARE(layout->percentLabelTops[0], 2019.4647216796875); // ten steps of 200 x 2075 / 2055
}

void tst_layout::tooSmallOrMinimisedKeepsPreviousLayout_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("minimised");
    // Each row breaks one condition alone: 1274 and 999 are one short of the smallest width and
    // height that still give a layout.
    QTest::newRow("narrow") << 1274.0 << 3075.0 << false;
    QTest::newRow("low") << 6345.0 << 999.0 << false;
    QTest::newRow("minimised") << 6345.0 << 3075.0 << true;
}

void tst_layout::tooSmallOrMinimisedKeepsPreviousLayout() {
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, minimised);
    QVERIFY(!computePlotLayout(width, height, minimised));
}

// At exactly 1275 x 1000 nothing is left for the plot, yet a layout is returned, with scales and
// steps of zero.
void tst_layout::smallestLayoutGivesEmptyPlot() {
    const auto layout = computePlotLayout(1275, 1000, false);
    QVERIFY(layout);
    QCOMPARE(layout->plotArea.width, 0.0);
    QCOMPARE(layout->plotArea.height, 0.0);
    QCOMPARE(layout->scale.xScale, 0.0f);
    QCOMPARE(layout->scale.gridStepX, 0.0f);
}

void tst_layout::showingTheGridLaysItOut() {
    const auto layout = computePlotLayout(6345, 3075, false); // a plot of 5070 x 2075
    PlotModel model;
    const PlotModel design;
    SetGridShown(model, false, layout);
    QVERIFY(!model.gridVisible);
    QCOMPARE(model.gridH, design.gridH); // hiding moves nothing
    QCOMPARE(model.gridV, design.gridV);

    SetGridShown(model, true, std::nullopt); // no layout yet: the design places
    QVERIFY(model.gridVisible);
    QCOMPARE(model.gridH, design.gridH);

    model.gridVisible = false;
    SetGridShown(model, true, layout);
    QVERIFY(model.gridVisible);
    const auto line = [](const GridLine& l) { return QList<float>{l.x1, l.y1, l.x2, l.y2}; };
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(line(model.gridH[0]),
             (QList<float>{0, 201.946472f, 5070, 201.946472f})); // 200 x 2075 / 2055
    QCOMPARE(line(model.gridH[5]), (QList<float>{-240, 1211.67883f, 5070, 1211.67883f}));
    QCOMPARE(line(model.gridV[0]),
             (QList<float>{200.593475f, 0, 200.593475f, 2075})); // 200 x 5070 / 5055
    QCOMPARE(line(model.gridV[24]), (QList<float>{5014.83691f, 0, 5014.83691f, 2075}));
}

void tst_layout::percentLabelBands_data() {
    QTest::addColumn<double>("plotHeight");
    QTest::addColumn<QString>("shown");
    // Heights just below a limit drop to the next coarser set: 1985 no longer shows every ten
    // percent, and 995 keeps only the ends and the middle.
    QTest::newRow("2000") << 2000.0 << "0 10 20 30 40 50 60 70 80 90 100";
    QTest::newRow("1985") << 1985.0 << "0 20 40 60 80 100";
    QTest::newRow("1000") << 1000.0 << "0 20 40 60 80 100";
    QTest::newRow("995") << 995.0 << "0 50 100";
}

void tst_layout::percentLabelBands() {
    QFETCH(double, plotHeight);
    QFETCH(QString, shown);
    // The layout takes 1000 off the window height, so adding it here gives the plot the height
    // under test.
    const auto layout = computePlotLayout(6345, plotHeight + 1000, false);
    QVERIFY(layout);
    QStringList labels;
    for (int c = 0; c < PlotLayout::kPercentLabels; ++c)
        if (layout->percentLabelShown[c])
            labels << QString::number(10 * c);
    QCOMPARE(labels.join(' '), shown);
}

void tst_layout::elapsedCaptions_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("captions");
    QTest::newRow("10 ms") << 10 << "0.25 0.5 0.75 1";
    // A caption is period times count in seconds: 333 ms x 25 = 8325 ms, written 8.325 without
    // trailing zeros.
    QTest::newRow("333 ms") << 333 << "8.325 16.65 24.975 33.3";
    QTest::newRow("1000 ms") << 1000 << "25 50 75 100";
    QTest::newRow("3000 ms") << 3000 << "75 150 225 300";
}

void tst_layout::elapsedCaptions() {
    QFETCH(int, period);
    QFETCH(QString, captions);
    QStringList texts;
    for (int periods : {25, 50, 75, 100})
        texts << elapsedCaption(period, periods, QLocale::c());
    QCOMPARE(texts.join(' '), captions);
}

void tst_layout::elapsedCaptionUsesLocaleDecimalSeparator() {
    QCOMPARE(elapsedCaption(333, 75, QLocale(QLocale::German)), QStringLiteral("24,975"));
}

QTEST_GUILESS_MAIN(tst_layout)
#include "tst_layout.moc"
