#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace corvalo {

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
    // block, a new section at the end of the document. Section and key are non-empty names.
    void setValue(QStringView section, QStringView key, const QString& text);
    // All of them in one pass over the bytes, as if set one after another. Each key is named
    // at most once.
    void setValues(const std::vector<Change>& changes);

    const QByteArray& bytes() const { return bytes_; }
    // How often the bytes were parsed, since this document was first read.
    int parses() const { return parses_; }

private:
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
    // Bytes to put in place of `length` bytes at `pos`.
    struct Edit {
        qsizetype pos = 0;
        qsizetype length = 0;
        QByteArray bytes;
    };

    void parse();
    int findSection(QStringView name) const;
    const Entry* findEntry(QStringView section, QStringView key) const;
    qsizetype endOfLine(qsizetype pos) const;
    qsizetype startOfLine(qsizetype pos) const;
    Edit replacement(const Entry& entry, const QByteArray& line) const;
    Edit insertion(int section, const QByteArray& lines) const;
    Edit appendedSections(const std::vector<QByteArray>& blocks, bool endsAfterInsertion) const;
    QByteArray headerLineOf(const Entry& entry) const;

    QByteArray bytes_;
    std::vector<Entry> entries_;
    std::vector<QString> sections_; // decoded names, one per distinct section
    int parses_ = 0;
};

} // namespace corvalo
