/*
 * Pins down the exact texts shown for memory, processor type and CPU load, in the readouts and in
 * the tips over the traces. Most cases are table rows of an input and its expected text, chosen at
 * rounding halves, at zero and at the ends of the integer ranges. The memory texts get their
 * locale passed in, so the results do not hang on the machine's settings. The difference behind
 * the in-use figure is also tested by itself, where plain subtraction would overflow.
 */
#include "probes/Readouts.h"
#include "probes/TraceTips.h"

#include <QtTest>

#include <limits>

using namespace corvalo;

namespace {
constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();
} // namespace

class tst_readouts : public QObject {
    Q_OBJECT
private slots:
    void memoryFigure_data();
    void memoryFigure();
    void memoryTextsShowDifferenceAsInUse();
    void memoryInUseDoesNotOverflow();
    void processorType_data();
    void processorType();
    void cpuReading_data();
    void cpuReading();
    void traceTips_data();
    void traceTips();
    void cpuTipTellsThePercent();
};

// Kilobytes and megabytes are whole numbers rounded from the byte count, halves away from zero.
// Only the kilobytes are grouped by the locale.
void tst_readouts::memoryFigure_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);

    QTest::newRow("nothing") << qint64{0} << english << "0 K (0 MB)";
    QTest::newRow("under a kilobyte") << qint64{1023} << english << "1 K (0 MB)";
    QTest::newRow("half a kilobyte goes up") << qint64{512} << english << "1 K (0 MB)";
    // 2560 / 1024 is 2.5: rounding halves to even would give 2, so this row tells the two rules
    // apart, as the 2.5 MB row does for megabytes.
    QTest::newRow("two and a half kilobytes go up") << qint64{2560} << english << "3 K (0 MB)";
    QTest::newRow("128 MB") << qint64{134'217'728} << english << "131,072 K (128 MB)";
    QTest::newRow("255.61 MB") << qint64{268'025'856} << english << "261,744 K (256 MB)";
    QTest::newRow("1.5 MB") << qint64{1'572'864} << english << "1,536 K (2 MB)";
    QTest::newRow("2.5 MB") << qint64{2'621'440} << english << "2,560 K (3 MB)";
    QTest::newRow("megabytes ungrouped")
        << qint64{2'147'483'647} << english << "2,097,152 K (2048 MB)";
    // Starting from qint64 keeps the whole product in 64 bits; in int it would overflow.
    QTest::newRow("24 GiB") << qint64{24} * 1024 * 1024 * 1024 << english
                            << "25,165,824 K (24576 MB)";
    QTest::newRow("german separator") << qint64{134'217'728} << german << "131.072 K (128 MB)";
    // QLocale's C locale leaves out group separators by default, so the grouping must not depend
    // on that default.
    QTest::newRow("c locale still groups")
        << qint64{134'217'728} << QLocale::c() << "131,072 K (128 MB)";
    QTest::newRow("negative halves away from zero")
        << qint64{-1'572'864} << english << "-1,536 K (-2 MB)";
    // -100 bytes is about -0.1 K, which number formatting could turn into "-0".
    QTest::newRow("small negative shows no minus zero") << qint64{-100} << english << "0 K (0 MB)";
    // 2^63 - 1 bytes round up to 2^53 K and 2^43 MB. Adding half a unit before dividing would
    // overflow here, as negating the lowest count would in the next row.
    QTest::newRow("largest count")
        << qint64{kInt64Max} << english << "9,007,199,254,740,992 K (8796093022208 MB)";
    QTest::newRow("lowest count") << qint64{kInt64Min} << english
                                  << "-9,007,199,254,740,992 K (-8796093022208 MB)";
}

void tst_readouts::memoryFigure() {
    QFETCH(qint64, bytes);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(FormatMemoryFigure(bytes, locale), text);
}

void tst_readouts::memoryTextsShowDifferenceAsInUse() {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Total first, then available: 24 GiB less 16 GiB leaves the 8 GiB expected as in use.
    const MemoryCounts counts{std::int64_t{24} << 30, std::int64_t{16} << 30};
    const MemoryReadoutTexts texts = memoryReadoutTexts(counts, english);
    QCOMPARE(texts.total, QStringLiteral("25,165,824 K (24576 MB)"));
    QCOMPARE(texts.inUse, QStringLiteral("8,388,608 K (8192 MB)"));
    QCOMPARE(texts.available, QStringLiteral("16,777,216 K (16384 MB)"));
}

