// After a loud passage the filters' state decays through the denormal range, which the chain
// computes without denormal float operations. Here its output is held bit for bit to the
// plain float chain over long decays, in every filter mode and with the other stages on and
// off, across blocks of every size and parameter changes in the middle of a decay.
#include "effect/WidePair.h"
#include "tests/effect/ChainRig.h"
#include "tests/effect/FloatBits.h"
#include "tests/effect/ReferenceChain.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Setting
{
    int index;
    float value;
};

// A parameter change that arrives before the block holding `frame` (counted from the start
// of the silence).
struct Change
{
    int frame;
    Setting setting;
};

enum class DecayEnds
{
    Denormal, // the state is still denormal at the end (a faint ring that rounding sustains)
    Zero,     // every state value reaches exactly zero
    Normal    // the state leaves the denormal range again (a ring that grows back)
};

struct DecayCase
{
    std::string label;
    std::vector<Setting> settings;
    std::vector<Change> changes;
    DecayEnds ends;
    bool accumulates = false;
};

constexpr int kLoudFrames = 1500;
constexpr int kSilentFrames = 40000;
constexpr int kBlockSizes[] = {512, 1, 7, 64, 333, 1000, 2, 256, 97};

SoundSettings defaults()
{
    SoundSettings s;
    s.inputGain = 1.0f;
    s.preQuantization = 1.0f;
    s.cutoff = 1.0f;
    s.resonance = 0.0f;
    s.distortion = 0.2f;
    s.crackThreshold = 0.0f;
    s.noiseLevel = 0.0f;
    s.quantization = 1.0f;
    s.preInversion = 0.0f;
    s.postInversion = 0.0f;
    s.outputGain = 1.0f;
    s.filterType = 0.0f;
    return s;
}

void apply(SoundSettings& s, Setting setting)
{
    float* const fields[kNumWritableParams] = {
        &s.inputGain,    &s.preQuantization, &s.cutoff,     &s.resonance,
        &s.distortion,   &s.crackThreshold,  &s.noiseLevel, &s.quantization,
        &s.preInversion, &s.postInversion,   &s.outputGain, &s.filterType,
    };
    *fields[setting.index] = setting.value;
}

