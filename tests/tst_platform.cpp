/*
 * Exercises the saturating arithmetic, the parsers of /proc text, the file reader and the Linux
 * platform built on them. The parser tests run rows of literal text through one function and
 * compare the result with figures worked out by hand. The platform tests point a LinuxPlatform at
 * a saved tree or at a temporary folder, change the files between queries, and check both what it
 * reports and what it logs. Limits, environment variables and the message handler belong to the
 * whole process, so small guard objects put them back when a test ends, also when it ends early.
 */
#include "support/TestSupport.h"

#include "platform/LinuxPlatform.h"
#include "platform/MemoryRelease.h"
#include "platform/ProcFile.h"
#include "platform/ProcParsers.h"
#include "platform/SaturatingMath.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

using namespace corvalo;

namespace {

// The saved tree of a 16-processor machine, with its figures worked out by hand:
// idle 853534 + iowait 662 ticks; total 6880+2688+853534+662+263+140 ticks over 16 processors.
constexpr qint64 kMultiIdle = 85'419'600'000;
// The tick sum 864167 at 100 ticks a second is 86,416,700,000 units of 100 ns, and divided by 16
// processors gives 5,401,043,750. The idle figure is not divided: it stays the sum over the
// processors.
constexpr qint64 kMultiSystem = 5'401'043'750;
// The file states kB, which the parser turns into bytes, hence the factor of 1024 here. The LL
// suffix keeps the product in 64 bits.
constexpr qint64 kMultiMemTotal = 24'680'460LL * 1024;
constexpr qint64 kMultiMemAvailable = 24'305'800LL * 1024;
// Its self/statm size field: VmSize 3060 kB at 4096-byte pages.
constexpr qint64 kMultiStatmPages = 765;

// Loads a saved file whole. A fixture that cannot be opened ends the program through qFatal, since
// the data functions that call this have no useful way to go on with an empty text that some rows
// would even accept as bad input.
QByteArray fixture(const QString& relative) {
    QFile file(test::fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative));
    return file.readAll();
}

// The view owns nothing. Passing view(fixture(...)) straight into a parser works because the
// temporary bytes live to the end of that full expression; a view kept in a variable needs its
// QByteArray to be a named object that outlives it.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Turns a Qt path into the file system's own encoding, the form that the platform and ProcFile
// take.
std::string rootOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Writes `content` to `name` below `dir`, into the same file if it already exists.
void writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    // The folder is made first, because names such as "self/statm" lie one level below the
    // temporary folder. Truncating instead of recreating keeps the same inode, so a descriptor
    // that is already open sees the new content; replaceFile below does the opposite.
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

// Puts `content` under `name` below `dir` as editors and scripts do: written to a file of its
// own, which is then renamed over the old one.
void replaceFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    // QSaveFile writes to a temporary file and commit() renames it into place. The name then leads
    // to a new inode, while a descriptor opened earlier still leads to the old content.
    QSaveFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) < 0 || !file.commit())
        qFatal("cannot replace %s", qPrintable(name));
}

