#pragma once

#include "effect/FilterState.h"
#include "effect/StereoPair.h"
#include "effect/WidePair.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Both channels of the classic ladder: four cascaded one-pole lowpass stages with negative
// feedback from the last one, a 24 dB per octave lowpass. Per frame and channel, with input s:
//   x      = (s - fb * out[3]) * (f^4 * 0.35013)
//   out[n] = (1 - f) * out[n] + 0.3 * in[n] + (n == 0 ? x : out[n - 1]),  in[n] = that stage's input
// The input scaling makes the gain at zero frequency 1.3^4 * 0.35013, within 1e-5 of unity
// at every cutoff, as long as the resonance is 0.
//
// The output is defined to the bit on every target: every expression below must stay in the
// order written, each step rounded to a 32-bit float (no reassociation, no contraction).
//
// An object holds both channels' state in registers for a run of frames with one set of
// coefficients: it takes the state up from the stored arrays and saves it back afterwards.
class ClassicLadder
{
public:
    // Below this cutoff the classic ladder raises the cutoff parameter itself.
    static constexpr float kCutoffFloor = 0.02f;
    // A cutoff of this or more (compared in double precision) bypasses the filter.
    static constexpr double kBypassCutoff = 1.1;
    // The weight of each stage's previous input.
    static constexpr float kStageInputWeight = 0.3f;

    // Shared by both channels, derived from the parameters.
    struct Coefficients
    {
        float fb;         // feedback amount: about 4 x resonance at low cutoffs
        float inputScale; // f^4 * 0.35013, with f = cutoff * 1.16
        float oneMinusF;  // the stages' pole
    };

    static Coefficients coefficients(float cutoff, float resonance, float feedbackScale)
    {
        const float f = cutoff * 1.16f;
        const float f2 = f * f;
        const float f4 = f2 * f2;
        Coefficients c;
        c.fb = (1.0f - 0.15f * f2) * feedbackScale * resonance;
        c.inputScale = f4 * 0.35013f;
        c.oneMinusF = 1.0f - f;
        return c;
    }

    // The stage arrays are only ever indexed by constants, never in loops, so that the
    // compiler keeps every entry in a register of its own.
    ClassicLadder(const FilterState& left, const FilterState& right, const Coefficients& c)
        : fb(StereoPair::both(c.fb))
        , inputScale(StereoPair::both(c.inputScale))
        , oneMinusF(StereoPair::both(c.oneMinusF))
        , stageInputWeight(StereoPair::both(kStageInputWeight))
        , stageIn{StereoPair::of(left.stageIn[0], right.stageIn[0]),
                  StereoPair::of(left.stageIn[1], right.stageIn[1]),
                  StereoPair::of(left.stageIn[2], right.stageIn[2]),
                  StereoPair::of(left.stageIn[3], right.stageIn[3])}
        , stageOut{StereoPair::of(left.stageOut[0], right.stageOut[0]),
                   StereoPair::of(left.stageOut[1], right.stageOut[1]),
                   StereoPair::of(left.stageOut[2], right.stageOut[2]),
                   StereoPair::of(left.stageOut[3], right.stageOut[3])}
    {
    }

    void save(FilterState& left, FilterState& right) const
    {
        splitPairs(stageIn, left.stageIn, right.stageIn);
        splitPairs(stageOut, left.stageOut, right.stageOut);
    }

    StereoPair process(StereoPair s)
    {
        advance(s, fb, inputScale, oneMinusF, stageInputWeight, stageIn, stageOut);
        // A non-finite value anywhere in the ladder reaches the last stage in the same frame
        // (each stage adds the one before it), and the feedback would keep it there for
        // good. Such a channel starts again from silence; finite state is never touched.
        const StereoPair::Mask runAway =
            StereoPair::magnitudeBeyond(stageOut[3], StereoPair::both(std::numeric_limits<float>::max()));
        if (runAway.forEither()) [[unlikely]]
        {
            clear(runAway, stageIn);
            clear(runAway, stageOut);
        }
        return stageOut[3];
    }

