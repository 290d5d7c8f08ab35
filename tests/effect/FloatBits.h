#pragma once

#include <cstdint>
#include <cstring>

// A float's bit pattern and back: the tests compare results to the bit, where -0 and +0
// differ and a NaN equals itself.
inline std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float fromBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