// A /proc/stat of `processors` processors whose aggregate line reads `aggregate`, followed
// by an interrupt line long enough that the whole file spans many reads.
QByteArray generatedStat(int processors, const QByteArray& aggregate) {
    // Only the aggregate line carries the figures a test checks. The processor lines all hold the
    // same large numbers, so a parser that added them up instead of counting them would give a
    // plainly different result.
    QByteArray text = "cpu  " + aggregate + '\n';
    for (int i = 0; i < processors; ++i)
        text += "cpu" + QByteArray::number(i) +
                " 123456789012 0 223456789012 323456789012 0 0 1234 0 0 0\n";
    // Fifty thousand repeats of two characters make this line about 100,000 bytes long, all of it
    // after the cpu lines that the platform needs.
    text += "intr 1" + QByteArray(" 0").repeated(50'000) + '\n';
    return text + "ctxt 315201\n";
}

// A /proc/stat with more cpu lines, of 256 bytes each, than the platform's buffer holds.
QByteArray statOutgrowingBuffer() {
    // Makes 20,001 lines of 256 bytes, a little over 5 MB. Their length is a power of two so that
    // a line can end exactly where a buffer does.
    QByteArray text;
    for (int i = -1; i < 20'000; ++i) {
        // For the aggregate line the name ends in a blank and the fields start with one, which
        // gives the two blanks that /proc/stat has after "cpu".
        const QByteArray name = i < 0 ? "cpu " : "cpu" + QByteArray::number(i);
        text += (name + " 1 0 0 1 0 0 0 0").leftJustified(255, ' ') + '\n';
    }
    return text + "intr 0\n";
}

// Sets the soft address-space limit for the life of the object.
class AddressSpaceLimit {
public:
    // Copies the present limits and changes the soft one only, so the destructor can go back
    // without privileges. A value above the hard limit is not attempted. The caller has to ask
    // ok() and skip its test when the limit did not take, for then the expected figures do not
    // apply.
    explicit AddressSpaceLimit(rlim_t soft) {
        saved_ = ::getrlimit(RLIMIT_AS, &previous_) == 0;
        rlimit wanted = previous_;
        wanted.rlim_cur = soft;
        ok_ = saved_ && soft <= previous_.rlim_max && ::setrlimit(RLIMIT_AS, &wanted) == 0;
    }
    // Restores only what was really read: after a failed getrlimit, previous_ holds zeros, and
    // setting those would leave the process without address space to grow.
    ~AddressSpaceLimit() {
        if (saved_)
            ::setrlimit(RLIMIT_AS, &previous_);
    }
    // A copy would restore the limit a second time, at the end of its own life, so copying is
    // ruled out here as in the other guards.
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit previous_{};
    bool saved_ = false;
    bool ok_ = false;
};

// The machine name as uname gives it, the expected answer wherever cpuinfo holds no usable model
// name. The structure starts zeroed, so a failed call yields an empty name instead of stray bytes.
QByteArray thisMachine() {
    utsname names{};
    ::uname(&names);
    return names.machine;
}

// The expected address-space size without a limit, worked out from the running machine and the
// pointer width of this build: 8 bytes times 8 bits makes 64 in a 64-bit build.
std::int64_t thisArchitectureSize() {
    return proc::userAddressSpaceSize(view(thisMachine()), sizeof(void*) * CHAR_BIT);
}

// The name stated in the saved proc/x86/cpuinfo, shared by the parser test and the platform tests.
constexpr char kX86ModelName[] = "Intel(R) Core(TM) i5-7500 CPU @ 3.40GHz";

// Four different small numbers that no fixture yields. A test fills a status with them before a
// read that should fail, so that an overwritten or swapped field shows.
const MemoryStatus kUntouched{{11, 10}, {22, 20}};

// Collects what the platform logs while it lives, with its messages turned on if asked.
class PlatformLog {
public:
    // The log must exist before the platform whose messages it collects. current_ is set before
    // the handler goes in, so that the first message already finds its collector.
    explicit PlatformLog(bool turnedOn) {
        if (turnedOn)
            QLoggingCategory::setFilterRules(QStringLiteral("corvalo.platform.info=true"));
        current_ = this;
        previous_ = qInstallMessageHandler(collect);
    }
    // Undoes the constructor in reverse: the handler is taken out before current_ is cleared. The
    // filter rules are process-wide and would otherwise leave the messages turned on for later
    // tests.
    ~PlatformLog() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    PlatformLog(const PlatformLog&) = delete;
    PlatformLog& operator=(const PlatformLog&) = delete;

    // Filled in the order of arrival, without a lock. A test that lets another thread log must
    // join that thread before it reads the list.
    QStringList messages;

private:
    // Static, as Qt takes a plain function pointer as message handler. Text of other categories is
    // dropped, not handed on to the previous handler, so unrelated output cannot disturb a
    // comparison of the list.
    static void collect(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (current_ && qstrcmp(context.category, "corvalo.platform") == 0)
            current_->messages << text;
    }

    // The bridge from the static handler to the object. There is one pointer for the whole
    // program, so only one PlatformLog may live at a time.
    static inline PlatformLog* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

// Sets or clears an environment variable for the life of the object.
class EnvironmentVariable {
public:
    // The old value is read in the initialisers, before the body changes the variable. An empty
    // optional removes the variable, whereas an optional that holds empty bytes sets it to an
    // empty value; the two are separate cases for the code under test.
    EnvironmentVariable(const char* name, const std::optional<QByteArray>& value)
        : name_(name), previous_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvironmentVariable() {
        if (wasSet_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name_;
    // qgetenv gives empty bytes both for an unset variable and for an empty one, so wasSet_ is
    // needed to tell which of the two the destructor has to bring back.
    QByteArray previous_;
    bool wasSet_;
};

// Lets one table of rows drive three functions through a character column. Every character other
// than '+' and '-' multiplies, so a mistyped operation in a row would not be noticed here.
template <typename T> T applySaturating(char operation, T a, T b) {
    switch (operation) {
    case '+':
        return saturatingAdd(a, b);
    case '-':
        return saturatingSubtract(a, b);
    default:
        return saturatingMultiply(a, b);
    }
}

} // namespace

// Qt Test runs each private slot as a test of its own and calls the slot with the same name plus
// _data first to fill its rows. The tests share no members: each builds its own platform and
// folder, and so does not depend on the order they run in.
class tst_platform : public QObject {
    Q_OBJECT

private slots:
    void saturatingSigned_data();
    void saturatingSigned();
    void saturatingUnsigned_data();
    void saturatingUnsigned();

    void statCountsProcessorsOfSavedMachine();
    void statConvertsTicks_data();
    void statConvertsTicks();
    void statRejectsBadText_data();
    void statRejectsBadText();
    void statCapsProcessorCount();
    void statCpuLinesComplete_data();
    void statCpuLinesComplete();
    void statCpuLinesCompleteInChunks_data();
    void statCpuLinesCompleteInChunks();
    void meminfo_data();
    void meminfo();
    void statmSize_data();
    void statmSize();
    void processorType_data();
    void processorType();
    void modelName_data();
    void modelName();
    void architectureSize_data();
    void architectureSize();
    void addressSpace_data();
    void addressSpace();

    void figureExpires_data();
    void figureExpires();
    void platformReadsSavedTree_data();
    void platformReadsSavedTree();
    void platformFailsOnBadTree_data();
    void platformFailsOnBadTree();
    void platformRefreshesReadableHalfOnly_data();
    void platformRefreshesReadableHalfOnly();
    void platformOpensFileThatAppearsLater();
    void platformRereadsFromStart();
    void platformFollowsFilesReplacedByRename();
    void platformReadsCpuLinesAcrossReads();
    void platformFailsWhenCpuLinesOutgrowBuffer();
    void procFileRead_data();
    void procFileRead();
    void procFileReadsToTheEndOfAShortFile();
    void procFileRereadsShrunkFile();
    void platformModelName_data();
    void platformModelName();
    void platformCountsOnlineProcessorsInStat();
    void platformReadsModelNameOnce();
    void procRootFromEnvironment_data();
    void procRootFromEnvironment();
    void platformLogsOncePerChange_data();
    void platformLogsOncePerChange();
    void platformLogIsSilentByDefault();
    void platformRefusesNamedPipe_data();
    void platformRefusesNamedPipe();
    void platformHasNoLegacyStatistic();
    void platformReadsRealProc();
    void raisePrioritiesNeverLowers();
    void freedMemoryGoesBackToTheSystem();
};

// Holds results on both sides of each limit, since a check that is off by one shows only there. A
// sum that lands on the limit exactly and one that passes it must give the same value.
void tst_platform::saturatingSigned_data() {
    QTest::addColumn<char>("operation");
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("result");
    constexpr qint64 hi = std::numeric_limits<qint64>::max();
    constexpr qint64 lo = std::numeric_limits<qint64>::min();
    QTest::newRow("add in range") << '+' << -7LL << 3LL << -4LL;
    QTest::newRow("add reaches the top") << '+' << hi - 1 << 1LL << hi;
    QTest::newRow("add past the top") << '+' << hi << 1LL << hi;
    QTest::newRow("add past the bottom") << '+' << lo << -1LL << lo;
    QTest::newRow("subtract in range") << '-' << 7LL << 10LL << -3LL;
    QTest::newRow("subtract past the top") << '-' << hi << -1LL << hi;
    QTest::newRow("subtract past the bottom") << '-' << lo << 1LL << lo;
    QTest::newRow("subtract the lowest from zero") << '-' << 0LL << lo << hi;
    // The true result is 2^63 - 1, which just fits, while the row above gives 2^63 and must be
    // clamped. Negating the second operand and adding would overflow in both, as the lowest value
    // has no positive counterpart.
    QTest::newRow("subtract the lowest from -1") << '-' << -1LL << lo << hi;
    QTest::newRow("multiply in range") << '*' << -7500LL << 100LL << -750000LL;
    QTest::newRow("multiply by zero") << '*' << lo << 0LL << 0LL;
    // hi / 2 + 1 is 2^62, so the product 2^63 is the smallest one that no longer fits.
    QTest::newRow("multiply past the top") << '*' << hi / 2 + 1 << 2LL << hi;
    QTest::newRow("two negatives past the top") << '*' << lo << -1LL << hi;
    QTest::newRow("mixed signs past the bottom") << '*' << hi << -2LL << lo;
    // Half the lowest value times two is the lowest value itself: a legitimate result that needs
    // no clamping.
    QTest::newRow("mixed signs reach the bottom") << '*' << lo / 2 << 2LL << lo;
}

void tst_platform::saturatingSigned() {
    QFETCH(char, operation);
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    // std::int64_t is long on 64-bit Linux while qint64 is long long, two distinct types of the
    // same size. The explicit template argument and the cast back bring them together, because
    // QTEST compares values of one type only. The unsigned test does the same.
    QTEST(qint64(applySaturating<std::int64_t>(operation, a, b)), "result");
}

void tst_platform::saturatingUnsigned_data() {
    QTest::addColumn<char>("operation");
    QTest::addColumn<quint64>("a");
    QTest::addColumn<quint64>("b");
    QTest::addColumn<quint64>("result");
    constexpr quint64 hi = std::numeric_limits<quint64>::max();
    QTest::newRow("add in range") << '+' << 7ULL << 3ULL << 10ULL;
    QTest::newRow("add past the top") << '+' << hi << 1ULL << hi;
    QTest::newRow("subtract in range") << '-' << 10ULL << 3ULL << 7ULL;
    // Without a sign the lower limit is zero: 3 - 10 must not wrap round to a number close to
    // 2^64.
    QTest::newRow("subtract below zero") << '-' << 3ULL << 10ULL << 0ULL;
    QTest::newRow("multiply in range") << '*' << 1ULL << 10'000'000ULL << 10'000'000ULL;
    // The product is 2^64, one more than the largest value; plain unsigned multiplication would
    // give 0.
    QTest::newRow("multiply past the top") << '*' << (1ULL << 32) << (1ULL << 32) << hi;
}

void tst_platform::saturatingUnsigned() {
    QFETCH(char, operation);
    QFETCH(quint64, a);
    QFETCH(quint64, b);
    QTEST(quint64(applySaturating<std::uint64_t>(operation, a, b)), "result");
}

// Runs the parser alone over the saved file. platformReadsSavedTree expects the same figures by
// way of the file reader, so a failure there but not here points at the reading, not at the
// parsing.
void tst_platform::statCountsProcessorsOfSavedMachine() {
    CpuCounters counters;
    QVERIFY(proc::parseProcStat(view(fixture("proc/multi/stat")), 100, counters));
    QCOMPARE(int(counters.processorCount), 16);
    QCOMPARE(qint64(counters.idleTime), kMultiIdle);
    QCOMPARE(qint64(counters.systemTime), kMultiSystem);
}

// Results are in units of 100 ns, 10^7 to a second. Idle is the fourth plus the fifth field,
// summed over the processors; system is the sum of the first eight fields divided by the number of
// processor lines.
void tst_platform::statConvertsTicks_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("ticksPerSecond");
    QTest::addColumn<int>("processors");
    QTest::addColumn<qint64>("idle");
    QTest::addColumn<qint64>("system");

    const QByteArray two = "cpu0 1 0 0 0 0 0 0 0\ncpu1 1 0 0 0 0 0 0 0\n";
    // The first eight fields add up to 360 ticks, which at 100 a second make 36,000,000 units, or
    // 18,000,000 for each of two processors. Idle is 40 + 50 = 90 ticks, or 9,000,000. Counting
    // the last two fields would add 3000 ticks.
    QTest::newRow("guest fields left out") << "cpu  10 20 30 40 50 60 70 80 1000 2000\n" + two
                                           << 100 << 2 << qint64(9'000'000) << qint64(18'000'000);
    QTest::newRow("without guest fields") << "cpu  10 20 30 40 50 60 70 80\n" + two << 100 << 2
                                          << qint64(9'000'000) << qint64(18'000'000);
    // One tick at 3 a second is 10,000,000 / 3, cut to 3,333,333. Dividing before the
    // multiplication would give 0.
    QTest::newRow("divides by the tick rate last")
        << QByteArray("cpu  1 0 0 0 0 0 0 0\ncpu0 1 0 0 0 0 0 0 0\n") << 3 << 1 << qint64(0)
        << qint64(3'333'333);
    // Ten ticks are 1,000,000 units, a third of which is 333,333. Sharing out the ticks first
    // would cut 10 / 3 to 3 and end at 300,000.
    QTest::newRow("divides by the processors last")
        << QByteArray("cpu  4 0 0 6 0 0 0 0\ncpu0 1 0 0 0 0 0 0 0\ncpu1 1 0 0 0 0 0 0 0\n"
                      "cpu2 1 0 0 0 0 0 0 0\n")
        << 100 << 3 << qint64(600'000) << qint64(333'333);
    // Idle of 2 * 10^13 ticks times 10^7 is 2 * 10^20, beyond 64 bits, though the result after
    // division by 100 fits easily. The intermediate value therefore needs more room than the
    // result, or the division has to be split.
    QTest::newRow("counters past 2^64 / 10^7")
        << "cpu  10000000000000 0 0 20000000000000 0 0 0 0\n" + two << 100 << 2
        << qint64(2'000'000'000'000'000'000) << qint64(1'500'000'000'000'000'000);
    // A field is judged by its value, not by its number of digits: 2^64 - 1 has 20 digits and
    // fits, and leading zeros make a 1 of 22 digits that fits as well.
    QTest::newRow("processor figures of 20 digits and more that fit")
        << QByteArray("cpu  1 0 0 1 0 0 0 0\ncpu0 18446744073709551615 0 0 0 0 0 0 "
                      "0000000000000000000001\n")
        << 100 << 1 << qint64(100'000) << qint64(200'000);
    QTest::newRow("blanks doubled and trailing in a processor line")
        << QByteArray("cpu  1 0 0 1 0 0 0 0\ncpu0  1 0 0 0  0 0 0 0 \n") << 100 << 1
        << qint64(100'000) << qint64(200'000);
    // Text that ends with a complete cpu line is accepted here. procStatCpuLinesComplete answers
    // false for such text, since it decides whether to read on; at the end of a file there is
    // nothing more to read.
    QTest::newRow("file ends after the cpu lines")
        << QByteArray("cpu  1 1 1 1 1 1 1 1\ncpu0 1 1 1 1 1 1 1 1\n") << 100 << 1 << qint64(200'000)
        << qint64(800'000);
}

void tst_platform::statConvertsTicks() {
    QFETCH(QByteArray, text);
    QFETCH(int, ticksPerSecond);
    CpuCounters counters;
    QVERIFY(proc::parseProcStat(view(text), ticksPerSecond, counters));
    QTEST(int(counters.processorCount), "processors");
    QTEST(qint64(counters.idleTime), "idle");
    QTEST(qint64(counters.systemTime), "system");
}

// Each row damages a text that would otherwise be accepted in a single respect or a few. Damage to
// a processor line counts as much as damage to the aggregate line, although only the number of
// those lines enters the result.
void tst_platform::statRejectsBadText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("ticksPerSecond");

    const QByteArray one = "cpu0 1 0 0 0 0 0 0 0\n";
    QTest::newRow("saved file cut off") << fixture("proc/truncated/stat") << 100;
    QTest::newRow("saved file garbled") << fixture("proc/garbled/stat") << 100;
    QTest::newRow("empty") << QByteArray() << 100;
    QTest::newRow("no aggregate line") << one + one << 100;
    // The number of processor lines is a divisor, so a text without one has no answer.
    QTest::newRow("no processor line") << QByteArray("cpu  1 0 0 0 0 0 0 0\nintr 5\n") << 100;
    QTest::newRow("seven fields") << "cpu  1 0 0 0 0 0 0\n" + one << 100;
    QTest::newRow("letter in a field") << "cpu  1 0 0 4x 0 0 0 0\n" + one << 100;
    QTest::newRow("negative field") << "cpu  1 0 0 -4 0 0 0 0\n" + one << 100;
    // 18446744073709551616 is 2^64, the first value that does not fit the field. The row after it
    // has a field that fits, but at one tick a second the multiplication by 10^7 takes the result
    // out of range.
    QTest::newRow("field past 64 bits") << "cpu  18446744073709551616 0 0 0 0 0 0 0\n" + one << 100;
    QTest::newRow("result past 64 bits") << "cpu  18446744073709551615 0 0 0 0 0 0 0\n" + one << 1;
    QTest::newRow("processor line garbled")
        << QByteArray("cpu  1 0 0 0 0 0 0 0\ncpu0 1 0 0 0 0 0 0 z\n") << 100;
    QTest::newRow("processor line with seven fields")
        << QByteArray("cpu  1 0 0 0 0 0 0 0\ncpu0 1 0 0 0 0 0 0\n") << 100;
    QTest::newRow("processor line without fields")
        << QByteArray("cpu  1 0 0 0 0 0 0 0\ncpu0\n") << 100;
    QTest::newRow("processor field past 64 bits")
        << QByteArray("cpu  1 0 0 0 0 0 0 0\ncpu0 18446744073709551616 0 0 0 0 0 0 0\n") << 100;
    QTest::newRow("tab in a processor line")
        << QByteArray("cpu  1 0 0 0 0 0 0 0\ncpu0 1\t0 0 0 0 0 0 0\n") << 100;
    QTest::newRow("sign in a processor line")
        << QByteArray("cpu  1 0 0 0 0 0 0 0\ncpu0 1 0 0 -1 0 0 0 0\n") << 100;
    QTest::newRow("letter after a processor number")
        << QByteArray("cpu  1 0 0 0 0 0 0 0\ncpu0a 1 0 0 0 0 0 0 0\n") << 100;
    QTest::newRow("aggregate line twice")
        << QByteArray("cpu  1 0 0 0 0 0 0 0\ncpu  1 0 0 0 0 0 0 0\n") << 100;
    QTest::newRow("processor name garbled")
        << QByteArray("cpu  1 0 0 0 0 0 0 0\ncpuX 1 0 0 0 0 0 0 0\n") << 100;
    // Six of the eight fields are present and the newline is missing, as where a read stops in the
    // middle of a line. Counting it as a processor, or leaving it out silently, would give a wrong
    // divisor.
    QTest::newRow("last cpu line cut off")
        << "cpu  1 0 0 0 0 0 0 0\n" + one + "cpu1 1 0 0 0 0" << 100;
    // "cp" may be the start of another cpu line, so the list of processors cannot be taken as
    // finished.
    QTest::newRow("cut off inside a line name") << "cpu  1 0 0 0 0 0 0 0\n" + one + "cp" << 100;
    QTest::newRow("no tick rate") << "cpu  1 0 0 0 0 0 0 0\n" + one << 0;
}

// Only the refusal is checked. What the counters hold after it is left open, so callers must not
// use them.
void tst_platform::statRejectsBadText() {
    QFETCH(QByteArray, text);
    QFETCH(int, ticksPerSecond);
    CpuCounters counters;
    QVERIFY(!proc::parseProcStat(view(text), ticksPerSecond, counters));
}

void tst_platform::statCapsProcessorCount() {
    // The time base is divided by the count reported, so the meter's idle fraction stays right.
    const QByteArray text = generatedStat(300, "0 0 0 255 0 0 0 0");
    CpuCounters counters;
    // The optional last argument receives the uncapped number of processors, apart from the capped
    // count in the counters.
    unsigned online = 0;
    QVERIFY(proc::parseProcStat(view(text), 100, counters, &online));
    QCOMPARE(int(counters.processorCount), 255);
    QCOMPARE(online, 300u); // the readout shows them all
    // 255 idle ticks at 100 a second are 25,500,000 units, and divided by the capped 255 they give
    // a system time of 100,000. System time times count is then the idle time again, an idle share
    // of exactly one. Division by 300 would give 85,000, and an idle share of 25,500,000 /
    // 21,675,000, more than the whole.
    QCOMPARE(qint64(counters.idleTime), qint64(25'500'000));
    QCOMPARE(qint64(counters.systemTime), qint64(100'000));
}

// The answer turns true only when the text holds the start of a line that cannot be a cpu line. A
// newline after the last cpu line is not enough, because the next read may bring one more
// processor.
void tst_platform::statCpuLinesComplete_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("complete");
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("only cpu lines") << QByteArray("cpu  1\ncpu0 1\n") << false;
    QTest::newRow("inside a cpu line") << QByteArray("cpu  1\ncpu0 1 2") << false;
    QTest::newRow("could be one more cpu") << QByteArray("cpu  1\ncp") << false;
    // Two letters already settle it: a line that starts with "in" can no longer become a cpu line,
    // so there is no need to wait for its end.
    QTest::newRow("next line begun") << QByteArray("cpu  1\ncpu0 1\nin") << true;
    QTest::newRow("whole file") << fixture("proc/multi/stat") << true;
}

void tst_platform::statCpuLinesComplete() {
    QFETCH(QByteArray, text);
    QTEST(proc::procStatCpuLinesComplete(view(text)), "complete");
}

void tst_platform::statCpuLinesCompleteInChunks_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("chunk");
    // Chunks of 1 stop at every possible place, inside names and at line ends; 7 drifts against
    // the line lengths; 4096 covers many lines in one look.
    for (const int chunk : {1, 7, 4096}) {
        const QByteArray size = " in chunks of " + QByteArray::number(chunk);
        QTest::newRow("saved file" + size) << fixture("proc/multi/stat") << chunk;
        QTest::newRow("300 processors" + size) << generatedStat(300, "0 0 0 1 0 0 0 0") << chunk;
    }
}

void tst_platform::statCpuLinesCompleteInChunks() {
    // A text that grows chunk by chunk, looked at from where the last look stopped, gets the
    // answer a look at the whole of it would give, at every length.
    QFETCH(QByteArray, text);
    QFETCH(int, chunk);
    // Carried from one look to the next and updated by the call, so that text already examined
    // need not be scanned again. It has to begin at 0 for a new text.
    std::size_t from = 0;
    // The length may run past the end of the text, where substr cuts it back. The last, shorter
    // piece is therefore still looked at before the check below gives up; without that check a
    // function that never answers true would loop for good.
    for (qsizetype length = chunk;; length += chunk) {
        const std::string_view grown = view(text).substr(0, std::size_t(length));
        const bool whole = proc::procStatCpuLinesComplete(grown);
        QCOMPARE(proc::procStatCpuLinesComplete(grown, from), whole);
        if (whole)
            break;
        QVERIFY(length < text.size());
    }
}

// Total and available are needed together, and the results are bytes in signed 64 bits. The rows
// that expect a refusal give 0 for both figures as mere filler, which the test does not look at.
void tst_platform::meminfo_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");

    QTest::newRow("saved file") << fixture("proc/multi/meminfo") << true << kMultiMemTotal
                                << kMultiMemAvailable;
    // 8388608 kB is 2^23 * 2^10 = 2^33 bytes and 4194304 kB is 2^32, so arithmetic in 32 bits
    // would yield 0 for both.
    QTest::newRow("past 32 bits") << QByteArray("MemTotal: 8388608 kB\nMemAvailable: 4194304 kB\n")
                                  << true << qint64(8'589'934'592) << qint64(4'294'967'296);
    QTest::newRow("any order") << QByteArray("MemAvailable:  1 kB\nMemFree: 1 kB\nMemTotal: 2 kB\n")
                               << true << qint64(2048) << qint64(1024);
    QTest::newRow("saved file cut off") << fixture("proc/truncated/meminfo") << false << 0LL << 0LL;
    QTest::newRow("saved file garbled") << fixture("proc/garbled/meminfo") << false << 0LL << 0LL;
    QTest::newRow("no available") << QByteArray("MemTotal: 2 kB\nMemFree: 1 kB\n") << false << 0LL
                                  << 0LL;
    QTest::newRow("longer key is not the total")
        << QByteArray("MemTotalX: 2 kB\nMemAvailable: 1 kB\n") << false << 0LL << 0LL;
    // A zero total is refused rather than passed on; otherwise whoever works out the share in use
    // would divide by it.
    QTest::newRow("zero total") << QByteArray("MemTotal: 0 kB\nMemAvailable: 0 kB\n") << false
                                << 0LL << 0LL;
    QTest::newRow("all of it available") << QByteArray("MemTotal: 2 kB\nMemAvailable: 2 kB\n")
                                         << true << qint64(2048) << qint64(2048);
    QTest::newRow("more available than total")
        << QByteArray("MemTotal: 2 kB\nMemAvailable: 3 kB\n") << false << 0LL << 0LL;
    QTest::newRow("no unit") << QByteArray("MemTotal: 2\nMemAvailable: 1 kB\n") << false << 0LL
                             << 0LL;
    // The text stops after "10", which could be the beginning of 1000 kB. A number with neither
    // unit nor line end must not be taken as complete.
    QTest::newRow("last line cut off")
        << QByteArray("MemTotal: 2000 kB\nMemAvailable: 10") << false << 0LL << 0LL;
    // 9007199254740992 is 2^53, and times 1024 it is 2^63, one byte more than the signed result
    // can hold.
    QTest::newRow("byte count past 64 bits")
        << QByteArray("MemTotal: 9007199254740992 kB\nMemAvailable: 1 kB\n") << false << 0LL << 0LL;
}

void tst_platform::meminfo() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    // Starts from 7 and 7, so a parser that reports success without filling in a figure fails the
    // comparison below.
    MemoryCounts counts{7, 7};
    QCOMPARE(proc::parseMeminfo(view(text), counts), ok);
    if (ok) {
        QTEST(qint64(counts.total), "total");
        QTEST(qint64(counts.available), "available");
    }
}

// The size is the first field, counted in pages, yet the whole line has to be sound: damage in a
// later field or too few fields also lead to a refusal, as signs of a text that was not read
// properly.
void tst_platform::statmSize_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("pageSize");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("bytes");
    const QByteArray rest = " 426 398 5 0 123 0\n";
    QTest::newRow("saved file") << fixture("proc/multi/self/statm") << 4096LL << true
                                << kMultiStatmPages * 4096;
    QTest::newRow("larger pages") << "765" + rest << 65536LL << true << 765LL * 65536;
    QTest::newRow("past 32 bits") << "1048576" + rest << 4096LL << true << (1LL << 32);
    // 2251799813685247 is 2^51 - 1, and times 4096 it is 2^63 - 4096, the largest whole number of
    // such pages that fits. One page more, in the next row, is 2^63 and must be refused.
    QTest::newRow("largest byte count")
        << "2251799813685247" + rest << 4096LL << true << std::numeric_limits<qint64>::max() - 4095;
    QTest::newRow("byte count past 64 bits") << "2251799813685248" + rest << 4096LL << false << 0LL;
    QTest::newRow("size past 64 bits") << "18446744073709551616" + rest << 1LL << false << 0LL;
    QTest::newRow("saved file cut off")
        << fixture("proc/truncated/self/statm") << 4096LL << false << 0LL;
    QTest::newRow("saved file garbled")
        << fixture("proc/garbled/self/statm") << 4096LL << false << 0LL;
    QTest::newRow("later field garbled")
        << QByteArray("765 426 398 5 0 12x3 0\n") << 4096LL << false << 0LL;
    QTest::newRow("negative size") << "-765" + rest << 4096LL << false << 0LL;
    QTest::newRow("fields missing") << QByteArray("765 426\n") << 4096LL << false << 0LL;
    QTest::newRow("empty") << QByteArray() << 4096LL << false << 0LL;
    QTest::newRow("no page size") << "765" + rest << 0LL << false << 0LL;
}

