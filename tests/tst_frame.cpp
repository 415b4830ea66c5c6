#include "graph/PlotView.h"

#include <QtTest>

#include <algorithm>

using namespace corvalo;

class tst_frame : public QObject {
    Q_OBJECT
private slots:
    void ticksPresentAtMostOneFrameAnInterval_data();
    void ticksPresentAtMostOneFrameAnInterval();
};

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

QTEST_GUILESS_MAIN(tst_frame)
#include "tst_frame.moc"
