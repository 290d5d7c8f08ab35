/*
 * Runs the effect through fixed pseudo-random scenarios and folds their output into one 64-bit
 * digest per scenario, so a change in the sound shows up as a changed digest. runScenario makes
 * random parameter changes, uses block sizes down to zero, writes in place or to swapped buffers,
 * switches between accumulating and replacing, and sometimes feeds a NaN. runDecayScenario plays a
 * short loud passage and then long silence in one filter mode. collectDigests gives every scenario
 * its own thread, and formatDigests prints the named digests one per line.
 */
#include "tests/effect/SoundScenarios.h"

#include "effect/CrusherParam.h"
#include "tests/support/TestHost.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
constexpr int kScenarioCount = 24;
constexpr int kBlocksPerScenario = 40;

// Values the parameters take, from silence through the normal range to beyond it.
constexpr float kParameterValues[] = {0.0f, 0.001f,   0.01f, 0.0101f, 0.02f, 0.1f, 0.25f,  0.2500001f,
                                      0.3f, 1.0f / 3, 0.5f,  0.6f,    0.75f, 0.9f, 1.0f,   1.05f,
                                      1.1f, 1.2f,     1.5f,  -0.3f,   2.0f,  0.2f, 0.0001f};
constexpr int kBlockSizes[] = {0, 1, 2, 3, 17, 64, 255, 256, 1000};

// A small deterministic generator, independent of the chain's own noise.
struct Random
{
    // The xorshift steps never leave zero, so the seed must be nonzero to give a sequence.
    std::uint32_t state;

    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Reduces modulo n, so n must be positive.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    // The top 24 bits over 2^23 span [0, 2), so the result lies in [-1, 1): 0 gives -1, and
    // 8388608 gives 0.
    float signedUnit() { return static_cast<float>(next() >> 8) / 8388608.0f - 1.0f; }
};

struct Digest
{
    // The FNV-1a 64-bit offset basis. add folds in one byte at a time, lowest byte first,
    // multiplying by the FNV prime.
    std::uint64_t value = 14695981039346656037ull;

    void add(std::uint32_t word)
    {
        for (int i = 0; i < 4; ++i)
        {
            value ^= (word >> (8 * i)) & 0xFFu;
            value *= 1099511628211ull;
        }
    }
    void add(float sample)
    {
        std::uint32_t bits;
        // Hashing the bit pattern lets -0, +0 and NaN payloads change the digest.
        std::memcpy(&bits, &sample, sizeof bits);
        add(bits);
    }
};

std::uint64_t runScenario(PluginEntryProc entry, int number)
{
    Random random{0x9E3779B9u * static_cast<std::uint32_t>(number + 1)};
    Digest digest;
    PluginInstance instance(entry);
    if (!instance)
    {
        // A failed instance yields digest 0.
        return 0;
    }
    // Switches the effect on before any block is processed.
    instance.dispatch(effMainsChanged, 0, 1);
    AEffect* effect = instance.get();
    // Hot input in some scenarios: float hosts deliver it, and it drives the filters out of
    // their normal range.
    const float amplitude = number % 4 == 3 ? 6.0f : 1.0f;
    // Every buffer holds 1000 floats, the largest block size, so any block fits.
    std::vector<float> a(1000), b(1000), c(1000), d(1000);
    for (int block = 0; block < kBlocksPerScenario; ++block)
    {
        const int changes = random.below(4);
        for (int i = 0; i < changes; ++i)
        {
            const int index = random.below(kNumWritableParams);
            const float value = kParameterValues[random.below(sizeof kParameterValues / sizeof(float))];
            effect->setParameter(effect, index, value);
        }
        const int frames = kBlockSizes[random.below(sizeof kBlockSizes / sizeof(int))];
        for (int i = 0; i < 1000; ++i)
        {
            a[i] = amplitude * random.signedUnit();
            b[i] = amplitude * random.signedUnit();
            c[i] = random.signedUnit();
            d[i] = random.signedUnit();
        }
        // Scenarios 5, 13 and 21 get one NaN in the left input, mid-block, in block 7.
        if (number % 8 == 5 && block == 7 && frames > 0)
        {
            a[frames / 2] = std::nanf("");
        }
        const int layout = random.below(3);
        const bool accumulates = random.below(2) == 1;
        float* ins[2] = {a.data(), b.data()};
        float* outs[2] = {c.data(), d.data()};
        // Layout 1 processes in place. Layout 2 writes each channel over the other channel's
        // input.
        if (layout == 1)
        {
            outs[0] = a.data();
            outs[1] = b.data();
        }
        else if (layout == 2)
        {
            outs[0] = b.data();
            outs[1] = a.data();
        }
        if (accumulates)
        {
            effect->process(effect, ins, outs, frames);
        }
        else
        {
            effect->processReplacing(effect, ins, outs, frames);
        }
        // Hashes all 1000 samples, not only the processed frames, so writes outside the block and
        // overwritten inputs both show.
        for (int i = 0; i < 1000; ++i)
        {
            digest.add(outs[0][i]);
            digest.add(outs[1][i]);
        }
        // Reads the cutoff back, so any adjustment the effect makes to the stored parameter enters
        // the digest.
        digest.add(effect->getParameter(effect, kCutoff));
    }
    return digest.value;
}

