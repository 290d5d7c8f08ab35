/*
 * Turns one frame's settings into the chain's setup: each quantiser's mode and step count, the
 * filter model chosen from the filter-type parameter, its coefficients and decay limit, the
 * distortion gain, the crack rule and both inversions.
 */
#include "effect/ChainStages.h"

QuantiserRule QuantiserRule::forLevel(float level, float fullScaleSteps)
{
    if (level >= 1.0f)
    {
        return {false, false, 0.0f};
    }
    if (static_cast<double>(level) < 0.01)
    {
        return {false, true, 0.0f};
    }
    // Level 0.25 with 32 full-scale steps gives 8 steps, so a sample of 0.3 becomes trunc(2.4) / 8
    // = 0.25.
    return {true, false, fullScaleSteps * level};
}

ChainSetup ChainSetup::forSettings(const SoundSettings& settings, float ladderFeedbackScale)
{
    ChainSetup next{};
    // Kept with the raised cutoff: a later frame that reads a cutoff below the floor again
    // (another thread set it) differs from these settings and raises it again.
    next.settings = settings;
    next.invertsBefore = settings.preInversion > 0.5f;
    next.preQuantiser = QuantiserRule::forLevel(settings.preQuantization, kPreQuantiserSteps);

    const double filterType = settings.filterType;
    if (filterType <= kMultimodeLowpassAbove)
    {
        if (static_cast<double>(settings.cutoff) >= ClassicLadder::kBypassCutoff)
        {
            next.filter = FilterModel::Bypass;
        }
        else
        {
            // The floor applies only to the classic ladder; its coefficients below come from the
            // raised value, while the multimode branch uses the cutoff as given.
            if (settings.cutoff < ClassicLadder::kCutoffFloor)
            {
                next.settings.cutoff = ClassicLadder::kCutoffFloor;
                next.hasRaisedCutoff = true;
            }
            next.filter = FilterModel::Classic;
            next.classic =
                ClassicLadder::coefficients(next.settings.cutoff, settings.resonance, ladderFeedbackScale);
            next.tinyLimit = ClassicLadder::tinyInputLimit(next.classic);
        }
    }
    else
    {
        next.filter = FilterModel::Multimode;
        // For example, 0.6 is above 0.5 and not above 0.75, so Bandpass; exactly 0.5 stays
        // Lowpass.
        next.multimodeOutput = filterType <= kMultimodeBandpassAbove   ? MultimodeOutput::Lowpass
                               : filterType <= kMultimodeHighpassAbove ? MultimodeOutput::Bandpass
                                                                       : MultimodeOutput::Highpass;
        next.multimode = MultimodeLadder::coefficients(settings.cutoff, settings.resonance);
        next.tinyLimit = MultimodeLadder::tinyInputLimit(next.multimode);
    }

    // A distortion setting of 0.5 gives a gain of 2.5.
    next.distortionGain = kDistortionGainRange * settings.distortion;
    next.crack = CrackRule::forThreshold(settings.crackThreshold);
    next.postQuantiser = QuantiserRule::forLevel(settings.quantization, kPostQuantiserSteps);
    next.invertsAfter = settings.postInversion > 0.5f;
    return next;
}
