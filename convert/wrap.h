// 32-bit two's-complement arithmetic that wraps instead of overflowing.
// Signed overflow is undefined in C++, so the work is done in uint32_t, where it
// is defined modulo 2^32, and converted back (a defined modular conversion in C++20).
#pragma once

#include <cstdint>

constexpr std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t WrappingMul(std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The 32-bit pattern negated, read as signed: -(-2147483648) stays -2147483648.
constexpr std::int32_t WrappingNeg(std::uint32_t pattern) noexcept { return static_cast<std::int32_t>(0u - pattern); }
