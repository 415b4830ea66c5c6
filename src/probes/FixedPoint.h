#pragma once

#include "platform/SaturatingMath.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace corvalo {

// A signed 64-bit count of ten-thousandths. The CPU reading is defined by the roundings this
// type makes (four places, ties to even), so it keeps them in one place instead of in doubles.
// Arithmetic that would leave the 64-bit range stops at its nearest end rather than wrap:
// a wild counter must give a wild but harmless reading, never undefined behaviour.
class FixedPoint {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr FixedPoint() = default;

    // A raw platform counter taken as it is, its value read as ten-thousandths.
    static constexpr FixedPoint fromRaw(std::int64_t count) { return FixedPoint(count); }

    // The nearest ten-thousandth to the exact value of `value`, ties to even. NaN gives 0.
    static constexpr FixedPoint fromDouble(double value);

    constexpr std::int64_t raw() const { return count_; }
    constexpr double toDouble() const { return static_cast<double>(count_) / kScale; }

    // The greatest whole number not above the value.
    constexpr std::int64_t floor() const {
        const std::int64_t whole = count_ / kScale;
        return (count_ % kScale < 0) ? whole - 1 : whole;
    }

    friend constexpr FixedPoint operator-(FixedPoint a, FixedPoint b) {
        return FixedPoint(saturatingSubtract(a.count_, b.count_));
    }

    friend constexpr FixedPoint operator*(FixedPoint a, std::int64_t factor) {
        return FixedPoint(saturatingMultiply(a.count_, factor));
    }

private:
    constexpr explicit FixedPoint(std::int64_t count) : count_(count) {}

    static constexpr std::uint64_t roundedShift(std::uint64_t n, int shift);

    std::int64_t count_ = 0;
};

// n / 2^shift, rounded to nearest with ties to even. Assumes n < 2^63 and shift > 0.
constexpr std::uint64_t FixedPoint::roundedShift(std::uint64_t n, int shift) {
    if (shift >= 64)
        return 0; // n / 2^shift < 2^63 / 2^64 = 1/2
    const std::uint64_t quotient = n >> shift;
    const std::uint64_t remainder = n & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0))
        return quotient + 1;
    return quotient;
}

// Works on the bits of the double so that the rounding sees the exact value: multiplying by
// 10000 in floating point first would round once too often (0.12345 would land on a false tie).
constexpr FixedPoint FixedPoint::fromDouble(double value) {
    constexpr auto hi = std::numeric_limits<std::int64_t>::max();
    constexpr auto lo = std::numeric_limits<std::int64_t>::min();
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biasedExponent == 0x7FF) {
        if (mantissa != 0)
            return FixedPoint(0);
        return FixedPoint(negative ? lo : hi);
    }
    int exponent = -1074; // |value| = mantissa * 2^exponent
    if (biasedExponent != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biasedExponent - 1075;
    }
    // |value| * 10000 = (mantissa * 625) * 2^(exponent + 4), and mantissa * 625 < 2^63.
    const std::uint64_t scaled = mantissa * 625;
    const int shift = exponent + 4;
    std::uint64_t magnitude = 0;
    if (shift >= 0) {
        const auto limit = static_cast<std::uint64_t>(hi);
        if (scaled != 0 && (shift >= 63 || scaled > (limit >> shift)))
            return FixedPoint(negative ? lo : hi);
        magnitude = scaled << shift;
    } else {
        magnitude = roundedShift(scaled, -shift);
    }
    const auto count = static_cast<std::int64_t>(magnitude);
    return FixedPoint(negative ? -count : count);
}

} // namespace corvalo
