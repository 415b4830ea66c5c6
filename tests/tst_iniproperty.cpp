#include "support/TestSupport.h"

#include "settings/IniDocument.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

using namespace corvalo;
using Change = IniDocument::Change;
using Changes = std::vector<Change>;

Q_DECLARE_METATYPE(Changes)

namespace {

// Fixed, so that a failure comes back at every run; the report names the case.
constexpr std::uint32_t kSeed = 20270105;
constexpr int kCases = 1500;
constexpr int kEditSetsPerCase = 3;

// A generated file is kept as the pieces it was made of, so that a check knows which bytes
// belong to which key without parsing the file the way the program under test does. A piece
// is one entry as Qt's reader splits it, or what lies between entries on a line.
struct Piece {
    enum Kind { Header, Entry, Other };
    Kind kind = Other;
    QByteArray bytes;
    int line = 0;                   // pieces of one line share it; nothing goes in between
    std::optional<QString> section; // Header: the section it opens; nullopt for the root
    QString key;                    // Entry: its key, as the program names it
};

struct GeneratedText {
    std::vector<Piece> pieces;
    QByteArray bytes() const {
        QByteArray all;
        for (const Piece& piece : pieces)
            all += piece.bytes;
        return all;
    }
};

struct Spelling {
    const char* raw;
    const char* name; // nullptr: the keys outside every section
};

// What a person, an older version or another program may have left in the file.
constexpr Spelling kHeaders[] = {
    {"[Graph]", "Graph"},
    {"[Form]", "Form"},
    {"[Settings]", "Settings"},
    {"[Other]", "Other"},
    {"[]", ""},
    {"[General]", nullptr},
    {"[%General]", "General"},
    {"[Gr%61ph]", "Graph"},
    {"[Form] ; placement", "Form"},
    {"  [Settings]\t", "Settings"},
    {"[Form", "Form"},
    {"[\xC3\xBC]", "\xC3\xBC"},
    {"[graph]", "graph"},
};
constexpr Spelling kKeys[] = {
    {"Left", "Left"},     {"Top", "Top"},       {"Width", "Width"}, {"Height", "Height"},
    {"Width1", "Width1"}, {"Color1", "Color1"}, {"K", "K"},         {"%4Ceft", "Left"},
    {"OnTop", "OnTop"},   {"Extra", "Extra"},
};
// Values whose quotes are closed and that end on their own line.
constexpr const char* kValues[] = {
    "5",
    "105",
    "-3",
    "\"quoted ; x\"",
    "a, b",
    "@Rect(1 2 3 4)",
    "@@at",
    "\xC3\xBC"
    "ber \xE2\x82\xAC",
    "\xFF\xFE",
    "\\q",
    "\\x",
    "\\0",
    "\\\\",
    "\\\"",
    "\\xd800",
    "  spaced  ",
    "\"\"",
    "",
    "x=y",
    "\"a\\\"b\"",
    "\xF0\x9F\x98\x80",
};
constexpr const char* kComments[] = {"; comment", ";", "; Left=1", "  ;\xC3\xA9t\xC3\xA9"};
constexpr const char* kStrayLines[] = {"no equals here", "=orphan",   "\x01\x02\x7F",
                                       "#x=1",           "Unknown=1", "\"\""};

// What the program and the edits name.
constexpr const char* kEditSections[] = {"Graph",   "Form",  "Settings", "Other",
                                         "General", "Fresh", "\xC3\xBC"};
constexpr const char* kEditKeys[] = {"Left",   "Top", "Width", "Height", "Width1",
                                     "Color1", "K",   "New",   "OnTop"};

QStringList editTexts() {
    return {QStringLiteral("105"),
            QStringLiteral("45"),
            QString(),
            QStringLiteral(" lead"),
            QStringLiteral("trail "),
            QStringLiteral("a;b"),
            QStringLiteral("x=y"),
            QStringLiteral("\"q\""),
            QStringLiteral("back\\slash"),
            QStringLiteral("line\nbreak"),
            QStringLiteral("cr\rlf"),
            QStringLiteral("\u00FCber \u20AC"),
            QString(QChar(0xD800)),
            QString(QChar(0xDC00)) + u'1',
            QStringLiteral("@at"),
            QStringLiteral("1, 2"),
            QStringLiteral("tab\t"),
            QStringLiteral("\U0001F600"),
            QStringLiteral("#hash"),
            QStringLiteral("[Graph]")};
}

using KeyName = std::pair<QString, QString>; // section, key

// Every key that has an entry in a section of the text.
std::vector<KeyName> keysIn(const GeneratedText& text) {
    std::vector<KeyName> keys;
    std::optional<QString> section;
    for (const Piece& piece : text.pieces) {
        if (piece.kind == Piece::Header)
            section = piece.section;
        else if (piece.kind == Piece::Entry && section && !section->isEmpty())
            keys.emplace_back(*section, piece.key);
    }
    return keys;
}

class TextGenerator {
public:
    explicit TextGenerator(std::uint32_t seed) : random_(seed) {}

