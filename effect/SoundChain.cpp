/*
 * Clears the chain's filter state and derives, from one frame's settings, the setup that the frame
 * loop reuses for as long as later settings keep the same bits. prepare must run before frames are
 * run, and it may write a raised cutoff back into the caller's settings.
 */
#include "effect/SoundChain.h"

void SoundChain::reset()
{
    // Each FilterState holds both models' stages, so this silences both models for both channels.
    channels[0] = FilterState();
    channels[1] = FilterState();
}

SoundChain::Quantiser SoundChain::Quantiser::forLevel(float level, float fullScaleSteps)
{
    if (level >= 1.0f)
    {
        return {false, false, 0.0f};
    }
    if (static_cast<double>(level) < 0.01)
    {
        return {false, true, 0.0f};
    }
    // For example, level 0.5 with 32 full-scale steps gives 16 steps, so 0.3 becomes trunc(4.8) /
    // 16 = 0.25.
    return {true, false, fullScaleSteps * level};
}

bool SoundChain::prepare(SoundSettings& settings)
{
    // The flag makes the first call derive everything, even when the settings happen to match the
    // bits of the unset setup.
    if (isPrepared && settings.hasSameBits(setup.settings))
    {
        return false;
    }
    bool raisedCutoff = false;
    Setup next{};
    next.invertsBefore = settings.preInversion > 0.5f;
    next.preQuantiser = Quantiser::forLevel(settings.preQuantization, kPreQuantSteps);

    const double filterType = settings.filterType;
    if (filterType <= kMultimodeLowpassAbove)
    {
        if (static_cast<double>(settings.cutoff) >= ClassicLadder::kBypassCutoff)
        {
            next.filter = FilterModel::Bypass;
        }
        else
        {
            // For example, a cutoff of 0.01 becomes 0.02, and the answer is true.
            if (settings.cutoff < ClassicLadder::kCutoffFloor)
            {
                settings.cutoff = ClassicLadder::kCutoffFloor;
                raisedCutoff = true;
            }
            next.filter = FilterModel::Classic;
            next.classic =
                ClassicLadder::coefficients(settings.cutoff, settings.resonance, ladderFeedbackScale);
            next.tinyLimit = ClassicLadder::tinyInputLimit(next.classic);
        }
    }
    else
    {
        next.filter = FilterModel::Multimode;
        // For example, filterType 0.6 is above 0.5 but not above 0.75, so it selects Bandpass.
        next.multimodeOutput = filterType <= kMultimodeBandpassAbove   ? MultimodeOutput::Lowpass
                               : filterType <= kMultimodeHighpassAbove ? MultimodeOutput::Bandpass
                                                                       : MultimodeOutput::Highpass;
        next.multimode = MultimodeLadder::coefficients(settings.cutoff, settings.resonance);
        next.tinyLimit = MultimodeLadder::tinyInputLimit(next.multimode);
    }

    next.distortionGain = kDistortionRange * settings.distortion;
    // A NaN threshold sets neither rule, so crack leaves samples untouched.
    next.crack = {settings.crackThreshold > 0.0f, settings.crackThreshold < 0.0f};
    next.postQuantiser = Quantiser::forLevel(settings.quantization, kQuantSteps);
    next.invertsAfter = settings.postInversion > 0.5f;

    // Kept with the raised cutoff: a later frame that reads a cutoff below the floor again
    // (another thread set it) differs from these settings and raises it again.
    next.settings = settings;
    // The whole setup is replaced in one step, after everything has been derived.
    setup = next;
    isPrepared = true;
    return raisedCutoff;
}
