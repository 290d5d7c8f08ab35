#pragma once

#include "effect/SoundChain.h"
#include "tests/effect/ReferenceLadders.h"

#include <cstdint>

// The whole sound chain written out plainly in 32-bit floats, one channel at a time: every
// step on scalar floats, denormal numbers and all. The tests hold the effect to it bit for
// bit wherever the filters stay in range (it has no run-away recovery).
class ReferenceChain
{
public:
    // One stereo frame with the given settings. The cutoff floor of the classic ladder is
    // applied to `settings` as the effect applies it to its parameter.
    void frame(float& left, float& right, SoundSettings& settings)
    {
        const double filterType = settings.filterType;
        if (filterType <= 0.25 && static_cast<double>(settings.cutoff) < 1.1 && settings.cutoff < 0.02f)
        {
            settings.cutoff = 0.02f;
        }
        state = state * 214013u + 2531011u;
        const int draw = static_cast<int>((state >> 16) & 0x7FFFu);
        left = channel(0, left, settings, draw);
        right = channel(1, right, settings, draw);
    }

    // The largest magnitude in either model's state of either channel.
    float largestState() const
    {
        float largest = 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < 4; ++i)
            {
                largest = larger(largest, classic[c].in[i]);
                largest = larger(largest, classic[c].out[i]);
            }
            for (int i = 0; i < 5; ++i)
            {
                largest = larger(largest, multimode[c].b[i]);
            }
        }
        return largest;
    }

private:
    static float larger(float a, float b)
    {
        const float magnitude = b < 0.0f ? -b : b;
        return magnitude > a ? magnitude : a;
    }

    static float invert(float x) { return (x > 0.0f ? 1.0f : -1.0f) - x; }

    static float quantise(float x, float level, float fullScaleSteps)
    {
        if (level >= 1.0f)
        {
            return x;
        }
        if (static_cast<double>(level) < 0.01)
        {
            return 0.0f;
        }
        const float steps = fullScaleSteps * level;
        const float scaled = steps * x;
        return static_cast<float>(static_cast<int>(scaled)) / steps;
    }

    float channel(int c, float x, const SoundSettings& s, int draw)
    {
        x = x * s.inputGain;
        if (s.preInversion > 0.5f)
        {
            x = invert(x);
        }
        x = quantise(x, s.preQuantization, 128.0f);
        const double filterType = s.filterType;
        if (filterType <= 0.25)
        {
            if (static_cast<double>(s.cutoff) < 1.1)
            {
                x = classic[c].step(x, s.cutoff, s.resonance);
            }
        }
        else
        {
            const ReferenceOutput output = filterType <= 0.5    ? ReferenceOutput::Lowpass
                                           : filterType <= 0.75 ? ReferenceOutput::Bandpass
                                                                : ReferenceOutput::Highpass;
            x = multimode[c].step(x, s.cutoff, s.resonance, output);
        }
        const float gain = 5.0f * s.distortion;
        x = gain * x;
        const float threshold = s.crackThreshold;
        if ((x > 0.0f && x < threshold) || (x < 0.0f && x > threshold))
        {
            x = threshold;
        }
        float n = static_cast<float>(draw) / 32767.0f;
        n = n - 0.5f;
        n = n * s.noiseLevel;
        const float m = 1.0f + n;
        x = m * x;
        x = quantise(x, s.quantization, 32.0f);
        if (s.postInversion > 0.5f)
        {
            x = invert(x);
        }
        return x * s.outputGain;
    }

    ReferenceClassic classic[2];
    ReferenceMultimode multimode[2];
    std::uint32_t state = 1;
};