void tst_platform::statmSize() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, pageSize);
    QFETCH(bool, ok);
    // parseStatmSize takes the page size as a long, as sysconf returns it. The -1 is no possible
    // size, so it cannot pass for a result.
    std::int64_t bytes = -1;
    QCOMPARE(proc::parseStatmSize(view(text), long(pageSize), bytes), ok);
    if (ok)
        QTEST(qint64(bytes), "bytes");
}

// The type is a plain number, with 0 for every machine not known, the empty name included. Note
// that i686 shares the 586 of i586.
void tst_platform::processorType_data() {
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<uint>("type");
    QTest::newRow("x86_64") << QByteArray("x86_64") << 8664u;
    QTest::newRow("i386") << QByteArray("i386") << 386u;
    QTest::newRow("i486") << QByteArray("i486") << 486u;
    QTest::newRow("i586") << QByteArray("i586") << 586u;
    QTest::newRow("i686") << QByteArray("i686") << 586u;
    QTest::newRow("aarch64") << QByteArray("aarch64") << 0u;
    QTest::newRow("empty") << QByteArray() << 0u;
}

void tst_platform::processorType() {
    QFETCH(QByteArray, machine);
    QTEST(uint(proc::processorTypeFromMachine(view(machine))), "type");
}

// The rows without a usable name expect the fallback that the test passes in, "aarch64". A
// missing, an empty and a damaged name all end there, so the caller has something to show in each
// case.
void tst_platform::modelName_data() {
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<QByteArray>("name");
    const QByteArray arm = "aarch64";
    QTest::newRow("x86, several processors")
        << fixture("proc/x86/cpuinfo") << QByteArray(kX86ModelName);
    QTest::newRow("ARM, no model name") << fixture("proc/arm/cpuinfo") << arm;
    QTest::newRow("garbled") << fixture("proc/garbled/cpuinfo") << arm;
    QTest::newRow("empty") << QByteArray() << arm;
    QTest::newRow("first one counts")
        << QByteArray("model name\t: First\nmodel name\t: Second\n") << QByteArray("First");
    // Blanks and tabs go at both ends only; the two blanks between A and B belong to the name.
    QTest::newRow("blanks around it go")
        << QByteArray("model name \t:  \tA  B \t\n") << QByteArray("A  B");
    // Only the first colon separates key from value.
    QTest::newRow("colon in the name")
        << QByteArray("model name\t: Core: 8 @ 2GHz\n") << QByteArray("Core: 8 @ 2GHz");
    // The first "model name" line decides even if its value is empty: the search does not go on to
    // "Later", it falls back.
    QTest::newRow("empty name") << QByteArray("model name\t:\nmodel name\t: Later\n") << arm;
    QTest::newRow("control character") << QByteArray("model name\t: Bad\x01Name\n") << arm;
    QTest::newRow("other keys that begin alike")
        << QByteArray("model\t\t: 158\nModel\t\t: Board\nmodel names\t: x\n") << arm;
}

