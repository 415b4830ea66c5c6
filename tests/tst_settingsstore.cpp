/*
 * Runs the settings store, the INI text it edits and the value forms it checks against real files
 * and plain strings. A typical test plants bytes at storePath(), opens a SettingsStore there,
 * reads or writes through it and forces the flush with sync(). It then examines the file through a
 * second reader: a fresh store, settingsOnDisk(), the raw bytes or QSettings, whose reading serves
 * as the reference. init() and cleanup() give each run its own temporary folder, so the tests
 * share no files and may run alone. Tests of the delayed flush leave out sync() and let the event
 * loop turn through qWait() or the QTRY macros instead.
 */
#include "support/IniDocumentParts.h"
#include "support/SettingKeyTable.h"
#include "support/TestSupport.h"

#include "settings/IniDocument.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "settings/ValueForms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

using namespace corvalo;

// addColumn() and QFETCH handle their columns through Qt's meta-type system, and these
// declarations register the enum and the key pointer there. The macro specialises a Qt template,
// so it stands at global scope with the names written in full.
Q_DECLARE_METATYPE(corvalo::ValueForm)
Q_DECLARE_METATYPE(const corvalo::SettingKey*)

namespace {

// Creates the missing folders, then replaces whatever the path held. QVERIFY returns without a
// value when it fails, so the helper has to return void; the failure is recorded, but only the
// helper is left and the calling test carries on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes may still sit in QFile's buffer here. The destructor closes the file as the helper
    // returns, so a store opened on the next line of a test sees all of them.
    file.write(bytes);
}

// Every key QSettings finds in a file, with its value as this store reads text: a list as its
// items joined by ", ", a byte array through Latin-1, anything else as no text at all.
QMap<QString, QString> qtValues(const QString& path) {
    // allKeys() names an entry by section and key, as in "Graph/Width1", while an entry of
    // [General] comes under its bare key. Expected maps in the tests have to be built with the
    // same names.
    QSettings settings(path, QSettings::IniFormat);
    QMap<QString, QString> values;
    for (const QString& key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        // Qt decides the type while it parses, and the type decides what counts as text. An
        // unquoted "1,2 ,3" arrives as a list of three and becomes "1, 2, 3"; "@Rect(1 2 3 4)"
        // arrives as a rectangle and falls to the default branch.
        switch (value.typeId()) {
        case QMetaType::QString:
            values.insert(key, value.toString());
            break;
        case QMetaType::QStringList:
            values.insert(key, value.toStringList().join(QLatin1String(", ")));
            break;
        // Latin-1 turns each byte into exactly one character, so "@ByteArray(a b)" gives "a b" and
        // no byte can be rejected or merged on the way.
        case QMetaType::QByteArray:
            values.insert(key, QString::fromLatin1(value.toByteArray()));
            break;
        // The marker is the same string that valuesReadAsQtReadsThem() passes to the store as its
        // fallback, so "Qt finds no text" and "the store finds no text" compare as equal.
        default:
            values.insert(key, QStringLiteral("<no text>"));
        }
    }
    return values;
}

// Root passes the permission checks of files and folders by CAP_DAC_OVERRIDE. While an object
// of this class lives, the thread's effective set goes without it (and CAP_DAC_READ_SEARCH),
// so that modes bind root as they bind any user; it stays permitted, to come back after.
class ModesBindRoot {
public:
    // Reads the thread's capability sets, clears two bits in a copy and installs the copy. For a
    // user without these capabilities the bits are clear already, and the call changes nothing.
    ModesBindRoot() {
        // The zero in header_ stands for the calling thread. If the sets can't be read there is
        // nothing to put back, and lowered_ stays false.
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // The change is made in a copy, since saved_ must keep the sets as they were for the
        // destructor. CAP_TO_INDEX picks the 32-bit word and CAP_TO_MASK the bit in it:
        // CAP_DAC_OVERRIDE is 1, so bit 0x2 of word 0 is cleared, and CAP_DAC_READ_SEARCH is 2, so
        // bit 0x4.
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        // Set only when the kernel took the lowered sets. A test that depends on the effect still
        // has to check it, as folderRefusesWrites() does.
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    // Capabilities belong to a thread, so the object has to be destroyed on the thread that made
    // it; elsewhere the saved sets would be given to the wrong one.
    ~ModesBindRoot() {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    // With a copy, the first of the two to be destroyed would bring the capabilities back while
    // the other still counted on their absence.
    ModesBindRoot(const ModesBindRoot&) = delete;
    ModesBindRoot& operator=(const ModesBindRoot&) = delete;

private:
    // Version 3 of the interface passes 64-bit sets as two 32-bit halves. The kernel therefore
    // reads and fills two data structures, which is why the arrays here and in the constructor
    // have two elements.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool lowered_ = false;
};

// Answers by trying to create a file instead of looking at the mode bits, because the bits say
// nothing about a process that may pass over them. The folder must not hold a file called "probe":
// it would be emptied and deleted.
bool folderRefusesWrites(const QString& folder) {
    QFile probe(folder + QStringLiteral("/probe"));
    const bool refused = !probe.open(QIODevice::WriteOnly);
    // Clears away the file when the attempt succeeded. When open() failed there is no file to
    // remove, and the call has no effect.
    probe.remove();
    return refused;
}

} // namespace

// QtTest calls the private slots by name. A slot ending in _data runs first and fills a table,
// then the slot without the ending runs once for each row and takes its values out with QFETCH,
// which matches columns by name and type. A column renamed in one of the two must be renamed in
// the other.
class tst_settingsstore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyTable_data();
    void keyTable();
    void optionKeysAreTheFirstFifteen();
    void userFileIsUnderTheConfigFolder();

    void emptyStoreReadsDefaults();
    void completeFileReadsEveryKey();
    void onTopAndRefreshRateKeepToTheirSections();
    void typedValuesRoundTrip();
    void colourIsWrittenAsPlainDecimal();
    void textsRoundTripAsText_data();
    void textsRoundTripAsText();
    void textsQtWroteReadTheSame_data();
    void textsQtWroteReadTheSame();
    void valuesReadAsQtReadsThem_data();
    void valuesReadAsQtReadsThem();
    void placementReadsFollowWrites();
    void writesReachTheFileWithoutSync();
    void laterWritesDoNotPutTheFlushOff();
    void flushDelay_data();
    void flushDelay();

    void badStoredValueReadsDefault_data();
    void badStoredValueReadsDefault();
    void badValuesSurviveWritesToOtherKeys();
    void handEditedFileKeepsEveryLineItDoesNotOwn();
    void garbageFileReadsDefaultsAndIsKept();
    void documentEdits_data();
    void documentEdits();
    void severalEditsInOnePass_data();
    void severalEditsInOnePass();
    void fileChangedBehindTheStoreKeepsTheOtherKeys_data();
    void fileChangedBehindTheStoreKeepsTheOtherKeys();
    void twoCopiesWriteOnlyWhatTheyChanged_data();
    void twoCopiesWriteOnlyWhatTheyChanged();
    void unchangedSaveLeavesTheFileAsItWas();

    void directoryAtFilePathKeepsValuesInMemory();
    void fileUnderARegularFileFails();
    void pipeAtFilePathReadsDefaults();
    void anotherUsersPathIsNotUsed_data();
    void anotherUsersPathIsNotUsed();
    void linkPutAtTheFileIsNotFollowed();
    void largeFileIsReadInPartAndNeverWritten_data();
    void largeFileIsReadInPartAndNeverWritten();
    void missingFolderIsCreated();
    void unwritableFolderKeepsValuesInMemory_data();
    void unwritableFolderKeepsValuesInMemory();
    void lockBesideTheFile_data();
    void lockBesideTheFile();
    void heldLockDefersTheWrite();
    void lockHeldForGoodIsWrittenPast();
    void leftoverTemporaryFilesAreRemoved_data();
    void leftoverTemporaryFilesAreRemoved();

    void roundedInteger_data();
    void roundedInteger();
    void rangesOfTheForms_data();
    void rangesOfTheForms();
    void placementText_data();
    void placementText();
    void placementFromText_data();
    void placementFromText();
    void lineWidthFromText_data();
    void lineWidthFromText();
    void widthTextIsKeptCharacterForCharacter();

private:
    // Only a path: neither the file nor the folder above it exists until a test or a store creates
    // it. emptyStoreReadsDefaults() relies on that to show that reading leaves nothing behind.
    QString storePath() const { return dir_->filePath(QStringLiteral("Corvalo/Corvalo.conf")); }
    // Tests work on a copy inside the temporary folder, so a store that writes leaves the fixture
    // in the source tree as it was.
    void installFixture(const QString& name) {
        writeBytes(storePath(),
                   test::fileBytes(test::fixturePath(QStringLiteral("settings/") + name)));
    }
    // The next run: a new store that reads the file from disk.
    std::unique_ptr<SettingsStore> reopenFromDisk() {
        return std::make_unique<SettingsStore>(storePath());
    }
    // A copy of the file for QSettings: it keeps what it parsed of a path for the whole process
    // and would not always notice that the file changed.
    QString copyForQt() {
        // QFile::copy() refuses to replace an existing file, hence the counter: the copies are
        // named qt1.conf, qt2.conf and so on. A copy shows the file as it was at the call, so take
        // it after the sync() whose result is to be checked.
        const QString copy = dir_->filePath(QStringLiteral("qt%1.conf").arg(++copies_));
        QFile::copy(storePath(), copy);
        return copy;
    }

    // Held by pointer so that init() can put a new folder in its place for each run. Destroying
    // the object deletes the folder and what is in it.
    std::unique_ptr<QTemporaryDir> dir_;
    // Never set back, as one test object serves all runs. Going on counting also keeps each path
    // new to QSettings, which remembers paths for the life of the process.
    int copies_ = 0;
};

// Runs before each row of each test. If the folder can't be made, the failed QVERIFY keeps the
// test function itself from running against an unusable path.
void tst_settingsstore::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Runs after a failed test as well. The folder must be writable again by now, or its contents
// can't be deleted; unwritableFolderKeepsValuesInMemory() restores the mode for this reason.
void tst_settingsstore::cleanup() {
    dir_.reset();
}

// Spells the whole table out a second time, so that a changed name, order, form or default in the
// program shows up as a failing row. These names are what existing settings files contain, so a
// changed one would leave a user's stored value unread.
void tst_settingsstore::keyTable_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<const SettingKey*>("named");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<ValueForm>("form");
    QTest::addColumn<QString>("defaultText"); // null: never read

    using F = ValueForm;
    // Numbers count from 1 for the reader and are stored less one as an index: row 16 checks
    // allKeys()[15]. The address of the key is stored, which works because the accessors return
    // references to lasting objects. A null default becomes a null QString, which stays distinct
    // from an empty default text.
    const auto row = [](int number, const SettingKey& named, const char* section, const char* key,
                        ValueForm form, const char* defaultText) {
        QTest::addRow("%d %s %s", number, section, key)
            << number - 1 << &named << QString::fromLatin1(section) << QString::fromLatin1(key)
            << form << (defaultText ? QString::fromLatin1(defaultText) : QString());
    };
    // The accessors count the series from 0 and the stored names from 1, so keys::enable(2) is
    // "Enable3".
    row(1, keys::enable(0), "Graph", "Enable1", F::Flag, "1");
    row(2, keys::color(0), "Graph", "Color1", F::Colour, "65535");
    row(3, keys::width(0), "Graph", "Width1", F::WidthText, "2");
    row(4, keys::enable(1), "Graph", "Enable2", F::Flag, "1");
    row(5, keys::color(1), "Graph", "Color2", F::Colour, "16776960");
    row(6, keys::width(1), "Graph", "Width2", F::WidthText, "2");
    row(7, keys::enable(2), "Graph", "Enable3", F::Flag, "1");
    row(8, keys::color(2), "Graph", "Color3", F::Colour, "65280");
    row(9, keys::width(2), "Graph", "Width3", F::WidthText, "2");
    row(10, keys::enableGrid(), "Graph", "EnableGrid", F::Flag, "1");
    row(11, keys::colorGrid(), "Graph", "ColorGrid", F::Colour, "3289650");
    row(12, keys::widthGrid(), "Graph", "WidthGrid", F::WidthText, "2");
    row(13, keys::backgroundColor(), "Graph", "BackgroundColor", F::Colour, "0");
    // Rows 1 to 15 are the options, and optionKeys() returns exactly this leading stretch. A key
    // inserted among them moves every later row and changes what that function covers.
    row(14, keys::onTop(), "Form", "OnTop", F::Flag, "1");
    row(15, keys::refreshRate(), "Graph", "RefreshRate", F::Period, "1000");
    row(16, keys::formLeft(), "Form", "Left", F::Placement, "100");
    row(17, keys::formTop(), "Form", "Top", F::Placement, "50");
    row(18, keys::formWidth(), "Form", "Width", F::Placement, "6345");
    row(19, keys::formHeight(), "Form", "Height", F::Placement, "3075");
    // The settings window's placement has no default text. With nothing stored, readPlacement()
    // gives 0 for it, as placementReadsFollowWrites() shows.
    row(20, keys::settingsLeft(), "Settings", "Left", F::Placement, nullptr);
    row(21, keys::settingsTop(), "Settings", "Top", F::Placement, nullptr);
    row(22, keys::settingsWidth(), "Settings", "Width", F::Placement, nullptr);
    row(23, keys::settingsHeight(), "Settings", "Height", F::Placement, nullptr);
}