    GeneratedText text() {
        static constexpr const char* kLineEnds[] = {"\n", "\n", "\r\n", "\r", ""};
        lineEndStyle_ = pick(kLineEnds);
        GeneratedText text;
        line_ = 0;
        if (chance(10))
            add(text, Piece::Other, "\xEF\xBB\xBF");
        const int lines = 1 + below(12);
        bool open = false;
        for (int i = 0; i < lines && !open; ++i) {
            ++line_;
            const int kind = below(100);
            if (kind < 15)
                addHeader(text);
            else if (kind < 55)
                addEntry(text, QByteArray(pick(kValues)));
            else if (kind < 63)
                add(text, Piece::Other, pick(kComments) + lineEnd());
            else if (kind < 70)
                add(text, Piece::Other, (chance(50) ? QByteArray("  ") : QByteArray()) + lineEnd());
            else if (kind < 78)
                add(text, Piece::Other, pick(kStrayLines) + lineEnd());
            else if (kind < 85) // a line continued on the next
                addEntry(text, QByteArray("a\\") + lineEnd() + "  b");
            else if (kind < 91) // quotes over two lines
                addEntry(text, QByteArray("\"multi") + lineEnd() + "line\"");
            else
                open = addOpenEnding(text);
        }
        if (!open && chance(20))
            dropFinalLineEnd(text);
        return text;
    }

