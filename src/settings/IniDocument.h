#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace corvalo {

namespace test {
class IniDocumentParts;
}

// One INI file in memory, in the format QSettings reads and writes, kept as the bytes it was
// read from. The only bytes it ever changes are the entries of the keys it is told to set; every
// other byte (comments, blank lines, other sections and keys, lines no reader can make sense
// of, stray binary) stays where it was, as it was.
//
// Entries are found as Qt's reader finds them: an entry runs to the end of its line, or to a
// ';' that starts a comment, except inside quotes or after a backslash, where it runs on. A key
// written more than once reads as its last entry, even across repeated sections.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(QByteArray bytes);

    // The text of the key's last entry in the section, read as QSettings reads it. nullopt
    // when there is none, or when its value is not a text (see ini::decodeValue).
    std::optional<QString> value(QStringView section, QStringView key) const;

    struct Change {
        QString section;
        QString key;
        QString text;
    };

    // Replaces the key's last entry in place; a new key goes at the end of the section's last
    // block, a new section at the end of the document. An entry that runs on to the end of the
    // document (an unclosed quote, a backslash at the very end) would take in whatever came
    // after it, so what would go there goes in before its line instead. New lines end as the
    // lines around them do (LF, CR LF or a bare CR). A key that already reads as the text is
    // left as it is written. Section and key are non-empty names.
    void setValue(QStringView section, QStringView key, const QString& text);
    // All of them in one pass over the bytes, as if set one after another. A key named twice
    // takes the later text.
    void setValues(const std::vector<Change>& changes);

    const QByteArray& bytes() const { return bytes_; }

private:
    // Tests count the parses.
    friend class test::IniDocumentParts;

    struct Entry {
        qsizetype start = 0;
        qsizetype end = 0;     // one past its last byte
        qsizetype equals = -1; // the '=' that splits key and value; -1 in a header or stray line
        bool header = false;
        bool open = false; // ends the document inside quotes or a line continuation
        int section = -1;  // into sections_; -1 before the first header
        int block = -1;    // into entries_: the header this entry stands under; -1 for none
        QString key;
    };
    using Lines = std::vector<std::pair<QString, QByteArray>>; // key, "key=value"
    // What one pass changes: entries to replace, new lines for existing sections, new sections.
    struct Plan {
        std::map<std::size_t, QByteArray> replaced; // by index into entries_
        std::map<int, Lines> newKeys;               // by index into sections_
        std::vector<std::pair<QString, Lines>> newSections;
        bool empty() const { return replaced.empty() && newKeys.empty() && newSections.empty(); }
    };

    void parse();
    int findSection(QStringView name) const;
    const Entry* findEntry(QStringView section, QStringView key) const;
    std::optional<QString> valueOf(const Entry& entry) const;
    Plan planFor(const std::vector<Change>& changes) const;
    QByteArray rewritten(const Plan& plan) const;
    QByteArray linesBeforeOpenEntry(const Entry& entry, const Lines* lines, const Plan& plan,
                                    const QByteArray& lineBreak) const;
    qsizetype endOfLine(qsizetype pos) const;
    qsizetype startOfLine(qsizetype pos) const;
    qsizetype endOfValue(const Entry& entry) const;
    QByteArray lineBreakNear(qsizetype pos) const;
    QByteArray lineBreakAt(qsizetype pos) const;
    QByteArray headerLineOf(const Entry& entry) const;

    QByteArray bytes_;
    std::vector<Entry> entries_;
    std::vector<QString> sections_; // decoded names, one per distinct section
    int parses_ = 0; // how often the bytes were parsed, since the document was first read
};

} // namespace corvalo