// Checks one row of the table, including that the named accessor and the position in the list lead
// to the same object.
void tst_settingsstore::keyTable() {
    QFETCH(int, row);
    QFETCH(const SettingKey*, named);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(ValueForm, form);
    QFETCH(QString, defaultText);

    // Comes before the indexing on purpose: a failed comparison leaves the function, so a table
    // that has become shorter is reported and not read past its end.
    QCOMPARE(keys::allKeys().size(), std::size_t{23});
    const SettingKey& entry = keys::allKeys()[static_cast<std::size_t>(row)];
    // Compares addresses, not contents. An accessor that returned an equal copy, or a neighbour
    // with the same form, would fail here.
    QCOMPARE(&entry, named);
    QCOMPARE(QString::fromLatin1(entry.section), section);
    QCOMPARE(QString::fromLatin1(entry.key), key);
    QCOMPARE(entry.form, form);
    // Separates "has no default" from "has a default" before either text is looked at; the
    // comparison of the texts is only meaningful in the second case.
    QCOMPARE(entry.defaultText == nullptr, defaultText.isNull());
    if (entry.defaultText) {
        QCOMPARE(QString::fromLatin1(entry.defaultText), defaultText);
        // A stored text that is not valid gives way to the default, so a default that was itself
        // invalid would leave the typed readers without a value. RefreshRate's "1000", for
        // instance, lies within the accepted 10 to 3000.
        QVERIFY2(isValidText(entry.form, defaultText), "a default must read as its own form");
    }
}

void tst_settingsstore::optionKeysAreTheFirstFifteen() {
    const auto options = keys::optionKeys();
    QCOMPARE(options.size(), std::size_t{15});
    // Same start address and a length of fifteen together mean that the options are a view of the
    // table's first rows, not a second list that could drift away from it.
    QCOMPARE(options.data(), keys::allKeys().data());
}

void tst_settingsstore::userFileIsUnderTheConfigFolder() {
    // A store made without a path works out its file from the environment. The variable is pointed
    // into the temporary folder first, since the test writes, and would otherwise write to the
    // real settings of whoever runs it.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_->path()));
    const QString expected = dir_->path() + QStringLiteral("/Corvalo/Corvalo.conf");
    QCOMPARE(SettingsStore::userFilePath(), expected);
    {
        SettingsStore store;
        QCOMPARE(store.filePath(), expected);
        store.writeFlag(keys::onTop(), false);
        QVERIFY(store.sync());
    }
    QCOMPARE(test::settingsOnDisk(expected).value(QStringLiteral("Form/OnTop")),
             QStringLiteral("0"));
    // The environment belongs to the whole process, so the earlier value goes back for the tests
    // that follow.
    qputenv("XDG_CONFIG_HOME", saved);
}

// Starts with neither file nor folder. Each value checked here comes from the default texts of the
// key table through the typed readers.
void tst_settingsstore::emptyStoreReadsDefaults() {
    SettingsStore store(storePath());
    for (int series = 0; series < 3; ++series) {
        QCOMPARE(store.readFlag(keys::enable(series)), 1);
        QCOMPARE(store.readText(keys::width(series)), QStringLiteral("2"));
    }
    // The same numbers the table holds in decimal: 65535 is 0x0000FFFF, 16776960 is 0x00FFFF00 and
    // 65280 is 0x0000FF00. The grid's 3289650 below is 50 * 65536 + 50 * 256 + 50, or 0x00323232.
    QCOMPARE(store.readColour(keys::color(0)), 0x0000FFFFu);
    QCOMPARE(store.readColour(keys::color(1)), 0x00FFFF00u);
    QCOMPARE(store.readColour(keys::color(2)), 0x0000FF00u);
    QCOMPARE(store.readFlag(keys::enableGrid()), 1);
    QCOMPARE(store.readColour(keys::colorGrid()), 0x00323232u);
    QCOMPARE(store.readText(keys::widthGrid()), QStringLiteral("2"));
    QCOMPARE(store.readColour(keys::backgroundColor()), 0u);
    QCOMPARE(store.readFlag(keys::onTop()), 1);
    QCOMPARE(store.readPeriod(keys::refreshRate()), 1000);
    QCOMPARE(store.readPlacement(keys::formLeft()), 100.0f);
    QCOMPARE(store.readPlacement(keys::formTop()), 50.0f);
    QCOMPARE(store.readPlacement(keys::formWidth()), 6345.0f);
    QCOMPARE(store.readPlacement(keys::formHeight()), 3075.0f);
    // ReadSetting() also takes names the key table doesn't know. With nothing stored, the caller's
    // own fallback comes back.
    QCOMPARE(store.ReadSetting(QStringLiteral("Graph"), QStringLiteral("Nothing"),
                               QStringLiteral("fallback")),
             QStringLiteral("fallback"));

    // With no change pending, sync() reports success and doesn't even create the folder.
    QVERIFY(store.sync());
    QVERIFY(!QFileInfo::exists(QFileInfo(storePath()).absolutePath())); // reading wrote nothing
}

// Each value compared here differs from its key's default, so a store that failed to find an entry
// and fell back could not pass. Keep that so when the fixture changes.
void tst_settingsstore::completeFileReadsEveryKey() {
    installFixture(QStringLiteral("complete.conf"));
    SettingsStore store(storePath());
    QCOMPARE(store.readFlag(keys::enable(0)), 0);
    QCOMPARE(store.readColour(keys::color(0)), 255u);
    QCOMPARE(store.readText(keys::width(0)), QStringLiteral("4"));
    QCOMPARE(store.readColour(keys::color(1)), 0x00FF0000u);
    QCOMPARE(store.readText(keys::width(2)), QStringLiteral("5"));
    QCOMPARE(store.readFlag(keys::enableGrid()), 0);
    QCOMPARE(store.readColour(keys::colorGrid()), 0u);
    QCOMPARE(store.readText(keys::widthGrid()), QStringLiteral("3"));
    QCOMPARE(store.readColour(keys::backgroundColor()), 8421504u);
    QCOMPARE(store.readFlag(keys::onTop()), 0);
    QCOMPARE(store.readPeriod(keys::refreshRate()), 250);
    QCOMPARE(store.readPlacement(keys::formLeft()), -120.0f);
    QCOMPARE(store.readPlacement(keys::formHeight()), 4200.0f);
    QCOMPARE(store.readPlacement(keys::settingsLeft()), 7000.0f);
}

void tst_settingsstore::onTopAndRefreshRateKeepToTheirSections() {
    installFixture(QStringLiteral("misplaced.conf")); // OnTop under Graph, RefreshRate under Form
    {
        SettingsStore store(storePath());
        // The misplaced entries must not be found by key name alone. The RefreshRate=50 under
        // [Form] would be a valid period, so nothing but its section keeps it from being read.
        QCOMPARE(store.readFlag(keys::onTop()), 1);
        QCOMPARE(store.readPeriod(keys::refreshRate()), 1000);
        // Both writes have to create an entry in the right section and leave the misplaced ones in
        // the file.
        store.writeFlag(keys::onTop(), false);
        store.writePeriod(keys::refreshRate(), 500);
        QVERIFY(store.sync());
    }
    const auto onDisk = test::settingsOnDisk(storePath());
    QCOMPARE(onDisk.value(QStringLiteral("Form/OnTop")), QStringLiteral("0"));
    QCOMPARE(onDisk.value(QStringLiteral("Graph/RefreshRate")), QStringLiteral("500"));
    QCOMPARE(onDisk.value(QStringLiteral("Form/OnTop")), QStringLiteral("0")); // untouched
    // The misplaced entry is still there with its old value, since the store changes only the
    // section and key it was asked to write.
    QCOMPARE(onDisk.value(QStringLiteral("Form/RefreshRate")), QStringLiteral("50"));
}

// Writes each kind of value through its typed writer, then reads it through a second store that
// knows nothing but the file. The values differ from the defaults, so a lost write can't go
// unnoticed.
void tst_settingsstore::typedValuesRoundTrip() {
    {
        SettingsStore store(storePath());
        store.writeFlag(keys::enable(1), false);
        store.writeColour(keys::color(2), 0x00123456);
        store.write(keys::width(0), QStringLiteral("4"));
        // The smallest period that is accepted; 9 would already read as the default.
        store.writePeriod(keys::refreshRate(), 10);
        store.writePlacement(keys::formLeft(), -120.0f);
        store.writePlacement(keys::formTop(), 12.5f);
        store.writePlacement(keys::settingsWidth(), 6350.0f);
        QVERIFY(store.sync());
    }
    const auto reopened = reopenFromDisk();
    QCOMPARE(reopened->readFlag(keys::enable(1)), 0);
    QCOMPARE(reopened->readColour(keys::color(2)), 0x00123456u);
    QCOMPARE(reopened->readText(keys::width(0)), QStringLiteral("4"));
    QCOMPARE(reopened->readPeriod(keys::refreshRate()), 10);
    QCOMPARE(reopened->readPlacement(keys::formLeft()), -120.0f);
    QCOMPARE(reopened->readPlacement(keys::formTop()), 12.5f);
    QCOMPARE(reopened->readPlacement(keys::settingsWidth()), 6350.0f);

    // Checks the text itself, which other readers of the file depend on: whole placements carry no
    // decimal point, and 12.5 keeps its fraction.
    const auto onDisk = test::settingsOnDisk(storePath());
    QCOMPARE(onDisk.value(QStringLiteral("Graph/Enable2")), QStringLiteral("0"));
    QCOMPARE(onDisk.value(QStringLiteral("Form/Left")), QStringLiteral("-120"));
    QCOMPARE(onDisk.value(QStringLiteral("Form/Top")), QStringLiteral("12.5"));
}

void tst_settingsstore::colourIsWrittenAsPlainDecimal() {
    {
        SettingsStore store(storePath());
        // The store hands out the default 65535 and gets the same number back. Because no entry
        // exists in the file yet, it is written all the same; unchangedSaveLeavesTheFileAsItWas()
        // covers the case where an entry is there.
        store.writeColour(keys::color(0), store.readColour(keys::color(0)));
        QVERIFY(store.sync());
    }
    QCOMPARE(test::settingsOnDisk(storePath()).value(QStringLiteral("Graph/Color1")),
             QStringLiteral("65535"));
}