    // Half of them name keys the text holds, so that entries are replaced beside new ones.
    Changes edits(const GeneratedText& text) {
        const std::vector<KeyName> held = keysIn(text);
        const QStringList texts = editTexts();
        Changes changes;
        const int count = 1 + below(6);
        while (static_cast<int>(changes.size()) < count) {
            QString section = QString::fromUtf8(pick(kEditSections));
            QString key = QString::fromUtf8(pick(kEditKeys));
            if (!held.empty() && chance(50))
                std::tie(section, key) =
                    held[static_cast<std::size_t>(below(static_cast<int>(held.size())))];
            bool known = false;
            for (const Change& change : changes)
                known = known || (change.section == section && change.key == key);
            if (!known)
                changes.push_back({section, key, texts[below(static_cast<int>(texts.size()))]});
        }
        return changes;
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, std::size_t N> const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

    QByteArray lineEnd() {
        if (*lineEndStyle_)
            return lineEndStyle_;
        static constexpr const char* kMixed[] = {"\n", "\r\n", "\r"};
        return pick(kMixed);
    }

    void add(GeneratedText& text, Piece::Kind kind, const QByteArray& bytes,
             std::optional<QString> section = {}, const QString& key = {}) {
        text.pieces.push_back({kind, bytes, line_, std::move(section), key});
    }

    void addHeader(GeneratedText& text) {
        const Spelling& header = pick(kHeaders);
        add(text, Piece::Header, header.raw + lineEnd(),
            header.name ? std::optional(QString::fromUtf8(header.name)) : std::nullopt);
    }

    // An entry of one of the keys, its value (which may run over lines) and its line end.
    void addEntry(GeneratedText& text, const QByteArray& value) {
        const Spelling& key = pick(kKeys);
        if (chance(15))
            add(text, Piece::Other, "  ");
        const QByteArray equals = chance(20) ? QByteArray(" = ") : QByteArray("=");
        add(text, Piece::Entry, key.raw + equals + value, {}, QString::fromUtf8(key.name));
        add(text, Piece::Other, (chance(15) ? QByteArray("   ; note") : QByteArray()) + lineEnd());
    }

    // An entry or header that runs to the end of the file: an unclosed quote or a backslash
    // at the very end. Whatever follows it is part of it.
    bool addOpenEnding(GeneratedText& text) {
        QByteArray bytes;
        const int kind = below(4);
        if (kind == 3)
            bytes = chance(50) ? QByteArray("5\\") : QByteArray("5\\") + lineEnd();
        else
            bytes = chance(70) ? QByteArray("\"x") : QByteArray("\"2");
        if (kind < 3) {
            if (chance(60))
                bytes += lineEnd();
            for (int more = below(3); more > 0; --more)
                bytes += QByteArray(pick(kKeys).raw) + '=' + pick(kValues) + lineEnd();
        }
        if (kind == 2) {
            add(text, Piece::Header, "[Graph" + bytes, QStringLiteral("<open>"));
        } else {
            const Spelling& key = pick(kKeys);
            add(text, Piece::Entry, key.raw + QByteArray("=") + bytes, {},
                QString::fromUtf8(key.name));
        }
        return true;
    }

    static void dropFinalLineEnd(GeneratedText& text) {
        QByteArray& last = text.pieces.back().bytes;
        if (last.endsWith("\r\n"))
            last.chop(2);
        else if (last.endsWith('\n') || last.endsWith('\r'))
            last.chop(1);
    }

    std::mt19937 random_;
    const char* lineEndStyle_ = "\n";
    int line_ = 0;
};

// The entries the program owns once the keys were set: the last entry of each key, which is
// the one Qt reads.
std::set<std::size_t> ownedPieces(const GeneratedText& text, const std::set<KeyName>& keys) {
    std::map<KeyName, std::size_t> last;
    std::optional<QString> section;
    for (std::size_t i = 0; i < text.pieces.size(); ++i) {
        const Piece& piece = text.pieces[i];
        if (piece.kind == Piece::Header)
            section = piece.section;
        else if (piece.kind == Piece::Entry && section)
            last[{*section, piece.key}] = i;
    }
    std::set<std::size_t> owned;
    for (const KeyName& key : keys)
        if (const auto found = last.find(key); found != last.end())
            owned.insert(found->second);
    return owned;
}

QString escaped(QByteArrayView bytes) {
    QString out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"')
            out += u'\\' + QChar(u);
        else if (c == '\n')
            out += QLatin1String("\\n");
        else if (c == '\r')
            out += QLatin1String("\\r");
        else if (u < 0x20 || u >= 0x7F)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += QChar(u);
    }
    return u'"' + out + u'"';
}

// A text in the report: what is not printable ASCII as its UTF-16 code.
QString escapedText(const QString& text) {
    QString out;
    for (const QChar c : text)
        out += c.unicode() < 0x20 || c.unicode() >= 0x7F
                   ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                   : QString(c);
    return u'"' + out + u'"';
}

QString describe(const Changes& changes) {
    QStringList parts;
    for (const Change& change : changes)
        parts << change.section + u'/' + change.key + QLatin1String(" = ") +
                     escapedText(change.text);
    return parts.join(QLatin1String(", "));
}

// (a) Every piece the program does not own is still there, in order, byte for byte, and
// keeps its line end: a bare CR stays bare, a line feed stays its own line end.
QString keptPieces(const GeneratedText& text, const std::set<KeyName>& keys,
                   const QByteArray& after) {
    const std::set<std::size_t> owned = ownedPieces(text, keys);
    const QByteArray before = text.bytes();
    if (before.startsWith("\xEF\xBB\xBF") && !after.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("the byte-order mark is no longer first");
    qsizetype from = 0;
    qsizetype offset = 0; // of the group in `before`
    for (std::size_t i = 0; i < text.pieces.size();) {
        if (owned.contains(i)) {
            offset += text.pieces[i++].bytes.size();
            continue;
        }
        // The pieces of one line that the program does not own go together.
        QByteArray group;
        const qsizetype start = offset;
        const int line = text.pieces[i].line;
        for (; i < text.pieces.size() && text.pieces[i].line == line && !owned.contains(i); ++i)
            group += text.pieces[i].bytes;
        if (group.isEmpty())
            continue;
        offset += group.size();
        const bool bareCr = group.endsWith('\r') && before.mid(offset, 1) != "\n";
        const bool ownLineFeed =
            group.startsWith('\n') && (start == 0 || before[start - 1] != '\r');
        qsizetype at = after.indexOf(group, from);
        while (at >= 0 && ((bareCr && after.mid(at + group.size(), 1) == "\n") ||
                           (ownLineFeed && at > 0 && after[at - 1] == '\r')))
            at = after.indexOf(group, at + 1);
        if (at < 0)
            return QStringLiteral("lost or changed: ") + escaped(group);
        from = at + group.size();
    }
    return {};
}

class QtReader {
public:
    explicit QtReader(const QString& folder) : folder_(folder) {}

    // What QSettings reads from a file holding `bytes`: its type and text for every key.
    QMap<QString, QString> read(const QByteArray& bytes) {
        // A new name each time: QSettings keeps what it read of a path.
        const QString path = folder_ + QStringLiteral("/read%1.conf").arg(++files_);
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return {{QStringLiteral("<error>"), file.errorString()}};
            file.write(bytes);
        }
        QMap<QString, QString> values;
        {
            QSettings settings(path, QSettings::IniFormat);
            for (const QString& key : settings.allKeys()) {
                if (key.isEmpty())
                    continue; // "=value": Qt finds it but cannot read it
                const QVariant value = settings.value(key);
                values.insert(key, value.typeId() == QMetaType::QString
                                       ? QStringLiteral("text ") + value.toString()
                                       : QStringLiteral("other ") + value.typeName());
            }
        }
        QFile::remove(path);
        return values;
    }

private:
    QString folder_;
    int files_ = 0;
};

// (b) QSettings reads the values written and every other value as before; so does the
// program. (c) Setting them again changes nothing.
QString readsBack(QtReader& qt, const QMap<QString, QString>& qtBefore, const Changes& changes,
                  const QByteArray& after) {
    QMap<QString, QString> expected = qtBefore;
    for (const Change& change : changes)
        expected.insert(change.section + u'/' + change.key, QStringLiteral("text ") + change.text);
    const QMap<QString, QString> found = qt.read(after);
    for (const QString& key : expected.keys())
        if (found.value(key, QStringLiteral("<none>")) != expected.value(key))
            return QStringLiteral("QSettings reads %1 as %2, not %3")
                .arg(key, escapedText(found.value(key, QStringLiteral("<none>"))),
                     escapedText(expected.value(key)));
    for (const QString& key : found.keys())
        if (!expected.contains(key))
            return QStringLiteral("QSettings finds a new key %1 = %2")
                .arg(key, escapedText(found[key]));

    IniDocument document(after);
    for (const Change& change : changes)
        if (document.value(change.section, change.key) != std::optional(change.text))
            return QStringLiteral("the program reads %1/%2 as %3")
                .arg(change.section, change.key,
                     escapedText(document.value(change.section, change.key).value_or("<none>")));
    document.setValues(changes);
    if (document.bytes() != after)
        return QStringLiteral("setting the same values again gives ") + escaped(document.bytes());
    return {};
}

// The first fault found in a run of edit sets over one text, or nothing.
QString firstFault(QtReader& qt, const GeneratedText& text, const std::vector<Changes>& sets) {
    QByteArray bytes = text.bytes();
    QMap<QString, QString> qtBefore = qt.read(bytes);
    std::set<KeyName> touched;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        IniDocument document(bytes);
        document.setValues(sets[i]);
        const QByteArray after = document.bytes();
        for (const Change& change : sets[i])
            touched.insert({change.section, change.key});
        QString fault = keptPieces(text, touched, after);
        if (fault.isEmpty())
            fault = readsBack(qt, qtBefore, sets[i], after);
        if (!fault.isEmpty())
            return QStringLiteral("after edit set %1 (%2): %3 in %4")
                .arg(i + 1)
                .arg(describe(sets[i]), fault, escaped(after));
        qtBefore = qt.read(after);
        bytes = after;
    }
    return {};
}

