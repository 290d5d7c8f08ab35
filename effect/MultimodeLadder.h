#pragma once

#include "effect/FilterState.h"
#include "effect/StereoPair.h"
#include "effect/WidePair.h"

#include <algorithm>
#include <cmath>

// The multimode ladder's three outputs.
enum class MultimodeOutput
{
    Lowpass,  // b4
    Bandpass, // (b3 - b4) * 3
    Highpass  // in - b4
};

// Both channels of the multimode ladder: four one-pole stages with resonant feedback and a
// cubic soft clip on the last stage. Per frame and channel, with input s:
//   in = s - q * b4
//   b[n] = (b[n-1] + previous b[n-1]) * p - b[n] * g   for n = 1..4, b0 being the previous in
//   b4 = b4 - b4^3 * 0.166667,  b0 = in
// The clip holds the loop only while |b4| stays below sqrt(12): beyond it the cubic grows the
// value instead of shrinking it, and the state would run off to infinity and then stay NaN.
// A channel whose b4 leaves that range (or is not a number) therefore starts again from
// silence, answering 0 for that frame. Whenever the state stays in range nothing is
// touched, so the output is exactly that of the plain recurrence.
//
// The output is defined to the bit on every target: every expression below must stay in the
// order written, each step rounded to a 32-bit float (no reassociation, no contraction).
//
// An object holds both channels' state in registers for a run of frames with one set of
// coefficients: it takes the state up from the stored arrays and saves it back afterwards.
class MultimodeLadder
{
public:
    // Largest |b4| after the clip from which the clip still pulls the loop back: sqrt(12).
    static constexpr float kClipLimit = 3.46410162f;

    // Shared by both channels, derived from the parameters.
    struct Coefficients
    {
        float p; // stage gain: (0.8 * k + 1) * cutoff with k = 1 - cutoff
        float g; // stage feedback: 2p - 1
        float q; // resonance feedback
    };

    static Coefficients coefficients(float cutoff, float resonance)
    {
        Coefficients c;
        const float k = 1.0f - cutoff;
        c.p = (0.8f * k + 1.0f) * cutoff;
        c.g = c.p + c.p - 1.0f;
        c.q = ((5.6f * k * k + (1.0f - k)) * k * 0.5f + 1.0f) * resonance;
        return c;
    }

    // The stage array is only ever indexed by constants, never in loops, so that the compiler
    // keeps every entry in a register of its own.
    MultimodeLadder(const FilterState& left, const FilterState& right, const Coefficients& c)
        : p(StereoPair::both(c.p))
        , g(StereoPair::both(c.g))
        , q(StereoPair::both(c.q))
        , clipScale(StereoPair::both(0.166667f))
        , bandpassGain(StereoPair::both(3.0f))
        , clipLimit(StereoPair::both(kClipLimit))
        , b{StereoPair::of(left.b[0], right.b[0]), StereoPair::of(left.b[1], right.b[1]),
            StereoPair::of(left.b[2], right.b[2]), StereoPair::of(left.b[3], right.b[3]),
            StereoPair::of(left.b[4], right.b[4])}
    {
    }

    void save(FilterState& left, FilterState& right) const { splitPairs(b, left.b, right.b); }

    // The output is a template argument, so that each output gets a frame loop of its own.
    template <MultimodeOutput output>
    StereoPair process(StereoPair s)
    {
        StereoPair result = advance<output>(s, p, g, q, clipScale, bandpassGain, b);
        // Any non-finite value in the stages reaches b4 within this frame, and the test
        // catches NaN as well as values beyond the clip's range.
        const StereoPair::Mask runAway = StereoPair::magnitudeBeyond(b[4], clipLimit);
        if (runAway.forEither()) [[unlikely]]
        {
            b[0] = StereoPair::clearWhere(runAway, b[0]);
            b[1] = StereoPair::clearWhere(runAway, b[1]);
            b[2] = StereoPair::clearWhere(runAway, b[2]);
            b[3] = StereoPair::clearWhere(runAway, b[3]);
            b[4] = StereoPair::clearWhere(runAway, b[4]);
            result = StereoPair::clearWhere(runAway, result);
        }
        return result;
    }