void tst_settingsstore::textsRoundTripAsText_data() {
    QTest::addColumn<QString>("text");
    // Each of these means something special to an INI file or to QSettings.
    QTest::newRow("at sign") << QStringLiteral("@foo");
    // QSettings uses a leading "@" to mark its own types and doubles it in plain text. A text that
    // already starts with two has to come back with exactly two.
    QTest::newRow("double at sign") << QStringLiteral("@@foo");
    QTest::newRow("Qt type marker") << QStringLiteral("@Invalid()");
    QTest::newRow("Qt byte array") << QStringLiteral("@ByteArray(3)");
    QTest::newRow("Qt string marker") << QStringLiteral("@String(3)");
    // Without quotes QSettings would split this at the comma and return a list in place of a
    // string.
    QTest::newRow("list") << QStringLiteral("1,5");
    QTest::newRow("list with blank") << QStringLiteral("1, 5");
    QTest::newRow("leading blank") << QStringLiteral(" 3");
    QTest::newRow("trailing blank") << QStringLiteral("3 ");
    // A null and an empty QString compare as equal, so the row expects an entry with an empty
    // value. The reopened store's fallback tells that from an entry that is missing.
    QTest::newRow("empty") << QString();
    QTest::newRow("equals") << QStringLiteral("x=y");
    QTest::newRow("semicolon") << QStringLiteral(";3");
    QTest::newRow("hash") << QStringLiteral("#3");
    QTest::newRow("quotes") << QStringLiteral("\"3\"");
    QTest::newRow("backslash") << QStringLiteral("C:\\3\\");
    // A backslash at the end of a line joins it to the next one in an INI file, so both characters
    // have to be escaped to survive.
    QTest::newRow("backslash before line break") << QStringLiteral("3\\\n4");
    QTest::newRow("section") << QStringLiteral("[Graph]");
    // Written as it stands, this text would open a [Form] section and set OnTop to 0. The check of
    // readFlag(keys::onTop()) catches that.
    QTest::newRow("line break") << QStringLiteral("3\n[Form]\nOnTop=0");
    QTest::newRow("carriage return") << QStringLiteral("3\r\n");
    QTest::newRow("tab") << QStringLiteral("\t3");
    // A hex escape goes on for as long as hex digits follow: \x1 before a plain 2 would read back
    // as \x12. The writer has to keep the digit apart from the escape. The literal is cut into
    // pieces because C++ has the same rule.
    QTest::newRow("control characters before hex digits") << QString::fromUtf16(u"\x01"
                                                                                u"2\x1f"
                                                                                u"a\x7f"
                                                                                u"b");
    // The length is given because fromUtf16() would otherwise stop at the NUL. The four characters
    // are a, NUL, 1 and b.
    QTest::newRow("NUL") << QString::fromUtf16(u"a\0"
                                               u"1b",
                                               4);
    // Covers characters of two, three and four UTF-8 bytes; the last one is a surrogate pair in
    // the QString and has to be encoded as one character.
    QTest::newRow("not ASCII") << QStringLiteral("3 \u00FCber \u20AC \U0001F600");
}

// What this store writes, this store and QSettings read back as the same text.
void tst_settingsstore::textsRoundTripAsText() {
    QFETCH(QString, text);
    {
        SettingsStore store(storePath());
        store.write(keys::width(1), text);
        // Read before the flush, this comes from the store's memory and must already be the very
        // text that was given.
        QCOMPARE(store.ReadSetting(QStringLiteral("Graph"), QStringLiteral("Width2"), {}), text);
        QVERIFY(store.sync());
    }
    const auto reopened = reopenFromDisk();
    // The fallback is a text no row uses, so a missing entry can't be mistaken for the row with
    // the empty text.
    QCOMPARE(reopened->ReadSetting(QStringLiteral("Graph"), QStringLiteral("Width2"),
                                   QStringLiteral("never written")),
             text);
    QCOMPARE(reopened->readFlag(keys::onTop()), 1); // nothing leaked into another key

    // QSettings reads a copy so that nothing it remembers of an earlier path can colour the
    // result.
    QSettings qt(copyForQt(), QSettings::IniFormat);
    const QVariant value = qt.value(QStringLiteral("Graph/Width2"));
    // The type matters as much as the text: a value with a comma that lost its quotes would be a
    // list here, and one with a bare "@" could be some other type.
    QCOMPARE(value.typeId(), QMetaType::QString);
    QCOMPARE(value.toString(), text);
    // Entries outside any section would be listed as child keys, and a section header smuggled in
    // by the text would show as a second group.
    QCOMPARE(qt.childKeys(), QStringList()); // nothing leaked outside its section
    QCOMPARE(qt.childGroups(), QStringList{QStringLiteral("Graph")});
}

void tst_settingsstore::textsQtWroteReadTheSame_data() {
    // Uses the same texts in the opposite direction: there QSettings reads what the store wrote,
    // here the store reads what QSettings wrote.
    textsRoundTripAsText_data();
}

// A file QSettings wrote (as an earlier version of the program did) reads the same here, and a
// write here leaves what QSettings wrote for the other keys as it was.
void tst_settingsstore::textsQtWroteReadTheSame() {
    QFETCH(QString, text);
    {
        // The inner scope matters: QSettings holds its changes back and writes them when it is
        // destroyed, so it must be gone before the store opens the file.
        QSettings qt(storePath(), QSettings::IniFormat);
        qt.setValue(QStringLiteral("Graph/Width2"), text);
        qt.setValue(QStringLiteral("Graph/Width3"), text);
        // Stored as an integer on purpose. In the file it is plain 1200, which the store has to
        // accept as a placement.
        qt.setValue(QStringLiteral("Form/Left"), 1200);
    }
    {
        SettingsStore store(storePath());
        QCOMPARE(store.ReadSetting(QStringLiteral("Graph"), QStringLiteral("Width2"), {}), text);
        QCOMPARE(store.readPlacement(keys::formLeft()), 1200.0f);
        // Only Width3 is written. Width2 holds the same difficult text and stays in the form
        // QSettings gave it, which the last part of the test confirms through QSettings.
        store.write(keys::width(2), QStringLiteral("4"));
        QVERIFY(store.sync());
    }
    QSettings qt(copyForQt(), QSettings::IniFormat);
    QCOMPARE(qt.value(QStringLiteral("Graph/Width2")).toString(), text);
    QCOMPARE(qt.value(QStringLiteral("Graph/Width3")).toString(), QStringLiteral("4"));
    QCOMPARE(qt.value(QStringLiteral("Form/Left")).toString(), QStringLiteral("1200"));
}

void tst_settingsstore::valuesReadAsQtReadsThem_data() {
    QTest::addColumn<QByteArray>("raw"); // what follows "Width1=" in a file edited by hand
    QTest::addColumn<QString>("text");   // what Qt and this store read; "<no text>" for none

    QTest::newRow("plain") << QByteArray("3") << "3";
    QTest::newRow("blanks around") << QByteArray("  3 \t ") << "3";
    // Quotes keep the blanks inside them; without quotes the row above loses them at both ends.
    QTest::newRow("quoted blanks") << QByteArray("\" 3 \"") << " 3 ";
    // After a closing quote the blanks that follow directly are dropped, but the one after b
    // stays. A value that starts with quotes is therefore not trimmed at its end as a plain one
    // is.
    QTest::newRow("quoted, then more") << QByteArray("\"a\"  b ") << "ab ";
    QTest::newRow("empty quotes") << QByteArray("\"\"") << "";
    QTest::newRow("nothing") << QByteArray("") << "";
    QTest::newRow("unquoted list") << QByteArray("1, 2") << "1, 2";
    // Items lose the blanks around them and are joined again with ", ", so the text read is not
    // always the text in the file.
    QTest::newRow("list without blanks") << QByteArray("1,2 ,3") << "1, 2, 3";
    QTest::newRow("quoted comma") << QByteArray("\"1, 2\"") << "1, 2";
    QTest::newRow("list of doubled at signs") << QByteArray("@@a, @@b") << "@a, @b";
    // One item that is no string spoils the whole list: it can't be shown as text, and the
    // caller's fallback is used.
    QTest::newRow("list with a Qt type") << QByteArray("a, @Invalid()") << "<no text>";
    QTest::newRow("comment after the value") << QByteArray("3 ; three") << "3";
    QTest::newRow("quoted semicolon") << QByteArray("\"a;b\"") << "a;b";
    QTest::newRow("equals in the value") << QByteArray("a=b") << "a=b";
    QTest::newRow("named escapes") << QByteArray("\\t\\n\\\"\\\\\\?\\'") << "\t\n\"\\?'";
    // The escape ends at the first character that is no hex digit: \x41 is A, \x62 is b, and g is
    // left as it is.
    QTest::newRow("hex escape") << QByteArray("\\x41\\x62g") << "Abg";
    // 101 in octal is 65, the letter A. In \0628 the digits 062 make 50, the character 2; 8 is not
    // an octal digit and follows as plain text.
    QTest::newRow("octal escape") << QByteArray("\\101\\0628") << "A28";
    // Both the backslash and the letter after it vanish, so the q is not kept.
    QTest::newRow("unknown escape") << QByteArray("a\\qb") << "ab";
    // Trimming looks at the raw text, so a blank written as an escape survives at the end of a
    // value.
    QTest::newRow("escaped blank at the end") << QByteArray("a\\x20") << "a ";
    // Joins the two lines and keeps the blanks that begin the second, unlike the blanks right
    // after the equals sign.
    QTest::newRow("line continuation") << QByteArray("ab\\\n  cd") << "ab  cd";
    QTest::newRow("quotes across lines") << QByteArray("\"ab\ncd\"") << "ab\ncd";
    QTest::newRow("UTF-8") << QByteArray("\xC3\xBC\xE2\x82\xAC") << QStringLiteral("\u00FC\u20AC");
    // The literal is split because C++ would otherwise take the b as another hex digit of \xFF.
    // The stray byte becomes one replacement character and the rest of the value is kept.
    QTest::newRow("not UTF-8") << QByteArray("a\xFF"
                                             "b")
                               << QStringLiteral("a\uFFFDb");
    // Percent escapes count in section and key names only; documentEdits_data() has a row where
    // Color%31 means Color1.
    QTest::newRow("percent is no escape") << QByteArray("%41") << "%41";
    QTest::newRow("byte array") << QByteArray("@ByteArray(a b)") << "a b";
    QTest::newRow("doubled at sign") << QByteArray("@@x") << "@x";
    QTest::newRow("single at sign") << QByteArray("@x") << "@x";
    // The NUL belongs to the text, so the expected string is given its length of three.
    QTest::newRow("string marker")
        << QByteArray("@String(a\\0b)") << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("rectangle") << QByteArray("@Rect(1 2 3 4)") << "<no text>";
    // With two numbers in place of four it is no rectangle, and Qt keeps the characters as they
    // stand. The complete one in the row above is a typed value and so no text.
    QTest::newRow("rectangle short of numbers") << QByteArray("@Rect(1 2)") << "@Rect(1 2)";
    QTest::newRow("size") << QByteArray("@Size(1 2)") << "<no text>";
    QTest::newRow("point") << QByteArray("@Point(1 2)") << "<no text>";
    QTest::newRow("invalid") << QByteArray("@Invalid()") << "<no text>";
    QTest::newRow("variant") << QByteArray("@Variant(\\0\\0\\0\\x2)") << "<no text>";
}

// Qt's reader is the reference: both read the same text, and both find the next entry in the
// same place.
void tst_settingsstore::valuesReadAsQtReadsThem() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, text);
    // The value under test has entries on both sides of its end. If a reader stopped too early or
    // ran on too far, Width2 or the [Form] section would come out wrong.
    writeBytes(storePath(), "[Graph]\nWidth1=" + raw + "\nWidth2=after\n[Form]\nLeft=5\n");

    // The row is first held against Qt itself. A mistaken expectation therefore shows up as a
    // failure here, before the store is judged by it.
    const auto qt = qtValues(storePath());
    QCOMPARE(qt.value(QStringLiteral("Graph/Width1")), text);
    QCOMPARE(qt.value(QStringLiteral("Graph/Width2")), QStringLiteral("after"));

    SettingsStore store(storePath());
    // The fallback equals the marker in qtValues(), so the rows without text need no case of their
    // own.
    QCOMPARE(store.ReadSetting(QStringLiteral("Graph"), QStringLiteral("Width1"),
                               QStringLiteral("<no text>")),
             text);
    QCOMPARE(store.ReadSetting(QStringLiteral("Graph"), QStringLiteral("Width2"), {}),
             QStringLiteral("after"));
    QCOMPARE(store.readPlacement(keys::formLeft()), 5.0f);
}

void tst_settingsstore::placementReadsFollowWrites() {
    SettingsStore store(storePath());
    QCOMPARE(store.readPlacement(keys::formLeft()), 100.0f);
    // Writing by names and writing by key reach the same stored value: a later readPlacement()
    // gives 300 although the text didn't come through writePlacement(). A number remembered from
    // the first read would still be 100.
    store.WriteSetting(QStringLiteral("Form"), QStringLiteral("Left"), QStringLiteral("300"));
    QCOMPARE(store.readPlacement(keys::formLeft()), 300.0f);
    store.writePlacement(keys::formLeft(), 400.0f);
    QCOMPARE(store.readPlacement(keys::formLeft()), 400.0f);
    // No entry and no default text, so the reader ends at zero.
    QCOMPARE(store.readPlacement(keys::settingsLeft()), 0.0f); // never read, never written
}

