// A compile-time check that a table's names are in strictly increasing byte order, for the tables
// searched by bisection.
#pragma once

#include <cstddef>

constexpr int bytes_compare(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

// name(table[i]) gives each row's name; the first count rows are checked.
template <typename Row, std::size_t N, typename Name>
constexpr bool names_sorted(const Row (&table)[N], std::size_t count, Name name)
{
    for (std::size_t i = 1; i < count; ++i)
        if (bytes_compare(name(table[i - 1]), name(table[i])) >= 0)
            return false;
    return true;
}
