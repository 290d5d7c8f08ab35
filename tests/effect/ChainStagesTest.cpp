/*
 * Checks each stage of the effect chain on its own, and the setup that turns the sound settings
 * into stage rules. Each stage runs through onBothArithmetics, which feeds it a stereo pair on
 * plain floats and on exact pairs and asks for the same bits from both. Each expected value is
 * worked out in the test, one float step at a time. The ChainSetup cases build settings from
 * defaultSettings(), change one or two fields, and read back the chosen filter, the raised cutoff,
 * the stage switches and whether the stages after the filter do anything.
 */
#include "effect/ChainStages.h"

#include "tests/effect/DefaultSettings.h"
#include "tests/effect/FloatBits.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Runs a stage on both arithmetics the chain uses it with, floats and the exact pairs of a
// decay, in both channels (the left one given x, the right one -x), and answers the left
// output. All four results must agree: the two arithmetics to the bit, and the channels
// mirrored wherever the stage is odd (the caller says).
struct BothResults
{
    // The stage's output for x, taken from the float run.
    float left;
    // The stage's output for -x, so the caller can check the mirroring of odd stages.
    float right;
};

// runStage must be a generic callable that takes both StereoPair and ExactPair, and the exact
// run's result must offer toFloats(). The two bit checks are EXPECTs rather than ASSERTs, so a
// mismatch is reported and the float results are still returned for the caller's own checks.
template <typename RunStage>
BothResults onBothArithmetics(RunStage runStage, float x)
{
    const StereoPair onFloats = runStage(StereoPair::of(x, -x));
    const StereoPair onExact = runStage(ExactPair::of(StereoPair::of(x, -x))).toFloats();
    // Comparing bits rather than values makes a -0 against +0, or two different NaNs, count as a
    // difference.
    EXPECT_EQ(bitsOf(onFloats.left()), bitsOf(onExact.left())) << "left channel, floats vs exact pairs";
    EXPECT_EQ(bitsOf(onFloats.right()), bitsOf(onExact.right())) << "right channel, floats vs exact pairs";
    return {onFloats.left(), onFloats.right()};
}

// Used as a crack threshold, where every comparison with it is false.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// steps is 0 whenever the rule neither steps nor mutes, and when it mutes; the check is on bits,
// so it must be +0.
struct QuantiserRuleCase
{
    const char* label;
    float level;
    float fullScaleSteps;
    bool isStepping;
    bool isMuting;
    float steps;
};

// Worked: level 0.5 with 32 full-scale steps gives 16 steps; a level of 1 or more turns the
// quantiser off; a level at or below 0.01f, zero or negative mutes.
TEST(QuantiserRule, LevelSelectsOffMuteOrStepsScaledFromFullScale)
{
    const std::vector<QuantiserRuleCase> cases = {
        {"full level is off", 1.0f, 32.0f, false, false, 0.0f},
        {"above full level is off", 1.5f, 32.0f, false, false, 0.0f},
        {"half level halves the steps", 0.5f, 32.0f, true, false, 16.0f},
        {"pre quantiser scale", 0.6f, 128.0f, true, false, 128.0f * 0.6f},
        {"stored 0.01 lies below 0.01 and mutes", 0.01f, 32.0f, false, true, 0.0f},
        {"just above 0.01 steps", std::nextafter(0.01f, 1.0f), 32.0f, true, false,
         32.0f * std::nextafter(0.01f, 1.0f)},
        {"zero mutes", 0.0f, 32.0f, false, true, 0.0f},
        {"negative mutes", -0.5f, 32.0f, false, true, 0.0f},
    };
    for (const QuantiserRuleCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // fullScaleSteps is 32 for the main quantiser here and 128 for the pre-quantiser case.
        const QuantiserRule rule = QuantiserRule::forLevel(c.level, c.fullScaleSteps);
        EXPECT_EQ(rule.isStepping, c.isStepping);
        EXPECT_EQ(rule.isMuting, c.isMuting);
        EXPECT_EQ(bitsOf(rule.steps), bitsOf(c.steps));
    }
}

struct QuantiserCase
{
    const char* label;
    float level;
    float input;
};

