/*
 * Feeds known counters and figures to FixedPoint, cpuUsagePercent and the two CPU meters and
 * compares the results with figures worked out by hand. In the meter tests a row holds a list of
 * calls, and the fake is set before each Query, so what a meter keeps from one call to the next is
 * checked along with its reading. The NT meter works on differences of idle and system time, the
 * legacy meter on a published figure. The last tests go through createCpuMeter, which picks the
 * meter by the platform's idleCounters.
 */
#include "probes/FixedPoint.h"
#include "probes/clsCPUUsage.h"
#include "probes/clsCPUUsageNT.h"
#include "probes/mdMisc.h"
#include "support/FakeCpuStatistic.h"
#include "support/FakePlatform.h"

#include <QtTest>

#include <limits>

using namespace corvalo;

namespace {

constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();

// The exact rounding matters: 0.12345 is a hair above 1234.5 ten-thousandths, which a
// multiply-then-round would turn into a false tie and round to even.
static_assert(FixedPoint::fromDouble(0.12345).raw() == 1235);
// 0.03125 is 2 to the power -5 and so exact in binary: 312.5 ten-thousandths is a real tie and
// goes to the even 312.
static_assert(FixedPoint::fromDouble(0.03125).raw() == 312);
static_assert(FixedPoint::fromDouble(75.99996).floor() == 76);

CpuCounters counters(std::uint8_t processors, std::int64_t idle, std::int64_t system) {
    return CpuCounters{processors, idle, system};
}

// One call on the NT meter: what the platform answers, and what a Query must give.
struct NtCall {
    bool answers = true;
    CpuCounters counters;
    int reading = 0; // not checked for Initialize
};

// One Query on the legacy meter, with the statistic as it then publishes.
struct LegacyCall {
    bool terminateFirst = false;
    bool reads = true;
    quint32 value = 0;
    int reading = 0;
};

// What a wrong reading in a list of calls says: QCOMPARE would not tell which call it was.
QString wrongReading(qsizetype call, std::int32_t reading, int expected) {
    return QStringLiteral("query %1 gave %2, not %3").arg(call).arg(reading).arg(expected);
}

} // namespace

// QFETCH and addColumn need these types known to Qt's meta-type system. The macro specialises a Qt
// template, so it stands outside the unnamed namespace and after the full definitions.
Q_DECLARE_METATYPE(NtCall)
Q_DECLARE_METATYPE(LegacyCall)

class tst_cpumeter : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order declared; a slot ending in _data fills the rows
    // for its namesake.
    void fixedFromDouble_data();
    void fixedFromDouble();
    void fixedFloorRoundsDown_data();
    void fixedFloorRoundsDown();
    void fixedArithmeticSaturates();

    void usagePercent_data();
    void usagePercent();
    void usagePercentWithoutProcessorsIsNoReading();

    void ntMeter_data();
    void ntMeter();
    void legacyMeter_data();
    void legacyMeter();

    void createsMeterByPlatformFamily();

    void createdLegacyMeterReadsPlatformStatistic_data();
    void createdLegacyMeterReadsPlatformStatistic();
};

void tst_cpumeter::fixedFromDouble_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("count");
    QTest::newRow("exact") << 0.75 << qint64{7500};
    QTest::newRow("tie down to even") << 0.03125 << qint64{312};
    // 937.5 goes up while 312.5 above goes down, so a rule that cut every tie off or raised every
    // tie would fail one of the two rows.
    QTest::newRow("tie up to even") << 0.09375 << qint64{938};
    QTest::newRow("negative tie to even") << -0.03125 << qint64{-312};
    QTest::newRow("just above a tie") << 0.12345 << qint64{1235};
    QTest::newRow("just below a tie") << 2.00005 << qint64{20000};
    QTest::newRow("below half of the last place") << 0.00004 << qint64{0};
    QTest::newRow("large whole") << 1e12 << qint64{10'000'000'000'000'000};
    // Values outside the 64-bit range stop at its ends, since converting such a double to an
    // integer is undefined in C++.
    QTest::newRow("too large") << 1e300 << qint64{kInt64Max};
    QTest::newRow("too small") << -1e300 << qint64{kInt64Min};
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64{kInt64Max};
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << qint64{0};
    QTest::newRow("subnormal") << std::numeric_limits<double>::denorm_min() << qint64{0};
}

void tst_cpumeter::fixedFromDouble() {
    QFETCH(double, value);
    QFETCH(qint64, count);
    QCOMPARE(FixedPoint::fromDouble(value).raw(), count);
}

