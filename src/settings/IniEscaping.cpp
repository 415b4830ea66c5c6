#include "settings/IniEscaping.h"

#include <QStringDecoder>
#include <QStringList>

namespace corvalo::ini {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

bool isHexDigit(char16_t c) {
    return c < 0x80 && digitValue(static_cast<char>(c), 16) >= 0;
}

std::optional<char> namedEscape(char c) {
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return c;
    default:
        return std::nullopt;
    }
}

// Trailing blanks of an unquoted item are not part of it; blanks from escapes (before `limit`)
// are.
void chopTrailingBlanks(QString& text, qsizetype limit) {
    qsizetype size = text.size();
    while (size > limit && (text[size - 1] == u' ' || text[size - 1] == u'\t'))
        --size;
    text.truncate(size);
}

struct Unescaped {
    QString text;
    QStringList items; // when an unquoted comma made it a list
    bool isList = false;
};

// Reads a value the way Qt's INI reader does, corner for corner.
class ValueReader {
public:
    explicit ValueReader(QByteArrayView raw) : raw_(raw) {}

    Unescaped read() {
        skipBlanks();
        bool chop = true; // a value that ends inside an escape keeps its trailing blanks
        while (pos_ < raw_.size() && chop) {
            const char c = raw_[pos_];
            if (c == '\\')
                chop = readEscape();
            else if (c == '"')
                readQuote();
            else if (c == ',' && !inQuotes_)
                readComma();
            else
                readPlain();
        }
        if (chop && !quoted_)
            chopTrailingBlanks(out_.text, chopLimit_);
        if (out_.isList)
            out_.items.append(out_.text);
        return std::move(out_);
    }

private:
    void skipBlanks() {
        while (pos_ < raw_.size() && isBlank(raw_[pos_]))
            ++pos_;
        chopLimit_ = out_.text.size();
    }

    // False when the value ends within the escape.
    bool readEscape() {
        if (++pos_ >= raw_.size())
            return false;
        const char c = raw_[pos_++];
        if (const auto named = namedEscape(c)) {
            out_.text += QLatin1Char(*named);
        } else if (c == 'x') {
            if (pos_ >= raw_.size())
                return false;
            if (digitValue(raw_[pos_], 16) >= 0)
                return readNumber(0, 16);
        } else if (const int octal = digitValue(c, 8); octal >= 0) {
            return readNumber(static_cast<char16_t>(octal), 8);
        } else if (c == '\n' || c == '\r') {
            // A line continuation: \n, \r, \r\n and \n\r all end a line.
            if (pos_ < raw_.size()) {
                const char next = raw_[pos_];
                if ((next == '\n' || next == '\r') && next != c)
                    ++pos_;
            }
        } // any other escaped character is dropped
        chopLimit_ = out_.text.size();
        return true;
    }

    // \xHHHH... and \0NN...: as many digits as follow, in 16 bits.
    bool readNumber(char16_t value, int base) {
        while (pos_ < raw_.size()) {
            const int digit = digitValue(raw_[pos_], base);
            if (digit < 0)
                break;
            value = static_cast<char16_t>(value * base + digit);
            ++pos_;
        }
        out_.text += QChar(value);
        chopLimit_ = out_.text.size();
        return pos_ < raw_.size();
    }

    void readQuote() {
        ++pos_;
        quoted_ = true;
        inQuotes_ = !inQuotes_;
        if (!inQuotes_)
            skipBlanks();
    }

    void readComma() {
        if (!quoted_)
            chopTrailingBlanks(out_.text, chopLimit_);
        out_.isList = true;
        out_.items.append(out_.text);
        out_.text.clear();
        quoted_ = false;
        ++pos_;
        skipBlanks();
    }

    void readPlain() {
        qsizetype end = pos_ + 1;
        while (end < raw_.size() && raw_[end] != '\\' && raw_[end] != '"' && raw_[end] != ',')
            ++end;
        // One decoder for the whole value: Qt's keeps a sequence split by an escape together.
        const QString chunk = fromUtf8_(raw_.sliced(pos_, end - pos_));
        out_.text += chunk;
        pos_ = end;
    }

    QByteArrayView raw_;
    qsizetype pos_ = 0;
    qsizetype chopLimit_ = 0;
    bool inQuotes_ = false;
    bool quoted_ = false; // the current item had a quote
    QStringDecoder fromUtf8_{QStringDecoder::Utf8};
    Unescaped out_;
};