// A burst of writes, as the sampling tick makes while the window is dragged, stays in memory
// and reaches the file in one write soon after.
void tst_settingsstore::writesReachTheFileWithoutSync() {
    // Makes a hundred and one writes without returning to the event loop. As the store has never
    // written, its delay is 0 ms, yet the flush still needs the loop to run.
    SettingsStore store(storePath());
    for (int left = 1; left <= 100; ++left)
        store.writePlacement(keys::formLeft(), static_cast<float>(left));
    store.writePeriod(keys::refreshRate(), 2000);
    // Reads give the newest value at once, whether or not it has reached the file.
    QCOMPARE(store.readPlacement(keys::formLeft()), 100.0f);
    QVERIFY(!QFileInfo::exists(storePath())); // nothing written before the event loop runs

    // QTRY runs the event loop between its attempts, which is what lets the flush happen. The ten
    // seconds are only a ceiling for slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(
        test::settingsOnDisk(storePath()).value(QStringLiteral("Graph/RefreshRate")),
        QStringLiteral("2000"), 10000);
    // Compared without waiting again: the placement was written before the refresh rate, so it has
    // to be on disk as soon as the rate is.
    QCOMPARE(test::settingsOnDisk(storePath()).value(QStringLiteral("Form/Left")),
             QStringLiteral("100"));
}

// A window dragged for a long time writes its placement at every tick; a change must still
// reach the file within a second, not once the dragging stops.
void tst_settingsstore::laterWritesDoNotPutTheFlushOff() {
    SettingsStore store(storePath());
    // Forces a write now, so that the change below falls inside the second that follows it. On a
    // store that had never written, the flush would go at once and prove nothing.
    store.writePlacement(keys::formWidth(), 7000.0f);
    QVERIFY(store.sync()); // the next change waits for the second to run out
    QElapsedTimer clock;
    clock.start();
    store.writePlacement(keys::formLeft(), 1.0f);
    // Looks for the first change only. The later writes go to Form/Top, so they can't make this
    // true by themselves.
    const auto firstOnDisk = [&] {
        return test::settingsOnDisk(storePath()).contains(QStringLiteral("Form/Left"));
    };
    // Writes every 100 ms for three seconds: a flush that each write puts off never comes.
    int writes = 0;
    // qWait() runs the event loop, then a new write arrives every 100 ms. A timer restarted by
    // each write would need 1000 quiet milliseconds that never come, and the loop would end at its
    // limit of three seconds.
    while (!firstOnDisk() && clock.elapsed() < 3000) {
        QTest::qWait(100);
        store.writePlacement(keys::formTop(), static_cast<float>(++writes));
    }
    qInfo("first change on disk after %lld ms, %d later writes", clock.elapsed(), writes);
    // Asks the file once more, as the loop also ends when the time has run out.
    QVERIFY(firstOnDisk());
}

void tst_settingsstore::flushDelay_data() {
    QTest::addColumn<qint64>("sinceLastWrite");
    QTest::addColumn<int>("delay");
    // A negative time stands for a store that has not written yet, which has no second to wait
    // out.
    QTest::newRow("never written") << qint64(-1) << 0;
    QTest::newRow("just written") << qint64(0) << 1000;
    // The wait is what remains of the second: 1000 - 300 = 700.
    QTest::newRow("within the second") << qint64(300) << 700;
    QTest::newRow("the second over") << qint64(1000) << 0;
    QTest::newRow("long ago") << qint64(60000) << 0;
}

// The first change after a quiet second goes at once; others wait for the second to pass.
void tst_settingsstore::flushDelay() {
    QFETCH(qint64, sinceLastWrite);
    QFETCH(int, delay);
    // The elapsed time is passed in, so the rule is checked without a clock or a file. The 60000
    // ms row shows that the delay stops at 0 and does not turn negative.
    QCOMPARE(SettingsStore::flushDelayMs(sinceLastWrite), delay);
}

void tst_settingsstore::badStoredValueReadsDefault_data() {
    QTest::addColumn<const SettingKey*>("key");
    QTest::addColumn<QString>("stored");

    QTest::newRow("flag 2") << &keys::enable(0) << QStringLiteral("2");
    QTest::newRow("flag -1") << &keys::onTop() << QStringLiteral("-1");
    QTest::newRow("flag word") << &keys::enableGrid() << QStringLiteral("yes");
    // The entry exists but has nothing after the equals sign. That is not a flag either, so it
    // reads as the default and not as 0.
    QTest::newRow("flag empty") << &keys::enable(2) << QStringLiteral("");
    QTest::newRow("colour -1") << &keys::color(0) << QStringLiteral("-1");
    // One above the largest colour, 16777215, or 2^24 - 1.
    QTest::newRow("colour 16777216") << &keys::color(1) << QStringLiteral("16777216");
    QTest::newRow("colour hex") << &keys::backgroundColor() << QStringLiteral("0x808080");
    QTest::newRow("period 5") << &keys::refreshRate() << QStringLiteral("5");
    QTest::newRow("period 4000") << &keys::refreshRate() << QStringLiteral("4000");
    // This is 2^32 + 1000. Cut to 32 bits it would be 1000 and pass as a period, so the range has
    // to be checked on the full number. readText() must give "1000" and not the stored digits.
    QTest::newRow("period beyond 32 bits") << &keys::refreshRate() << QStringLiteral("4294968296");
    QTest::newRow("placement abc") << &keys::formLeft() << QStringLiteral("abc");
    QTest::newRow("placement inf") << &keys::formTop() << QStringLiteral("inf");
    QTest::newRow("placement nan") << &keys::formWidth() << QStringLiteral("nan");
    // Beyond the largest float, which is about 3.4e38, so it would become infinite.
    QTest::newRow("placement beyond float") << &keys::formHeight() << QStringLiteral("1e39");
}

void tst_settingsstore::badStoredValueReadsDefault() {
    QFETCH(const SettingKey*, key);
    QFETCH(QString, stored);
    // Builds a file with the bad entry in its proper section and a good entry after it, and keeps
    // the bytes for the comparison at the end.
    const QByteArray file = QByteArrayLiteral("[") + key->section + "]\n" + key->key + "=" +
                            stored.toUtf8() + "\n[Settings]\nLeft=7000\n";
    writeBytes(storePath(), file);

    // Needs a key that has a default text, which holds for the rows above; a key of the settings
    // window would not fit this test.
    const QString defaultText = QString::fromLatin1(key->defaultText);
    SettingsStore store(storePath());
    QCOMPARE(store.readText(*key), defaultText);
    // Each form is also read through its own typed reader, since the fallback has to work there as
    // well as in readText(). The flags all default to 1. Width has no rows because any text is
    // kept for it.
    switch (key->form) {
    case ValueForm::Flag:
        QCOMPARE(store.readFlag(*key), 1);
        break;
    case ValueForm::Colour:
        QCOMPARE(store.readColour(*key), colourFromText(defaultText).value());
        break;
    case ValueForm::Period:
        QCOMPARE(store.readPeriod(*key), 1000);
        break;
    case ValueForm::Placement:
        QCOMPARE(store.readPlacement(*key), corvalo::placementFromText(defaultText).value());
        break;
    case ValueForm::WidthText:
        break;
    }
    // Falling back is a matter of reading only. The bad text stays in the file, where a user can
    // still find and mend it.
    QVERIFY(store.sync());
    QCOMPARE(test::fileBytes(storePath()), file); // reading rewrites nothing
}

void tst_settingsstore::badValuesSurviveWritesToOtherKeys() {
    installFixture(QStringLiteral("bad-values.conf"));
    const auto before = test::settingsOnDisk(storePath());
    {
        SettingsStore store(storePath());
        // One bad entry must not turn the reading of its neighbours to defaults.
        QCOMPARE(store.readColour(keys::color(2)), 255u); // a good value among bad ones
        QCOMPARE(store.readPlacement(keys::formHeight()), 4200.0f);
        QCOMPARE(store.readColour(keys::color(0)), 65535u); // a bad one
        store.writePlacement(keys::formHeight(), 3000.0f);
        QVERIFY(store.sync());
    }
    auto after = test::settingsOnDisk(storePath());
    // take() removes the entry it returns. With Height also removed from the earlier map, the two
    // maps that remain must be equal, bad texts included.
    QCOMPARE(after.take(QStringLiteral("Form/Height")), QStringLiteral("3000"));
    auto expected = before;
    expected.remove(QStringLiteral("Form/Height"));
    QCOMPARE(after, expected);
}

void tst_settingsstore::handEditedFileKeepsEveryLineItDoesNotOwn() {
    installFixture(QStringLiteral("hand-edited.conf"));
    const QByteArray original = test::fileBytes(storePath());
    {
        // Expects the fixture to read as if QSettings had parsed it, before anything is written,
        // so that a wrong edit below can't be blamed on wrong reading.
        SettingsStore store(storePath());
        QCOMPARE(store.readColour(keys::color(0)), 255u);
        QCOMPARE(store.readColour(keys::color(1)), 16776960u); // "@Rect(...)" is no text
        QCOMPARE(store.readText(keys::width(0)), QStringLiteral("3"));
        QCOMPARE(store.readPeriod(keys::refreshRate()), 1000); // "250, 500" is no period
        QCOMPARE(store.readPlacement(keys::formLeft()), 1200.0f);
        store.write(keys::width(0), QStringLiteral("4"));
        store.writeFlag(keys::onTop(), false);
        QVERIFY(store.sync());
    }
    // The two lines written change, the rest stays byte for byte: the comment that Qt cannot
    // read, the one it can, the value that is no text, the line without '='.
    QByteArray expected = original;
    // The value starts right after the equals sign when it is rewritten, so the blank in "= 3"
    // goes along with the old value.
    expected.replace("Width1= 3\n", "Width1=4\n");
    // The new key lands at the very end because its section, [Form], is the last one in the
    // fixture.
    expected.append("OnTop=0\n");
    QCOMPARE(test::fileBytes(storePath()), expected);
    // The edit is made without leaving a second copy beside the file.
    QVERIFY(!QFileInfo::exists(storePath() + QStringLiteral(".bak")));
}

void tst_settingsstore::garbageFileReadsDefaultsAndIsKept() {
    installFixture(QStringLiteral("garbage.conf"));
    const QByteArray original = test::fileBytes(storePath());
    {
        SettingsStore store(storePath());
        // Covers the whole table, including the keys without a default, which read as an empty
        // text.
        for (const SettingKey& key : keys::allKeys())
            QCOMPARE(store.readText(key),
                     key.defaultText ? QString::fromLatin1(key.defaultText) : QString());
        QVERIFY(store.sync());
        // Being unable to make sense of a file is no reason to touch it: sync() has nothing to
        // write and the bytes stay.
        QCOMPARE(test::fileBytes(storePath()), original);

        store.writeColour(keys::color(0), 255);
        QVERIFY(store.sync());
    }
    // Every byte of it stays; the new section follows it.
    QCOMPARE(test::fileBytes(storePath()), original + "\n\n[Graph]\nColor1=255\n");
    QVERIFY(!QFileInfo::exists(storePath() + QStringLiteral(".bak")));

    const auto reopened = reopenFromDisk();
    QCOMPARE(reopened->readColour(keys::color(0)), 255u);
    QCOMPARE(reopened->readPeriod(keys::refreshRate()), 1000);
    // QSettings must find the new section too, despite what stands before it.
    QCOMPARE(qtValues(copyForQt()).value(QStringLiteral("Graph/Color1")), QStringLiteral("255"));
}