void tst_platform::modelName() {
    QFETCH(QByteArray, cpuinfo);
    // The result is a view, and it may point into the text it was given. cpuinfo is a local that
    // lives to the end of the test, so the view stays valid for the comparison.
    const std::string_view name = proc::processorModelName(view(cpuinfo), "aarch64");
    QTEST(QByteArray(name.data(), qsizetype(name.size())), "name");
}

// For 64-bit processes the machine decides: 2^48 bytes for aarch64, 2^47 for x86_64 and for other
// names. A 32-bit process gets 3 GiB whatever the machine is called, so the pointer width has to
// be looked at first.
void tst_platform::architectureSize_data() {
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<uint>("pointerBits");
    QTest::addColumn<qint64>("size");
    QTest::newRow("x86_64") << QByteArray("x86_64") << 64u << (1LL << 47);
    QTest::newRow("aarch64") << QByteArray("aarch64") << 64u << (1LL << 48);
    QTest::newRow("other 64-bit") << QByteArray("riscv64") << 64u << (1LL << 47);
    QTest::newRow("32-bit") << QByteArray("i686") << 32u << (3LL << 30);
    QTest::newRow("32-bit process, 64-bit kernel") << QByteArray("x86_64") << 32u << (3LL << 30);
}

void tst_platform::architectureSize() {
    QFETCH(QByteArray, machine);
    QFETCH(uint, pointerBits);
    QTEST(qint64(proc::userAddressSpaceSize(view(machine), pointerBits)), "size");
}