TEST(Quantiser, TruncatesTowardZeroOnStepsOrMutesOrPasses)
{
    const std::vector<QuantiserCase> cases = {
        {"between steps", 0.5f, 0.3f},
        {"on a step", 0.5f, 0.0625f},
        {"just below a step", 0.5f, std::nextafter(0.0625f, 0.0f)},
        {"below the first step", 0.5f, 0.01f},
        {"beyond full scale", 0.5f, 3.7f},
        {"denormal input", 0.5f, 1e-40f},
        {"fractional step count", 0.37f, 0.71f},
        {"muted", 0.005f, 0.3f},
        {"off", 1.0f, 0.3f},
    };
    // Worked: at level 0.5 there are 16 steps, so 0.3 scales to 4.8, truncates to 4 and gives
    // 0.25, and -0.3 gives -0.25; 3.7 gives 59/16 = 3.6875, with no clipping at full scale.
    const float fullScaleSteps = 32.0f;
    for (const QuantiserCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const QuantiserRule rule = QuantiserRule::forLevel(c.level, fullScaleSteps);
        const BothResults out =
            onBothArithmetics([&](auto x) { return Quantiser<decltype(x)>(rule).process(x); }, c.input);
        // Truncation goes through a 32-bit integer, so a sample below the first step
        // becomes +0 in either channel.
        auto expectedFor = [&](float input)
        {
            // The mute test comes first and returns +0 for either sign of input. An off quantiser
            // returns the input as it is, sign included.
            if (c.level < 0.01f)
            {
                return 0.0f;
            }
            if (c.level >= 1.0f)
            {
                return input;
            }
            // Fractional counts stay as they are: level 0.37 gives 11.84 steps, not 11 or 12.
            const float steps = fullScaleSteps * c.level;
            const float scaled = steps * input;
            // The cast to int truncates toward zero, so negative samples round up in value and
            // mirror the positive ones.
            return static_cast<float>(static_cast<int>(scaled)) / steps;
        };
        EXPECT_EQ(bitsOf(out.left), bitsOf(expectedFor(c.input)));
        // The right channel was given -input, so its expectation is worked out from -input too.
        EXPECT_EQ(bitsOf(out.right), bitsOf(expectedFor(-c.input)));
    }
}

struct CrackCase
{
    const char* label;
    float threshold;
    float input;
    float expected;
};

// Each input runs in the left channel; the right channel gets its negation, which the rule
// mirrored for -threshold must treat the same way.
TEST(Crack, SamplesBetweenZeroAndThresholdJumpToTheThreshold)
{
    const std::vector<CrackCase> cases = {
        {"positive threshold raises a small positive sample", 0.1f, 0.05f, 0.1f},
        {"positive threshold keeps a sample above it", 0.1f, 0.2f, 0.2f},
        {"positive threshold keeps the threshold itself", 0.1f, 0.1f, 0.1f},
        {"positive threshold keeps zero", 0.1f, 0.0f, 0.0f},
        {"positive threshold keeps a negative sample", 0.1f, -0.05f, -0.05f},
        {"negative threshold lowers a small negative sample", -0.1f, -0.05f, -0.1f},
        {"negative threshold keeps a positive sample", -0.1f, 0.05f, 0.05f},
        {"negative threshold keeps a sample below it", -0.1f, -0.2f, -0.2f},
        {"zero threshold keeps everything", 0.0f, 0.05f, 0.05f},
        {"denormal sample under a positive threshold", 0.1f, 1e-40f, 0.1f},
    };
    for (const CrackCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Crack is given both the rule and the raw threshold, which it jumps a small sample to.
        const CrackRule rule = CrackRule::forThreshold(c.threshold);
        const BothResults out = onBothArithmetics(
            [&](auto x) { return Crack<decltype(x)>(rule, c.threshold).process(x); }, c.input);
        EXPECT_EQ(bitsOf(out.left), bitsOf(c.expected));
        // Negating the threshold, the input and the expectation checks that the rule is symmetric.
        // For the zero-input case the mirrored input is -0 and the expected result is -0 to the
        // bit.
        const CrackRule mirrored = CrackRule::forThreshold(-c.threshold);
        const BothResults mirroredOut = onBothArithmetics(
            [&](auto x) { return Crack<decltype(x)>(mirrored, -c.threshold).process(x); }, -c.input);
        EXPECT_EQ(bitsOf(mirroredOut.left), bitsOf(-c.expected));
    }
}