void tst_settingsstore::documentEdits_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("after");

    // The names pass through Latin-1 and the value through UTF-8. The byte strings are expected to
    // be exact, so every blank and line break in a row counts.
    const auto row = [](const char* name, const QByteArray& before, const char* section,
                        const char* key, const char* text, const QByteArray& after) {
        QTest::newRow(name) << before << QString::fromLatin1(section) << QString::fromLatin1(key)
                            << QString::fromUtf8(text) << after;
    };
    row("empty file", "", "Graph", "Color1", "255", "[Graph]\nColor1=255\n");
    // Only the characters of the value are replaced. The three blanks and the comment after it
    // stay where they were.
    row("in place, comment kept", "[Graph]\nColor1=1   ; mine\n", "Graph", "Color1", "255",
        "[Graph]\nColor1=255   ; mine\n");
    // The indent and the CR LF endings stay, while the blanks around the equals sign go: the entry
    // is rewritten from the key's name to the end of the value.
    row("in place, indent and CR LF kept", "[Graph]\r\n  Color1 = 1\r\n[Form]\r\n", "Graph",
        "Color1", "255", "[Graph]\r\n  Color1=255\r\n[Form]\r\n");
    // %61 is a and %31 is 1, so the escaped names match Graph and Color1. The header is left as it
    // was; the key is written in its plain form.
    row("escaped names", "[Gr%61ph]\nColor%31=1\n", "Graph", "Color1", "2",
        "[Gr%61ph]\nColor1=2\n");
    // A backslash in a name stands for a slash, as Qt writes and reads it.
    row("name with a slash", "[Graph]\na\\b=1\n", "Graph", "a/b", "2", "[Graph]\na\\b=2\n");
    // The quoted value runs over two lines. Replacing only the first would leave y" behind as a
    // broken entry.
    row("whole quoted value", "[Graph]\nA=\"x\ny\"\nB=1\n", "Graph", "A", "2",
        "[Graph]\nA=2\nB=1\n");
    // When a key occurs more than once, the last one counts for reading. Changing an earlier one
    // would have no effect, so the last is changed and the others stay.
    row("last of repeated entries", "[Graph]\nA=1\n[Form]\nA=9\n[Graph]\nA=2\n", "Graph", "A", "5",
        "[Graph]\nA=1\n[Form]\nA=9\n[Graph]\nA=5\n");
    // The new key follows the last entry of its section, not the last line before the next header,
    // so a comment about [Form] stays next to [Form].
    row("new key at the end of its section", "[Graph]\nA=1\n; about Form\n\n[Form]\nB=2\n", "Graph",
        "C", "3", "[Graph]\nA=1\nC=3\n; about Form\n\n[Form]\nB=2\n");
    // The last line has no line break of its own, and one is added first. Otherwise the new key
    // would become part of the comment.
    row("new key after a trailing comment", "[Graph]\nA=1 ; one", "Graph", "C", "3",
        "[Graph]\nA=1 ; one\nC=3\n");
    // With two [Graph] blocks the key goes to the later one.
    row("new key in the last block of a section", "[Graph]\nA=1\n[Form]\n[Graph]\nB=2\n", "Graph",
        "C", "3", "[Graph]\nA=1\n[Form]\n[Graph]\nB=2\nC=3\n");
    // A line continued earlier leaves the entry closed at the end: new keys go after it.
    row("new key after a joined line, no final line break", "[Graph]\nA=1\\\n2", "Graph", "C", "3",
        "[Graph]\nA=1\\\n2\nC=3\n");
    // No entry to follow, so the key comes directly below the header and ahead of the comment.
    row("new key under a bare header", "[Graph]\n; nothing yet\n", "Graph", "C", "3",
        "[Graph]\nC=3\n; nothing yet\n");
    row("new section", "[Graph]\nA=1\n", "Form", "Left", "100",
        "[Graph]\nA=1\n\n[Form]\nLeft=100\n");
    // The first line break ends A=1, the second makes the blank line before the new header.
    row("new section, no final line break", "[Graph]\nA=1", "Form", "Left", "100",
        "[Graph]\nA=1\n\n[Form]\nLeft=100\n");
    // An open quote swallows everything up to the end of the file, so whatever was added after it
    // would become part of A. The key therefore goes in front of that entry.
    row("new key before an open quote", "[Graph]\nA=\"open\n", "Graph", "B", "2",
        "[Graph]\nB=2\nA=\"open\n");
    // The new section also has to go in front, which would pull the open entry into [Form].
    // Repeating the [Graph] header after the new section keeps A where it belonged.
    row("new section before an open quote", "[Graph]\n  A=\"open", "Form", "Left", "1",
        "[Graph]\n[Form]\nLeft=1\n[Graph]\n  A=\"open");
    // A backslash at the very end would join the next line to the value, so this entry is treated
    // like one with an open quote.
    row("new section before a line continuation", "[Graph]\nA=1\\\n", "Form", "Left", "1",
        "[Graph]\n[Form]\nLeft=1\n[Graph]\nA=1\\\n");
    // K stands before any header, which means the general section. Once [Graph] is put ahead of
    // it, it needs an explicit [General]. The three bytes of the mark have to remain the first of
    // the file.
    row("byte-order mark stays first", "\xEF\xBB\xBFK=\"open", "Graph", "A", "1",
        "\xEF\xBB\xBF[Graph]\nA=1\n[General]\nK=\"open");
    row("open entry under an empty section name", "[]\nK=\"open", "Graph", "A", "1",
        "[]\n[Graph]\nA=1\n[]\nK=\"open");
    // The header is repeated with its name in the escaped form used by the file, but without the
    // comment.
    row("open entry under a header with a comment", "[Odd%20One] ; x\nK=\"open", "Graph", "A", "1",
        "[Odd%20One] ; x\n[Graph]\nA=1\n[Odd%20One] \nK=\"open");
    // In the file, [General] stands for entries without a section. A section really called General
    // is written [%General], so this sets a different key, and A=1 is left alone.
    row("a section named General", "[General]\nA=1\n", "General", "A", "2",
        "[General]\nA=1\n\n[%General]\nA=2\n");
    // The blank at the start and the semicolon need quotes; the tab and the quote inside become
    // escapes.
    row("quoted and escaped value", "", "Graph", "A", " a;b\t\"", "[Graph]\nA=\" a;b\\t\\\"\"\n");
}

// Setting one key changes its entry only; QSettings reads every other key as before.
void tst_settingsstore::documentEdits() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QByteArray, after);

    IniDocument document(before);
    // Works on bytes in memory. The exact result is checked first, and then the effect as
    // QSettings sees it.
    document.setValue(section, key, text);
    QCOMPARE(document.bytes(), after);
    // The document has to know its own change at once, without the test parsing it anew.
    QCOMPARE(document.value(section, key), std::optional<QString>(text));

    const QString beforePath = dir_->filePath(QStringLiteral("before.conf"));
    const QString afterPath = dir_->filePath(QStringLiteral("after.conf"));
    writeBytes(beforePath, before);
    writeBytes(afterPath, after);
    // Starts from what QSettings read before the edit and changes one key in it. Any other key
    // that came or went, or moved to another section, makes the maps differ.
    auto expected = qtValues(beforePath);
    // The key is named as QSettings names it. In the row about General this gives "General/A",
    // which stands beside the plain "A" of the [General] header.
    expected.insert(section + u'/' + key, text);
    QCOMPARE(qtValues(afterPath), expected);
}

void tst_settingsstore::severalEditsInOnePass_data() {
    QTest::addColumn<QByteArray>("before");
    // Setting several values at once normally gives the bytes that setting them one by one gives.
    // Only a row where the two differ spells its result out.
    QTest::addColumn<QByteArray>("after"); // empty: as set one after another
    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("sections with and without the keys")
        << QByteArray("[Graph]\nColor1=1 ; mine\nOther=x\n\n[Form]\nLeft=5\n[Graph]\nWidth1=2\n")
        << QByteArray();
    QTest::newRow("no final line break") << QByteArray("[Form]\nLeft=5") << QByteArray();
    QTest::newRow("blank lines at the end") << QByteArray("[Form]\nLeft=5\n\n") << QByteArray();
    QTest::newRow("open header at the end")
        << QByteArray("[Form]\nLeft=5\n[Graph\"") << QByteArray();
    // One after another, the second new key of the open entry's section would come after the
    // new section; together, they stay side by side.
    QTest::newRow("open quote at the end")
        << QByteArray("[Form]\nLeft=5\n[Graph]\nK=\"open")
        << QByteArray(
               "[Form]\nLeft=6\nTop=7\n[Graph]\nColor1=255\nWidth2=3\n[Settings]\nLeft=1\nTop="
               "2\n[Graph]\nK=\"open");
}

// All the values a flush writes go in with one parse of the file, as if set one after another.
void tst_settingsstore::severalEditsInOnePass() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // The sections alternate and the keys of one section are apart, so the edit has to gather them
    // by place while new keys of a section keep the order given: Color1 before Width2.
    const std::vector<IniDocument::Change> changes = {
        {QStringLiteral("Graph"), QStringLiteral("Color1"), QStringLiteral("255")},
        {QStringLiteral("Form"), QStringLiteral("Top"), QStringLiteral("7")},
        {QStringLiteral("Settings"), QStringLiteral("Left"), QStringLiteral("1")},
        {QStringLiteral("Graph"), QStringLiteral("Width2"), QStringLiteral("3")},
        {QStringLiteral("Form"), QStringLiteral("Left"), QStringLiteral("6")},
        {QStringLiteral("Settings"), QStringLiteral("Top"), QStringLiteral("2")},
    };
    // The reference result: the same six changes, made singly and in the same order.
    IniDocument oneByOne(before);
    for (const auto& change : changes)
        oneByOne.setValue(change.section, change.key, change.text);

    IniDocument together(before);
    // One parse for the bytes given to the constructor. The second count below must rise by
    // exactly one for all six changes; a parse for each would make it seven.
    QCOMPARE(test::IniDocumentParts::parses(together), 1);
    together.setValues(changes);
    QCOMPARE(test::IniDocumentParts::parses(together), 2);
    // Uses the spelled-out bytes where the row has them, and the result of the single edits
    // elsewhere.
    QCOMPARE(together.bytes(), after.isEmpty() ? oneByOne.bytes() : after);
    for (const auto& change : changes)
        QCOMPARE(together.value(change.section, change.key), std::optional(change.text));

    const QString oneByOnePath = dir_->filePath(QStringLiteral("one-by-one.conf"));
    const QString togetherPath = dir_->filePath(QStringLiteral("together.conf"));
    writeBytes(oneByOnePath, oneByOne.bytes());
    writeBytes(togetherPath, together.bytes());
    // Holds for every row, also for the one whose bytes differ: the layout may vary, what
    // QSettings reads may not.
    QCOMPARE(qtValues(togetherPath), qtValues(oneByOnePath));
}

void tst_settingsstore::fileChangedBehindTheStoreKeepsTheOtherKeys_data() {
    QTest::addColumn<bool>("byHand"); // else another copy of the program, which renames its file
    // The two ways differ in what happens on disk. A rename puts a new file at the path, while an
    // edit in place changes the old one; the store must notice both.
    QTest::newRow("another store") << false;
    QTest::newRow("edited in place") << true;
}

void tst_settingsstore::fileChangedBehindTheStoreKeepsTheOtherKeys() {
    QFETCH(bool, byHand);
    writeBytes(storePath(), "[Graph]\nColor1=1\n[Form]\nLeft=5\n");
    SettingsStore store(storePath());
    // Makes the store load the file before it changes, so what it holds is out of date by the time
    // it writes.
    QCOMPARE(store.readPlacement(keys::formLeft()), 5.0f);
    // Stays in memory while the file is changed behind the store.
    store.writeColour(keys::color(0), 2);

    if (byHand) {
        QFile file(storePath());
        // Appended, the new lines fall under [Form], the last section of the file.
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
        file.write("Top=7\n; added by hand\n");
    } else {
        SettingsStore other(storePath());
        // Writes two keys that the first store doesn't change: one it has never seen in the file
        // and one that it has read with the value 5.
        other.writePlacement(keys::formTop(), 7.0f);
        other.writePlacement(keys::formLeft(), 6.0f);
        QVERIFY(other.sync());
    }
    // The pending colour has to be put into the file as it is now. Writing out what was loaded
    // earlier would lose Top and bring back the old Left.
    QVERIFY(store.sync());

    const auto onDisk = test::settingsOnDisk(storePath());
    QCOMPARE(onDisk.value(QStringLiteral("Graph/Color1")), QStringLiteral("2"));
    QCOMPARE(onDisk.value(QStringLiteral("Form/Top")), QStringLiteral("7"));
    QCOMPARE(onDisk.value(QStringLiteral("Form/Left")),
             byHand ? QStringLiteral("5") : QStringLiteral("6"));
    if (byHand)
        QVERIFY(test::fileBytes(storePath()).contains("; added by hand\n"));
    // What this store reads from now on is the file as it found it.
    QCOMPARE(store.readPlacement(keys::formTop()), 7.0f);
}

