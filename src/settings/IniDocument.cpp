#include "settings/IniDocument.h"

#include "settings/IniEscaping.h"

#include <QByteArrayView>

#include <algorithm>
#include <map>

#include <utility>

namespace corvalo {
namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

bool isSpecial(char c) {
    return isLineEnd(c) || c == '"' || c == ';' || c == '=' || c == '\\';
}

struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;
    bool open = false;
};

// The next entry at or after `pos`, split off exactly where Qt's INI reader splits it; blank
// space and comments before it are skipped. Advances `pos` past it.
std::optional<Span> nextEntry(QByteArrayView data, qsizetype& pos) {
    const qsizetype size = data.size();
    Span span;
    span.start = pos;
    while (span.start < size && isSpace(data[span.start]))
        ++span.start;
    bool inQuotes = false;
    bool continued = false; // a backslash took the last bytes: whatever follows would join
    bool ended = false;
    qsizetype i = span.start;
    while (i < size && !ended) {
        const char c = data[i++];
        if (!isSpecial(c))
            continue;
        switch (c) {
        case '=':
            if (!inQuotes && span.equals < 0)
                span.equals = i - 1;
            break;
        case '\n':
        case '\r':
            if (i == span.start + 1) {
                ++span.start;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
            break;
        case '\\':
            if (i < size) {
                const char escaped = data[i++];
                if (i < size && isLineEnd(escaped) && isLineEnd(data[i]) && data[i] != escaped)
                    ++i;
                continued = i == size && isLineEnd(escaped);
            } else {
                continued = true;
            }
            break;
        case '"':
            inQuotes = !inQuotes;
            break;
        case ';':
            if (i == span.start + 1) { // a comment line, and the space after it
                while (i < size && !isLineEnd(data[i]))
                    ++i;
                while (i < size && isSpace(data[i]))
                    ++i;
                span.start = i;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
            break;
        }
    }
    pos = i;
    span.end = i;
    span.open = !ended && (inQuotes || continued);
    if (span.end <= span.start)
        return std::nullopt;
    return span;
}

QByteArray headerFor(QStringView section) {
    const QByteArray name = ini::encodeName(section);
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QByteArrayLiteral("[%General]"); // "[General]" holds the keys outside sections
    return '[' + name + ']';
}

} // namespace

IniDocument::IniDocument(QByteArray bytes) : bytes_(std::move(bytes)) {
    parse();
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const {
    const Entry* entry = findEntry(section, key);
    if (!entry)
        return std::nullopt;
    const qsizetype valueStart = entry->equals + 1;
    return ini::decodeValue(QByteArrayView(bytes_).sliced(valueStart, entry->end - valueStart));
}

void IniDocument::setValue(QStringView section, QStringView key, const QString& text) {
    setValues({{section.toString(), key.toString(), text}});
}

void IniDocument::setValues(const std::vector<Change>& changes) {
    if (changes.empty())
        return;
    std::vector<Edit> edits;
    std::map<int, QByteArray> newKeys; // by section, each key's line in the order given
    std::vector<std::pair<QString, QByteArray>> newSections;
    for (const Change& change : changes) {
        Q_ASSERT(!change.section.isEmpty() && !change.key.isEmpty());
        const QByteArray line = ini::encodeName(change.key) + '=' + ini::encodeValue(change.text);
        if (const Entry* entry = findEntry(change.section, change.key)) {
            edits.push_back(replacement(*entry, line));
        } else if (const int index = findSection(change.section); index >= 0) {
            newKeys[index] += line + '\n';
        } else {
            auto known = std::find_if(newSections.begin(), newSections.end(),
                                      [&](const auto& s) { return s.first == change.section; });
            if (known == newSections.end())
                known = newSections.insert(newSections.end(), {change.section, {}});
            known->second += line + '\n';
        }
    }
    bool endsAfterInsertion = false;
    for (const auto& [index, lines] : newKeys) {
        edits.push_back(insertion(index, lines));
        endsAfterInsertion = endsAfterInsertion || edits.back().pos == bytes_.size();
    }
    if (!newSections.empty()) {
        std::vector<QByteArray> blocks;
        for (const auto& [name, lines] : newSections)
            blocks.push_back(headerFor(name) + '\n' + lines);
        edits.push_back(appendedSections(blocks, endsAfterInsertion));
    }
    // Edits at one place go in in the order made: a section's new keys before new sections.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.pos < b.pos; });
    QByteArray next;
    next.reserve(bytes_.size());
    qsizetype copied = 0;
    for (const Edit& edit : edits) {
        Q_ASSERT(edit.pos >= copied);
        next += QByteArrayView(bytes_).sliced(copied, edit.pos - copied);
        next += edit.bytes;
        copied = edit.pos + edit.length;
    }
    next += QByteArrayView(bytes_).sliced(copied);
    bytes_ = std::move(next);
    parse();
}

void IniDocument::parse() {
    ++parses_;
    entries_.clear();
    sections_.clear();
    const QByteArrayView data(bytes_);
    qsizetype pos = data.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    int section = -1;
    int block = -1;
    while (const auto span = nextEntry(data, pos)) {
        Entry entry;
        entry.start = span->start;
        entry.end = span->end;
        entry.open = span->open;
        const QByteArrayView text = data.sliced(entry.start, entry.end - entry.start);
        if (text.startsWith('[')) {
            entry.header = true;
            qsizetype close = text.indexOf(']');
            if (close < 0)
                close = text.size(); // Qt takes the rest of the line as the name
            const QByteArrayView raw = text.sliced(1, close - 1).trimmed();
            if (raw.compare("general", Qt::CaseInsensitive) == 0) {
                section = -1;
            } else {
                const QString name = raw.compare("%general", Qt::CaseInsensitive) == 0
                                         ? QString::fromLatin1(raw.sliced(1))
                                         : ini::decodeName(raw);
                section = findSection(name);
                if (section < 0) {
                    section = static_cast<int>(sections_.size());
                    sections_.push_back(name);
                }
            }
        } else if (span->equals >= 0) {
            entry.equals = span->equals;
            entry.key =
                ini::decodeName(data.sliced(entry.start, entry.equals - entry.start).trimmed());
        }
        entry.section = section;
        entry.block = block;
        if (entry.header)
            block = static_cast<int>(entries_.size());
        entries_.push_back(std::move(entry));
    }
}

int IniDocument::findSection(QStringView name) const {
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i] == name)
            return static_cast<int>(i);
    return -1;
}