// Fewer pieces, fewer edit sets and fewer edits, for as long as it still fails.
void shrink(QtReader& qt, GeneratedText& text, std::vector<Changes>& sets) {
    bool smaller = true;
    while (smaller) {
        smaller = false;
        for (std::size_t i = sets.size(); i-- > 0 && sets.size() > 1;) {
            auto fewer = sets;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            if (!firstFault(qt, text, fewer).isEmpty()) {
                sets = std::move(fewer);
                smaller = true;
            }
        }
        for (Changes& set : sets)
            for (std::size_t i = set.size(); i-- > 0 && set.size() > 1;) {
                const Change dropped = set[i];
                set.erase(set.begin() + static_cast<std::ptrdiff_t>(i));
                if (!firstFault(qt, text, sets).isEmpty())
                    smaller = true;
                else
                    set.insert(set.begin() + static_cast<std::ptrdiff_t>(i), dropped);
            }
        for (std::size_t i = text.pieces.size(); i-- > 0;) {
            GeneratedText fewer = text;
            fewer.pieces.erase(fewer.pieces.begin() + static_cast<std::ptrdiff_t>(i));
            if (!firstFault(qt, fewer, sets).isEmpty()) {
                text = std::move(fewer);
                smaller = true;
            }
        }
    }
}