void tst_settingsstore::twoCopiesWriteOnlyWhatTheyChanged_data() {
    // Steps of two stores on one file, "a" and "b", on the CPU colour unless said otherwise:
    // "?" reads it, "=n" writes n, "!" flushes, "move" writes a placement and flushes.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("onDisk"); // the CPU colour once both have flushed
    const QByteArray one = "[Graph]\nColor1=1\n";
    // b read 1 and saves 1, which is no change of its own, so a's 2 stays. In general a write
    // counts only when it differs from what that store last read from the file or saved to it.
    QTest::newRow("b saves back what it read")
        << one << QStringList{"b?", "a=2", "a!", "b=1"} << "2";
    // Being given the default counts as having read the key, though the file has no entry for it.
    QTest::newRow("b saves back the default it was given")
        << QByteArray() << QStringList{"b?", "a=2", "a!", "b=65535"} << "2";
    // The same for an entry whose text is no colour: b was given 65535 and saves that number back.
    QTest::newRow("b saves back the default for a bad text")
        << QByteArray("[Graph]\nColor1=x\n") << QStringList{"b?", "a=2", "a!", "b=65535"} << "2";
    // With no one else's value in the file the default is written, and the entry appears.
    QTest::newRow("alone, b saves the default it was given")
        << QByteArray() << QStringList{"b?", "b=65535"} << "65535";
    // The move makes b flush, and so meet a's 2 in the file. Since b was never handed the new
    // value, its 1 is still measured against the 1 it read.
    QTest::newRow("b read the file again since, but not the key")
        << one << QStringList{"b?", "a=2", "a!", "bmove", "b=1"} << "2";
    // Now b has been handed the 2, so saving 2 is no change, and a's 5 stays.
    QTest::newRow("b read the key again since")
        << one << QStringList{"b?", "a=2", "a!", "bmove", "b?", "a=5", "a!", "b=2"} << "5";
    // 3 differs from the 1 that b read. It is a real change, and the later one wins.
    QTest::newRow("b's later change wins") << one << QStringList{"b?", "a=2", "a!", "b=3"} << "3";
    QTest::newRow("a's later change wins") << one << QStringList{"b?", "b=3", "b!", "a=2"} << "2";
    // Measured from what b read, 1 to 3 and back to 1 comes to nothing, because the 3 was never
    // saved.
    QTest::newRow("b changed it and back before saving")
        << one << QStringList{"b?", "b=3", "a=2", "a!", "b=1"} << "2";
    // Here the 3 was saved and became the value b starts from, so going back to 1 is a change and
    // replaces a's 2.
    QTest::newRow("b changed it back after saving")
        << one << QStringList{"b?", "b=3", "b!", "a=2", "a!", "b=1"} << "1";
    // Finding its own 3 already in the file counts as saved. When b saves 3 once more after a's 5,
    // it has changed nothing.
    QTest::newRow("b's change met the same one of a's")
        << one << QStringList{"b?", "a=3", "a!", "b=3", "b!", "a=5", "a!", "b=3"} << "5";
}

// A copy that saves all its options, changed or not, keeps to what it changed itself.
void tst_settingsstore::twoCopiesWriteOnlyWhatTheyChanged() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, steps);
    QFETCH(QString, onDisk);
    writeBytes(storePath(), file);
    // Two stores in one process stand in for two running copies: they share the file and nothing
    // in memory.
    SettingsStore a(storePath());
    SettingsStore b(storePath());
    // Counts up so that each "move" writes a new value. A repeated one would be no change, and the
    // flush would have nothing to do.
    float moves = 0;
    for (const QString& step : steps) {
        // The first letter picks the store, and the rest is the action: "bmove" is "move" on b,
        // "a=2" is "=2" on a.
        SettingsStore& store = step.startsWith(u'a') ? a : b;
        const QString action = step.sliced(1);
        if (action == QLatin1String("?")) {
            // The result is not needed. Reading is what makes the store remember which value it
            // handed out.
            store.readColour(keys::color(0));
        } else if (action == QLatin1String("!")) {
            QVERIFY(store.sync());
        } else if (action == QLatin1String("move")) {
            store.writePlacement(keys::settingsLeft(), ++moves);
            QVERIFY(store.sync());
        } else {
            // Drops the equals sign, so "=65535" writes 65535.
            store.writeColour(keys::color(0), action.sliced(1).toUInt());
        }
    }
    // Values still pending go to disk now, a's first, so that b has the last word if it has
    // something of its own to say.
    QVERIFY(a.sync());
    QVERIFY(b.sync());
    QCOMPARE(test::settingsOnDisk(storePath()).value(QStringLiteral("Graph/Color1")), onDisk);
}

// Writing back what was read changes nothing: a hand-written entry keeps its form, and the
// file is not even rewritten.
void tst_settingsstore::unchangedSaveLeavesTheFileAsItWas() {
    const QByteArray bytes = "[Graph]\nColor1 = 65535\nWidth1=\"2\"\n; mine\n";
    writeBytes(storePath(), bytes);
    // Taken before the store exists. Equal bytes alone would not reveal a file that was replaced
    // by an identical one, so the stamp is compared as well.
    const ini::FileStamp before = ini::stampOf(storePath());
    {
        SettingsStore store(storePath());
        // Both values go back as they were read. The blanks around the equals sign and the quotes
        // around the 2 would be lost if the entries were written again.
        store.writeColour(keys::color(0), store.readColour(keys::color(0)));
        store.write(keys::width(0), store.readText(keys::width(0)));
        QVERIFY(store.sync());
    }
    QCOMPARE(test::fileBytes(storePath()), bytes);
    QVERIFY(ini::stampOf(storePath()) == before);
}

void tst_settingsstore::directoryAtFilePathKeepsValuesInMemory() {
    // Creates a folder under the settings file's own name.
    QVERIFY(QDir().mkpath(storePath()));
    SettingsStore store(storePath());
    QCOMPARE(store.readPeriod(keys::refreshRate()), 1000);
    store.writePeriod(keys::refreshRate(), 250);
    // The failure is reported, but the value is kept and remains pending.
    QVERIFY(!store.sync());
    // The folder is not removed to make room for the file.
    QVERIFY(QFileInfo(storePath()).isDir());
    // Still there for this store; another store on the file shares nothing with it.
    QCOMPARE(store.readPeriod(keys::refreshRate()), 250);
    SettingsStore other(storePath());
    QCOMPARE(other.readPeriod(keys::refreshRate()), 1000);

    // Once the way is clear, the next flush writes it.
    QVERIFY(QDir(storePath()).removeRecursively());
    // No new write is needed: the period kept from the failed attempt is still waiting, and this
    // flush brings it to disk.
    QVERIFY(store.sync());
    QCOMPARE(test::settingsOnDisk(storePath()).value(QStringLiteral("Graph/RefreshRate")),
             QStringLiteral("250"));
}

void tst_settingsstore::fileUnderARegularFileFails() {
    const QString blocker = dir_->filePath(QStringLiteral("plain"));
    writeBytes(blocker, "not a folder");
    // The parent of the path is a regular file, so the missing folder can't be created. Reading
    // gives defaults, and the failed write must leave that file's bytes alone.
    SettingsStore store(blocker + QStringLiteral("/Corvalo.conf"));
    QCOMPARE(store.readFlag(keys::onTop()), 1);
    store.writeFlag(keys::onTop(), false);
    QVERIFY(!store.sync());
    QCOMPARE(store.readFlag(keys::onTop()), 0);
    QCOMPARE(test::fileBytes(blocker), QByteArray("not a folder"));
}

void tst_settingsstore::pipeAtFilePathReadsDefaults() {
    // Opened for reading, a named pipe would wait for a writer that never comes.
    QVERIFY(QDir().mkpath(QFileInfo(storePath()).path()));
    // Only the name is put there; no process has the pipe open at the other end.
    QVERIFY(::mkfifo(QFile::encodeName(storePath()).constData(), 0600) == 0);
    SettingsStore store(storePath());
    QCOMPARE(store.readPeriod(keys::refreshRate()), 1000);
    store.writePeriod(keys::refreshRate(), 250);
    // The result is left open on purpose. What counts is that the call returns and that the value
    // can still be read afterwards.
    store.sync();
    QCOMPARE(store.readPeriod(keys::refreshRate()), 250);
}

void tst_settingsstore::anotherUsersPathIsNotUsed_data() {
    // Under config/Corvalo/Corvalo.conf: what is put there, and whether another user owns it.
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("foreign");
    QTest::newRow("another user's link at the file") << "file link" << true;
    QTest::newRow("another user's file") << "file" << true;
    QTest::newRow("another user's folder") << "folder" << true;
    QTest::newRow("another user's link at the folder") << "folder link" << true;
    QTest::newRow("another user's link at the folder above") << "config link" << true;
    QTest::newRow("the user's own link at the file") << "file link" << false;
    QTest::newRow("the user's own link at the folder") << "folder link" << false;
}

// In a folder that others may write into, another user can put a link where the settings file
// is looked for, to one of the user's files (or a folder or file of their own): the program
// neither reads it nor writes through it, nor anything beside it, and says so once. The
// user's own links lead where they always did.
void tst_settingsstore::anotherUsersPathIsNotUsed() {
    QFETCH(QString, plant);
    QFETCH(bool, foreign);
    // Changing the owner needs privilege. The rows with the user's own links run for everyone.
    if (foreign && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString config = dir_->filePath(QStringLiteral("config"));
    const QString folder = config + QStringLiteral("/Corvalo");
    const QString path = folder + QStringLiteral("/Corvalo.conf");
    // The second tree mirrors the part below the config folder, so a link at any of the three
    // levels leads to the same file in it.
    const QString victims = dir_->filePath(QStringLiteral("victim"));
    // Two paths are followed from here: planted is the object that is given away, and victim is
    // the file that the store's path ends at.
    QString planted = path;
    QString victim = victims + QStringLiteral("/Corvalo/Corvalo.conf");
    QVERIFY(QDir().mkpath(QFileInfo(victim).path()));
    if (plant == QLatin1String("file link")) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(victim, path));
    } else if (plant == QLatin1String("file") || plant == QLatin1String("folder")) {
        // Without a link the settings file itself is the one that must not change; only the object
        // whose owner changes differs, the file or its folder.
        victim = path;
        planted = plant == QLatin1String("file") ? path : folder;
        QVERIFY(QDir().mkpath(folder));
    } else if (plant == QLatin1String("folder link")) {
        planted = folder;
        QVERIFY(QDir().mkpath(config));
        QVERIFY(QFile::link(QFileInfo(victim).path(), folder));
    } else {
        planted = config;
        QVERIFY(QFile::link(victims, config));
    }
    const QByteArray bytes = "[Graph]\nRefreshRate=250\n";
    // Written under the victim's real path and before the owner changes. The period differs from
    // the default, so reading it would show.
    writeBytes(victim, bytes);
    // lchown() changes a link itself and not what it leads to. The rows that get here run as root,
    // so the id given differs from the test's own.
    if (foreign)
        QVERIFY(::lchown(QFile::encodeName(planted).constData(), 65534, 65534) == 0);
    // A lock, a backup or a temporary file left next to the victim would show up in a later
    // listing.
    const QStringList besideBefore = QDir(QFileInfo(victim).path()).entryList(QDir::AllEntries);

    const QRegularExpression told(QStringLiteral("not this user's own"));
    // ignoreMessage() also demands the message: the test fails if the warning never comes.
    if (foreign)
        QTest::ignoreMessage(QtWarningMsg, told);
    SettingsStore store(path);
    // 250 is what the file says and 1000 the default, so the result tells whether the file was
    // read.
    QCOMPARE(store.readPeriod(keys::refreshRate()), foreign ? 1000 : 250);
    store.writePeriod(keys::refreshRate(), 3000);
    // From here on the same warning makes the test fail, so neither the write nor the flush may
    // repeat it. For the user's own links it must not appear at all.
    QTest::failOnWarning(told);
    QCOMPARE(store.sync(), !foreign);
    QCOMPARE(store.readPeriod(keys::refreshRate()), 3000);
    // A save that renamed a new file onto the path would have turned the link into a regular file.
    QCOMPARE(QFileInfo(planted).isSymLink(), plant.endsWith(QLatin1String("link")));
    if (foreign) {
        QCOMPARE(test::fileBytes(victim), bytes);
        QCOMPARE(QDir(QFileInfo(victim).path()).entryList(QDir::AllEntries), besideBefore);
    } else {
        QCOMPARE(test::settingsOnDisk(victim).value(QStringLiteral("Graph/RefreshRate")),
                 QStringLiteral("3000"));
    }
}

