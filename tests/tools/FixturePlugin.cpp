// A minimal plug-in library for the host's tests. One source builds several libraries, each
// chosen by a definition: working effects of the shapes a host meets, and variants that are
// wrong in one way.
//
//   gain          2 in, 2 out: output = input × "Gain", inverted when "Polarity" is above
//                 0.5; processes only through the accumulating entry, which exercises the
//                 host's zeroing of the outputs.
//   vstpluginmain the gain effect exporting only "VSTPluginMain", processing in place; its
//                 three programs set the gain to 1, 1/2 and 1/4, and it reports a tail of
//                 kTailFrames.
//   mono          1 in, 1 out: y[n] = Gain × x[n] + x[n-1] / 2, the memory per instance, so
//                 that one instance shared by two channels shows; "Level" is a read-out the
//                 host cannot change.
//   sidechain     4 in, 2 out: output = main input × Gain + side-chain input, so that any
//                 sound on the side chain shows.
//   instrument    0 in, 2 out, flagged as an instrument.
//   nomain, noinstance: a library without an entry point, and one whose entry answers null.

#include "host/VstAbi.h"

#include <cstring>

namespace
{
constexpr VstIntPtr kTailFrames = 1000;

struct Instance
{
    AEffect record{};
    float gain = 1.0f;
    float polarity = 0.0f;
    float previous[2] = {}; // the mono effect's memory
};

Instance* instanceOf(AEffect* effect)
{
    return static_cast<Instance*>(effect->object);
}

VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
#if defined(THR_FIXTURE_MONO)
    static const char* const kNames[] = {"Gain", "Level"};
#else
    static const char* const kNames[] = {"Gain", "Polarity"};
#endif
    switch (opcode)
    {
    case effClose:
        delete instanceOf(effect);
        return 1;
    case effGetParamName:
        if (index >= 0 && index < 2)
        {
            std::strcpy(static_cast<char*>(ptr), kNames[index]);
        }
        return 0;
    case effGetEffectName:
        std::strcpy(static_cast<char*>(ptr), "Fixture");
        return 1;
    case effGetPlugCategory:
#if defined(THR_FIXTURE_INSTRUMENT)
        return kPlugCategSynth;
#else
        return kPlugCategEffect;
#endif
#if defined(THR_FIXTURE_VSTPLUGINMAIN)
    case effSetProgram:
    {
        static const float kProgramGains[] = {1.0f, 0.5f, 0.25f};
        if (value >= 0 && value < 3)
        {
            instanceOf(effect)->gain = kProgramGains[value];
        }
        return 0;
    }
    case effGetTailSize:
        return kTailFrames;
#endif
#if defined(THR_FIXTURE_MONO)
    case effCanBeAutomated:
        return index == 0 ? 1 : 0;
#endif
    default:
        (void)value;
        return 0;
    }
}

void setParameter(AEffect* effect, VstInt32 index, float value)
{
    if (index == 0)
    {
        instanceOf(effect)->gain = value;
    }
#if !defined(THR_FIXTURE_MONO)
    else if (index == 1)
    {
        instanceOf(effect)->polarity = value;
    }
#endif
}

float getParameter(AEffect* effect, VstInt32 index)
{
    return index == 0 ? instanceOf(effect)->gain : index == 1 ? instanceOf(effect)->polarity : 0.0f;
}

// The gain effect; adds to the outputs when isAccumulating, replaces them otherwise.
void processGain(AEffect* effect, float** inputs, float** outputs, VstInt32 frames, bool isAccumulating)
{
    const Instance& instance = *instanceOf(effect);
    for (int channel = 0; channel < 2; ++channel)
    {
        for (VstInt32 i = 0; i < frames; ++i)
        {
            float sample = inputs[channel][i] * instance.gain;
#if defined(THR_FIXTURE_SIDECHAIN)
            sample += inputs[channel + 2][i];
#endif
            if (instance.polarity > 0.5f)
            {
                sample = -sample;
            }
            outputs[channel][i] = isAccumulating ? outputs[channel][i] + sample : sample;
        }
    }
}

void processAdding(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    processGain(effect, inputs, outputs, frames, true);
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
#if defined(THR_FIXTURE_MONO)
    Instance& instance = *instanceOf(effect);
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float input = inputs[0][i];
        outputs[0][i] = instance.gain * input + 0.5f * instance.previous[0];
        instance.previous[0] = input;
    }
#else
    processGain(effect, inputs, outputs, frames, false);
#endif
}

[[maybe_unused]] AEffect* makeInstance()
{
    auto* instance = new Instance;
    AEffect& record = instance->record;
    record.magic = kEffectMagic;
    record.object = instance;
    record.dispatcher = dispatcher;
    record.process = processAdding;
    // Offered to hosts only with the flag below: the gain effect is reached through process.
    record.processReplacing = processReplacing;
    record.setParameter = setParameter;
    record.getParameter = getParameter;
    record.numPrograms = 1;
    record.numParams = 2;
    record.numInputs = 2;
    record.numOutputs = 2;
    record.uniqueID = 0x46697874;
    record.version = 1;
#if defined(THR_FIXTURE_VSTPLUGINMAIN) || defined(THR_FIXTURE_MONO) || defined(THR_FIXTURE_SIDECHAIN)
    record.flags = effFlagsCanReplacing;
#endif
#if defined(THR_FIXTURE_VSTPLUGINMAIN)
    record.numPrograms = 3;
#endif
#if defined(THR_FIXTURE_MONO)
    record.numInputs = 1;
    record.numOutputs = 1;
#endif
#if defined(THR_FIXTURE_SIDECHAIN)
    record.numInputs = 4;
#endif
#if defined(THR_FIXTURE_INSTRUMENT)
    record.numInputs = 0;
    record.flags = effFlagsIsSynth;
#endif
    return &record;
}

AEffect* entry(audioMasterCallback audioMaster)
{
#if defined(THR_FIXTURE_NOINSTANCE)
    (void)audioMaster;
    return nullptr;
#else
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
    {
        return nullptr;
    }
    return makeInstance();
#endif
}
} // namespace

#if defined(THR_FIXTURE_NOMAIN)
// A library with an entry of another name: not a plug-in.
extern "C" __attribute__((visibility("default"))) AEffect* notMain(audioMasterCallback audioMaster)
{
    return entry(audioMaster);
}
#elif defined(THR_FIXTURE_VSTPLUGINMAIN)
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    return entry(audioMaster);
}
#else
extern "C" __attribute__((visibility("default"))) AEffect*
fixtureMain(audioMasterCallback audioMaster) __asm__("main");

AEffect* fixtureMain(audioMasterCallback audioMaster)
{
    return entry(audioMaster);
}
#endif