// The total is the smaller of the process limit and the architecture's size, and the available
// part is what remains after the size in use. With a limit of 4096 and 1000 in use, 3096 remain.
void tst_platform::addressSpace_data() {
    QTest::addColumn<bool>("limited");
    QTest::addColumn<quint64>("limit");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    const qint64 arch = 1LL << 47;
    QTest::newRow("no limit") << false << 0ULL << 1000LL << arch << arch - 1000;
    QTest::newRow("limit") << true << 4096ULL << 1000LL << 4096LL << 3096LL;
    // The limit works out as 2^64 - 2, a finite value far above 2^47, so the architecture's size
    // is the one that holds.
    QTest::newRow("limit beyond the architecture")
        << true << ~0ULL - 1 << 1000LL << arch << arch - 1000;
    // A limit lowered below what the process already uses leaves 0 available, not 4096 - 8192 =
    // -4096.
    QTest::newRow("limit below the size in use") << true << 4096ULL << 8192LL << 4096LL << 0LL;
}

void tst_platform::addressSpace() {
    QFETCH(bool, limited);
    QFETCH(quint64, limit);
    QFETCH(qint64, used);
    const MemoryCounts counts =
        proc::addressSpaceCounts(proc::addressSpaceTotal(limited, limit, 1LL << 47), used);
    QTEST(qint64(counts.total), "total");
    QTEST(qint64(counts.available), "available");
}

