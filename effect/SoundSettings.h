#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// The parameter values one frame of the chain runs with, read afresh for every frame.
struct SoundSettings
{
    float inputGain;
    float preQuantization;
    float cutoff;
    float resonance;
    float distortion;
    float crackThreshold;
    float noiseLevel;
    float quantization;
    float preInversion;
    float postInversion;
    float outputGain;
    float filterType;

    // True when every value has exactly the other's bit pattern. Equal bits give equal
    // results from every formula, which is what makes reusing derived values exact; this is
    // not float equality, which would take 0 for -0 and never match a NaN. The whole record
    // is compared word by word, so a setting added to it is compared without being listed.
    bool hasSameBits(const SoundSettings& other) const
    {
        // Nothing but 32-bit floats, without padding: every byte compared is a setting's.
        static_assert(std::is_trivially_copyable_v<SoundSettings>);
        static_assert(sizeof(SoundSettings) % sizeof(std::uint32_t) == 0);
        constexpr std::size_t wordCount = sizeof(SoundSettings) / sizeof(std::uint32_t);
        return differingBits(*this, other, std::make_index_sequence<wordCount>()) == 0;
    }

private:
    // The OR of the words' differences, written out as one expression rather than a loop
    // that the frame loop would have to run per frame. Each word is read on its own, at a
    // setting's offset, so that settings held in registers stay there.
    template <std::size_t... word>
    static std::uint32_t differingBits(const SoundSettings& a, const SoundSettings& b,
                                       std::index_sequence<word...>)
    {
        return ((wordAt(a, word) ^ wordAt(b, word)) | ...);
    }

    static std::uint32_t wordAt(const SoundSettings& settings, std::size_t word)
    {
        std::uint32_t bits;
        std::memcpy(&bits, reinterpret_cast<const unsigned char*>(&settings) + word * sizeof bits,
                    sizeof bits);
        return bits;
    }
};