void tst_readouts::memoryInUseDoesNotOverflow() {
    // The true difference is one past the range, so the result stays at the limit; the next line
    // does the same at the lower end.
    QCOMPARE(memoryInUse({kInt64Max, -1}), kInt64Max);
    QCOMPARE(memoryInUse({kInt64Min, 1}), kInt64Min);
    // More available than total gives a negative figure, not zero.
    QCOMPARE(memoryInUse({100, 300}), std::int64_t{-200});
}

void tst_readouts::processorType_data() {
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("386") << quint32{386} << "Intel 386";
    QTest::newRow("486") << quint32{486} << "Intel 486";
    QTest::newRow("586") << quint32{586} << "Intel Pentium II";
    QTest::newRow("4000") << quint32{4000} << "MIPS R4000";
    QTest::newRow("21064") << quint32{21064} << "Alpha 21064";
    // A number without a name is shown as its plain digits, ungrouped.
    QTest::newRow("unnamed") << quint32{8664} << "8664";
    QTest::newRow("unknown machine") << quint32{0} << "0";
    // The largest quint32; passed through a signed int it would come out as -1.
    QTest::newRow("largest") << quint32{4'294'967'295} << "4294967295";
}

void tst_readouts::processorType() {
    QFETCH(quint32, type);
    QFETCH(QString, text);
    QCOMPARE(processorTypeText(type), text);
}

void tst_readouts::cpuReading_data() {
    QTest::addColumn<int>("reading");
    QTest::addColumn<QString>("text");
    QTest::newRow("ordinary") << 37 << "37%";
    QTest::newRow("idle") << 0 << "0%";
    QTest::newRow("full") << 100 << "100%";
    // A negative reading is shown as it is, not raised to 0.
    QTest::newRow("negative") << -5 << "-5%";
}

void tst_readouts::cpuReading() {
    QFETCH(int, reading);
    QFETCH(QString, text);
    QCOMPARE(cpuReadingText(reading), text);
}

void tst_readouts::traceTips_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<QString>("tip");
    // As a qint64 it makes the products below 64-bit; 24102 MB is far beyond an int.
    constexpr qint64 MB = 1024 * 1024;
    // In use is 24102 - 22655 = 1447 MB, and 1447 / 24102 is just over 6 %.
    QTest::newRow("6 % of 24 GB") << 24102 * MB << 22655 * MB
                                  << "Pmem 6%\n1447 MB in use of 24102 MB";
    QTest::newRow("halves away from zero")
        << 200 * MB << 199 * MB << "Pmem 1%\n1 MB in use of 200 MB"; // 0.5 %
    QTest::newRow("all in use") << 512 * MB << qint64{0} << "Pmem 100%\n512 MB in use of 512 MB";
    // A total of zero must give 0 % and not divide by zero.
    QTest::newRow("nothing known yet") << qint64{0} << qint64{0} << "Pmem 0%\n0 MB in use of 0 MB";
    // The parentheses make these shifts; bare, each << would feed the row. 446 MB of 2^47 bytes is
    // far below half a percent, so the tip shows 0 % beside a figure that is not zero.
    QTest::newRow("64-bit address space") << (qint64{1} << 47) << (qint64{1} << 47) - 446 * MB
                                          << "Pmem 0%\n446 MB in use of 134217728 MB";
}

void tst_readouts::traceTips() {
    QFETCH(qint64, total);
    QFETCH(qint64, available);
    QFETCH(QString, tip);
    QCOMPARE(memoryTip(QStringLiteral("Pmem"), {total, available}), tip);
}

void tst_readouts::cpuTipTellsThePercent() {
    // One line only, with no second line of amounts as in the memory tip.
    QCOMPARE(cpuTip(9), QStringLiteral("CPU 9%"));
}

QTEST_MAIN(tst_readouts)
#include "tst_readouts.moc"