// The store reads and writes the file where the user's links lead; a link found at that place
// was put there since, and is neither read nor written through.
void tst_settingsstore::linkPutAtTheFileIsNotFollowed() {
    const QString target = dir_->filePath(QStringLiteral("bashrc"));
    writeBytes(target, "[Graph]\nRefreshRate=250\n");
    const QString path = dir_->filePath(QStringLiteral("Corvalo.conf"));
    QVERIFY(QFile::link(target, path));
    // The path is passed unresolved, so the link is met at the final place, where these functions
    // refuse it even though the user owns it. The store, by contrast, works through the user's own
    // links, as the test above shows.
    QVERIFY(!ini::readFile(path).ok);
    QVERIFY(!ini::writeFile(path, "[Graph]\nRefreshRate=3000\n").ok);
    QCOMPARE(test::fileBytes(target), QByteArray("[Graph]\nRefreshRate=250\n"));
    QVERIFY(QFileInfo(path).isSymLink());
}

void tst_settingsstore::largeFileIsReadInPartAndNeverWritten_data() {
    QTest::addColumn<bool>("atStart"); // else it grows so large while the store runs
    QTest::newRow("large from the start") << true;
    QTest::newRow("grown large behind the store") << false;
}

// A settings file is a few kilobytes; one of megabytes is not the program's, and writing it
// whole at every save would hold the user interface. What its first part holds is read; its
// entry cut by the limit, and all after it, are not; it stays as it is.
void tst_settingsstore::largeFileIsReadInPartAndNeverWritten() {
    QFETCH(bool, atStart);
    QByteArray large = "[Graph]\nRefreshRate=250\n[Junk]\n";
    // The present size goes into each key's name, so the keys are all different.
    while (large.size() < ini::kMaxFileBytes - 10)
        large += "Key" + QByteArray::number(large.size()) + "=a line of nobody's\n";
    // The loop ends ten bytes before the limit at the earliest, and this entry with its line break
    // takes 25. It therefore ends beyond the limit wherever the loop stopped, and [Form] lies
    // wholly beyond it.
    large += "Cut=" + QByteArray(20, 'x') + "\n[Form]\nLeft=7\n";
    if (atStart)
        writeBytes(storePath(), large);
    SettingsStore store(storePath());
    // When the file is large from the start, this value can only stay in memory. In the other case
    // it goes to disk first, while the file is still small.
    store.writeFlag(keys::enable(0), false);
    if (!atStart) {
        QVERIFY(store.sync());
        writeBytes(storePath(), large);
        // Turns the first flag back on and the second off, so that both differ from what the store
        // would otherwise report for them.
        store.writeFlag(keys::enable(0), true);
        store.writeFlag(keys::enable(1), false);
    }
    // Refuses as a whole: a file of which only part was read can't be written back without losing
    // the rest.
    QVERIFY(!store.sync());
    QCOMPARE(test::fileBytes(storePath()), large);
    QCOMPARE(store.readFlag(keys::enable(1)), atStart ? 1 : 0); // kept in memory
    QCOMPARE(store.readFlag(keys::enable(0)), atStart ? 0 : 1);
    // Comes from the part before the limit, also when the file grew while the store was open.
    QCOMPARE(store.readPeriod(keys::refreshRate()), 250);
    // A cut entry must not appear with half of its value; it counts as not there.
    QCOMPARE(store.ReadSetting(QStringLiteral("Junk"), QStringLiteral("Cut"), QStringLiteral("-")),
             QStringLiteral("-"));
    QCOMPARE(store.readPlacement(keys::formLeft()), 100.0f);

    // Once it is of a sane size again, the values kept reach it.
    writeBytes(storePath(), "[Form]\nLeft=7\n");
    // The values survived the failed flush and go in beside the entry that is now in the file.
    QVERIFY(store.sync());
    const auto onDisk = test::settingsOnDisk(storePath());
    QCOMPARE(onDisk.value(QStringLiteral("Graph/Enable1")), atStart ? "0" : "1");
    QCOMPARE(onDisk.value(QStringLiteral("Form/Left")), QStringLiteral("7"));
}

void tst_settingsstore::missingFolderIsCreated() {
    // None of the three folders exists. The flush has to create all of them, as on a first run.
    const QString path = dir_->filePath(QStringLiteral("a/b/c/Corvalo.conf"));
    {
        SettingsStore store(path);
        store.writePlacement(keys::formWidth(), 7000.0f);
        QVERIFY(store.sync());
    }
    QCOMPARE(test::settingsOnDisk(path).value(QStringLiteral("Form/Width")),
             QStringLiteral("7000"));
}

void tst_settingsstore::unwritableFolderKeepsValuesInMemory_data() {
    QTest::addColumn<bool>("procFolder"); // else a folder of ours without write permission
    QTest::newRow("no write permission") << false;
    QTest::newRow("a folder of the kernel's") << true;
}

void tst_settingsstore::unwritableFolderKeepsValuesInMemory() {
    QFETCH(bool, procFolder);
    // Even root can't create a file here, so this row needs no change of modes or capabilities.
    QString path = QStringLiteral("/proc/self/Corvalo.conf"); // no one may create files there
    QByteArray original;
    std::function<void()> restore = [] {};
    // Optional because only the row with a real folder needs it, and only after the fixture has
    // been put in place.
    std::optional<ModesBindRoot> asAnyUser;
    if (!procFolder) {
        installFixture(QStringLiteral("complete.conf"));
        path = storePath();
        original = test::fileBytes(path);
        const QString folder = QFileInfo(path).absolutePath();
        // Without write permission the folder still lets its files be read, so the store finds 250
        // but can create neither a temporary file nor a lock.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        restore = [folder] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        asAnyUser.emplace();
        // Checks the premise. If the mode had no hold on this process, the failed writes expected
        // below would not happen.
        QVERIFY2(folderRefusesWrites(folder), "the folder's mode does not bind this process");
    }
    // Declared before the store and therefore run after the store is gone. The capabilities come
    // back first and the mode second, in time for cleanup() to delete the folder.
    const auto restoreAtEnd = qScopeGuard([&] {
        asAnyUser.reset();
        restore();
    });

    SettingsStore store(path);
    QCOMPARE(store.readPeriod(keys::refreshRate()), procFolder ? 1000 : 250);
    store.writePeriod(keys::refreshRate(), 3000);
    QVERIFY(!store.sync());
    QCOMPARE(store.readPeriod(keys::refreshRate()), 3000);
    // The value remains pending after a failure, so a second flush has to try again and not report
    // success for having nothing to do.
    QVERIFY(!store.sync()); // tried again, and still not on disk
    QCOMPARE(test::fileBytes(path), original);
}

namespace {

// What QLockFile itself writes into a lock held by this process.
QByteArray liveLockBytes(const QString& path) {
    // The return value is made while the lock is held. The destructor then removes the lock file,
    // so the caller gets the contents but has to write the file itself.
    QLockFile lock(path);
    return lock.lock() ? test::fileBytes(path) : QByteArray();
}

// A process id that no process has any more.
QByteArray deadProcessId() {
    // Starts a short program and waits for its end, which leaves an id that was real but has no
    // process behind it.
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForStarted();
    // Asked before the wait for the end, because QProcess reports 0 once the process has finished.
    const qint64 pid = process.processId();
    process.waitForFinished();
    return QByteArray::number(pid);
}

} // namespace

void tst_settingsstore::lockBesideTheFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("takenOver"); // else left as it was
    QTest::newRow("empty lock file") << "empty" << false;
    QTest::newRow("lock held by a live process") << "live" << false;
    QTest::newRow("lock of a process gone") << "dead" << true;
    QTest::newRow("lock naming a live process of another program") << "other program" << true;
    QTest::newRow("folder in the lock's place") << "folder" << false;
    QTest::newRow("named pipe in the lock's place") << "pipe" << false;
    QTest::newRow("link to an endless device") << "link" << false;
    QTest::newRow("file too large for a lock") << "large" << false;
}

// Whatever is at the lock's path, a save goes ahead at once or after a brief wait, and never
// waits on it for good. A lock whose holder is gone is taken over, and removed afterwards;
// anything else is left as it was.
void tst_settingsstore::lockBesideTheFile() {
    QFETCH(QString, kind);
    QFETCH(bool, takenOver);
    // The name QLockFile users agree on: the settings file's own with ".lock" added.
    const QString lock = storePath() + QStringLiteral(".lock");
    const QByteArray encoded = QFile::encodeName(lock);
    QVERIFY(QDir().mkpath(QFileInfo(lock).path()));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(lock));
    } else if (kind == QLatin1String("pipe")) {
        QVERIFY(::mkfifo(encoded.constData(), 0600) == 0);
    } else if (kind == QLatin1String("link")) {
        // Reading this to its end would never finish, so the store has to look at what is there
        // before it reads.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), lock));
    } else {
        // The row "empty" matches none of the cases below and leaves a lock file without content.
        QByteArray bytes;
        // The live lock names this very process. For a dead one the leading digits of the own id
        // are cut off and another id put before the rest: with id 4321, four bytes go. For "other
        // program" the id is alive, but the second line gives a name that isn't this process's.
        if (kind == QLatin1String("live"))
            bytes = liveLockBytes(lock);
        else if (kind == QLatin1String("dead"))
            bytes = deadProcessId() +
                    liveLockBytes(lock).sliced(
                        QByteArray::number(QCoreApplication::applicationPid()).size());
        else if (kind == QLatin1String("other program"))
            bytes = QByteArray::number(QCoreApplication::applicationPid()) + "\nCorvalo\n";
        else if (kind == QLatin1String("large"))
            bytes = QByteArray(10000, '1');
        writeBytes(lock, bytes);
    }
    // lstat() describes the link and not its target. With nothing at the path the structure comes
    // back zeroed, and its mode matches no kind of file.
    const auto kept = [&] {
        struct stat info {};
        return ::lstat(encoded.constData(), &info) == 0 ? info : decltype(info){};
    };
    const auto before = kept();
    // Only a regular file may be read for comparison. Reading the pipe would block the test, and
    // reading the link would never end.
    const bool regular = S_ISREG(before.st_mode);
    const QByteArray bytesBefore = regular ? test::fileBytes(lock) : QByteArray();
    {
        SettingsStore store(storePath());
        store.writeFlag(keys::enable(0), false);
        // Succeeds in each row: what lies at the lock's path may delay the save but must not
        // prevent it.
        QVERIFY(store.sync());
    }
    QCOMPARE(test::settingsOnDisk(storePath()).value(QStringLiteral("Graph/Enable1")),
             QStringLiteral("0"));
    const auto after = kept();
    if (takenOver) {
        // Having been taken over, the lock belongs to the store, which removes it when it is done.
        QVERIFY(!QFileInfo::exists(lock));
    } else {
        QCOMPARE(after.st_mode, before.st_mode);
        // The same inode shows that the object was left in place and not deleted and made anew.
        QCOMPARE(after.st_ino, before.st_ino);
        if (regular)
            QCOMPARE(test::fileBytes(lock), bytesBefore);
    }
}

// A QSettings-based program, or another copy of this one, holds the lock while it reads,
// changes and writes the file: the store waits for it to finish, and keeps its change.
void tst_settingsstore::heldLockDefersTheWrite() {
    writeBytes(storePath(), "[Graph]\nColor1=1\n");
    SettingsStore store(storePath());
    // The store takes its lock through an object of its own, so one held here keeps it out, even
    // within one process.
    QLockFile holder(storePath() + QStringLiteral(".lock"));
    QVERIFY(holder.lock());
    store.writeColour(keys::color(0), 2);
    // Runs the event loop, so the flush falls due during the wait, the store having never written.
    // The file must not change while the lock is held.
    QTest::qWait(300);
    QCOMPARE(test::fileBytes(storePath()), QByteArray("[Graph]\nColor1=1\n"));

    QFile file(storePath());
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
    file.write("[Form]\nTop=7\n");
    // Closed before the lock is released, so that the appended lines are in the file by the time
    // the store may read it.
    file.close();
    holder.unlock();
    QTRY_COMPARE(test::settingsOnDisk(storePath()).value(QStringLiteral("Graph/Color1")),
                 QStringLiteral("2"));
    // Top was added after the store had been opened. It survives because the file is read again
    // once the lock is free.
    QCOMPARE(test::settingsOnDisk(storePath()).value(QStringLiteral("Form/Top")),
             QStringLiteral("7"));
}

