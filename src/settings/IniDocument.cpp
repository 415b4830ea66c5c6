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

// True when the text ends in a line that holds nothing (or is nothing but one line break).
bool endsWithBlankLine(QByteArrayView text) {
    qsizetype end = text.size();
    if (text.endsWith("\r\n"))
        end -= 2;
    else if (end > 0 && isLineEnd(text[end - 1]))
        end -= 1;
    else
        return false;
    return end == 0 || isLineEnd(text[end - 1]);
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
    return entry ? valueOf(*entry) : std::nullopt;
}

void IniDocument::setValue(QStringView section, QStringView key, const QString& text) {
    setValues({{section.toString(), key.toString(), text}});
}

void IniDocument::setValues(const std::vector<Change>& changes) {
    const Plan plan = planFor(changes);
    if (plan.empty())
        return;
    bytes_ = rewritten(plan);
    parse();
}

std::optional<QString> IniDocument::valueOf(const Entry& entry) const {
    const qsizetype valueStart = entry.equals + 1;
    return ini::decodeValue(QByteArrayView(bytes_).sliced(valueStart, entry.end - valueStart));
}

IniDocument::Plan IniDocument::planFor(const std::vector<Change>& changes) const {
    const auto setLine = [](Lines& lines, const QString& key, QByteArray line) {
        const auto known = std::find_if(lines.begin(), lines.end(),
                                        [&](const auto& held) { return held.first == key; });
        if (known != lines.end())
            known->second = std::move(line);
        else
            lines.emplace_back(key, std::move(line));
    };
    Plan plan;
    for (const Change& change : changes) {
        Q_ASSERT(!change.section.isEmpty() && !change.key.isEmpty());
        QByteArray line = ini::encodeName(change.key) + '=' + ini::encodeValue(change.text);
        if (const Entry* entry = findEntry(change.section, change.key)) {
            const auto index = static_cast<std::size_t>(entry - entries_.data());
            // An entry that reads as the text already stays as it is written: a hand-made
            // spelling, or one that this program would spell differently, is not the program's
            // to change.
            if (valueOf(*entry) == change.text)
                plan.replaced.erase(index);
            else
                plan.replaced[index] = std::move(line);
        } else if (const int section = findSection(change.section); section >= 0) {
            setLine(plan.newKeys[section], change.key, std::move(line));
        } else {
            auto known = std::find_if(plan.newSections.begin(), plan.newSections.end(),
                                      [&](const auto& s) { return s.first == change.section; });
            if (known == plan.newSections.end())
                known = plan.newSections.insert(plan.newSections.end(), {change.section, {}});
            setLine(known->second, change.key, std::move(line));
        }
    }
    return plan;
}

// The bytes with the plan carried out, in one walk through the entries in the order they
// stand. Every edit belongs to one entry: its line start (only the entry that runs to the end
// of the document has lines put before it), the entry itself, or the end of its line (the
// last entry of a section, for the section's new keys). Entries never share a line, so these
// places come one after another and no edit can reach into another.
QByteArray IniDocument::rewritten(const Plan& plan) const {
    std::map<std::size_t, const Lines*> appendedAfter; // by entry: the last of its section
    for (const auto& [section, lines] : plan.newKeys) {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].section == section) {
                appendedAfter[i] = &lines;
                break;
            }
        }
    }
    QByteArray out;
    out.reserve(bytes_.size() + 256);
    qsizetype copied = 0;
    const auto copyTo = [&](qsizetype pos) {
        Q_ASSERT(pos >= copied);
        out += QByteArrayView(bytes_).sliced(copied, pos - copied);
        copied = pos;
    };
    bool sectionsPlaced = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const auto appended = appendedAfter.find(i);
        const Lines* lines = appended != appendedAfter.end() ? appended->second : nullptr;
        if (entry.open) {
            // Whatever went after it would become part of it.
            const qsizetype lineStart = startOfLine(entry.start);
            copyTo(lineStart);
            out += linesBeforeOpenEntry(entry, lines, plan, lineBreakNear(lineStart));
            lines = nullptr;
            sectionsPlaced = true;
        }
        if (const auto replaced = plan.replaced.find(i); replaced != plan.replaced.end()) {
            copyTo(entry.start);
            out += replaced->second;
            copied = endOfValue(entry);
            if (entry.open) // it took in the final line break too; the new line keeps one
                out += lineBreakAt(bytes_.size());
        }
        if (lines) {
            copyTo(endOfLine(entry.end));
            const QByteArray lineBreak = lineBreakNear(copied);
            if (!out.isEmpty() && !isLineEnd(out.back()))
                out += lineBreak; // the last line had none
            for (const auto& [key, line] : *lines)
                out += line + lineBreak;
        }
    }
    copyTo(bytes_.size());
    if (sectionsPlaced || plan.newSections.empty())
        return out;
    // New sections go at the end, after a blank line.
    const QByteArray lineBreak = lineBreakNear(bytes_.size());
    if (!out.isEmpty()) {
        if (!isLineEnd(out.back()))
            out += lineBreak;
        if (!endsWithBlankLine(out))
            out += lineBreak;
    }
    bool first = true;
    for (const auto& [name, lines] : plan.newSections) {
        if (!first)
            out += lineBreak;
        first = false;
        out += headerFor(name) + lineBreak;
        for (const auto& [key, line] : lines)
            out += line + lineBreak;
    }
    return out;
}

