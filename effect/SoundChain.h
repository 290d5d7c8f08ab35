#pragma once

#include "effect/ChainStages.h"
#include "effect/ClassicLadder.h"
#include "effect/FilterState.h"
#include "effect/MultimodeLadder.h"
#include "effect/NoiseGenerator.h"
#include "effect/SoundSettings.h"
#include "effect/StereoPair.h"
#include "effect/WidePair.h"

#include <algorithm>
#include <type_traits>

// Where a block's samples come from and go to. The host may pass the same or crossed arrays
// for input and output: every frame reads both inputs before it writes either output.
struct StereoBuffers
{
    const float* inLeft;
    const float* inRight;
    float* outLeft;
    float* outRight;
};

// The stereo sound chain: input gain, pre inversion, pre-quantiser, filter, distortion gain,
// crack, noise, post quantiser, post inversion, output gain. It holds the state of both filter
// models for both channels; only the model that filterType selects advances, the other keeps
// its state until it is selected again.
//
// The output is defined to the bit on every target: every step is rounded to a 32-bit float,
// and the expressions must stay in the order written (no reassociation, no contraction).
// Both channels take every step together, side by side in one register (StereoPair).
//
// What the chain derives from the settings (the filter model and its coefficients, the
// quantisers' step counts, the distortion gain, which stages are on) is worked out by
// prepare and kept, together with the settings it came from. A run of frames uses it for as
// long as every frame's freshly read settings have exactly those bits, and stops at the first
// frame whose settings differ, to prepare again. Deriving from equal bits gives equal bits,
// so this is the same sound as deriving everything for every frame.
class SoundChain
{
public:
    // The classic ladder's feedback scale is fixed for the chain's lifetime, so that what the
    // chain derives depends on the settings alone.
    explicit SoundChain(float newLadderFeedbackScale)
        : ladderFeedbackScale(newLadderFeedbackScale)
    {
    }

    // Clears both models for both channels.
    void reset();

    // Runs a block of frameCount frames (none when it is 0 or less) from the buffers' inputs
    // and writes the outputs, or adds to them. Each frame runs with the settings that
    // readSettings answers for it: it is asked once for every frame, in order, so a change
    // takes effect at the very frame it is first seen. When the classic ladder raises a cutoff below its
    // floor, raiseCutoff is called with the raised value: the caller writes it back into the parameter.
    template <bool addsToOutput, typename ReadSettings, typename RaiseCutoff>
    void process(const StereoBuffers& buffers, int frameCount, ReadSettings& readSettings,
                 RaiseCutoff& raiseCutoff, NoiseGenerator& noise)
    {
        if (frameCount <= 0)
        {
            return;
        }
        int frame = 0;
        SoundSettings settings = readSettings();
        while (frame < frameCount)
        {
            if (prepare(settings))
            {
                raiseCutoff(settings.cutoff);
            }
            frame = run<addsToOutput>(buffers, frame, frameCount, readSettings, settings, noise);
        }
    }

private:
    // Makes the chain ready to run frames with these settings; nearly free when they have
    // the bits of the last prepared ones. When the classic ladder raises a cutoff below its
    // floor, settings.cutoff holds the raised value afterwards and the answer is true.
    bool prepare(SoundSettings& settings);