// Every comparison with a NaN is false, so neither direction is switched on and samples pass
// unchanged in both channels.
TEST(Crack, NaNThresholdFiresNeitherRule)
{
    const CrackRule rule = CrackRule::forThreshold(kNaN);
    EXPECT_FALSE(rule.raisesPositive);
    EXPECT_FALSE(rule.lowersNegative);
    const BothResults out =
        onBothArithmetics([&](auto x) { return Crack<decltype(x)>(rule, kNaN).process(x); }, 0.05f);
    EXPECT_EQ(bitsOf(out.left), bitsOf(0.05f));
    EXPECT_EQ(bitsOf(out.right), bitsOf(-0.05f));
}

struct InversionCase
{
    float input;
    float expected;
};

TEST(Inversion, MagnitudeBecomesOneMinusMagnitudeWithTheSignKept)
{
    // By this table, 1 and -1 both become +0, while +0 and -0 both become -1. A denormal becomes
    // ±1 because 1 minus it rounds to 1 in float.
    const std::vector<InversionCase> cases = {
        {0.25f, 0.75f}, {-0.25f, -0.75f}, {1.0f, 0.0f},   {-1.0f, 0.0f},
        {0.0f, -1.0f},  {-0.0f, -1.0f},   {1e-40f, 1.0f}, {-1e-40f, -1.0f},
    };
    for (const InversionCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.input));
        const BothResults out =
            onBothArithmetics([&](auto x) { return Inversion<decltype(x)>().process(x); }, c.input);
        EXPECT_EQ(bitsOf(out.left), bitsOf(c.expected));
    }
}

struct NoiseCase
{
    const char* label;
    float level;
    // The random integer r that the factor is built from; one draw serves both channels of a
    // frame.
    int draw;
    float input;
};

// The factor m = 1 + (r / 32767 - 0.5) * level, each step rounded to a float.
TEST(Noise, ScalesBothChannelsByOneFactorPerDraw)
{
    const std::vector<NoiseCase> cases = {
        {"lowest draw", 0.3f, 0, 0.5f},
        {"highest draw", 0.3f, NoiseGenerator::kMaxDraw, 0.5f},
        {"middle draw", 0.3f, 16384, 0.8f},
        {"full level", 1.0f, 1234, -0.7f},
        {"level 0 passes the sample exactly", 0.0f, 0, 0.3f},
        {"denormal sample", 0.3f, 200, 1e-40f},
    };
    for (const NoiseCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const BothResults out = onBothArithmetics(
            [&](auto x) { return Noise<decltype(x)>(c.level).process(x, c.draw); }, c.input);
        // The factor is rebuilt in the same order of float operations as the stage, so that the
        // rounding matches to the bit.
        float n = static_cast<float>(c.draw) / 32767.0f;
        n = n - 0.5f;
        n = n * c.level;
        // At level 0 the offset is ±0 and m is exactly 1, so the sample comes back unchanged.
        const float m = 1.0f + n;
        EXPECT_EQ(bitsOf(out.left), bitsOf(m * c.input));
        // The right channel is scaled by the same m, so it stays the exact negation of the left.
        EXPECT_EQ(bitsOf(out.right), bitsOf(m * -c.input));
    }
}

// Passed both to forSettings and to ClassicLadder::coefficients, so the expected coefficients come
// from the same scale as the setup's.
constexpr float kFeedbackScale = 4.0f;

struct FilterChoiceCase
{
    const char* label;
    float filterType;
    float cutoff;
    FilterModel model;
    MultimodeOutput output;
};

