#pragma once

#include "tools/thrummel/Arguments.h"
#include "tools/thrummel/HostedPlugin.h"

#include <memory>
#include <string>
#include <vector>

// The instances of one plug-in that a render runs, and how the sound's channels reach their
// pins. A plug-in with two or more outputs runs once: a mono sound feeds its first two
// inputs, a stereo sound feeding a one-input plug-in is mixed down, and the first two outputs
// are the result. A plug-in with one output (a mono effect) runs once per channel, an
// instance each, so that no state passes between channels. Inputs beyond the first two (a
// side chain, say) get silence, and outputs beyond the first two are dropped.
class PluginRack
{
public:
    // Opens the instances and applies the program and the settings to each. Throws
    // ToolError: kPlugin when the plug-in cannot render, kParameter for a setting or program
    // it does not have or will not take.
    PluginRack(const std::string& path, const HostSettings& settings, int sourceChannels,
               const std::optional<int>& program, const std::vector<ParameterSetting>& settingsToApply);

    int outputChannels() const { return outputs; }
    // The longest tail any instance reports, in frames.
    long tailFrames();
    std::string effectName();

    void switchOn();
    void switchOff();
    // frames up to the block size given in the settings. source holds the sound's channels,
    // destination outputChannels() buffers.
    void process(const float* const* source, float* const* destination, int frames);

private:
    std::vector<std::unique_ptr<HostedPlugin>> instances;
    int sourceChannelCount;
    int outputs = 2;
    // Per instance, a buffer for each of its pins.
    std::vector<std::vector<std::vector<float>>> inputBuffers;
    std::vector<std::vector<std::vector<float>>> outputBuffers;
    std::vector<std::vector<float*>> inputPointers;
    std::vector<std::vector<float*>> outputPointers;
};
