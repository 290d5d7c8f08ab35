#pragma once

#include "effect/ClassicLadder.h"
#include "effect/MultimodeLadder.h"
#include "effect/NoiseGenerator.h"
#include "effect/SoundSettings.h"

// The sound chain's stages around the filter, each a small value type, and what the chain
// derives from one frame's settings (ChainSetup).
//
// The stages are templated on the arithmetic Pair: StereoPair on floats for ordinary frames,
// ExactPair for the frames of a decay after the filter, whose samples are denormal. Each one
// holds the values it uses broadcast into a register once, when it is built for a run of
// frames: built inside the frame loop, each would cost a load and a shuffle per frame.
//
// The output is defined to the bit on every target: every expression below must stay in the
// order written, each step rounded to a 32-bit float (no reassociation, no contraction).

// The quantiser with level P and full-scale step count S: off at P >= 1, mute below 0.01
// (in double precision, so that a stored 0.01f, slightly below 0.01, mutes), otherwise
// x -> trunc(steps * x) / steps with steps = S * P, truncating toward zero. Switches
// rather than one mode value, so that a frame tests each with one instruction.
struct QuantiserRule
{
    bool isStepping;
    bool isMuting;
    float steps;

    static QuantiserRule forLevel(float level, float fullScaleSteps);
};

template <typename Pair>
class Quantiser
{
public:
    explicit Quantiser(const QuantiserRule& newRule)
        : rule(newRule)
        , steps(Pair::both(newRule.steps))
    {
    }

    Pair process(Pair x) const
    {
        if (rule.isStepping)
        {
            return Pair::truncated(steps * x) / steps;
        }
        if (rule.isMuting)
        {
            return Pair::zero();
        }
        return x;
    }

private:
    QuantiserRule rule;
    Pair steps;
};

// Crack with threshold T: a sample above 0 and below T becomes T, which puts a step at
// every rising zero crossing; and, mirrored, a sample below 0 and above T becomes T. For
// a positive T only the first rule can fire, for a negative T only the second, and at
// T = 0 (or NaN) neither.
struct CrackRule
{
    bool raisesPositive;
    bool lowersNegative;

    static CrackRule forThreshold(float threshold) { return {threshold > 0.0f, threshold < 0.0f}; }
};

template <typename Pair>
class Crack
{
public:
    Crack(const CrackRule& newRule, float newThreshold)
        : rule(newRule)
        , threshold(Pair::both(newThreshold))
    {
    }

    Pair process(Pair x) const
    {
        if (rule.raisesPositive)
        {
            return Pair::select((x > Pair::zero()) & (x < threshold), threshold, x);
        }
        if (rule.lowersNegative)
        {
            return Pair::select((x < Pair::zero()) & (x > threshold), threshold, x);
        }
        return x;
    }

private:
    CrackRule rule;
    Pair threshold;
};

// Amplitude inversion: magnitude m becomes 1 - m with the sign kept, for samples within
// -1..1; zero becomes -1. That is 1 - x for x > 0 and -1 - x otherwise. Whether it runs is
// the caller's: the chain shares one object between its two inversions, so that the frame
// loop holds its two constants in registers once.
template <typename Pair>
class Inversion
{
public:
    Inversion()
        : one(Pair::both(1.0f))
        , minusOne(Pair::both(-1.0f))
    {
    }

    Pair process(Pair x) const { return Pair::select(x > Pair::zero(), one, minusOne) - x; }

private:
    Pair one;
    Pair minusOne;
};

// The noise stage: one draw r per frame, shared by both channels, also when the noise level
// is 0, scales the sample by m = 1 + (r / 32767 - 0.5) * level, within 1 +- level / 2.
template <typename Pair>
class Noise
{
public:
    explicit Noise(float newLevel)
        : level(newLevel)
    {
    }

    Pair process(Pair x, int draw) const
    {
        float n = static_cast<float>(draw) / static_cast<float>(NoiseGenerator::kMaxDraw);
        n = n - 0.5f;
        n = n * level;
        const float m = 1.0f + n;
        return Pair::both(m) * x;
    }

private:
    float level;
};