// The decays: the classic ladder at cutoff 0.3 and resonance 0.9 and the multimode ladder at
// cutoff 0.1 and resonance 0.7 stay denormal for good; other settings reach zero.
std::vector<DecayCase> decayCases()
{
    const std::vector<Setting> classicRing = {{kFilterType, 0.0f}, {kCutoff, 0.3f}, {kResonance, 0.9f}};
    const std::vector<Setting> bandpassRing = {
        {kFilterType, 2.0f / 3.0f}, {kCutoff, 0.1f}, {kResonance, 0.7f}};
    auto with = [](std::vector<Setting> base, std::vector<Setting> more)
    {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    std::vector<DecayCase> cases = {
        {"classic ring", classicRing, {}, DecayEnds::Denormal},
        {"classic to zero", {{kCutoff, 0.6f}, {kResonance, 0.3f}}, {}, DecayEnds::Zero},
        {"classic at the lowest cutoff", {{kCutoff, 0.02f}}, {}, DecayEnds::Denormal},
        {"multimode lowpass ring",
         {{kFilterType, 1.0f / 3.0f}, {kCutoff, 0.1f}, {kResonance, 0.7f}},
         {},
         DecayEnds::Denormal},
        {"multimode bandpass ring", bandpassRing, {}, DecayEnds::Denormal},
        {"multimode highpass ring",
         {{kFilterType, 1.0f}, {kCutoff, 0.1f}, {kResonance, 0.7f}},
         {},
         DecayEnds::Denormal},
        {"multimode to zero",
         {{kFilterType, 0.4f}, {kCutoff, 0.3f}, {kResonance, 0.5f}},
         {},
         DecayEnds::Zero},
        {"multimode highpass to zero",
         {{kFilterType, 0.9f}, {kCutoff, 0.5f}, {kResonance, 0.3f}},
         {},
         DecayEnds::Zero},
        // The self-sustained ring grows back out of the denormal range once the resonance
        // rises in the middle of the decay.
        {"multimode ring regrows at full resonance",
         {{kFilterType, 0.4f}, {kCutoff, 0.1f}, {kResonance, 0.7f}},
         {{20000, {kCutoff, 0.3f}}, {20000, {kResonance, 1.0f}}},
         DecayEnds::Normal},
        {"multimode self-sustained ring",
         {{kFilterType, 0.6f}, {kCutoff, 0.3f}, {kResonance, 1.0f}},
         {},
         DecayEnds::Normal},
    };
    const std::vector<std::pair<const char*, std::vector<Setting>>> stageVariants = {
        {"quantisers", {{kPreQuantization, 0.6f}, {kQuantization, 0.7f}}},
        {"crack", {{kCrackThreshold, 0.1f}}},
        {"negative crack", {{kCrackThreshold, -0.2f}}},
        {"noise", {{kNoiseLevel, 0.5f}}},
        {"post inversion", {{kPostInversion, 1.0f}}},
        {"gains", {{kInputGain, 1.3f}, {kDistortion, 0.37f}, {kOutputGain, 0.8f}}},
        // Silence times a negative gain is -0, which gives the decay's zeros their signs.
        {"negative gains", {{kInputGain, -1.0f}, {kDistortion, -0.2f}}},
        // A denormal sample times a huge gain is a normal number, a normal one times a tiny
        // gain can be denormal: the stages after the filter round across the boundary.
        {"huge distortion, tiny output gain", {{kDistortion, 3.0e30f}, {kOutputGain, 1.0e-30f}}},
        {"huge output gain, noise", {{kOutputGain, 1.0e36f}, {kNoiseLevel, 1.0f}}},
        {"everything",
         {{kPreQuantization, 0.6f},
          {kQuantization, 0.9f},
          {kCrackThreshold, 0.05f},
          {kNoiseLevel, 0.3f},
          {kPostInversion, 1.0f},
          {kDistortion, 0.9f}}},
    };
    for (const auto& [name, stages] : stageVariants)
    {
        cases.push_back(
            {std::string("classic ring, ") + name, with(classicRing, stages), {}, DecayEnds::Denormal});
        cases.push_back({std::string("multimode bandpass ring, ") + name,
                         with(bandpassRing, stages),
                         {},
                         DecayEnds::Denormal});
    }
    // With the input inverted the filter sees -1 in silence: nothing decays, and the chain
    // must simply stay on floats.
    cases.push_back({"pre inversion", with(classicRing, {{kPreInversion, 1.0f}}), {}, DecayEnds::Normal});
    cases.push_back({"classic ring, cutoff and resonance change mid-decay",
                     classicRing,
                     {{9000, {kCutoff, 0.25f}}, {15000, {kResonance, 0.5f}}, {25000, {kCutoff, 0.7f}}},
                     DecayEnds::Zero});
    cases.push_back(
        {"filter type changes mid-decay",
         classicRing,
         {{8000, {kFilterType, 0.4f}}, {16000, {kFilterType, 0.0f}}, {24000, {kFilterType, 0.9f}}},
         DecayEnds::Denormal});
    cases.push_back({"stages switch mid-decay",
                     bandpassRing,
                     {{9000, {kNoiseLevel, 0.7f}},
                      {12000, {kCrackThreshold, 0.2f}},
                      {15000, {kQuantization, 0.5f}},
                      {18000, {kCrackThreshold, 0.0f}},
                      {21000, {kDistortion, 2.0e30f}}},
                     DecayEnds::Denormal});
    cases.push_back({"classic ring, accumulating", classicRing, {}, DecayEnds::Denormal, true});
    cases.push_back({"multimode ring, accumulating, noise",
                     with(bandpassRing, {{kNoiseLevel, 0.4f}}),
                     {},
                     DecayEnds::Denormal,
                     true});
    return cases;
}

class DecayTest : public ::testing::TestWithParam<EntrySource>
{
protected:
    TestHost host;
};

void runDecay(EntrySource source, const DecayCase& c)
{
    ChainRig rig(source);
    ASSERT_TRUE(rig.isOpen());
    SoundSettings settings = defaults();
    for (const Setting& s : c.settings)
    {
        rig.set(s.index, s.value);
        apply(settings, s);
    }
    ReferenceChain reference;

    const int frames = kLoudFrames + kSilentFrames;
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> loud(-1.0f, 1.0f);
    for (int i = 0; i < kLoudFrames; ++i)
    {
        left[i] = loud(random);
        right[i] = loud(random);
    }
    // The accumulating entry adds to whatever the output holds: normal and denormal values.
    std::vector<float> outLeft(frames), outRight(frames);
    for (int i = 0; i < frames; ++i)
    {
        outLeft[i] =
            c.accumulates ? (i % 3 == 0 ? fromBits(static_cast<std::uint32_t>(i)) : 0.001f * (i % 7)) : 0.0f;
        outRight[i] = c.accumulates ? -fromBits(static_cast<std::uint32_t>(i * 5)) : 0.0f;
    }
    const std::vector<float> heldLeft = outLeft, heldRight = outRight;

    int denormalFrames = 0;
    bool leftDenormalRange = false;
    size_t nextChange = 0;
    int block = 0;
    for (int start = 0; start < frames; ++block)
    {
        while (nextChange < c.changes.size() && kLoudFrames + c.changes[nextChange].frame <= start)
        {
            const Setting s = c.changes[nextChange++].setting;
            rig.set(s.index, s.value);
            apply(settings, s);
        }
        const int count = std::min(kBlockSizes[block % (sizeof kBlockSizes / sizeof(int))], frames - start);
        float* ins[2] = {&left[start], &right[start]};
        float* outs[2] = {&outLeft[start], &outRight[start]};
        if (c.accumulates)
        {
            rig.effect()->process(rig.effect(), ins, outs, count);
        }
        else
        {
            rig.effect()->processReplacing(rig.effect(), ins, outs, count);
        }
        for (int i = start; i < start + count; ++i)
        {
            float expectedLeft = left[i], expectedRight = right[i];
            reference.frame(expectedLeft, expectedRight, settings);
            if (c.accumulates)
            {
                expectedLeft = heldLeft[i] + expectedLeft;
                expectedRight = heldRight[i] + expectedRight;
            }
            ASSERT_EQ(bitsOf(outLeft[i]), bitsOf(expectedLeft)) << "left, frame " << i;
            ASSERT_EQ(bitsOf(outRight[i]), bitsOf(expectedRight)) << "right, frame " << i;
            const float largest = reference.largestState();
            if (largest < FLT_MIN && largest > 0.0f)
            {
                ++denormalFrames;
            }
            else if (denormalFrames > 0 && largest >= FLT_MIN)
            {
                leftDenormalRange = true;
            }
        }
        start += count;
    }
    // The comparison covered what it is about: a long stretch with every state value
    // denormal, and the decay's end.
    const float largest = reference.largestState();
    switch (c.ends)
    {
    case DecayEnds::Denormal:
        EXPECT_GT(denormalFrames, 5000);
        EXPECT_GT(largest, 0.0f);
        EXPECT_LT(largest, FLT_MIN);
        break;
    case DecayEnds::Zero:
        EXPECT_GT(denormalFrames, 0);
        EXPECT_EQ(largest, 0.0f);
        break;
    case DecayEnds::Normal:
        EXPECT_GE(largest, FLT_MIN);
        if (!c.changes.empty())
        {
            EXPECT_GT(denormalFrames, 5000);
            EXPECT_TRUE(leftDenormalRange);
        }
        break;
    }
}

TEST_P(DecayTest, DecayGivesTheFloatChainsBits)
{
    const EntrySource source = GetParam();
    for (const DecayCase& c : decayCases())
    {
        // A fresh thread, whose noise sequence starts where the reference's does.
        std::thread thread(
            [&]
            {
                SCOPED_TRACE(c.label);
                runDecay(source, c);
            });
        thread.join();
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, DecayTest, ::testing::Values(EntrySource::InProcess, EntrySource::Library),
                         [](const ::testing::TestParamInfo<EntrySource>& info)
                         { return toString(info.param); });
} // namespace