void tst_cpumeter::fixedFloorRoundsDown_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("floor");
    QTest::newRow("positive fraction") << qint64{255000} << qint64{25};
    QTest::newRow("whole") << qint64{760000} << qint64{76};
    // -5000 stands for -0.5, whose floor is -1; plain integer division would cut toward zero and
    // give 0.
    QTest::newRow("negative fraction") << qint64{-5000} << qint64{-1};
    QTest::newRow("negative whole") << qint64{-20000} << qint64{-2};
    QTest::newRow("lowest") << qint64{kInt64Min} << qint64{kInt64Min / 10000 - 1};
}

void tst_cpumeter::fixedFloorRoundsDown() {
    QFETCH(qint64, count);
    QFETCH(qint64, floor);
    QCOMPARE(FixedPoint::fromRaw(count).floor(), floor);
}

void tst_cpumeter::fixedArithmeticSaturates() {
    const auto top = FixedPoint::fromRaw(kInt64Max);
    const auto bottom = FixedPoint::fromRaw(kInt64Min);
    // One step past either end: the result stays at the limit where plain subtraction would
    // overflow.
    QCOMPARE((top - FixedPoint::fromRaw(-1)).raw(), kInt64Max);
    QCOMPARE((bottom - FixedPoint::fromRaw(1)).raw(), kInt64Min);
    QCOMPARE((FixedPoint::fromRaw(7) - FixedPoint::fromRaw(10)).raw(), qint64{-3});
    QCOMPARE((top * 100).raw(), kInt64Max);
    QCOMPARE((bottom * -1).raw(), kInt64Max);
    QCOMPARE((FixedPoint::fromRaw(-7500) * 100).raw(), qint64{-750000});
}