const IniDocument::Entry* IniDocument::findEntry(QStringView section, QStringView key) const {
    const int index = findSection(section);
    if (index < 0)
        return nullptr;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->section == index && it->equals >= 0 && it->key == key)
            return &*it;
    return nullptr;
}

// Where the line holding `pos` ends, past its line break (the size when it has none).
qsizetype IniDocument::endOfLine(qsizetype pos) const {
    while (pos < bytes_.size() && !isLineEnd(bytes_[pos]))
        ++pos;
    if (pos < bytes_.size())
        pos += QByteArrayView(bytes_).sliced(pos).startsWith("\r\n") ? 2 : 1;
    return pos;
}

// Where the line holding `pos` starts (after a byte-order mark, which must stay first).
qsizetype IniDocument::startOfLine(qsizetype pos) const {
    const qsizetype first = bytes_.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (pos > first && !isLineEnd(bytes_[pos - 1]))
        --pos;
    return pos;
}

IniDocument::Edit IniDocument::replacement(const Entry& entry, const QByteArray& line) const {
    // Blanks before a trailing comment are no part of the value; they stay with the comment.
    qsizetype end = entry.end;
    while (end > entry.equals + 1 && (bytes_[end - 1] == ' ' || bytes_[end - 1] == '\t'))
        --end;
    return {entry.start, end - entry.start, line};
}

// New lines, each ending in a line break, for the last block of an existing section.
IniDocument::Edit IniDocument::insertion(int section, const QByteArray& lines) const {
    const Entry* last = nullptr;
    for (const Entry& entry : entries_)
        if (entry.section == section)
            last = &entry;
    Q_ASSERT(last);
    if (last->open) {
        // The last entry runs on to the end of the file; anything after it would become part
        // of it. Go in before it.
        const QByteArray block =
            last->header ? headerFor(sections_[static_cast<std::size_t>(section)]) + '\n' + lines
                         : lines;
        return {startOfLine(last->start), 0, block};
    }
    const qsizetype pos = endOfLine(last->end);
    const bool broken = pos == bytes_.size() && !bytes_.isEmpty() && !isLineEnd(bytes_.back());
    return {pos, 0, (broken ? QByteArrayLiteral("\n") : QByteArray()) + lines};
}

// New sections, each a header and its lines, at the end of the document. `endsAfterInsertion`:
// an existing section's new lines go in at the very end as well, before these.
IniDocument::Edit IniDocument::appendedSections(const std::vector<QByteArray>& blocks,
                                                bool endsAfterInsertion) const {
    if (!entries_.empty() && entries_.back().open) {
        // As above; and the open entry stays under its own header, as it was written.
        const Entry& tail = entries_.back();
        QByteArray bytes;
        for (const QByteArray& block : blocks)
            bytes += block;
        if (!tail.header)
            bytes += tail.block < 0
                         ? QByteArrayLiteral("[General]\n")
                         : headerLineOf(entries_[static_cast<std::size_t>(tail.block)]) + '\n';
        return {startOfLine(tail.start), 0, bytes};
    }
    QByteArray bytes;
    if (endsAfterInsertion)
        bytes = QByteArrayLiteral("\n");
    else if (!bytes_.isEmpty() && !bytes_.endsWith("\n\n") && !bytes_.endsWith("\r\n\r\n"))
        bytes = isLineEnd(bytes_.back()) ? QByteArrayLiteral("\n") : QByteArrayLiteral("\n\n");
    for (std::size_t i = 0; i < blocks.size(); ++i)
        bytes += (i > 0 ? QByteArrayLiteral("\n") : QByteArray()) + blocks[i];
    return {bytes_.size(), 0, bytes};
}

// A header as it stands in the file, up to a comment after it.
QByteArray IniDocument::headerLineOf(const Entry& entry) const {
    Q_ASSERT(entry.header);
    return bytes_.mid(entry.start, entry.end - entry.start);
}

} // namespace corvalo