TEST(ChainSetup, FilterTypeAndCutoffChooseTheFilter)
{
    // As the table shows, filter types below a third pick the classic ladder, a third up to two
    // thirds multimode lowpass, two thirds up to 1 bandpass, and 1 highpass. Only the classic
    // ladder is bypassed, and only from a cutoff of 1.1.
    const std::vector<FilterChoiceCase> cases = {
        {"0 is classic", 0.0f, 0.4f, FilterModel::Classic, MultimodeOutput::Lowpass},
        {"0.25 is still classic", 0.25f, 0.4f, FilterModel::Classic, MultimodeOutput::Lowpass},
        {"classic at the bypass cutoff", 0.0f, 1.1f, FilterModel::Bypass, MultimodeOutput::Lowpass},
        {"classic just below the bypass cutoff", 0.0f, 1.0999999f, FilterModel::Classic,
         MultimodeOutput::Lowpass},
        {"a third is multimode lowpass", 1.0f / 3.0f, 0.4f, FilterModel::Multimode, MultimodeOutput::Lowpass},
        {"0.5 is multimode lowpass", 0.5f, 0.4f, FilterModel::Multimode, MultimodeOutput::Lowpass},
        {"two thirds is bandpass", 2.0f / 3.0f, 0.4f, FilterModel::Multimode, MultimodeOutput::Bandpass},
        {"0.75 is bandpass", 0.75f, 0.4f, FilterModel::Multimode, MultimodeOutput::Bandpass},
        {"1 is highpass", 1.0f, 0.4f, FilterModel::Multimode, MultimodeOutput::Highpass},
        {"multimode has no bypass", 1.0f, 1.5f, FilterModel::Multimode, MultimodeOutput::Highpass},
    };
    for (const FilterChoiceCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        SoundSettings settings = defaultSettings();
        settings.filterType = c.filterType;
        settings.cutoff = c.cutoff;
        const ChainSetup setup = ChainSetup::forSettings(settings, kFeedbackScale);
        EXPECT_EQ(setup.filter, c.model);
        // multimodeOutput is only checked when the multimode filter is chosen.
        if (c.model == FilterModel::Multimode)
        {
            EXPECT_EQ(setup.multimodeOutput, c.output);
        }
        EXPECT_FALSE(setup.hasRaisedCutoff);
        // Since none of these cutoffs is raised, the setup must keep the settings word for word.
        EXPECT_TRUE(settings.hasSameBits(setup.settings));
    }
}

struct FloorCase
{
    const char* label;
    float filterType;
    float cutoff;
    bool isRaised;
};

// Only the classic ladder has a cutoff floor; the setup keeps the raised cutoff and derives
// the coefficients from it.
TEST(ChainSetup, ClassicLadderRaisesACutoffBelowItsFloor)
{
    const std::vector<FloorCase> cases = {
        {"classic below the floor", 0.0f, 0.001f, true},
        {"classic at the floor", 0.0f, ClassicLadder::kCutoffFloor, false},
        {"multimode below the classic floor", 1.0f, 0.001f, false},
    };
    for (const FloorCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        SoundSettings settings = defaultSettings();
        settings.filterType = c.filterType;
        settings.cutoff = c.cutoff;
        // Resonance is fixed so that the expected coefficients can be worked out with the same
        // value.
        settings.resonance = 0.5f;
        const ChainSetup setup = ChainSetup::forSettings(settings, kFeedbackScale);
        EXPECT_EQ(setup.hasRaisedCutoff, c.isRaised);
        // A raised cutoff must land exactly on the floor, and any other cutoff must be kept.
        const float cutoff = c.isRaised ? ClassicLadder::kCutoffFloor : c.cutoff;
        EXPECT_EQ(bitsOf(setup.settings.cutoff), bitsOf(cutoff));
        // Coefficients are compared only for the classic ladder, the one filter with a floor.
        if (c.filterType == 0.0f)
        {
            const ClassicLadder::Coefficients expected =
                ClassicLadder::coefficients(cutoff, 0.5f, kFeedbackScale);
            EXPECT_EQ(bitsOf(setup.classic.inputScale), bitsOf(expected.inputScale));
            EXPECT_EQ(bitsOf(setup.classic.fb), bitsOf(expected.fb));
        }
    }
}