// The coarse clock steps in jiffies, so a figure read a second ago often shows exactly the
// lifetime: it must be read again then, or a change would wait a second more.
void tst_platform::figureExpires_data() {
    QTest::addColumn<qint64>("now");
    QTest::addColumn<bool>("expired");
    QTest::newRow("just read") << qint64(5'000) << false;
    QTest::newRow("a moment short of the lifetime") << qint64(5'999) << false;
    QTest::newRow("exactly the lifetime") << qint64(6'000) << true;
    QTest::newRow("past the lifetime") << qint64(90'000) << true;
    // A negative time stands for a clock that could not be read. Plain subtraction would give an
    // age of -5001, which is below the lifetime, and the figure would pass as fresh; it has to be
    // read again instead.
    QTest::newRow("no clock reading") << qint64(-1) << true;
}

void tst_platform::figureExpires() {
    QFETCH(qint64, now);
    // The figure was read at 5,000 and lives for 1,000, so 5,999 is an age of 999 and still fresh,
    // while 6,000 is an age of exactly 1,000 and expired.
    QTEST(figureExpired(now, 5'000, 1'000), "expired");
}

void tst_platform::platformReadsSavedTree_data() {
    QTest::addColumn<bool>("limited");
    QTest::addColumn<qint64>("virtualTotal");
    // 2^46 plus seven pages of 4096: below the 2^47 of a 64-bit machine, so that the limit is what
    // counts, yet far more than the test process needs. The odd pages make the figure impossible
    // to confuse with a plain power of two.
    const qint64 limit = (1LL << 46) + 7 * 4096;
    QTest::newRow("address-space limit") << true << limit;
    QTest::newRow("no address-space limit") << false << qint64(thisArchitectureSize());
}

void tst_platform::platformReadsSavedTree() {
    QFETCH(bool, limited);
    QFETCH(qint64, virtualTotal);
    if (::sysconf(_SC_CLK_TCK) != 100)
        QSKIP("the saved tree's figures are worked out for 100 ticks a second");
    // The limit has to be in force before the platform reads the memory status and must stay so
    // until the comparisons are done, hence a named object and not a temporary.
    const AddressSpaceLimit limit(limited ? rlim_t(virtualTotal) : RLIM_INFINITY);
    if (!limit.ok())
        QSKIP("the address-space limit cannot be set here");

    LinuxPlatform platform(rootOf(test::fixturePath("proc/multi")));
    CpuCounters counters;
    QVERIFY(platform.queryCpuCounters(counters));
    QCOMPARE(int(counters.processorCount), 16);
    QCOMPARE(qint64(counters.idleTime), kMultiIdle);
    QCOMPARE(qint64(counters.systemTime), kMultiSystem);
    // The processors online are the saved machine's, counted in its stat.
    QCOMPARE(int(platform.systemInfo().processorCount), 16);

    MemoryStatus status = kUntouched;
    QVERIFY(platform.readMemoryStatus(status));
    QCOMPARE(qint64(status.physical.total), kMultiMemTotal);
    QCOMPARE(qint64(status.physical.available), kMultiMemAvailable);
    QCOMPARE(qint64(status.virtualSpace.total), virtualTotal);
    // The limit is this process's own while the size in use comes from the saved self/statm: 765
    // pages, or 3,133,440 bytes where pages have 4096. The page size is asked for, as the platform
    // applies the running machine's.
    QCOMPARE(qint64(status.virtualSpace.available),
             virtualTotal - kMultiStatmPages * ::sysconf(_SC_PAGESIZE));
}

// A cut-off file, a garbled one and a folder that does not exist must look the same to the caller:
// the query returns false.
void tst_platform::platformFailsOnBadTree_data() {
    QTest::addColumn<QString>("root");
    QTest::newRow("cut off") << test::fixturePath("proc/truncated");
    QTest::newRow("garbled") << test::fixturePath("proc/garbled");
    QTest::newRow("missing") << test::fixturePath("proc/absent");
}

void tst_platform::platformFailsOnBadTree() {
    QFETCH(QString, root);
    LinuxPlatform platform(rootOf(root));
    CpuCounters counters;
    QVERIFY(!platform.queryCpuCounters(counters));
    // A failed read has to leave the caller's last figures alone, so all four fields are compared
    // with the values set here.
    MemoryStatus status = kUntouched;
    QVERIFY(!platform.readMemoryStatus(status));
    QCOMPARE(status.physical.total, kUntouched.physical.total);
    QCOMPARE(status.physical.available, kUntouched.physical.available);
    QCOMPARE(status.virtualSpace.total, kUntouched.virtualSpace.total);
    QCOMPARE(status.virtualSpace.available, kUntouched.virtualSpace.available);
}

// The physical figures come from meminfo and the virtual ones from self/statm. If one file is
// unusable the call reports failure, but the half that could be read is still brought up to date;
// callers can show that half and keep the older figures for the other.
void tst_platform::platformRefreshesReadableHalfOnly_data() {
    QTest::addColumn<QString>("meminfo");
    QTest::addColumn<QString>("statm");
    QTest::newRow("address space unreadable") << "proc/multi/meminfo"
                                              << "proc/garbled/self/statm";
    QTest::newRow("physical unreadable") << "proc/truncated/meminfo"
                                         << "proc/multi/self/statm";
    QTest::newRow("physical missing") << QString() << "proc/multi/self/statm";
}

void tst_platform::platformRefreshesReadableHalfOnly() {
    QFETCH(QString, meminfo);
    QFETCH(QString, statm);
    QTemporaryDir dir;
    // An empty name in the row means that the file is not written at all, which tests a missing
    // file as opposed to a damaged one.
    if (!meminfo.isEmpty())
        writeFile(dir, "meminfo", fixture(meminfo));
    writeFile(dir, "self/statm", fixture(statm));
    const bool physicalGood = meminfo.startsWith("proc/multi");
    const bool virtualGood = statm.startsWith("proc/multi");

    LinuxPlatform platform(rootOf(dir.path()));
    MemoryStatus read = kUntouched;
    QCOMPARE(platform.readMemoryStatus(read), physicalGood && virtualGood);
    QCOMPARE(qint64(read.physical.total),
             physicalGood ? kMultiMemTotal : qint64(kUntouched.physical.total));
    // The virtual figures depend on the limit and the machine the test runs on, so the check is
    // only whether they changed from the untouched values. They must have changed exactly when
    // statm was good.
    QCOMPARE(read.virtualSpace.total == kUntouched.virtualSpace.total, !virtualGood);
    QCOMPARE(read.virtualSpace.available == kUntouched.virtualSpace.available, !virtualGood);
}

// The platform is built while its folder is still empty. A failed open must not be final: the same
// object has to try again at the next query and find the files.
void tst_platform::platformOpensFileThatAppearsLater() {
    QTemporaryDir dir;
    LinuxPlatform platform(rootOf(dir.path()));
    CpuCounters counters;
    MemoryStatus status = kUntouched;
    QVERIFY(!platform.queryCpuCounters(counters));
    QVERIFY(!platform.readMemoryStatus(status));

    writeFile(dir, "stat", fixture("proc/multi/stat"));
    writeFile(dir, "meminfo", fixture("proc/multi/meminfo"));
    writeFile(dir, "self/statm", fixture("proc/multi/self/statm"));
    QVERIFY(platform.queryCpuCounters(counters));
    QCOMPARE(int(counters.processorCount), 16);
    QVERIFY(platform.readMemoryStatus(status));
    QCOMPARE(qint64(status.physical.total), kMultiMemTotal);
}

void tst_platform::platformRereadsFromStart() {
    QTemporaryDir dir;
    writeFile(dir, "stat", generatedStat(2, "0 0 0 100 0 0 0 0"));
    LinuxPlatform platform(rootOf(dir.path()));
    CpuCounters first;
    QVERIFY(platform.queryCpuCounters(first));

    // Written into the same inode, so a platform that keeps the file open reads on through its old
    // descriptor. It has to return to the beginning; from where the first read stopped it would
    // not find the cpu lines.
    writeFile(dir, "stat", generatedStat(4, "0 0 0 400 0 0 0 0"));
    CpuCounters second;
    QVERIFY(platform.queryCpuCounters(second));
    QCOMPARE(int(second.processorCount), 4);
    // 400 ticks turned into units of 100 ns with the running machine's tick rate; at 100 a second
    // that is 40,000,000. The other platform tests on generated files work out their figures in
    // the same way.
    QCOMPARE(qint64(second.idleTime), qint64(400) * 10'000'000 / ::sysconf(_SC_CLK_TCK));
}

// After a rename the name leads to a new inode, while an open descriptor still reads the old
// content without any error. The platform therefore has to notice that the name and the descriptor
// have parted, and open the file anew.
void tst_platform::platformFollowsFilesReplacedByRename() {
    QTemporaryDir dir;
    writeFile(dir, "stat", generatedStat(2, "0 0 0 100 0 0 0 0"));
    writeFile(dir, "meminfo", "MemTotal: 2048 kB\nMemAvailable: 1024 kB\n");
    writeFile(dir, "self/statm", fixture("proc/multi/self/statm"));
    LinuxPlatform platform(rootOf(dir.path()));
    CpuCounters counters;
    MemoryStatus status;
    QVERIFY(platform.queryCpuCounters(counters));
    QVERIFY(platform.readMemoryStatus(status));
    // Several rounds, because a platform that follows one replacement must also follow the next.
    // Round 1 expects 3 processors and 100 ticks, round 3 expects 5 processors and 300 ticks.
    for (int round = 1; round <= 3; ++round) {
        replaceFile(
            dir, "stat",
            generatedStat(2 + round, "0 0 0 " + QByteArray::number(100 * round) + " 0 0 0 0"));
        replaceFile(dir, "meminfo",
                    "MemTotal: " + QByteArray::number(2048 * round) + " kB\nMemAvailable: 1 kB\n");
        QVERIFY(platform.queryCpuCounters(counters));
        QCOMPARE(int(counters.processorCount), 2 + round);
        QCOMPARE(qint64(counters.idleTime),
                 qint64(100 * round) * 10'000'000 / ::sysconf(_SC_CLK_TCK));
        QVERIFY(platform.readMemoryStatus(status));
        QCOMPARE(qint64(status.physical.total), qint64(2048 * round) * 1024);
    }
    // A file taken away and put back is followed as well.
    QVERIFY(QFile::remove(dir.filePath("stat")));
    // The content of a removed file stays readable through an open descriptor, so success here
    // would mean that old figures are passed off as current.
    QVERIFY(!platform.queryCpuCounters(counters));
    writeFile(dir, "stat", generatedStat(9, "0 0 0 100 0 0 0 0"));
    QVERIFY(platform.queryCpuCounters(counters));
    QCOMPARE(int(counters.processorCount), 9);
    // A named pipe renamed over the file is no file to read, and a file renamed over the
    // pipe is read again.
    const QByteArray pipe = QFile::encodeName(dir.filePath("pipe"));
    QVERIFY(::mkfifo(pipe.constData(), 0600) == 0);
    // rename swaps the pipe in without a moment in which "stat" is missing, so the query meets the
    // pipe directly after a good file.
    QVERIFY(std::rename(pipe.constData(), QFile::encodeName(dir.filePath("stat")).constData()) ==
            0);
    QVERIFY(!platform.queryCpuCounters(counters));
    replaceFile(dir, "stat", generatedStat(5, "0 0 0 100 0 0 0 0"));
    QVERIFY(platform.queryCpuCounters(counters));
    QCOMPARE(int(counters.processorCount), 5);
}

void tst_platform::platformReadsCpuLinesAcrossReads() {
    // 200 lines of 60 bytes and more span several reads of the file.
    QTemporaryDir dir;
    writeFile(dir, "stat", generatedStat(200, "0 0 0 200 0 0 0 0"));
    LinuxPlatform platform(rootOf(dir.path()));
    CpuCounters counters;
    QVERIFY(platform.queryCpuCounters(counters));
    QCOMPARE(int(counters.processorCount), 200);
    // 200 idle ticks shared among 200 processors are one tick each. A list cut short at the end of
    // one read would give a smaller divisor and a larger time.
    QCOMPARE(qint64(counters.systemTime), qint64(10'000'000) / ::sysconf(_SC_CLK_TCK));
}

void tst_platform::platformFailsWhenCpuLinesOutgrowBuffer() {
    // Lines of 256 bytes fill the buffer to the end of a line, where the text read so far
    // looks whole: it must still not pass for the full list of processors.
    QTemporaryDir dir;
    writeFile(dir, "stat", statOutgrowingBuffer());
    LinuxPlatform platform(rootOf(dir.path()));
    CpuCounters counters;
    QVERIFY(!platform.queryCpuCounters(counters));

    // The same platform must recover once the file fits again: an overlong text may spoil one
    // query, not the ones after it.
    writeFile(dir, "stat", generatedStat(1, "0 0 0 1 0 0 0 0"));
    QVERIFY(platform.queryCpuCounters(counters));
}

void tst_platform::procFileRead_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole file") << QByteArray("MemTotal: 2 kB\n") << 64
                                << QByteArray("MemTotal: 2 kB\n");
    // A text longer than the capacity is cut without an error. A caller that needs the whole must
    // therefore check the text for completeness itself.
    QTest::newRow("cut at the buffer") << QByteArray("0123456789") << 4 << QByteArray("0123");
    QTest::newRow("exactly the buffer") << QByteArray("0123") << 4 << QByteArray("0123");
    // An empty file is a successful read of nothing. The optional holds an empty view, distinct
    // from the empty optional of a failure, which the test checks before it looks at the text.
    QTest::newRow("empty file") << QByteArray() << 16 << QByteArray();
}

void tst_platform::procFileRead() {
    QFETCH(QByteArray, content);
    QFETCH(int, capacity);
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    writeFile(dir, "file", content);
    ProcFile file(rootOf(dir.filePath("file")), std::size_t(capacity));
    const auto read = file.read();
    QVERIFY(read);
    QCOMPARE(QByteArray(read->data(), qsizetype(read->size())), text);
}

// A file that ends before its reader has enough is read whole: it is what the file says.
void tst_platform::procFileReadsToTheEndOfAShortFile() {
    QTemporaryDir dir;
    writeFile(dir, "file", QByteArray("cpu  1 2 3 4\ncpu0 1 2 3 4\n"));
    ProcFile file(rootOf(dir.filePath("file")), 4096);
    // The condition is never met, so only the end of the file can stop the reading. Reaching it
    // counts as success, and the result is the whole text of 26 bytes.
    const auto read = file.readUntil([](std::string_view, std::size_t&) { return false; }, 8);
    QVERIFY(read);
    QCOMPARE(QByteArray(read->data(), qsizetype(read->size())),
             QByteArray("cpu  1 2 3 4\ncpu0 1 2 3 4\n"));
}

void tst_platform::procFileRereadsShrunkFile() {
    QTemporaryDir dir;
    writeFile(dir, "file", "MemTotal: 24680460 kB\n");
    ProcFile file(rootOf(dir.filePath("file")), 64);
    QVERIFY(file.read());
    // The new text has 15 bytes against 22 before. The second view must end with the new text; a
    // length kept from the first read would leave the tail of the old one behind it.
    writeFile(dir, "file", "MemTotal: 2 kB\n");
    const auto read = file.read();
    QVERIFY(read);
    QCOMPARE(*read, std::string_view("MemTotal: 2 kB\n"));
}

// Without a usable model name the platform falls back on the machine name of the running system,
// not on anything from the tree. Expected values therefore come from uname at run time.
void tst_platform::platformModelName_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("model name") << test::fixturePath("proc/x86") << QByteArray(kX86ModelName);
    QTest::newRow("none") << test::fixturePath("proc/arm") << thisMachine();
    QTest::newRow("garbled") << test::fixturePath("proc/garbled") << thisMachine();
    QTest::newRow("no cpuinfo") << test::fixturePath("proc/absent") << thisMachine();
}

void tst_platform::platformModelName() {
    QFETCH(QString, root);
    LinuxPlatform platform(rootOf(root));
    QTEST(QByteArray::fromStdString(platform.processorModelName()), "name");
}

void tst_platform::platformCountsOnlineProcessorsInStat() {
    // The readings tell the count, so a processor going online shows at the next one; the
    // count is the tree's, not that of the machine the test runs on.
    QTemporaryDir dir;
    writeFile(dir, "stat", generatedStat(3, "0 0 0 100 0 0 0 0"));
    LinuxPlatform platform(rootOf(dir.path()));
    CpuCounters counters;
    QVERIFY(platform.queryCpuCounters(counters));
    QCOMPARE(int(platform.systemInfo().processorCount), 3);
    // More than 255 processors on purpose: the counters report at most 255, while systemInfo has
    // to tell the full 300. It learns the number from the latest successful query, which is why
    // the query comes first.
    writeFile(dir, "stat", generatedStat(300, "0 0 0 200 0 0 0 0"));
    QVERIFY(platform.queryCpuCounters(counters));
    QCOMPARE(int(platform.systemInfo().processorCount), 300);
}

void tst_platform::platformReadsModelNameOnce() {
    QTemporaryDir dir;
    writeFile(dir, "cpuinfo", fixture("proc/x86/cpuinfo"));
    LinuxPlatform platform(rootOf(dir.path()));
    QCOMPARE(platform.processorModelName(), std::string(kX86ModelName));
    // The file changes after the first call, yet the answer has to stay. The name is kept for the
    // life of the platform, so a test that wants another name needs a new object.
    writeFile(dir, "cpuinfo", "model name\t: Another\n");
    QCOMPARE(platform.processorModelName(), std::string(kX86ModelName));
}

// The variable is honoured only if it names an existing folder. In every other case, set or not,
// the answer is /proc, so a mistyped path leaves the program working with the real files.
void tst_platform::procRootFromEnvironment_data() {
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value"); // below the fixtures, unless empty
    QTest::addColumn<bool>("used");
    QTest::newRow("unset") << false << QString() << false;
    QTest::newRow("empty") << true << QString() << false;
    QTest::newRow("saved tree") << true << "proc/multi" << true;
    QTest::newRow("missing folder") << true << "proc/absent" << false;
    QTest::newRow("a file") << true << "proc/multi/stat" << false;
}

void tst_platform::procRootFromEnvironment() {
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(bool, used);
    const QByteArray path =
        value.isEmpty() ? QByteArray() : QFile::encodeName(test::fixturePath(value));
    // Must be a named object: it sets the variable at once and puts the old state back at the end
    // of the test, after the call below has read it.
    const EnvironmentVariable variable("CORVALO_PROC_ROOT",
                                       set ? std::optional(path) : std::nullopt);
    QCOMPARE(LinuxPlatform::procRootFromEnvironment(), used ? path.toStdString() : "/proc");
}

// A message marks a change of state, not a failed query. A new kind of failure counts as a change,
// so "missing, then garbled" logs twice before the recovery; a file that was good from the start
// logs nothing, not even that it reads.
void tst_platform::platformLogsOncePerChange_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("states");   // missing, folder, garbled, too long or good
    QTest::addColumn<QStringList>("messages"); // %1 is the file's path
    // The system's own wording for a missing file, asked for at run time because it can vary with
    // the system and its language.
    const QString notFound = qt_error_string(ENOENT);
    const QString again = QStringLiteral("%1 reads again");
    QTest::newRow("readable throughout") << "stat" << QStringList{"good"} << QStringList{};
    QTest::newRow("missing, then readable") << "stat" << QStringList{"missing", "good"}
                                            << QStringList{"cannot open %1: " + notFound, again};
    QTest::newRow("unreadable, then readable")
        << "meminfo" << QStringList{"folder", "good"}
        << QStringList{QStringLiteral("cannot read %1: it is not a regular file"), again};
    QTest::newRow("garbled, then readable") << "meminfo" << QStringList{"garbled", "good"}
                                            << QStringList{"cannot make sense of %1", again};
    QTest::newRow("missing, then garbled, then readable")
        << "self/statm" << QStringList{"missing", "garbled", "good"}
        << QStringList{"cannot open %1: " + notFound, "cannot make sense of %1", again};
    QTest::newRow("cpu lines outgrow the buffer")
        << "stat" << QStringList{"too long", "good"}
        << QStringList{QStringLiteral("cannot read %1: it outgrows its buffer"), again};
}

void tst_platform::platformLogsOncePerChange() {
    QFETCH(QString, file);
    QFETCH(QStringList, states);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    // All three files start out good and only the one under test changes, so any message about
    // another file would make the lists differ.
    for (const char* name : {"stat", "meminfo", "self/statm"})
        writeFile(dir, name, fixture(QStringLiteral("proc/multi/") + name));
    const QString path = dir.filePath(file);
    // Files are rewritten in place, as the kernel's are: the platform keeps them open.
    const auto enter = [&](const QString& state) {
        // Only states that need the name free remove the file. For "garbled" after "good" it
        // stays, and writeFile overwrites it in place. The next line clears a folder left by an
        // earlier state and does nothing to a regular file.
        if (state == "missing" || state == "folder")
            QFile::remove(path);
        QDir(path).removeRecursively();
        if (state == "folder")
            QDir().mkpath(path);
        else if (state == "garbled")
            writeFile(dir, file, fixture("proc/garbled/" + file));
        else if (state == "too long")
            writeFile(dir, file, statOutgrowingBuffer());
        else if (state == "good")
            writeFile(dir, file, fixture("proc/multi/" + file));
    };

    const PlatformLog log(true);
    // The first state is set up before the platform exists, so that the good files written above
    // are never seen. The loop enters it once more, which must not bring a second message.
    enter(states.first());
    LinuxPlatform platform(rootOf(dir.path()));
    for (const QString& state : states) {
        enter(state);
        // Three queries in each state: the first may log, the other two must keep quiet.
        for (int round = 0; round < 3; ++round) {
            CpuCounters counters;
            MemoryStatus status;
            platform.queryCpuCounters(counters);
            platform.readMemoryStatus(status);
        }
    }
    for (QString& message : messages)
        message = message.arg(path);
    QCOMPARE(log.messages, messages);
}

void tst_platform::platformLogIsSilentByDefault() {
    // The environment can turn the category on from outside, and then silence could not be
    // expected.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QSKIP("QT_LOGGING_RULES may turn the platform's messages on");
    const PlatformLog log(false);
    QTemporaryDir dir;
    LinuxPlatform platform(rootOf(dir.path()));
    CpuCounters counters;
    MemoryStatus status;
    // Both queries fail in the empty folder, so there is something to report, and only the
    // category being off keeps the list empty.
    QVERIFY(!platform.queryCpuCounters(counters));
    QVERIFY(!platform.readMemoryStatus(status));
    QCOMPARE(log.messages, QStringList());
}

void tst_platform::platformRefusesNamedPipe_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("stat") << "stat";
    QTest::newRow("meminfo") << "meminfo";
    QTest::newRow("self/statm") << "self/statm";
    QTest::newRow("cpuinfo") << "cpuinfo";
}

