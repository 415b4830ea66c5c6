#include "settings/ValueForms.h"

#include <QCoreApplication>

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace corvalo {
namespace {

constexpr std::int64_t kIntegerLimit = 1'000'000'000'000'000; // 10^15
constexpr int kExponentLimit = 100'000;
constexpr std::int64_t kMaxSixteenBit = 32767;

// A decimal number taken apart: value = (negative ? -1 : 1) * 0.digits * 10^pointPos, that is
// `pointPos` of the digits stand before the decimal point (it may be negative or beyond the
// digits).
struct Decimal {
    bool negative = false;
    std::string digits;
    std::int64_t pointPos = 0;
    std::string ascii; // the number as plain ASCII without blanks and without a '+'
};

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads the digits at `pos` into `out`; returns how many were read.
qsizetype takeDigits(QStringView text, qsizetype& pos, std::string& out) {
    const qsizetype start = pos;
    while (pos < text.size() && isAsciiDigit(text[pos])) {
        out += static_cast<char>(text[pos].unicode());
        ++pos;
    }
    return pos - start;
}

// Optional sign of a number or of an exponent; true for minus.
bool takeSign(QStringView text, qsizetype& pos) {
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        return text[pos++] == u'-';
    return false;
}

// Exponent after 'e' / 'E', saturated: a number that far out is out of every range anyway.
std::optional<std::int64_t> takeExponent(QStringView text, qsizetype& pos) {
    const bool negative = takeSign(text, pos);
    std::string digits;
    if (takeDigits(text, pos, digits) == 0)
        return std::nullopt;
    std::int64_t value = 0;
    for (char d : digits)
        value = std::min<std::int64_t>(value * 10 + (d - '0'), kExponentLimit);
    return negative ? -value : value;
}

// [blanks] [+|-] (digits [. [digits]] | . digits) [(e|E) [+|-] digits] [blanks]
std::optional<Decimal> parseDecimal(QStringView text) {
    text = text.trimmed();
    Decimal number;
    qsizetype pos = 0;
    number.negative = takeSign(text, pos);
    const qsizetype wholeDigits = takeDigits(text, pos, number.digits);
    qsizetype fractionDigits = 0;
    if (pos < text.size() && text[pos] == u'.') {
        ++pos;
        fractionDigits = takeDigits(text, pos, number.digits);
    }
    if (wholeDigits + fractionDigits == 0)
        return std::nullopt;
    number.pointPos = wholeDigits;
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
        ++pos;
        const auto exponent = takeExponent(text, pos);
        if (!exponent)
            return std::nullopt;
        number.pointPos += *exponent;
    }
    if (pos != text.size())
        return std::nullopt;
    const qsizetype signLength = (!text.isEmpty() && text[0] == u'+') ? 1 : 0;
    number.ascii = text.sliced(signLength).toLatin1().toStdString();
    return number;
}

// Rounds exactly on the decimal digits, so "2.5000000000000000001" goes up where a detour
// through double would have made it a tie.
std::optional<std::int64_t> roundHalfEven(const Decimal& number) {
    const auto digitCount = static_cast<std::int64_t>(number.digits.size());
    std::int64_t whole = 0;
    for (std::int64_t i = 0; i < number.pointPos; ++i) {
        const int digit = i < digitCount ? number.digits[static_cast<std::size_t>(i)] - '0' : 0;
        whole = whole * 10 + digit;
        if (whole > kIntegerLimit)
            return std::nullopt;
    }
    if (number.pointPos >= 0 && number.pointPos < digitCount) {
        const auto first = static_cast<std::size_t>(number.pointPos);
        const char firstFraction = number.digits[first];
        const bool restNonZero =
            number.digits.find_first_not_of('0', first + 1) != std::string::npos;
        const bool tie = firstFraction == '5' && !restNonZero;
        if (firstFraction > '5' || (firstFraction == '5' && restNonZero) || (tie && whole % 2))
            ++whole;
    }
    return number.negative ? -whole : whole;
}

std::optional<std::int64_t> integerIn(QStringView text, std::int64_t low, std::int64_t high) {
    const auto value = roundedInteger(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> roundedInteger(QStringView text) {
    const auto number = parseDecimal(text);
    if (!number)
        return std::nullopt;
    return roundHalfEven(*number);
}

std::optional<int> flagFromText(QStringView text) {
    const auto value = integerIn(text, 0, 1);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

std::optional<std::uint32_t> colourFromText(QStringView text) {
    const auto value = integerIn(text, 0, kMaxColourValue);
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

std::optional<int> periodFromText(QStringView text) {
    const auto value = integerIn(text, kMinRefreshPeriod, kMaxRefreshPeriod);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

std::optional<float> placementFromText(QStringView text) {
    const auto number = parseDecimal(text);
    if (!number)
        return std::nullopt;
    float value = 0.0f;
    const char* first = number->ascii.data();
    const char* last = first + number->ascii.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> lineWidthFromText(QStringView text) {
    const auto value = integerIn(text, 1, kMaxSixteenBit);
    if (!value)
        return std::nullopt;
    return static_cast<int>(std::min<std::int64_t>(*value, kMaxLineWidth));
}

bool isValidText(ValueForm form, QStringView text) {
    switch (form) {
    case ValueForm::Flag:
        return flagFromText(text).has_value();
    case ValueForm::Colour:
        return colourFromText(text).has_value();
    case ValueForm::WidthText:
        // A width box takes its text character for character, whatever it holds; the box's
        // handler deals with text that is no width.
        return true;
    case ValueForm::Period:
        return periodFromText(text).has_value();
    case ValueForm::Placement:
        return placementFromText(text).has_value();
    }
    return false;
}

QString flagToText(bool ticked) {
    return ticked ? QStringLiteral("1") : QStringLiteral("0");
}

QString colourToText(std::uint32_t colour) {
    return QString::number(static_cast<std::int32_t>(colour));
}

QString periodToText(int milliseconds) {
    return QString::number(milliseconds);
}

QString periodTipText(int milliseconds, const QLocale& locale) {
    return QCoreApplication::translate("ValueForms", "%1 ms").arg(locale.toString(milliseconds));
}

QString placementToText(float twips) {
    if (!std::isfinite(twips))
        return {};
    if (twips == 0.0f)
        return QStringLiteral("0"); // never "-0"
    // Fixed notation: the largest float has 39 digits, the smallest fraction about 45 more.
    std::array<char, 128> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), twips,
                                      std::chars_format::fixed);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

} // namespace corvalo