// What goes before the entry that runs to the end: its section's new keys, then the new
// sections, and then, where they took it out of its section, its header once more.
QByteArray IniDocument::linesBeforeOpenEntry(const Entry& entry, const Lines* lines,
                                             const Plan& plan, const QByteArray& lineBreak) const {
    QByteArray bytes;
    if (lines) {
        // An open header's keys cannot go under it: they go under a header of their own.
        if (entry.header)
            bytes += headerFor(sections_[static_cast<std::size_t>(entry.section)]) + lineBreak;
        for (const auto& [key, line] : *lines)
            bytes += line + lineBreak;
    }
    for (const auto& [name, sectionLines] : plan.newSections) {
        bytes += headerFor(name) + lineBreak;
        for (const auto& [key, line] : sectionLines)
            bytes += line + lineBreak;
    }
    if (!entry.header && !plan.newSections.empty())
        bytes += (entry.block < 0 ? QByteArrayLiteral("[General]")
                                  : headerLineOf(entries_[static_cast<std::size_t>(entry.block)])) +
                 lineBreak;
    return bytes;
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

// Where a replacement of the entry ends. Blanks before a trailing comment are no part of the
// value; they stay with the comment. An entry that runs to the end takes all of it.
qsizetype IniDocument::endOfValue(const Entry& entry) const {
    if (entry.open)
        return bytes_.size();
    qsizetype end = entry.end;
    while (end > entry.equals + 1 && (bytes_[end - 1] == ' ' || bytes_[end - 1] == '\t'))
        --end;
    return end;
}

// The line break that new lines at `pos` take: that of the line before, so that the lines
// around them keep theirs (a bare CR followed by a line feed would read as one CR LF);
// before the first line, that of the first line; LF where there is none.
QByteArray IniDocument::lineBreakNear(qsizetype pos) const {
    for (qsizetype i = pos; i > 0; --i)
        if (isLineEnd(bytes_[i - 1]))
            return lineBreakAt(i);
    for (qsizetype i = pos; i < bytes_.size(); ++i)
        if (isLineEnd(bytes_[i]))
            return lineBreakAt(i + 1);
    return QByteArrayLiteral("\n");
}

// The line break that ends just before `pos`; empty when there is none.
QByteArray IniDocument::lineBreakAt(qsizetype pos) const {
    const QByteArrayView before = QByteArrayView(bytes_).first(pos);
    if (before.endsWith("\r\n") ||
        (before.endsWith('\r') && pos < bytes_.size() && bytes_[pos] == '\n'))
        return QByteArrayLiteral("\r\n");
    if (before.endsWith('\n'))
        return QByteArrayLiteral("\n");
    if (before.endsWith('\r'))
        return QByteArrayLiteral("\r");
    return {};
}

// A header as it stands in the file, up to a comment after it.
QByteArray IniDocument::headerLineOf(const Entry& entry) const {
    Q_ASSERT(entry.header);
    return bytes_.mid(entry.start, entry.end - entry.start);
}

} // namespace corvalo
