#include "effect/SoundChain.h"

void SoundChain::reset()
{
    channels[0] = FilterState();
    channels[1] = FilterState();
}

bool SoundChain::prepare(SoundSettings& settings)
{
    if (isPrepared && settings.hasSameBits(setup.settings))
    {
        return false;
    }
    setup = ChainSetup::forSettings(settings, ladderFeedbackScale);
    isPrepared = true;
    settings = setup.settings;
    return setup.hasRaisedCutoff;
}