// Decay scenarios: a loud passage, then long silence through which the filter state decays
// into the denormal range (and, with some settings, stays there), in the filter mode given
// by the number, with blocks of varying size and parameter changes in the middle of the decay.
constexpr int kDecayScenarioCount = 8;

std::uint64_t runDecayScenario(PluginEntryProc entry, int number)
{
    Random random{0x85EBCA6Bu * static_cast<std::uint32_t>(number + 1)};
    Digest digest;
    PluginInstance instance(entry);
    if (!instance)
    {
        return 0;
    }
    instance.dispatch(effMainsChanged, 0, 1);
    AEffect* effect = instance.get();
    // Filter types 0, 1/3, 2/3 and 1 pick the classic ladder and then the multimode lowpass,
    // bandpass and highpass, by the thresholds 0.25, 0.5 and 0.75.
    const int mode = number % 4;
    const bool isClassic = mode == 0;
    effect->setParameter(effect, kFilterType, static_cast<float>(mode) / 3.0f);
    effect->setParameter(effect, kCutoff, isClassic ? 0.3f : 0.1f);
    effect->setParameter(effect, kResonance, isClassic ? 0.9f : 0.7f);
    if (number >= 4)
    {
        // The other stages on, with a negative input gain that signs the decay's zeros.
        effect->setParameter(effect, kNoiseLevel, 0.4f);
        effect->setParameter(effect, kCrackThreshold, 0.05f);
        effect->setParameter(effect, kQuantization, 0.8f);
        effect->setParameter(effect, kInputGain, -0.9f);
    }
    std::vector<float> left(1000), right(1000), outLeft(1000), outRight(1000);
    for (int block = 0; block < 90; ++block)
    {
        if (block == 50)
        {
            // Cutoff and resonance change after the state has long decayed, as mid-decay changes.
            effect->setParameter(effect, kCutoff, isClassic ? 0.35f : 0.12f);
        }
        if (block == 70)
        {
            effect->setParameter(effect, kResonance, isClassic ? 0.5f : 1.0f);
        }
        const int frames = kBlockSizes[random.below(sizeof kBlockSizes / sizeof(int))];
        for (int i = 0; i < 1000; ++i)
        {
            // Only the first two blocks carry sound. Because their sizes are random, including 0,
            // the loud passage runs from 0 to 2000 frames.
            left[i] = block < 2 ? random.signedUnit() : 0.0f;
            right[i] = block < 2 ? random.signedUnit() : 0.0f;
        }
        float* ins[2] = {left.data(), right.data()};
        float* outs[2] = {outLeft.data(), outRight.data()};
        effect->processReplacing(effect, ins, outs, frames);
        // Only the processed frames are hashed, since the output buffers keep stale data beyond
        // them.
        for (int i = 0; i < frames; ++i)
        {
            digest.add(outLeft[i]);
            digest.add(outRight[i]);
        }
    }
    return digest.value;
}
} // namespace

namespace
{
// Runs each numbered scenario on a fresh thread, so that its noise sequence starts at the
// beginning, and names its digest with the prefix and number.
template <typename Run>
void collectDigests(std::vector<ScenarioDigest>& digests, const char* prefix, int count, Run run)
{
    for (int number = 0; number < count; ++number)
    {
        std::uint64_t digest = 0;
        // The lambda captures digest by reference, and join finishes before it is read.
        std::thread thread([&] { digest = run(number); });
        thread.join();
        char name[32];
        // The name is the prefix and a two-digit number, for example "decay-03".
        std::snprintf(name, sizeof name, "%s-%02d", prefix, number);
        digests.push_back({name, digest});
    }
}
} // namespace

std::vector<ScenarioDigest> runSoundScenarios(PluginEntryProc entry)
{
    std::vector<ScenarioDigest> digests;
    collectDigests(digests, "scenario", kScenarioCount,
                   [entry](int number) { return runScenario(entry, number); });
    collectDigests(digests, "decay", kDecayScenarioCount,
                   [entry](int number) { return runDecayScenario(entry, number); });
    return digests;
}

std::string formatDigests(const std::vector<ScenarioDigest>& digests)
{
    std::string text;
    for (const ScenarioDigest& d : digests)
    {
        char line[64];
        // The digest prints as 16 zero-padded hex digits after the name.
        std::snprintf(line, sizeof line, "%s %016" PRIx64 "\n", d.name.c_str(), d.digest);
        text += line;
    }
    return text;
}