// A lock that stays held does not keep the program's values from the file for long.
void tst_settingsstore::lockHeldForGoodIsWrittenPast() {
    SettingsStore store(storePath());
    QLockFile holder(storePath() + QStringLiteral(".lock"));
    // QLockFile doesn't create folders, and here the store hasn't written yet, so the folder has
    // to be made before the lock.
    QVERIFY(QDir().mkpath(QFileInfo(storePath()).path()));
    QVERIFY(holder.lock());
    store.writeColour(keys::color(0), 2);
    // The lock is never released in this test. The store has to give up waiting for it, and does
    // so within the ten seconds allowed.
    QTRY_COMPARE_WITH_TIMEOUT(
        test::settingsOnDisk(storePath()).value(QStringLiteral("Graph/Color1")),
        QStringLiteral("2"), 10000);
    // Writing past a lock is not taking it over: the holder's file stays.
    QVERIFY(QFileInfo::exists(storePath() + QStringLiteral(".lock")));
}

void tst_settingsstore::leftoverTemporaryFilesAreRemoved_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    // The pattern is the file's full name, a dot and exactly six letters of either case. The rows
    // marked false each miss one part of it, so that no other file is deleted by mistake.
    QTest::newRow("left by a write cut short") << "Corvalo.conf.KNYiGB" << true;
    QTest::newRow("all lower case") << "Corvalo.conf.abcdef" << true;
    QTest::newRow("backup") << "Corvalo.conf.bak" << false;
    QTest::newRow("lock") << "Corvalo.conf.lock" << false;
    QTest::newRow("five letters") << "Corvalo.conf.KNYiG" << false;
    QTest::newRow("seven letters") << "Corvalo.conf.KNYiGBx" << false;
    QTest::newRow("a digit") << "Corvalo.conf.KNYiG1" << false;
    QTest::newRow("no dot") << "Corvalo.confxKNYiGB" << false;
    QTest::newRow("another file's") << "Other.conf.KNYiGB" << false;
    QTest::newRow("the name alone") << "Corvalo.conf" << false;
}

void tst_settingsstore::leftoverTemporaryFilesAreRemoved() {
    QFETCH(QString, name);
    QFETCH(bool, removed);
    // The rule for names is checked by itself first, then its effect in a folder.
    QCOMPARE(ini::isTemporaryNameOf(name, u"Corvalo.conf"), removed);

    const QString folder = QFileInfo(storePath()).absolutePath();
    const QString path = folder + u'/' + name;
    writeBytes(path, "[Graph]\nColor1=7\n");
    // Opening the store is enough to clear leftovers; nothing is read or written in between.
    SettingsStore store(storePath());
    // Files whose names don't fit have to survive. In the last row the name is that of the
    // settings file itself, which is why the check of the colour below leaves it out.
    QCOMPARE(QFileInfo::exists(path), !removed);
    // What was left is no part of the settings, even when it holds some.
    if (name != QLatin1String("Corvalo.conf"))
        QCOMPARE(store.readColour(keys::color(0)), 65535u);
}

void tst_settingsstore::roundedInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected"); // invalid: not a number

    QTest::newRow("plain") << "1000" << QVariant(1000LL);
    QTest::newRow("blanks") << " \t7 " << QVariant(7LL);
    QTest::newRow("plus") << "+4" << QVariant(4LL);
    QTest::newRow("minus") << "-120" << QVariant(-120LL);
    QTest::newRow("below half") << "1.4999" << QVariant(1LL);
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    QTest::newRow("tie to even down") << "2.5" << QVariant(2LL);
    QTest::newRow("tie to even up") << "3.5" << QVariant(4LL);
    QTest::newRow("negative tie") << "-2.5" << QVariant(-2LL);
    // As a double this is exactly 2.5 and would round to 2. The expected 3 takes the digits
    // themselves, down to the last one.
    QTest::newRow("just above a tie") << "2.50000000000000000001" << QVariant(3LL);
    QTest::newRow("tie below one") << "0.5" << QVariant(0LL);
    QTest::newRow("no whole part") << ".6" << QVariant(1LL);
    QTest::newRow("no fraction digits") << "5." << QVariant(5LL);
    // Rounds to plain 0, which is why a flag of -0.5 counts as valid further down.
    QTest::newRow("negative zero") << "-0.4" << QVariant(0LL);
    QTest::newRow("exponent") << "1e3" << QVariant(1000LL);
    // 25E-1 is 2.5, so the tie rule applies after the exponent has been worked out.
    QTest::newRow("negative exponent") << "25E-1" << QVariant(2LL);
    QTest::newRow("empty") << "" << QVariant();
    QTest::newRow("blank") << "  " << QVariant();
    QTest::newRow("letters") << "abc" << QVariant();
    QTest::newRow("trailing letters") << "12px" << QVariant();
    QTest::newRow("hex") << "0x10" << QVariant();
    QTest::newRow("inner blank") << "1 2" << QVariant();
    QTest::newRow("comma") << "1,5" << QVariant();
    QTest::newRow("lone point") << "." << QVariant();
    QTest::newRow("lone sign") << "-" << QVariant();
    QTest::newRow("double sign") << "--1" << QVariant();
    QTest::newRow("bare exponent") << "1e" << QVariant();
    QTest::newRow("infinity") << "inf" << QVariant();
    // Digits of other scripts are refused; only 0 to 9 count.
    QTest::newRow("other digits") << QStringLiteral("\u0661\u0662") << QVariant();
    // More than a 64-bit integer holds. The result is no number at all, not the largest possible
    // one.
    QTest::newRow("huge") << "99999999999999999999" << QVariant();
    // The exponent alone exceeds 32 bits. Upwards there is no value to give, while the tiny one in
    // the next row simply rounds to 0.
    QTest::newRow("huge exponent") << "1e999999999999" << QVariant();
    QTest::newRow("tiny exponent") << "1e-999999999999" << QVariant(0LL);
}

void tst_settingsstore::roundedInteger() {
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    // Qualified because the test slot has the same name and would hide the free function inside
    // the class; placementFromText and lineWidthFromText below need it too.
    const auto value = corvalo::roundedInteger(text);
    QCOMPARE(value.has_value(), expected.isValid());
    if (value)
        QCOMPARE(*value, expected.toLongLong());
}

void tst_settingsstore::rangesOfTheForms_data() {
    QTest::addColumn<ValueForm>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    using F = ValueForm;
    QTest::newRow("flag 0") << F::Flag << "0" << true;
    // Forms of whole numbers are judged after rounding: 1.4 becomes 1, a valid flag.
    QTest::newRow("flag 1.4") << F::Flag << "1.4" << true;
    QTest::newRow("flag 1.5") << F::Flag << "1.5" << false; // rounds to 2
    QTest::newRow("flag -0.5") << F::Flag << "-0.5" << true;
    // The top of the range, 2^24 - 1; the next row is the first number outside it.
    QTest::newRow("colour white") << F::Colour << "16777215" << true;
    QTest::newRow("colour above") << F::Colour << "16777216" << false;
    QTest::newRow("colour below") << F::Colour << "-1" << false;
    // Periods run from 10 to 3000, both included. As rounding comes first, 9.5 still gets in and
    // 9.49, which becomes 9, does not.
    QTest::newRow("period 10") << F::Period << "10" << true;
    QTest::newRow("period 9.5") << F::Period << "9.5" << true; // ties to even: 10
    QTest::newRow("period 9.49") << F::Period << "9.49" << false;
    QTest::newRow("period 3000.5") << F::Period << "3000.5" << true; // ties to even: 3000
    QTest::newRow("period 3001") << F::Period << "3001" << false;
    // A placement may be negative, as a window can stand left of or above the origin.
    QTest::newRow("placement negative") << F::Placement << "-1e3" << true;
    QTest::newRow("placement text") << F::Placement << "left" << false;
}

void tst_settingsstore::rangesOfTheForms() {
    QFETCH(ValueForm, form);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidText(form, text), valid);
}

void tst_settingsstore::placementText_data() {
    QTest::addColumn<float>("twips");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 6345.0f << "6345";
    QTest::newRow("negative") << -120.0f << "-120";
    QTest::newRow("zero") << 0.0f << "0";
    // Minus zero is written without its sign, so the file never shows "-0".
    QTest::newRow("negative zero") << -0.0f << "0";
    // Large whole values are written out in full and not with an exponent.
    QTest::newRow("large whole") << 16777216.0f << "16777216";
    QTest::newRow("fraction") << 12.5f << "12.5";
    // The float nearest to 0.1 is not exactly 0.1. The writer picks the fewest digits that lead
    // back to the same float.
    QTest::newRow("shortest digits") << 0.1f << "0.1";
    // Values that are not finite have no text. The comparison below therefore skips the way back,
    // where an empty text would give no value to take.
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << "";
    QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << "";
}

void tst_settingsstore::placementText() {
    QFETCH(float, twips);
    QFETCH(QString, text);
    QCOMPARE(placementToText(twips), text);
    if (!text.isEmpty())
        QCOMPARE(corvalo::placementFromText(text).value(), twips);
}

void tst_settingsstore::placementFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected"); // invalid: no placement

    QTest::newRow("whole") << "6345" << QVariant(6345.0f);
    QTest::newRow("blanks and sign") << " +100 " << QVariant(100.0f);
    QTest::newRow("fraction") << "-0.25" << QVariant(-0.25f);
    QTest::newRow("exponent") << "1.5e3" << QVariant(1500.0f);
    // 16777217 is 2^24 + 1, which a float can't hold; it becomes 16777216 and is not refused.
    QTest::newRow("nearest float") << "16777217" << QVariant(16777216.0f);
    QTest::newRow("letters") << "abc" << QVariant();
    QTest::newRow("empty") << "" << QVariant();
    QTest::newRow("comma") << "12,5" << QVariant();
    QTest::newRow("inf") << "inf" << QVariant();
    QTest::newRow("nan") << "nan" << QVariant();
    // Too large for a float in either direction counts as no placement, where a plain conversion
    // would give minus infinity.
    QTest::newRow("beyond float") << "-1e39" << QVariant();
}

void tst_settingsstore::placementFromText() {
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    const auto value = corvalo::placementFromText(text);
    QCOMPARE(value.has_value(), expected.isValid());
    if (value)
        QCOMPARE(*value, expected.toFloat());
}

void tst_settingsstore::lineWidthFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // 0: no width, keep the last good one

    QTest::newRow("spinner width") << "2" << 2;
    QTest::newRow("blanks") << " 3 " << 3;
    QTest::newRow("tie to even") << "2.5" << 2;
    QTest::newRow("rounds up") << "3.5" << 4;
    // Rounds first and then asks for at least 1: 0.6 becomes 1 and is a width, while 0.5 becomes 0
    // and is not.
    QTest::newRow("rounds up to one") << "0.6" << 1;
    QTest::newRow("rounds to zero") << "0.5" << 0;
    // The field is empty for a moment while a user types a new number, so "no width" has to be an
    // ordinary result and not an error.
    QTest::newRow("empty while retyping") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("at the cap") << QString::number(kMaxLineWidth) << kMaxLineWidth;
    // Between the cap and 32767 the width is lowered to the cap. From 32768 on the text gives no
    // width at all, so a huge number doesn't turn into the widest line.
    QTest::newRow("above the cap") << "100" << kMaxLineWidth;
    QTest::newRow("largest 16-bit") << "32767" << kMaxLineWidth;
    QTest::newRow("beyond 16 bits") << "32768" << 0;
    QTest::newRow("far beyond") << "1e30" << 0;
}

void tst_settingsstore::lineWidthFromText() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    // Zero can stand for "no width" because it is never a valid one.
    QCOMPARE(corvalo::lineWidthFromText(text).value_or(0), expected);
}

void tst_settingsstore::widthTextIsKeptCharacterForCharacter() {
    {
        SettingsStore store(storePath());
        // Neither trimmed nor turned into 3. The leading blank has to survive the file as well,
        // where an unquoted one would be lost.
        store.write(keys::width(0), QStringLiteral(" 3.0"));
        store.write(keys::width(1), QStringLiteral("abc"));
        QVERIFY(store.sync());
    }
    const auto reopened = reopenFromDisk();
    // Making a number out of the text is left to lineWidthFromText(); the store returns what was
    // written.
    QCOMPARE(reopened->readText(keys::width(0)), QStringLiteral(" 3.0"));
    QCOMPARE(reopened->readText(keys::width(1)),
             QStringLiteral("abc")); // no width, kept all the same
    QCOMPARE(reopened->ReadSetting(QStringLiteral("Graph"), QStringLiteral("Width2"), {}),
             QStringLiteral("abc"));
}

// Runs with a QCoreApplication and needs no display. The application object still matters: its
// event loop drives the delayed flushes that several tests wait for.
QTEST_GUILESS_MAIN(tst_settingsstore)
#include "tst_settingsstore.moc"