// Which filter a frame runs through.
enum class FilterModel
{
    Classic,
    Bypass,
    Multimode
};

// Everything one frame derives from its settings, and the settings it was derived from
// (with the cutoff after the classic ladder's floor).
struct ChainSetup
{
    // The largest distortion gain and the quantisers' step counts at full scale: the scale
    // values that the effect also reports as read-only parameters.
    static constexpr float kDistortionGainRange = 5.0f;
    static constexpr float kPreQuantiserSteps = 128.0f;
    static constexpr float kPostQuantiserSteps = 32.0f;

    // Filter-type thresholds on the raw parameter, compared in double precision.
    static constexpr double kMultimodeLowpassAbove = 0.25;
    static constexpr double kMultimodeBandpassAbove = 0.5;
    static constexpr double kMultimodeHighpassAbove = 0.75;

    SoundSettings settings;
    // True when the classic ladder raised a cutoff below its floor: settings.cutoff holds
    // the raised value, which the caller writes back into the parameter.
    bool hasRaisedCutoff;
    bool invertsBefore;
    QuantiserRule preQuantiser;
    FilterModel filter;
    ClassicLadder::Coefficients classic;
    MultimodeLadder::Coefficients multimode;
    MultimodeOutput multimodeOutput;
    // The largest magnitude of a frame's input and filter state for which the filter's
    // decay runs on TinyPair arithmetic (negative: never).
    double tinyLimit;
    float distortionGain;
    CrackRule crack;
    QuantiserRule postQuantiser;
    bool invertsAfter;

    // The classic ladder's feedback scale is the chain's, fixed for its lifetime.
    static ChainSetup forSettings(const SoundSettings& settings, float ladderFeedbackScale);

    // At unity gains with every stage after the filter off, those stages give back each
    // sample unchanged (a noise level of 0 makes the noise factor exactly 1).
    bool isNeutralAfterFilter() const
    {
        return distortionGain == 1.0f && !crack.raisesPositive && !crack.lowersNegative &&
               settings.noiseLevel == 0.0f && !postQuantiser.isStepping && !postQuantiser.isMuting &&
               !invertsAfter && settings.outputGain == 1.0f;
    }
};

// The stages before and after the filter for one run of frames, built from a setup.
template <typename Pair>
class ChainStages
{
public:
    explicit ChainStages(const ChainSetup& setup)
        : inputGain(Pair::both(setup.settings.inputGain))
        , invertsBefore(setup.invertsBefore)
        , preQuantiser(setup.preQuantiser)
        , distortionGain(Pair::both(setup.distortionGain))
        , crack(setup.crack, setup.settings.crackThreshold)
        , noise(setup.settings.noiseLevel)
        , postQuantiser(setup.postQuantiser)
        , invertsAfter(setup.invertsAfter)
        , outputGain(Pair::both(setup.settings.outputGain))
    {
    }

    // Input gain, pre inversion, pre-quantiser.
    Pair beforeFilter(Pair x) const
    {
        x = x * inputGain;
        if (invertsBefore)
        {
            x = inversion.process(x);
        }
        return preQuantiser.process(x);
    }

    // Distortion gain, crack, noise with this frame's draw, post quantiser, post
    // inversion, output gain.
    Pair afterFilter(Pair x, int noiseDraw) const
    {
        x = distortionGain * x;
        x = crack.process(x);
        x = noise.process(x, noiseDraw);
        x = postQuantiser.process(x);
        if (invertsAfter)
        {
            x = inversion.process(x);
        }
        return x * outputGain;
    }

private:
    Pair inputGain;
    bool invertsBefore;
    Quantiser<Pair> preQuantiser;
    Pair distortionGain;
    Crack<Pair> crack;
    Noise<Pair> noise;
    Quantiser<Pair> postQuantiser;
    bool invertsAfter;
    Pair outputGain;
    Inversion<Pair> inversion;
};
