/*
 * Builds and runs the instances a render needs. The constructor opens one instance and checks that
 * it can render. It adds further instances for a one-output plug-in, then checks the program and
 * resolves every setting against the first instance before applying them to all. Last, it
 * allocates a float buffer per pin of each instance, with pointer arrays into them. process copies
 * or mixes the caller's channels into those input buffers, runs each instance on its own pointer
 * arrays, and copies the first outputs out. The pointers stay valid only while those float buffers
 * are never resized.
 */
#include "tools/thrummel/PluginRack.h"

#include "tools/thrummel/ParameterLookup.h"
#include "tools/thrummel/ToolError.h"

#include <algorithm>
#include <utility>

PluginRack::PluginRack(const std::string& path, const HostSettings& settings, int sourceChannels,
                       const std::optional<int>& program,
                       const std::vector<ParameterSetting>& settingsToApply)
    : sourceChannelCount(sourceChannels)
{
    instances.push_back(std::make_unique<HostedPlugin>(path, settings));
    HostedPlugin& first = *instances.front();
    const std::string fault = first.renderFault();
    if (!fault.empty())
    {
        throw ToolError(ExitCode::kPlugin, "plug-in " + path + " " + fault);
    }
    // The first instance decides the layout. A one-output plug-in on a stereo sound gives two
    // instances and two output channels, and on a mono sound one of each; any other plug-in always
    // gives two output channels.
    const bool isMono = first.numOutputs() == 1;
    outputs = isMono ? sourceChannels : 2;
    // Starts at 1 because the first instance already exists; for a mono sound no extra instance is
    // made.
    for (int channel = 1; isMono && channel < sourceChannels; ++channel)
    {
        instances.push_back(std::make_unique<HostedPlugin>(path, settings));
    }

    // Only the first instance's program count is checked. With 8 programs, 0 to 7 pass and 8 is
    // refused.
    if (program && *program >= first.numPrograms())
    {
        throw ToolError(ExitCode::kParameter, "program " + std::to_string(*program) +
                                                  " is out of range; the plug-in has " +
                                                  std::to_string(first.numPrograms()) + " programs");
    }
    // Every name is resolved before anything is set, so that a bad one leaves no instance
    // half set.
    std::vector<std::pair<int, float>> resolved;
    for (const ParameterSetting& setting : settingsToApply)
    {
        // Indices come from the first instance only and are reused for every instance, since all
        // are opened from the same path.
        resolved.emplace_back(findParameter(first, setting.name), setting.value);
    }
    for (auto& instance : instances)
    {
        // The program goes in before the settings, so the requested values are applied on top of
        // it rather than being overwritten by a later program change.
        if (program)
        {
            instance->setProgram(*program);
        }
        for (std::size_t i = 0; i < resolved.size(); ++i)
        {
            const auto [index, value] = resolved[i];
            // Read before setting so the check below can tell whether the value moved. A read-out
            // at 0.3 asked for 0.8 that stays at 0.3 is refused, but asking for the value it
            // already has is not.
            const float before = instance->parameter(index);
            instance->setParameter(index, value);
            // A parameter the plug-in reports as not for hosts to change, which then did not
            // move, is one of its read-outs (a meter, say): setting it would silently do nothing.
            if (instance->parameter(index) == before && before != value && !instance->canBeAutomated(index))
            {
                throw ToolError(ExitCode::kParameter,
                                "parameter \"" + settingsToApply[i].name + "\" (" +
                                    instance->paramName(index) + ", index " + std::to_string(index) +
                                    ") is read-only: the plug-in does not let a host change it");
            }
        }
    }

    // Every pin buffer holds exactly one block, so process must never be given more frames than
    // settings.blockSize.
    const auto block = static_cast<std::size_t>(settings.blockSize);
    for (auto& instance : instances)
    {
        inputBuffers.emplace_back(static_cast<std::size_t>(instance->numInputs()), std::vector<float>(block));
        outputBuffers.emplace_back(static_cast<std::size_t>(instance->numOutputs()),
                                   std::vector<float>(block));
        // One pointer array per instance, parallel to its buffers; these are what the instance's
        // process receives.
        inputPointers.emplace_back();
        outputPointers.emplace_back();
        for (auto& buffer : inputBuffers.back())
        {
            inputPointers.back().push_back(buffer.data());
        }
        for (auto& buffer : outputBuffers.back())
        {
            outputPointers.back().push_back(buffer.data());
        }
    }
}

// Yields 0 when no instance reports a tail.
long PluginRack::tailFrames()
{
    long longest = 0;
    for (auto& instance : instances)
    {
        longest = std::max(longest, instance->tailFrames());
    }
    return longest;
}

std::string PluginRack::effectName()
{
    // All instances are the same plug-in, so the first one's name stands for the rack.
    return instances.front()->identity().effectName;
}

void PluginRack::switchOn()
{
    for (auto& instance : instances)
    {
        instance->switchOn();
    }
}

void PluginRack::switchOff()
{
    for (auto& instance : instances)
    {
        instance->switchOff();
    }
}

void PluginRack::process(const float* const* source, float* const* destination, int frames)
{
    const auto count = static_cast<std::size_t>(frames);
    // Recomputed from the first instance by the same test as in the constructor, so routing
    // matches how the instances were made.
    const bool isMono = instances.front()->numOutputs() == 1;
    for (std::size_t which = 0; which < instances.size(); ++which)
    {
        auto& pins = inputBuffers[which];
        for (std::size_t pin = 0; pin < pins.size(); ++pin)
        {
            float* buffer = pins[pin].data();
            // Routing by example: a mono instance takes source[which] on pin 0. A stereo sound
            // into a one-input plug-in is averaged. A mono sound into a two-input plug-in copies
            // source[0] to both pins through the min below. Source channels past the second never
            // reach a multi-output plug-in.
            if (pin >= 2 || (isMono && pin >= 1))
            {
                // Silence, written afresh each block in case the plug-in wrote into its inputs.
                std::fill_n(buffer, count, 0.0f);
            }
            else if (isMono)
            {
                std::copy_n(source[which], count, buffer);
            }
            else if (pins.size() == 1 && sourceChannelCount == 2)
            {
                for (std::size_t n = 0; n < count; ++n)
                {
                    buffer[n] = 0.5f * (source[0][n] + source[1][n]);
                }
            }
            else
            {
                std::copy_n(
                    source[std::min<std::size_t>(pin, static_cast<std::size_t>(sourceChannelCount - 1))],
                    count, buffer);
            }
        }
        // Each instance writes only into its own output buffers, never into destination directly.
        instances[which]->process(inputPointers[which].data(), outputPointers[which].data(), frames);
        if (isMono)
        {
            // A mono instance's output becomes the channel it was fed; its other outputs, if any,
            // are dropped.
            std::copy_n(outputBuffers[which][0].data(), count, destination[which]);
        }
        else
        {
            // Only the first two outputs are copied, so a plug-in with more outputs has the rest
            // dropped.
            for (std::size_t channel = 0; channel < 2; ++channel)
            {
                std::copy_n(outputBuffers[which][channel].data(), count, destination[channel]);
            }
        }
    }
}