// How many arguments Qt's "@Rect(1 2 3 4)" reader finds after the '(' at `open`.
qsizetype argumentCount(QStringView text, qsizetype open) {
    qsizetype count = 0;
    for (const QChar c : text.sliced(open + 1))
        if (c == u' ' || c == u')')
            ++count;
    return count;
}

// What QSettings makes of a single string: its "@Type(...)" forms are no text, except a byte
// array (read through Latin-1) and a string that holds NUL characters.
std::optional<QString> textOfString(const QString& text) {
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QString::fromLatin1(QStringView(text).sliced(11).chopped(1).toLatin1());
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        if (text.startsWith(QLatin1String("@Variant(")) ||
            text.startsWith(QLatin1String("@DateTime(")))
            return std::nullopt;
        if ((text.startsWith(QLatin1String("@Rect(")) && argumentCount(text, 5) == 4) ||
            (text.startsWith(QLatin1String("@Size(")) && argumentCount(text, 5) == 2) ||
            (text.startsWith(QLatin1String("@Point(")) && argumentCount(text, 6) == 2))
            return std::nullopt;
        if (text == QLatin1String("@Invalid()"))
            return std::nullopt;
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

QByteArray hexEscape(char16_t c) {
    return QByteArrayLiteral("\\x") + QByteArray::number(c, 16);
}

bool isNameCharacter(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

} // namespace

QString decodeName(QByteArrayView raw) {
    const QString decoded = QString::fromUtf8(raw);
    const qsizetype size = decoded.size();
    QString name;
    name.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            name += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            name += c;
            ++i;
            continue;
        }
        const bool wide = decoded[i + 1] == u'U';
        const qsizetype first = wide ? i + 2 : i + 1;
        const qsizetype digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code =
            first + digits <= size ? decoded.sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            name += u'%';
            ++i;
            continue;
        }
        name += QChar(code);
        i = first + digits;
    }
    return name;
}

QByteArray encodeName(QStringView name) {
    QByteArray raw;
    raw.reserve(name.size());
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            raw += '\\';
        } else if (isNameCharacter(c)) {
            raw += static_cast<char>(c);
        } else if (c <= 0xFF) {
            raw += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            raw += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
    return raw;
}

std::optional<QString> decodeValue(QByteArrayView raw) {
    Unescaped value = ValueReader(raw).read();
    if (!value.isList)
        return textOfString(value.text);
    for (QString& item : value.items) {
        if (!item.startsWith(u'@'))
            continue;
        if (item.size() < 2 || item[1] != u'@')
            return std::nullopt; // Qt reads the whole list as variants then
        item.remove(0, 1);
    }
    return value.items.join(QLatin1String(", "));
}

QByteArray encodeValue(const QString& text) {
    // A NUL would end the text for some readers; Qt marks such a string, and doubles a leading
    // '@' so that it cannot pass for one of its "@Type(...)" forms.
    QString marked = text;
    if (marked.contains(QChar::Null))
        marked = QLatin1String("@String(") + marked + u')';
    else if (marked.startsWith(u'@'))
        marked.prepend(u'@');

    QByteArray raw;
    raw.reserve(marked.size() + 2);
    bool needsQuotes = false;
    // After a numeric escape the reader takes every hex digit that follows as part of it.
    bool escapeHexDigit = false;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const char16_t c = marked[i].unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        if (escapeHexDigit && isHexDigit(c)) {
            raw += hexEscape(c);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case u'\0':
            raw += "\\0";
            escapeHexDigit = true;
            break;
        case u'\a':
            raw += "\\a";
            break;
        case u'\b':
            raw += "\\b";
            break;
        case u'\f':
            raw += "\\f";
            break;
        case u'\n':
            raw += "\\n";
            break;
        case u'\r':
            raw += "\\r";
            break;
        case u'\t':
            raw += "\\t";
            break;
        case u'\v':
            raw += "\\v";
            break;
        case u'"':
        case u'\\':
            raw += '\\';
            raw += static_cast<char>(c);
            break;
        default:
            if (QChar::isHighSurrogate(c) && i + 1 < marked.size() &&
                marked[i + 1].isLowSurrogate()) {
                raw += QStringView(marked).sliced(i, 2).toUtf8();
                ++i;
            } else if (c <= 0x1F || QChar::isSurrogate(c)) {
                // Half of a pair has no UTF-8 form; Qt reads its escape back as it was.
                raw += hexEscape(c);
                escapeHexDigit = true;
            } else {
                raw += QStringView(marked).sliced(i, 1).toUtf8();
            }
        }
    }
    if (needsQuotes || raw.startsWith(' ') || raw.endsWith(' '))
        raw = '"' + raw + '"';
    return raw;
}

} // namespace corvalo::ini
