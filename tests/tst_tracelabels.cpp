/*
 * Checks how spreadLabels separates overlapping labels inside a strip. Each table row gives the
 * wanted tops, which labels are shown and the tops expected afterwards; spread() builds the labels
 * from it, lets spreadLabels move them in place and compares the results.
 */
#include "graph/TraceLabels.h"

#include <QtTest>

#include <array>

using namespace corvalo;

using Tops = QList<double>;

Q_DECLARE_METATYPE(QList<bool>)

class tst_tracelabels : public QObject {
    Q_OBJECT
private slots:
    void spread_data();
    void spread();
};

// Labels 10 high in a strip 100 high; tops in the order CPU, Pmem, Vmem.
void tst_tracelabels::spread_data() {
    QTest::addColumn<Tops>("wanted");
    QTest::addColumn<QList<bool>>("shown");
    QTest::addColumn<Tops>("expected");
    const QList<bool> all{true, true, true};
    QTest::newRow("apart") << Tops{10, 40, 70} << all << Tops{10, 40, 70};
    QTest::newRow("two touching") << Tops{30, 40, 70} << all << Tops{30, 40, 70};
    // The labels overlap by 4, so each gives way by 2: 30 becomes 28 and 36 becomes 38.
    QTest::newRow("two overlapping by four") << Tops{30, 36, 70} << all << Tops{28, 38, 70};
    // A pixel or less of overlap is an overlap like any other; a gap of less than one is a gap.
    QTest::newRow("two overlapping by one") << Tops{30, 39, 70} << all << Tops{29.5, 39.5, 70};
    QTest::newRow("two overlapping by half") << Tops{30, 39.5, 70} << all << Tops{29.75, 39.75, 70};
    QTest::newRow("half a pixel apart") << Tops{30, 40.5, 70} << all << Tops{30, 40.5, 70};
    QTest::newRow("three on one point") << Tops{50, 50, 50} << all << Tops{40, 50, 60};
    QTest::newRow("order by value, not by Series") << Tops{52, 50, 80} << all << Tops{56, 46, 80};
    QTest::newRow("at 100 %: none above the strip") << Tops{-3, -3, 60} << all << Tops{0, 10, 60};
    // The lowest top that fits is 100 - 10 = 90. Of two equal tops the earlier label in the list
    // ends up higher, here at 80.
    QTest::newRow("at 0 %: none below the strip") << Tops{95, 50, 95} << all << Tops{80, 50, 90};
    QTest::newRow("pushed against the bottom") << Tops{86, 88, 90} << all << Tops{70, 80, 90};
    QTest::newRow("a hidden label takes no room")
        << Tops{50, 50, 20} << QList<bool>{true, false, true} << Tops{50, 50, 20};
    // Parting the first two gives 17.5 and 27.5, which now runs into the third at 31. All three
    // then share one start, the mean of 20, 25 - 10 and 31 - 20, which is 15.33.
    QTest::newRow("a chain moves as one")
        << Tops{20, 25, 31} << all
        << Tops{15.333333333333334, 25.333333333333334, 35.333333333333336};
}

void tst_tracelabels::spread() {
    QFETCH(Tops, wanted);
    QFETCH(QList<bool>, shown);
    QFETCH(Tops, expected);
    std::array<StripLabel, 3> labels;
    for (int i = 0; i < 3; ++i)
        labels[std::size_t(i)] = {wanted[i], 10, shown[i]};
    spreadLabels(labels, 100);
    Tops tops;
    for (const StripLabel& label : labels)
        tops << label.top;
    // The chain row has thirds in it, so the tops are compared within a tolerance and not for
    // equality.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(tops[i] - expected[i]) < 1e-9,
                 qPrintable(QStringLiteral("label %1 at %2, expected %3")
                                .arg(i)
                                .arg(tops[i])
                                .arg(expected[i])));
}

QTEST_APPLESS_MAIN(tst_tracelabels)
#include "tst_tracelabels.moc"
