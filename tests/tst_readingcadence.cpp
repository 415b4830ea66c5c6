#include "app/ReadingCadence.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace corvalo;

namespace {

struct TestClock {
    std::int64_t now = 1'000'000;
    ReadingCadence::Clock clock() {
        return [this] { return now; };
    }
};

// The main window's two timers as precise timers run: each repeats at its interval from when
// it was due, and the reading timer starts afresh where the cadence says so. The cadence says
// what each wake-up does.
struct Timers {
    Timers(TestClock& clock, ReadingCadence& steering) : time(clock), cadence(steering) {}
    TestClock& time;
    ReadingCadence& cadence;
    int period = 0;
    std::int64_t tickAt = 0;
    std::int64_t readingAt = 0;
    int readingInterval = 0;
    std::vector<std::int64_t> readings;
    int alone = 0; // readings that woke the program by themselves

    void take() {
        readings.push_back(time.now);
        if (const std::optional<int> next = cadence.readingTaken()) {
            readingInterval = *next;
            readingAt = time.now + *next;
        }
    }

    void runUntil(std::int64_t end) {
        while (std::min(tickAt, readingAt) <= end) {
            if (readingAt < tickAt) {
                time.now = readingAt;
                readingAt += readingInterval;
                if (cadence.readingTimerFired()) {
                    take();
                    ++alone;
                }
                continue;
            }
            time.now = tickAt;
            tickAt += period;
            if (cadence.tick(true))
                take();
        }
    }
};

} // namespace

class tst_readingcadence : public QObject {
    Q_OBJECT
private slots:
    void readingsShareTheSamplingTicks_data();
    void readingsShareTheSamplingTicks();
    void changeOfPeriodTakesWaitingReading();
    void stoppedReadingTimerIsNeverTakenOver();
    void readingDoesNotWaitForTicksThatStopped();
    void shortPeriodJoinsWithinHalfAPeriod_data();
    void shortPeriodJoinsWithinHalfAPeriod();
    void readingWaitsForATickLateByAPeriod();
    void earlyTicksSetWhenTheNextIsDue();
};

// A minute of the two timers, from the first reading on.
void tst_readingcadence::readingsShareTheSamplingTicks_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("firstTick");     // ms after the first reading
    QTest::addColumn<int>("readingsAlone"); // readings that wake the program by themselves
    QTest::addColumn<int>("spacing");       // of the readings once in step
    QTest::newRow("10 ms") << 10 << 3 << 0 << 500;
    // The frame interval, 33 ms, meets 500 ms nowhere: each reading joins the tick 5 ms before
    // it is due rather than wake the program alone.
    QTest::newRow("33 ms") << 33 << 20 << 0 << 495;
    QTest::newRow("100 ms, in step") << 100 << 10 << 0 << 500;
    QTest::newRow("100 ms, a reading just before a tick") << 100 << 2 << 0 << 500;
    QTest::newRow("100 ms, out of step") << 100 << 50 << 2 << 500;
    QTest::newRow("250 ms, out of step") << 250 << 140 << 5 << 500;
    QTest::newRow("1000 ms: every other") << 1000 << 2 << 60 << 500;
    QTest::newRow("1000 ms, a tick just before a reading") << 1000 << 499 << 60 << 500;
    QTest::newRow("1000 ms, out of step") << 1000 << 250 << 65 << 500;
    QTest::newRow("3000 ms: five in six") << 3000 << 1 << 100 << 500;
    QTest::newRow("300 ms") << 300 << 300 << 80 << 500;
    QTest::newRow("300 ms, out of step") << 300 << 149 << 80 << 500;
    QTest::newRow("700 ms") << 700 << 100 << 103 << 500;
    // Two readings in three alone, in step: their timer must not stay at a step's interval.
    QTest::newRow("1500 ms, out of step") << 1500 << 260 << 84 << 500;
}

void tst_readingcadence::readingsShareTheSamplingTicks() {
    QFETCH(int, period);
    QFETCH(int, firstTick);
    QFETCH(int, spacing);
    constexpr int kMinute = 60'000;
    TestClock time;
    ReadingCadence cadence(time.clock());
    const std::int64_t start = time.now;
    time.now = start + firstTick - period;
    QVERIFY(!cadence.ticksEvery(period));
    time.now = start;
    Timers timers(time, cadence);
    timers.period = period;
    timers.tickAt = start + firstTick;
    timers.take(); // the start-up's reading
    timers.runUntil(start + kMinute);

    QTEST(timers.alone, "readingsAlone");
    const std::vector<std::int64_t>& at = timers.readings;
    QVERIFY(std::abs(int(at.size()) - kMinute / spacing) <= 1);
    for (std::size_t i = 1; i < at.size(); ++i)
        QVERIFY2(std::abs(at[i] - at[i - 1] - kCpuReadingMs) <= kCpuReadingSlackMs,
                 qPrintable(QStringLiteral("reading at %1 ms, %2 ms after the one before")
                                .arg(at[i] - start)
                                .arg(at[i] - at[i - 1])));
    // In step, the readings come every 500 ms exactly again, where the ticks let them, and the
    // timer runs at 500 ms.
    for (std::size_t i = at.size() - 10; i < at.size(); ++i)
        QCOMPARE(at[i] - at[i - 1], std::int64_t{spacing});
    QCOMPARE(timers.readingInterval, kCpuReadingMs);
}

