#pragma once

#include "effect/SoundSettings.h"

// The effect's default settings: unity gains, both quantisers and the crack off, no noise,
// the classic ladder fully open.
inline SoundSettings defaultSettings()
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