    // The largest magnitude of a frame's input and state values for which every value
    // the frame computes stays at or below 2^-125; negative (nothing admitted) for
    // coefficients that are not finite. With every input at most B, a product c v is at
    // most (|c| + 1/2) B, the rounding adding at most half a step and B being at least
    // one step unless it is 0; sums add their bounds.
    static double tinyInputLimit(const Coefficients& c)
    {
        const double stageGain = std::fabs(static_cast<double>(c.p)) + 0.5;
        const double stageFeedback = std::fabs(static_cast<double>(c.g)) + 0.5;
        const double in = std::fabs(static_cast<double>(c.q)) + 0.5 + 1.0;
        double growth = in + 1.0;
        double stage = 1.0;
        for (int n = 1; n <= 4; ++n)
        {
            // (b[n-1] + previous b[n-1]) * p - b[n] * g, b0 and its predecessor in
            // being the frame's input in and the previous b0.
            const double sum = n == 1 ? in + 1.0 : stage + 1.0;
            const double previous = stage;
            stage = stageGain * sum + stageFeedback;
            growth = std::max({growth, sum, stage});
            if (n == 4)
            {
                growth = std::max({growth, 3.5 * (previous + stage), in + stage});
            }
        }
        growth *= 1.0 + 0x1p-20;
        return growth < 0x1p100 ? 0x1p-125 / growth : -1.0;
    }

    // The same ladder while its state decays below 2^-125 (see TinyPair): exactly the
    // float recurrence, without denormal float operations. It takes the state over from a
    // ladder and hands it back when a frame could leave that range.
    class Tiny
    {
    public:
        Tiny(const MultimodeLadder& ladder, double limit)
            : p(TinyPair::of(ladder.p))
            , g(TinyPair::of(ladder.g))
            , q(TinyPair::of(ladder.q))
            , clipScale(TinyPair::of(ladder.clipScale))
            , bandpassGain(TinyPair::of(ladder.bandpassGain))
            , b{TinyPair::of(ladder.b[0]), TinyPair::of(ladder.b[1]), TinyPair::of(ladder.b[2]),
                TinyPair::of(ladder.b[3]), TinyPair::of(ladder.b[4])}
            , limit(_mm_set1_pd(limit))
        {
        }

        // True when a frame with input s keeps every value of the recurrence within the
        // range: then process gives exactly the float ladder's results.
        bool admits(TinyPair s) const
        {
            return TinyPair::isWithin(TinyPair::largestMagnitude(b[0], b[1], b[2], b[3], b[4], s), limit);
        }

        template <MultimodeOutput output>
        TinyPair process(TinyPair s)
        {
            return advance<output>(s, p, g, q, clipScale, bandpassGain, b);
        }

        void handBack(MultimodeLadder& ladder) const
        {
            for (int i = 0; i < 5; ++i)
            {
                ladder.b[i] = b[i].toFloats();
            }
        }

    private:
        TinyPair p;
        TinyPair g;
        TinyPair q;
        TinyPair clipScale;
        TinyPair bandpassGain;
        TinyPair b[5];
        __m128d limit;
    };

private:
    // One frame of the recurrence, in either arithmetic. The order of every operation is
    // part of the sound.
    template <MultimodeOutput output, typename Pair>
    static Pair advance(Pair s, Pair p, Pair g, Pair q, Pair clipScale, Pair bandpassGain, Pair (&b)[5])
    {
        const Pair in = s - q * b[4];
        Pair previous = b[1];
        b[1] = (b[0] + in) * p - b[1] * g;
        Pair previousNext = b[2];
        b[2] = (b[1] + previous) * p - b[2] * g;
        previous = b[3];
        b[3] = (b[2] + previousNext) * p - b[3] * g;
        b[4] = (b[3] + previous) * p - b[4] * g;
        b[4] = cubicClip(b[4], clipScale);
        b[0] = in;
        if (output == MultimodeOutput::Bandpass)
        {
            return (b[3] - b[4]) * bandpassGain;
        }
        if (output == MultimodeOutput::Highpass)
        {
            return in - b[4];
        }
        return b[4];
    }

    static StereoPair cubicClip(StereoPair x, StereoPair clipScale) { return x - x * x * x * clipScale; }

    // At most 2^-125 in magnitude, x * x rounds to +0 (it is below half the smallest
    // denormal step), so the cube term is a zero with the sign of x: x - that zero is x,
    // except that -0 becomes +0. Adding +0 does exactly that, in one operation instead of
    // four on the loop's critical path.
    static TinyPair cubicClip(TinyPair x, TinyPair) { return x + TinyPair(_mm_setzero_pd()); }

private:
    StereoPair p;
    StereoPair g;
    StereoPair q;
    StereoPair clipScale;
    StereoPair bandpassGain;
    StereoPair clipLimit;
    StereoPair b[5];
};