// Opening a named pipe that nobody writes to would wait for good. The platform's calls run
// on a thread of their own so that such a wait fails the test: after a generous grace the
// test opens the pipe for writing itself, which lets a waiting open go on.
void tst_platform::platformRefusesNamedPipe() {
    QFETCH(QString, file);
    QTemporaryDir dir;
    for (const char* name : {"stat", "meminfo", "self/statm"})
        writeFile(dir, name, fixture(QStringLiteral("proc/multi/") + name));
    writeFile(dir, "cpuinfo", fixture("proc/x86/cpuinfo"));
    const QString path = dir.filePath(file);
    const QByteArray encoded = QFile::encodeName(path);
    QVERIFY(QFile::remove(path));
    QVERIFY(::mkfifo(encoded.constData(), 0600) == 0);

    // Carries the results out of the thread. The Qt Test checks are made on the test's own thread
    // after the join, not inside the task.
    struct Outcome {
        bool cpu = false;
        bool memory = false;
        std::string modelName;
    };
    const PlatformLog log(true);
    // The path is moved into the task by value, so the thread holds no reference to the test's
    // locals. The platform is built there too, since its constructor might already open a file.
    std::packaged_task<Outcome()> work([root = rootOf(dir.path())] {
        LinuxPlatform platform(root);
        Outcome outcome;
        for (int round = 0; round < 3; ++round) {
            CpuCounters counters;
            MemoryStatus status;
            outcome.cpu = platform.queryCpuCounters(counters);
            outcome.memory = platform.readMemoryStatus(status);
        }
        outcome.modelName = platform.processorModelName();
        return outcome;
    });
    std::future<Outcome> done = work.get_future();
    std::thread reader(std::move(work));
    // A normal run ends within moments and goes straight on. Only a blocked open uses up the ten
    // seconds; the flag records that before the loop below frees the thread.
    const bool waited = done.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        // Opening the writing end without blocking fails while nobody is opening the pipe to read,
        // and succeeds once a reader waits, which releases it. The loop repeats this because each
        // later query may get stuck again.
        const int writer = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    // The thread is joined before the first check. A failed QVERIFY2 returns from the function,
    // and destroying a std::thread that is still joinable ends the whole program.
    reader.join();
    QVERIFY2(!waited, "opening the named pipe waited for a writer");

    const Outcome outcome = done.get();
    // A pipe spoils only the query that needs that file: with stat as the pipe, memory and model
    // name still work. The single log message despite three rounds shows that a refusal, too, is
    // reported once per change.
    QCOMPARE(outcome.cpu, file != "stat");
    QCOMPARE(outcome.memory, file != "meminfo" && file != "self/statm");
    QCOMPARE(QByteArray::fromStdString(outcome.modelName),
             file == "cpuinfo" ? thisMachine() : QByteArray(kX86ModelName));
    QCOMPARE(log.messages,
             QStringList{QStringLiteral("cannot read %1: it is not a regular file").arg(path)});
}

