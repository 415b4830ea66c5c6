#include "probes/Readouts.h"

#include "platform/SaturatingMath.h"

#include <cmath>
#include <limits>

namespace corvalo {

namespace {

// Digits grouped in threes whatever the locale's own grouping rules: the readout pattern
// groups in threes and borrows only the separator (and the digits). QLocale::c() would omit
// the separator altogether.
QString groupedInThrees(std::int64_t value, const QLocale& locale) {
    const QString separator = locale.groupSeparator();
    const QString digits = plainFigure(value, locale).remove(locale.negativeSign());
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return value < 0 ? locale.negativeSign() + text : text;
}

} // namespace

QString plainFigure(std::int64_t value, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(static_cast<qlonglong>(value));
}

QString FormatMemoryFigure(std::int64_t bytes, const QLocale& locale) {
    // Halves round away from zero. Every byte count divided by 1024 lies well inside the
    // 64-bit range, so the rounding cannot overflow.
    const double kilobytes = static_cast<double>(bytes) / 1024.0;
    return groupedInThrees(std::llround(kilobytes), locale) + QLatin1String(" K (") +
           plainFigure(wholeMegabytes(bytes), locale) + QLatin1String(" MB)");
}

std::int64_t wholeMegabytes(std::int64_t bytes) {
    return std::llround(static_cast<double>(bytes) / 1024.0 / 1024.0);
}

std::int64_t memoryInUse(const MemoryCounts& counts) {
    return saturatingSubtract(counts.total, counts.available);
}

MemoryReadoutTexts memoryReadoutTexts(const MemoryCounts& counts, const QLocale& locale) {
    return {FormatMemoryFigure(counts.total, locale),
            FormatMemoryFigure(memoryInUse(counts), locale),
            FormatMemoryFigure(counts.available, locale)};
}

QString processorTypeText(std::uint32_t type, const QLocale& locale) {
    switch (type) {
    case 386:
        return QStringLiteral("Intel 386");
    case 486:
        return QStringLiteral("Intel 486");
    case 586:
        return QStringLiteral("Intel Pentium II");
    case 4000:
        return QStringLiteral("MIPS R4000");
    case 21064:
        return QStringLiteral("Alpha 21064");
    default:
        return plainFigure(type, locale);
    }
}

QString cpuReadingText(std::int32_t reading, const QLocale& locale) {
    return plainFigure(reading, locale) + QLatin1Char('%');
}

QStringList longestReadoutTexts(int series, const QLocale& locale) {
    if (series == 0) {
        QStringList texts{kCpuDesignCaption, kCpuFailureCaption,
                          cpuReadingText(std::numeric_limits<std::int32_t>::min(), locale),
                          plainFigure(std::numeric_limits<std::uint32_t>::max(), locale)};
        for (const std::uint32_t named : {386U, 486U, 586U, 4000U, 21064U})
            texts << processorTypeText(named, locale);
        return texts;
    }
    // Every smaller count has as many digits or fewer.
    return {
        FormatMemoryFigure(series == 1 ? kLargestPhysicalMemory : kLargestAddressSpace, locale)};
}

} // namespace corvalo