// A failed assertion in the program ends the process: say first which case it was.
QString currentCase;
QtMessageHandler previousHandler = nullptr;

void reportCaseOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && !currentCase.isEmpty())
        std::fprintf(stderr, "while checking %s\n", qPrintable(currentCase));
    previousHandler(type, context, message);
}

} // namespace

class tst_iniproperty : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void randomEditsKeepTheFileSound();
    void fixedEdits_data();
    void fixedEdits();
    void loneSurrogateKeepsItsText();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void tst_iniproperty::initTestCase() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    previousHandler = qInstallMessageHandler(reportCaseOnFatal);
}

void tst_iniproperty::cleanupTestCase() {
    qInstallMessageHandler(previousHandler);
}

void tst_iniproperty::randomEditsKeepTheFileSound() {
    QtReader qt(dir_->path());
    TextGenerator generator(kSeed);
    for (int i = 0; i < kCases; ++i) {
        GeneratedText text = generator.text();
        std::vector<Changes> sets;
        for (int set = 0; set < kEditSetsPerCase; ++set)
            sets.push_back(generator.edits(text));
        currentCase =
            QStringLiteral("seed %1, case %2: %3").arg(kSeed).arg(i).arg(escaped(text.bytes()));
        const QString fault = firstFault(qt, text, sets);
        if (fault.isEmpty())
            continue;
        shrink(qt, text, sets);
        const QString report = QStringLiteral("seed %1, case %2; smallest failing text %3, %4")
                                   .arg(kSeed)
                                   .arg(i)
                                   .arg(escaped(text.bytes()), firstFault(qt, text, sets));
        currentCase.clear();
        QFAIL(qPrintable(report));
    }
    currentCase.clear();
}

