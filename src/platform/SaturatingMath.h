#pragma once

#include <limits>
#include <type_traits>

// Integer arithmetic that stops at the ends of the type's range instead of wrapping. Counters
// read from the kernel or from a saved file can be anything; a wild one must give a wild but
// harmless figure, never undefined behaviour. A caller that must refuse such a figure compares
// the result with the range's end.
namespace corvalo {

namespace detail {

template <typename T> constexpr bool isNegative(T value) {
    static_assert(std::is_integral_v<T>, "saturating arithmetic is for integers");
    if constexpr (std::is_signed_v<T>)
        return value < 0;
    else
        return false;
}

template <typename T> constexpr T rangeEnd(bool upper) {
    return upper ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

} // namespace detail

template <typename T> constexpr T saturatingAdd(T a, T b) {
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return detail::rangeEnd<T>(!detail::isNegative(b));
}

template <typename T> constexpr T saturatingSubtract(T a, T b) {
    T difference{};
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return detail::rangeEnd<T>(detail::isNegative(b));
}

template <typename T> constexpr T saturatingMultiply(T a, T b) {
    T product{};
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    return detail::rangeEnd<T>(detail::isNegative(a) == detail::isNegative(b));
}

} // namespace corvalo