// Ticks every 100 ms from 10 ms after the first reading: at 500 ms the reading timer fires
// 10 ms before a tick, and waits for it.
struct WaitingReading {
    TestClock time;
    ReadingCadence cadence{time.clock()};
    Timers timers{time, cadence};
    std::int64_t start = time.now;

    WaitingReading() {
        time.now = start - 90;
        cadence.ticksEvery(100);
        time.now = start;
        timers.period = 100;
        timers.tickAt = start + 10;
        timers.take();
        timers.runUntil(start + kCpuReadingMs);
    }
};

// The period changes, and the tick the reading waits for will not come: the reading is taken
// at once, timed against the new ticks.
void tst_readingcadence::changeOfPeriodTakesWaitingReading() {
    WaitingReading run;
    QCOMPARE(run.timers.readings.size(), std::size_t{1}); // the reading at 500 ms waits
    run.time.now += 5;
    QVERIFY(run.cadence.ticksEvery(1000));
    QCOMPARE(run.cadence.readingTaken(), std::optional<int>{kCpuReadingMs});
    // Nothing waits now: a further change takes nothing.
    QVERIFY(!run.cadence.ticksEvery(500));
}

// After a failed reading its timer stops, and neither a reading that waited nor one nearly
// due is taken by a tick.
void tst_readingcadence::stoppedReadingTimerIsNeverTakenOver() {
    WaitingReading run;
    run.time.now += 10;
    QVERIFY(!run.cadence.tick(false)); // the tick the reading waited for
    run.time.now = run.start + 2 * kCpuReadingMs - 10;
    QVERIFY(!run.cadence.tick(false)); // a reading due in 10 ms
    QVERIFY(run.cadence.tick(true));   // as a running timer's is
}

// Where the sampling ticks stopped coming, a reading never waits for one.
void tst_readingcadence::readingDoesNotWaitForTicksThatStopped() {
    TestClock time;
    ReadingCadence cadence(time.clock());
    const std::int64_t start = time.now;
    time.now = start - 90;
    cadence.ticksEvery(100);
    time.now = start;
    QVERIFY(cadence.readingTaken().has_value());
    // The tick that would come 10 ms on is 490 ms late.
    time.now = start + kCpuReadingMs;
    QVERIFY(cadence.readingTimerFired());
}

// At a period under 50 ms a reading shares the tick half a period away or nearer, on either
// side; the slack alone would let it wait for the next but one.
void tst_readingcadence::shortPeriodJoinsWithinHalfAPeriod_data() {
    QTest::addColumn<int>("firstTick");     // ms after the first reading; ticks every 20 ms
    QTest::addColumn<int>("secondReading"); // ms after the first reading
    QTest::newRow("a tick half a period before takes it") << 10 << 490;
    QTest::newRow("the reading waits for a tick 8 ms on") << 8 << 508;
}

void tst_readingcadence::shortPeriodJoinsWithinHalfAPeriod() {
    QFETCH(int, firstTick);
    TestClock time;
    ReadingCadence cadence(time.clock());
    const std::int64_t start = time.now;
    time.now = start + firstTick - 20;
    cadence.ticksEvery(20);
    time.now = start;
    Timers timers(time, cadence);
    timers.period = 20;
    timers.tickAt = start + firstTick;
    timers.take();
    timers.runUntil(start + 600);
    QVERIFY(timers.readings.size() >= 2);
    QTEST(int(timers.readings[1] - start), "secondReading");
    QCOMPARE(timers.alone, 0);
}

// A busy moment holds a 20 ms tick back by a whole period: it is still about to come, and the
// reading due then waits for it.
void tst_readingcadence::readingWaitsForATickLateByAPeriod() {
    TestClock time;
    ReadingCadence cadence(time.clock());
    const std::int64_t start = time.now;
    time.now = start - 20;
    cadence.ticksEvery(20);
    time.now = start;
    QVERIFY(cadence.readingTaken().has_value());
    for (int at = 0; at <= 460; at += 20) {
        time.now = start + at;
        QVERIFY(!cadence.tick(true));
    }
    time.now = start + kCpuReadingMs; // the tick due at 480 ms has not come yet
    QVERIFY(!cadence.readingTimerFired());
    QVERIFY(cadence.tick(true));
}

// The sampling timer ran a few ms ahead of the cadence's idea of it: each tick that comes sets
// when the next is due, and the reading 24 ms before the fifth waits for it.
void tst_readingcadence::earlyTicksSetWhenTheNextIsDue() {
    TestClock time;
    ReadingCadence cadence(time.clock());
    const std::int64_t start = time.now;
    time.now = start - 24;
    QVERIFY(cadence.readingTaken().has_value()); // the reading timer fires at 476 ms
    time.now = start + 5;
    cadence.ticksEvery(100); // ticks expected at 105, 205, ... but come at 100, 200, ...
    for (int at = 100; at <= 400; at += 100) {
        time.now = start + at;
        QVERIFY(!cadence.tick(true));
    }
    time.now = start + 476;
    QVERIFY(!cadence.readingTimerFired());
    time.now = start + 500;
    QVERIFY(cadence.tick(true));
}

QTEST_MAIN(tst_readingcadence)
#include "tst_readingcadence.moc"