void tst_iniproperty::fixedEdits_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<QByteArray>("after");

    // What the program writes at start-up when the window is not where the file says.
    const Changes placement = {{"Form", "Left", "105"},
                               {"Form", "Top", "45"},
                               {"Form", "Width", "6345"},
                               {"Form", "Height", "3075"}};
    QTest::newRow("unclosed quote before new keys")
        << test::fileBytes(test::fixturePath(QStringLiteral("settings/open-quote.conf")))
        << placement << QByteArray("[Form]\nTop=45\nWidth=6345\nHeight=3075\nLeft=105\n");
    QTest::newRow("unclosed quote kept, new section")
        << QByteArray("[Form]\nLeft=\"x") << Changes{{"Graph", "Width1", "3"}, {"Form", "Top", "4"}}
        << QByteArray("[Form]\nTop=4\n[Graph]\nWidth1=3\n[Form]\nLeft=\"x");
    QTest::newRow("bare CR at the end")
        << QByteArray("[Other]\nK=v\r") << Changes{{"Other", "N", "1"}, {"Graph", "A", "2"}}
        << QByteArray("[Other]\nK=v\rN=1\r\r[Graph]\rA=2\r");
    QTest::newRow("CR LF kept for new lines")
        << QByteArray("[Graph]\r\nA=1\r\n") << Changes{{"Graph", "B", "2"}, {"Form", "Left", "3"}}
        << QByteArray("[Graph]\r\nA=1\r\nB=2\r\n\r\n[Form]\r\nLeft=3\r\n");
    QTest::newRow("unchanged value keeps its spelling")
        << QByteArray("[Graph]\nWidth1 = \"3\" ; mine\n") << Changes{{"Graph", "Width1", "3"}}
        << QByteArray("[Graph]\nWidth1 = \"3\" ; mine\n");
}

// Known texts with known results, under the same checks as the generated ones.
void tst_iniproperty::fixedEdits() {
    QFETCH(QByteArray, before);
    QFETCH(Changes, changes);
    QFETCH(QByteArray, after);

    IniDocument document(before);
    document.setValues(changes);
    QCOMPARE(document.bytes(), after);
    QtReader qt(dir_->path());
    const QString fault = readsBack(qt, qt.read(before), changes, after);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Qt reads "\xd800" as a lone surrogate. The program keeps such a text as it read it, in the
// file as in its settings window, and writes one it was given so that Qt reads it back.
void tst_iniproperty::loneSurrogateKeepsItsText() {
    const QString path = dir_->filePath(QStringLiteral("surrogate/Corvalo.conf"));
    const QByteArray before("[Graph]\nWidth1=\\xd800\n");
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const QString lone(QChar(0xD800));
    {
        SettingsStore store(path);
        QCOMPARE(store.readText(keys::width(0)), lone);
        store.write(keys::width(0), store.readText(keys::width(0)));
        QVERIFY(store.sync());
        QCOMPARE(test::fileBytes(path), before);

        store.write(keys::width(1), lone + u'1');
        QVERIFY(store.sync());
    }
    QCOMPARE(test::fileBytes(path), before + "Width2=\\xd800\\x31\n");
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Graph/Width1")).toString(), lone);
    QCOMPARE(settings.value(QStringLiteral("Graph/Width2")).toString(), lone + u'1');
    QCOMPARE(SettingsStore(path).readText(keys::width(1)), lone + u'1');
}

QTEST_GUILESS_MAIN(tst_iniproperty)
#include "tst_iniproperty.moc"