    // Runs frames from `frame` on, the first with the prepared settings, each later one only
    // if what readSettings answers for it has the prepared bits. Answers the first frame not
    // run: frameCount, or a frame whose settings differ, which are left in `next` for process
    // to prepare.
    template <bool addsToOutput, typename ReadSettings>
    int run(const StereoBuffers& buffers, int frame, int frameCount, ReadSettings& readSettings,
            SoundSettings& next, NoiseGenerator& noise)
    {
        switch (setup.filter)
        {
        case FilterModel::Classic:
        {
            ClassicLadder ladder(channels[0], channels[1], setup.classic);
            frame = runWith<addsToOutput>(ladder, buffers, frame, frameCount, readSettings, next, noise);
            ladder.save(channels[0], channels[1]);
            return frame;
        }
        case FilterModel::Multimode:
            switch (setup.multimodeOutput)
            {
            case MultimodeOutput::Lowpass:
                return runMultimode<MultimodeOutput::Lowpass, addsToOutput>(buffers, frame, frameCount,
                                                                            readSettings, next, noise);
            case MultimodeOutput::Bandpass:
                return runMultimode<MultimodeOutput::Bandpass, addsToOutput>(buffers, frame, frameCount,
                                                                             readSettings, next, noise);
            case MultimodeOutput::Highpass:
            default:
                return runMultimode<MultimodeOutput::Highpass, addsToOutput>(buffers, frame, frameCount,
                                                                             readSettings, next, noise);
            }
        case FilterModel::Bypass:
        default:
        {
            Bypass bypass;
            return runWith<addsToOutput>(bypass, buffers, frame, frameCount, readSettings, next, noise);
        }
        }
    }

    template <MultimodeOutput output, bool addsToOutput, typename ReadSettings>
    int runMultimode(const StereoBuffers& buffers, int frame, int frameCount, ReadSettings& readSettings,
                     SoundSettings& next, NoiseGenerator& noise)
    {
        MultimodeTap<output> tap{MultimodeLadder(channels[0], channels[1], setup.multimode)};
        frame = runWith<addsToOutput>(tap, buffers, frame, frameCount, readSettings, next, noise);
        tap.ladder.save(channels[0], channels[1]);
        return frame;
    }

    // The multimode ladder with its output fixed.
    template <MultimodeOutput output>
    struct MultimodeTap
    {
        MultimodeLadder ladder;
        StereoPair process(StereoPair s) { return ladder.process<output>(s); }

        struct Tiny
        {
            MultimodeLadder::Tiny ladder;

            Tiny(const MultimodeTap& tap, double limit)
                : ladder(tap.ladder, limit)
            {
            }
            bool admits(TinyPair s) const { return ladder.admits(s); }
            TinyPair process(TinyPair s) { return ladder.process<output>(s); }
            void handBack(MultimodeTap& tap) const { ladder.handBack(tap.ladder); }
        };
    };

    // A classic-ladder cutoff of kBypassCutoff or more passes the samples untouched.
    struct Bypass
    {
        StereoPair process(StereoPair s) { return s; }
    };

    // How often the frame loop looks whether the filter has decayed far enough for TinyPair
    // arithmetic: rarely enough that it costs nothing, often enough that a decay spends at
    // most a few frames on denormal float operations.
    static constexpr int kDecayLookFrames = 256;

    // Why a run of decay frames ended.
    enum class DecayEnd
    {
        BlockDone,
        SettingsChanged,
        LeftRange
    };