    // The largest magnitude of a frame's input and state values for which every value
    // the frame computes stays at or below 2^-125; negative (nothing admitted) for
    // coefficients that are not finite. With every input at most B, a product c v is at
    // most (|c| + 1/2) B, the rounding adding at most half a step and B being at least
    // one step unless it is 0; sums add their bounds.
    static double tinyInputLimit(const Coefficients& c)
    {
        const double feedback = std::fabs(static_cast<double>(c.fb)) + 0.5;
        const double input = feedback + 1.0;
        const double x = (std::fabs(static_cast<double>(c.inputScale)) + 0.5) * input;
        const double stage =
            std::fabs(static_cast<double>(c.oneMinusF)) + 0.5 + static_cast<double>(kStageInputWeight) + 0.5;
        const double growth = std::max(input, 4.0 * stage + x) * (1.0 + 0x1p-20);
        return growth < 0x1p100 ? 0x1p-125 / growth : -1.0;
    }

    // The same ladder while its state decays below 2^-125 (see TinyPair): exactly the
    // float recurrence, without denormal float operations. It takes the state over from a
    // ladder and hands it back when a frame could leave that range.
    class Tiny
    {
    public:
        Tiny(const ClassicLadder& ladder, double limit)
            : fb(TinyPair::of(ladder.fb))
            , inputScale(TinyPair::of(ladder.inputScale))
            , oneMinusF(TinyPair::of(ladder.oneMinusF))
            , stageInputWeight(TinyPair::of(ladder.stageInputWeight))
            , stageIn{TinyPair::of(ladder.stageIn[0]), TinyPair::of(ladder.stageIn[1]),
                      TinyPair::of(ladder.stageIn[2]), TinyPair::of(ladder.stageIn[3])}
            , stageOut{TinyPair::of(ladder.stageOut[0]), TinyPair::of(ladder.stageOut[1]),
                       TinyPair::of(ladder.stageOut[2]), TinyPair::of(ladder.stageOut[3])}
            , limit(_mm_set1_pd(limit))
        {
        }

        // True when a frame with input s keeps every value of the recurrence within the
        // range: then process gives exactly the float ladder's results.
        bool admits(TinyPair s) const
        {
            return TinyPair::isWithin(TinyPair::largestMagnitude(stageIn[0], stageIn[1], stageIn[2],
                                                                 stageIn[3], stageOut[0], stageOut[1],
                                                                 stageOut[2], stageOut[3], s),
                                      limit);
        }

        TinyPair process(TinyPair s)
        {
            advance(s, fb, inputScale, oneMinusF, stageInputWeight, stageIn, stageOut);
            return stageOut[3];
        }

        void handBack(ClassicLadder& ladder) const
        {
            for (int i = 0; i < 4; ++i)
            {
                ladder.stageIn[i] = stageIn[i].toFloats();
                ladder.stageOut[i] = stageOut[i].toFloats();
            }
        }

    private:
        TinyPair fb;
        TinyPair inputScale;
        TinyPair oneMinusF;
        TinyPair stageInputWeight;
        TinyPair stageIn[4];
        TinyPair stageOut[4];
        __m128d limit;
    };

private:
    // One frame of the recurrence, in either arithmetic. The order of every operation is
    // part of the sound.
    template <typename Pair>
    static void advance(Pair s, Pair fb, Pair inputScale, Pair oneMinusF, Pair stageInputWeight,
                        Pair (&stageIn)[4], Pair (&stageOut)[4])
    {
        const Pair x = (s - fb * stageOut[3]) * inputScale;
        stageOut[0] = oneMinusF * stageOut[0] + stageInputWeight * stageIn[0] + x;
        stageIn[0] = x;
        stageOut[1] = oneMinusF * stageOut[1] + stageInputWeight * stageIn[1] + stageOut[0];
        stageIn[1] = stageOut[0];
        stageOut[2] = oneMinusF * stageOut[2] + stageInputWeight * stageIn[2] + stageOut[1];
        stageIn[2] = stageOut[1];
        stageOut[3] = oneMinusF * stageOut[3] + stageInputWeight * stageIn[3] + stageOut[2];
        stageIn[3] = stageOut[2];
    }

    static void clear(StereoPair::Mask channels, StereoPair (&stages)[4])
    {
        stages[0] = StereoPair::clearWhere(channels, stages[0]);
        stages[1] = StereoPair::clearWhere(channels, stages[1]);
        stages[2] = StereoPair::clearWhere(channels, stages[2]);
        stages[3] = StereoPair::clearWhere(channels, stages[3]);
    }

    StereoPair fb;
    StereoPair inputScale;
    StereoPair oneMinusF;
    StereoPair stageInputWeight;
    StereoPair stageIn[4];
    StereoPair stageOut[4];
};