TEST(ChainSetup, StageSwitchesFollowTheirSettings)
{
    SoundSettings settings = defaultSettings();
    // 0.6 is above the inversion switch point and 0.5 is not, so only the inversion before the
    // filter runs.
    settings.preInversion = 0.6f;
    settings.postInversion = 0.5f;
    settings.distortion = 0.7f;
    // A negative threshold switches on only the rule that lowers negative samples.
    settings.crackThreshold = -0.2f;
    settings.preQuantization = 0.5f;
    // 0.005 is below 0.01, so the post-quantiser mutes, as in the rule cases above.
    settings.quantization = 0.005f;
    const ChainSetup setup = ChainSetup::forSettings(settings, kFeedbackScale);
    EXPECT_TRUE(setup.invertsBefore);
    EXPECT_FALSE(setup.invertsAfter) << "0.5 is not above the switch point";
    EXPECT_EQ(bitsOf(setup.distortionGain), bitsOf(ChainSetup::kDistortionGainRange * 0.7f));
    EXPECT_FALSE(setup.crack.raisesPositive);
    EXPECT_TRUE(setup.crack.lowersNegative);
    EXPECT_TRUE(setup.preQuantiser.isStepping);
    // Compared by value here, not by bits.
    EXPECT_EQ(setup.preQuantiser.steps, ChainSetup::kPreQuantiserSteps * 0.5f);
    EXPECT_TRUE(setup.postQuantiser.isMuting);
}

struct NeutralCase
{
    const char* label;
    // A pointer to the one float field a case changes, so the same loop covers every setting.
    float SoundSettings::*setting;
    float value;
};

// The decay skips the stages after the filter only when they would give every sample back
// unchanged: each of these settings alone makes them act.
TEST(ChainSetup, StagesAfterTheFilterAreNeutralOnlyAtTheDefaults)
{
    EXPECT_TRUE(ChainSetup::forSettings(defaultSettings(), kFeedbackScale).isNeutralAfterFilter());
    const std::vector<NeutralCase> cases = {
        {"distortion", &SoundSettings::distortion, 0.3f},
        {"positive crack", &SoundSettings::crackThreshold, 0.01f},
        {"negative crack", &SoundSettings::crackThreshold, -0.01f},
        {"noise", &SoundSettings::noiseLevel, 0.01f},
        {"stepping quantiser", &SoundSettings::quantization, 0.5f},
        {"muting quantiser", &SoundSettings::quantization, 0.0f},
        {"post inversion", &SoundSettings::postInversion, 1.0f},
        {"output gain", &SoundSettings::outputGain, 0.5f},
    };
    for (const NeutralCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        SoundSettings settings = defaultSettings();
        settings.*c.setting = c.value;
        EXPECT_FALSE(ChainSetup::forSettings(settings, kFeedbackScale).isNeutralAfterFilter());
    }
}

// Equal bits, not equal values: -0 and 0 differ, a NaN matches its own bits only, and a
// change in any one setting counts.
TEST(SoundSettings, SameBitsMeansEveryWordOfTheRecord)
{
    const SoundSettings base = defaultSettings();
    EXPECT_TRUE(base.hasSameBits(base));
    // Each of these twelve fields is changed in turn, so a field left out of the comparison would
    // show up as a failing index.
    const std::vector<float SoundSettings::*> every = {
        &SoundSettings::inputGain,     &SoundSettings::preQuantization, &SoundSettings::cutoff,
        &SoundSettings::resonance,     &SoundSettings::distortion,      &SoundSettings::crackThreshold,
        &SoundSettings::noiseLevel,    &SoundSettings::quantization,    &SoundSettings::preInversion,
        &SoundSettings::postInversion, &SoundSettings::outputGain,      &SoundSettings::filterType,
    };
    for (size_t i = 0; i < every.size(); ++i)
    {
        SCOPED_TRACE(i);
        SoundSettings zero = base;
        zero.*every[i] = 0.0f;
        SoundSettings minusZero = base;
        minusZero.*every[i] = -0.0f;
        // The same field set to +0 and to -0 must compare as different.
        EXPECT_FALSE(zero.hasSameBits(minusZero));
        SoundSettings nan = base;
        // Two quiet NaNs that differ only in their lowest payload bit: a copy matches its own
        // bits, and the other pattern does not.
        nan.*every[i] = fromBits(0x7FC00000u);
        SoundSettings sameNaN = nan;
        SoundSettings otherNaN = base;
        otherNaN.*every[i] = fromBits(0x7FC00001u);
        EXPECT_TRUE(nan.hasSameBits(sameNaN));
        EXPECT_FALSE(nan.hasSameBits(otherNaN));
    }
}
} // namespace