    // The frame loop with the filter model fixed, so that its state stays in registers from
    // frame to frame. Kept in the header so that the block loop inlines everything in it.
    // At the run's start and every kDecayLookFrames frames it hands the frames over to
    // runDecay for as long as the filter's state has decayed below TinyPair's range.
    template <bool addsToOutput, typename Filter, typename ReadSettings>
    int runWith(Filter& filter, const StereoBuffers& buffers, int frame, int frameCount,
                ReadSettings& readSettings, SoundSettings& next, NoiseGenerator& noise) const
    {
        // Local copies, which the output stores cannot alias: the filter state, the noise
        // state and the stages' values stay in registers from frame to frame.
        Filter running = filter;
        NoiseGenerator generator = noise;
        const ChainStages<StereoPair> stages(setup);
        // Reads the next frame's settings; a change ends the run.
        auto settingsChange = [&]
        {
            const SoundSettings settings = readSettings();
            if (settings.hasSameBits(setup.settings))
            {
                return false;
            }
            next = settings;
            return true;
        };
        // Looks whether the filter has decayed, and runs the decay's frames if so. True when
        // that ended the run.
        auto decayEndsRun = [&]
        {
            if constexpr (std::is_same_v<Filter, Bypass>)
            {
                return false;
            }
            else
            {
                // Copies, so that no address of the loop's own state escapes into the call:
                // that would keep the state in memory instead of registers.
                Filter decaying = running;
                NoiseGenerator decayNoise = generator;
                int decayFrame = frame;
                const DecayEnd end = runDecay<addsToOutput>(decaying, stages, buffers, decayFrame, frameCount,
                                                            readSettings, next, decayNoise);
                running = decaying;
                generator = decayNoise;
                frame = decayFrame;
                return end != DecayEnd::LeftRange;
            }
        };
        // Runs of at most kDecayLookFrames frames, with a look at the decay between them. The
        // frame loop holds no call, so that its values stay in registers.
        bool hasEnded = decayEndsRun();
        while (!hasEnded)
        {
            const int stopFrame = std::min(frame + kDecayLookFrames, frameCount);
            for (;;)
            {
                StereoPair x = StereoPair::of(buffers.inLeft[frame], buffers.inRight[frame]);
                x = stages.beforeFilter(x);
                x = running.process(x);
                x = stages.afterFilter(x, generator.next());
                if (addsToOutput)
                {
                    buffers.outLeft[frame] += x.left();
                    buffers.outRight[frame] += x.right();
                }
                else
                {
                    buffers.outLeft[frame] = x.left();
                    buffers.outRight[frame] = x.right();
                }
                if (++frame == stopFrame)
                {
                    hasEnded = frame == frameCount || settingsChange() || decayEndsRun();
                    break;
                }
                if (settingsChange())
                {
                    hasEnded = true;
                    break;
                }
            }
        }
        filter = running;
        noise = generator;
        return frame;
    }

    // Runs frames from `frame` on, whose settings are the prepared ones, on TinyPair
    // arithmetic for the filter and ExactPair for the stages after it, for as long as each
    // frame's input and filter state stay within the range where that is exactly the float
    // chain. The stages before the filter run on floats: in silence they see only zeros.
    // `frame` is left at the first frame not run. When the decay has not begun or ends, the
    // answer is LeftRange and the state is back in `filter`.
    template <bool addsToOutput, typename Filter, typename ReadSettings>
    __attribute__((noinline)) DecayEnd
    runDecay(Filter& filter, const ChainStages<StereoPair>& stages, const StereoBuffers& buffers, int& frame,
             int frameCount, ReadSettings& readSettings, SoundSettings& next, NoiseGenerator& generator) const
    {
        typename Filter::Tiny tiny(filter, setup.tinyLimit);
        TinyPair s =
            TinyPair::of(stages.beforeFilter(StereoPair::of(buffers.inLeft[frame], buffers.inRight[frame])));
        if (!tiny.admits(s))
        {
            return DecayEnd::LeftRange;
        }
        const ChainStages<ExactPair> exactStages(setup);
        // When the stages after the filter give back each sample unchanged, the decay skips
        // them; the noise sequence still advances.
        const bool isAfterFilterNeutral = setup.isNeutralAfterFilter();
        DecayEnd end;
        for (;;)
        {
            ExactPair x = tiny.process(s).exact();
            const int noiseDraw = generator.next();
            if (!isAfterFilterNeutral)
            {
                x = exactStages.afterFilter(x, noiseDraw);
            }
            if (addsToOutput)
            {
                x = ExactPair::of(StereoPair::of(buffers.outLeft[frame], buffers.outRight[frame])) + x;
            }
            const StereoPair out = x.toFloats();
            buffers.outLeft[frame] = out.left();
            buffers.outRight[frame] = out.right();
            if (++frame == frameCount)
            {
                end = DecayEnd::BlockDone;
                break;
            }
            const SoundSettings settings = readSettings();
            if (!settings.hasSameBits(setup.settings))
            {
                next = settings;
                end = DecayEnd::SettingsChanged;
                break;
            }
            s = TinyPair::of(
                stages.beforeFilter(StereoPair::of(buffers.inLeft[frame], buffers.inRight[frame])));
            if (!tiny.admits(s))
            {
                end = DecayEnd::LeftRange;
                break;
            }
        }
        tiny.handBack(filter);
        return end;
    }

    const float ladderFeedbackScale;
    FilterState channels[2];
    ChainSetup setup;
    bool isPrepared = false;
};
