// The address range every line lives in (reserved by the line pool at the first allocation), and
// the 32-bit names that lines link to each other by: offsets from its start in 4-byte units.
#pragma once

#include <cstddef>
#include <cstdint>

// Name 0 is never a block's, so it stands for "none".
namespace line_region {
inline char* base = nullptr;
constexpr std::size_t unit = 4;
constexpr std::size_t reserved = std::size_t{1} << 34;  // 16 GiB: every 32-bit name

inline void* at(std::uint32_t name)
{
    return name == 0 ? nullptr : base + std::size_t{name} * unit;
}
inline std::uint32_t name_of(const void* block)
{
    return block == nullptr
               ? 0
               : static_cast<std::uint32_t>(
                     static_cast<std::size_t>(static_cast<const char*>(block) - base) / unit);
}
}  // namespace line_region
