#pragma once

#include <vector>

// Samples held one vector per channel, all of the same length.
struct AudioData
{
    double sampleRate = 44100.0;
    std::vector<std::vector<float>> channels;

    std::size_t frameCount() const { return channels.empty() ? 0 : channels.front().size(); }
};

// A stereo drum loop made in code, so that a render works with no audio file at hand: kick,
// snare and hi-hats, four bars of 4/4 at 120 BPM (eight seconds). The same sample rate
// always gives the same samples.
AudioData synthesiseDrumLoop(double sampleRate);