// The rows agree with 100 - ratio * 100 / processors + 0.5, floored and held within 0 to 100,
// where ratio is idleDiff / sysDiff. For two processors, 7,500,000 / 5,000,000 is 1.5, times 100 /
// 2 is 75, and 25 remains.
void tst_cpumeter::usagePercent_data() {
    QTest::addColumn<qint64>("idleDiff");
    QTest::addColumn<qint64>("sysDiff");
    QTest::addColumn<int>("processors");
    QTest::addColumn<int>("percent");
    QTest::newRow("no time passed") << qint64{0} << qint64{0} << 1 << 100;
    QTest::newRow("one cpu, a quarter busy") << qint64{3'750'000} << qint64{5'000'000} << 1 << 25;
    QTest::newRow("two cpus, a quarter busy") << qint64{7'500'000} << qint64{5'000'000} << 2 << 25;
    QTest::newRow("half goes up") << qint64{5'050'000} << qint64{10'000'000} << 1 << 50;
    // 61.2501 * 100 / 250 gives a Busy of 75.99996, which four places turn into 76.
    QTest::newRow("busy rounded before floor") << qint64{612'501} << qint64{10'000} << 250 << 76;
    // 0.74504 rounds to 0.7450 first: 26, where the unrounded ratio would give 25.
    QTest::newRow("ratio rounded to four places")
        << qint64{745'040} << qint64{1'000'000} << 1 << 26;
    // A ratio of 1.015 gives 100 - 101.5 + 0.5 = -1, which is raised to 0.
    QTest::newRow("idle ahead of time, computed -1")
        << qint64{1'015'000} << qint64{1'000'000} << 1 << 0;
    QTest::newRow("idle far ahead of time") << qint64{2'000'000} << qint64{1'000'000} << 1 << 0;
    QTest::newRow("clock set back") << qint64{1'000'000} << qint64{-5'000'000} << 1 << 100;
    // With no clock movement there is nothing to divide by; the sign of the idle difference
    // decides, forward giving 0 and backward 100.
    QTest::newRow("idle moved, clock did not") << qint64{10} << qint64{0} << 4 << 0;
    QTest::newRow("idle went back, clock did not") << qint64{-10} << qint64{0} << 4 << 100;
    QTest::newRow("huge ratio") << qint64{kInt64Max} << qint64{1} << 1 << 0;
    QTest::newRow("huge negative ratio") << qint64{kInt64Min} << qint64{1} << 1 << 100;
}

void tst_cpumeter::usagePercent() {
    QFETCH(qint64, idleDiff);
    QFETCH(qint64, sysDiff);
    QFETCH(int, processors);
    QFETCH(int, percent);
    QCOMPARE(cpuUsagePercent(idleDiff, sysDiff, processors), percent);
}

void tst_cpumeter::usagePercentWithoutProcessorsIsNoReading() {
    QCOMPARE(cpuUsagePercent(3'750'000, 5'000'000, 0), AbstractCpuMeter::kNoReading);
    // Without processors there is no reading even when no time passed, a case that gives 100 for
    // one processor.
    QCOMPARE(cpuUsagePercent(0, 0, 0), AbstractCpuMeter::kNoReading);
}

void tst_cpumeter::ntMeter_data() {
    QTest::addColumn<NtCall>("initialize");
    QTest::addColumn<QList<NtCall>>("queries");
    const CpuCounters start = counters(1, 1'000, 2'000);
    // 3,750,000 idle out of 5,000,000 elapsed since start: 75 percent idle, 25 busy.
    const CpuCounters quarterBusy = counters(1, 1'000 + 3'750'000, 2'000 + 5'000'000);
    // Both calls give the same counters, so there is no difference to measure and the reading is
    // still the initial 0.
    QTest::newRow("first query after initialize measured nothing")
        << NtCall{true, counters(4, 123'456'789, 987'654'321)}
        << QList<NtCall>{{true, counters(4, 123'456'789, 987'654'321), 0}};
    // The second query sees 1,250,000 idle in 5,000,000, hence 75. Measured from Initialize it
    // would be 5,000,000 in 10,000,000, hence 50.
    QTest::newRow("measures from the previous query")
        << NtCall{true, start}
        << QList<NtCall>{
               {true, quarterBusy, 25},
               {true, counters(1, 1'000 + 3'750'000 + 1'250'000, 2'000 + 10'000'000), 75}};
    // Both differences are 0 here, for which cpuUsagePercent itself gives 100; the meter has to
    // catch the case and keep 25.
    QTest::newRow("counters that did not move repeat the last reading")
        << NtCall{true, start}
        << QList<NtCall>{{true, quarterBusy, 25}, {true, quarterBusy, 25}, {true, quarterBusy, 25}};
    QTest::newRow("only the clock moved")
        << NtCall{true, start} << QList<NtCall>{{true, counters(1, 1'000, 2'000 + 5'000'000), 100}};
    QTest::newRow("only the idle counter moved")
        << NtCall{true, start} << QList<NtCall>{{true, counters(1, 1'000 + 10, 2'000), 0}};
    // If the failed query's counters were kept, the next differences would both be negative, at a
    // ratio of about 1.013, and the reading would be 0 in place of 25.
    QTest::newRow("failed query keeps the counters")
        << NtCall{true, start}
        << QList<NtCall>{{false, counters(1, 99'999'999, 99'999'999), AbstractCpuMeter::kNoReading},
                         {true, quarterBusy, 25}};
    // The same holds when the query answers but names 0 processors: measuring on from 5,000,000
    // and 9,000,000 would give 69.
    QTest::newRow("no processors is a failed query")
        << NtCall{true, start}
        << QList<NtCall>{{true, counters(0, 5'000'000, 9'000'000), AbstractCpuMeter::kNoReading},
                         {true, quarterBusy, 25}};
    // The 40,000,000 and 50,000,000 of the failed call are dropped, so the first query is measured
    // from 0 and 0: 3,750,000 in 5,000,000.
    QTest::newRow("failed initialize measures from zero")
        << NtCall{false, counters(1, 40'000'000, 50'000'000)}
        << QList<NtCall>{{true, counters(1, 3'750'000, 5'000'000), 25}};
}

void tst_cpumeter::ntMeter() {
    QFETCH(NtCall, initialize);
    QFETCH(QList<NtCall>, queries);
    FakePlatform platform;
    clsCPUUsageNT meter(platform);
    const auto answer = [&platform](const NtCall& call) {
        platform.cpuQueryOk = call.answers;
        platform.cpu = call.counters;
    };
    answer(initialize);
    meter.Initialize();
    for (qsizetype i = 0; i < queries.size(); ++i) {
        answer(queries[i]);
        const std::int32_t reading = meter.Query();
        QVERIFY2(reading == queries[i].reading,
                 qPrintable(wrongReading(i, reading, queries[i].reading)));
    }
}

void tst_cpumeter::legacyMeter_data() {
    QTest::addColumn<bool>("starts");
    QTest::addColumn<quint32>("startFigure"); // published when the meter starts
    QTest::addColumn<QList<LegacyCall>>("queries");
    // How often the statistic has been stopped by the end of the queries, while the meter is still
    // alive.
    QTest::addColumn<int>("stops");
    const auto lowByte = [](const char* name, quint32 published, int reading) {
        QTest::newRow(name) << true << quint32{0}
                            << QList<LegacyCall>{{false, true, published, reading}} << 0;
    };
    lowByte("reads the low byte: zero", 0, 0);
    lowByte("reads the low byte: ordinary", 37, 37);
    lowByte("reads the low byte: top of a byte", 255, 255);
    // 300 is 256 + 44, so 44 is left in the low byte.
    lowByte("reads the low byte: above a byte", 300, 44);
    // The byte is taken as unsigned: 255, not -1.
    lowByte("reads the low byte: all bits", 0xFFFF'FFFF, 255);
    // A read must not get through a statistic never started.
    QTest::newRow("without a statistic reads zero")
        << false << quint32{37} << QList<LegacyCall>{{false, true, 37, 0}, {false, true, 37, 0}}
        << 0;
    QTest::newRow("failed read keeps the last value")
        << true << quint32{0} << QList<LegacyCall>{{false, true, 37, 37}, {false, false, 90, 37}}
        << 0;
    // No read in a query succeeds, so the 12 can come only from Initialize.
    QTest::newRow("keeps the start figure when reads fail")
        << true << quint32{12} << QList<LegacyCall>{{false, false, 12, 12}} << 0;
    // 80 could be read after Terminate, but the meter has to keep the 20 it took at the start.
    QTest::newRow("terminate stops the statistic")
        << true << quint32{20} << QList<LegacyCall>{{true, true, 80, 20}} << 1;
}

void tst_cpumeter::legacyMeter() {
    QFETCH(bool, starts);
    QFETCH(quint32, startFigure);
    QFETCH(QList<LegacyCall>, queries);
    FakeCpuStatistic statistic;
    statistic.starts = starts;
    statistic.reads = true;
    statistic.value = startFigure;
    clsCPUUsage meter(statistic);
    meter.Initialize();
    // This holds with starts false too: Initialize tries once, and the queries must cope with the
    // refusal.
    QCOMPARE(statistic.startCalls, 1);
    for (qsizetype i = 0; i < queries.size(); ++i) {
        const LegacyCall& call = queries[i];
        if (call.terminateFirst)
            meter.Terminate();
        statistic.reads = call.reads;
        statistic.value = call.value;
        const std::int32_t reading = meter.Query();
        QVERIFY2(reading == call.reading, qPrintable(wrongReading(i, reading, call.reading)));
    }
    QTEST(statistic.stopCalls, "stops");
}

void tst_cpumeter::createsMeterByPlatformFamily() {
    FakePlatform nt;
    nt.idleCounters = true;
    const auto ntMeter = createCpuMeter(nt);
    QVERIFY(dynamic_cast<clsCPUUsageNT*>(ntMeter.get()) != nullptr);
    // Creating a meter must not query the counters yet; the first query is left to later calls.
    QCOMPARE(nt.cpuQueries, 0);

    FakeCpuStatistic statistic;
    FakePlatform legacy;
    legacy.idleCounters = false;
    legacy.statistic = &statistic;
    const auto legacyMeter = createCpuMeter(legacy);
    QVERIFY(dynamic_cast<clsCPUUsage*>(legacyMeter.get()) != nullptr);
    QCOMPARE(statistic.startCalls, 0);
}

void tst_cpumeter::createdLegacyMeterReadsPlatformStatistic_data() {
    QTest::addColumn<bool>("published");
    QTest::addColumn<int>("reading");
    QTest::newRow("platform publishes one") << true << 37;
    QTest::newRow("platform publishes none") << false << 0;
}

void tst_cpumeter::createdLegacyMeterReadsPlatformStatistic() {
    QFETCH(bool, published);
    FakeCpuStatistic statistic;
    statistic.starts = true;
    statistic.reads = true;
    statistic.value = 37;
    FakePlatform platform;
    platform.idleCounters = false;
    // A platform without a statistic hands over a null pointer; the meter still has to be made,
    // initialised and queried, and reads 0.
    platform.statistic = published ? &statistic : nullptr;
    const auto meter = createCpuMeter(platform);
    meter->Initialize();
    QTEST(meter->Query(), "reading");
    meter->Terminate();
    // Terminate does not clear the reading, so the row's figure holds before and after.
    QTEST(meter->Query(), "reading");
}

QTEST_MAIN(tst_cpumeter)
#include "tst_cpumeter.moc"