void tst_platform::platformHasNoLegacyStatistic() {
    LinuxPlatform platform;
    QVERIFY(platform.keepsIdleCounters());
    QVERIFY(platform.cpuStatistic() == nullptr);
}

// Runs on the live /proc, where exact figures are unknown, so it checks ranges and relations
// instead. The number of processors is compared with sysconf, a source independent of the parsed
// stat file.
void tst_platform::platformReadsRealProc() {
    LinuxPlatform platform;
    CpuCounters counters;
    QVERIFY(platform.queryCpuCounters(counters));
    QVERIFY(counters.processorCount > 0);
    QVERIFY(counters.idleTime >= 0);
    QVERIFY(counters.systemTime > 0);

    MemoryStatus status;
    QVERIFY(platform.readMemoryStatus(status));
    QVERIFY(status.physical.total > 0);
    QVERIFY(status.physical.available >= 0);
    QVERIFY(status.physical.available <= status.physical.total);
    QVERIFY(status.virtualSpace.total > 0);
    QVERIFY(status.virtualSpace.available <= status.virtualSpace.total);

    QCOMPARE(long(platform.systemInfo().processorCount), ::sysconf(_SC_NPROCESSORS_ONLN));
    QVERIFY(!platform.processorModelName().empty());
}

void tst_platform::raisePrioritiesNeverLowers() {
    // A smaller nice value is a higher priority. Without the right to raise it the value stays as
    // it is, so being equal passes too.
    const int before = ::getpriority(PRIO_PROCESS, 0);
    LinuxPlatform().raisePriorities();
    QVERIFY(::getpriority(PRIO_PROCESS, 0) <= before);
}

QTEST_MAIN(tst_platform)
// The pages that the process itself keeps, in KiB.
qint64 anonymousResidentKiB() {
    // Returns -1 if the file or the line is missing; the caller checks for positive figures, as
    // the difference of two failures would otherwise look like a result.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void tst_platform::freedMemoryGoesBackToTheSystem() {
#if !defined(__GLIBC__)
    QSKIP("handing freed pages back is done for the GNU C library only");
#elif defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer's allocator holds freed memory back on purpose");
#endif
    // Small blocks freed below one still in use stay with the process after free() alone, as
    // a closed window's many small objects do.
    constexpr int kBlocks = 200'000, kBlockBytes = 64;
    std::vector<char*> blocks;
    blocks.reserve(kBlocks); // nothing freed before the block that stays
    for (int i = 0; i < kBlocks; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(kBlockBytes)));
        // Written through a volatile pointer: the compiler may not drop a write it sees freed.
        volatile char* const bytes = blocks.back();
        // Memory that was only allocated need not be resident. The blocks are far smaller than a
        // page, so one byte in each is enough to make every page of theirs count.
        bytes[0] = 1;
    }
    // Allocated last, to lie above the others. free() by itself gives back only the top of the
    // heap, and this block holds that top in place.
    char* const keptOnTop = static_cast<char*>(std::malloc(kBlockBytes));
    for (char* block : blocks)
        std::free(block);
    const qint64 before = anonymousResidentKiB();
    releaseFreedMemory();
    // Measured while keptOnTop is still allocated. If it were freed first, free() could shrink the
    // heap by itself and hide whether releaseFreedMemory had done anything.
    const qint64 after = anonymousResidentKiB();
    // Comes before the checks, because a failing check returns from the function and would leave
    // the block allocated.
    std::free(keptOnTop);
    // 200,000 blocks of 64 bytes are 12,500 KiB; the check asks for a drop of more than 10,000
    // KiB, which leaves room for pages that are still partly in use.
    QVERIFY(before > 0 && after > 0);
    // 13 MB were freed; most of it must have gone.
    QVERIFY2(before - after > 10'000,
             qPrintable(QStringLiteral("%1 KiB -> %2 KiB").arg(before).arg(after)));
}

#include "tst_platform.moc"
