#include "effect/CrusherEffect.h"

#include "editor/EditorBase.h"
#include "host/PluginModule.h"

#include <cstring>
#include <utility>

namespace
{
constexpr VstInt32 kUniqueId = 0x4678;
constexpr VstInt32 kVendorVersion = 1000;
constexpr const char* kEffectName = "Thrummelgrinder";
constexpr const char* kVendorName = "Vantorlyx";

// Stored cutoff values never go below this: the filters divide nothing by it, but a zero
// cutoff would freeze the multimode ladder.
constexpr float kCutoffMinimum = 0.001f;

constexpr float kDefaults[kNumWritableParams] = {
    1.0f, // kInputGain
    1.0f, // kPreQuantization
    1.0f, // kCutoff
    0.0f, // kResonance
    0.2f, // kDistortion: 5 x 0.2 is unity gain
    0.0f, // kCrackThreshold
    0.0f, // kNoiseLevel
    1.0f, // kQuantization
    0.0f, // kPreInversion
    0.0f, // kPostInversion
    1.0f, // kOutputGain
    0.0f, // kFilterType
};

// The read-only scale values answered for indices 12 to 14.
constexpr float kDistortionRangeValue = ChainSetup::kDistortionGainRange;
constexpr float kPreQuantStepsValue = ChainSetup::kPreQuantiserSteps;
constexpr float kQuantStepsValue = ChainSetup::kPostQuantiserSteps;

constexpr const char* kParamNames[kNumWritableParams] = {
    "Input Gain",  "PreQuantization", "Cutoff",        "Rezonance",      "Distortion",  "Crack Threshold",
    "Noise Level", "Quantization",    "Pre Inversion", "Post Inversion", "Output Gain", "Filter Type",
};

// The setting each writable parameter fills, by index: the one list of settings that reading
// them uses, checked below against the record that comparing them uses.
constexpr float SoundSettings::*kSettingOfParam[kNumWritableParams] = {
    &SoundSettings::inputGain,       // kInputGain
    &SoundSettings::preQuantization, // kPreQuantization
    &SoundSettings::cutoff,          // kCutoff
    &SoundSettings::resonance,       // kResonance
    &SoundSettings::distortion,      // kDistortion
    &SoundSettings::crackThreshold,  // kCrackThreshold
    &SoundSettings::noiseLevel,      // kNoiseLevel
    &SoundSettings::quantization,    // kQuantization
    &SoundSettings::preInversion,    // kPreInversion
    &SoundSettings::postInversion,   // kPostInversion
    &SoundSettings::outputGain,      // kOutputGain
    &SoundSettings::filterType,      // kFilterType
};

constexpr bool fillsEverySettingOnce()
{
    for (int i = 0; i < kNumWritableParams; ++i)
    {
        if (kSettingOfParam[i] == nullptr)
        {
            return false;
        }
        for (int j = 0; j < i; ++j)
        {
            if (kSettingOfParam[i] == kSettingOfParam[j])
            {
                return false;
            }
        }
    }
    return true;
}

// A parameter without its setting, a setting filled twice, or a setting in the record that no
// parameter fills (it would be compared but never read, and keep whatever it held) stops the build.
static_assert(fillsEverySettingOnce(), "every writable parameter fills a setting of its own");
static_assert(sizeof(SoundSettings) == kNumWritableParams * sizeof(float),
              "the settings record holds exactly one float per writable parameter");

// One relaxed load per parameter: a change from another thread takes effect at the next
// frame, never in the middle of one. Written out at compile time, one load and one store
// per parameter; inline, so that the frame loop keeps the settings in registers rather
// than calling out for a record in memory every frame.
template <std::size_t... index>
inline SoundSettings loadSettings(const std::atomic<float>* params, std::index_sequence<index...>)
{
    SoundSettings settings;
    ((settings.*kSettingOfParam[index] = params[index].load(std::memory_order_relaxed)), ...);
    return settings;
}

bool isWritable(VstInt32 index)
{
    return index >= 0 && index < kNumWritableParams;
}
} // namespace

CrusherEffect::CrusherEffect(audioMasterCallback audioMaster)
    : EffectBaseExt(audioMaster, kNumPrograms, kNumParams)
    , ladderFeedbackScale(4.0f)
    , chain(ladderFeedbackScale)
{
    for (int i = 0; i < kNumWritableParams; ++i)
    {
        params[i].store(kDefaults[i], std::memory_order_relaxed);
    }
    // The state lives inside the object, so it cannot fail to exist; it starts cleared so
    // that audio arriving before the host switches the effect on runs on defined state.
    resume();

    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kUniqueId);
    setCanMono(true);
    setCanReplacing(true);
    std::strcpy(programName, "Default");

    // The editor registers itself through attachEditor. Without it the instance is not
    // offered to the host at all.
    if (!createEditor(this))
    {
        setOutOfMemory();
    }
}

CrusherEffect::~CrusherEffect() = default;

void CrusherEffect::setParameter(VstInt32 index, float value)
{
    if (isWritable(index))
    {
        if (index == kCutoff && value < kCutoffMinimum)
        {
            value = kCutoffMinimum;
        }
        params[index].store(value, std::memory_order_relaxed);
    }
    if (editor)
    {
        editor->parameterChanged(index, value);
    }
}

float CrusherEffect::getParameter(VstInt32 index)
{
    if (isWritable(index))
    {
        return params[index].load(std::memory_order_relaxed);
    }
    switch (index)
    {
    case kDistortionRange:
        return kDistortionRangeValue;
    case kPreQuantSteps:
        return kPreQuantStepsValue;
    case kQuantSteps:
        return kQuantStepsValue;
    default:
        return 0.0f;
    }
}

inline SoundSettings CrusherEffect::currentSettings() const
{
    return loadSettings(params, std::make_index_sequence<kNumWritableParams>());
}

// Called on the audio thread: no lock, no allocation, no system call per frame. Every frame
// reads the parameters afresh (the chain reuses what it derived from them for as long as
// they keep their bits). The thread's noise generator is copied into a local for the block
// and written back at the end.
template <bool addsToOutput>
void CrusherEffect::runChain(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (sampleFrames <= 0)
    {
        return;
    }
    const StereoBuffers buffers{inputs[0], inputs[1], outputs[0], outputs[1]};
    NoiseGenerator& threadNoise = NoiseGenerator::forThisThread();
    NoiseGenerator noise = threadNoise;
    auto readSettings = [this] { return currentSettings(); };
    // The classic ladder's cutoff floor persists in the parameter itself.
    auto raiseCutoff = [this](float cutoff) { params[kCutoff].store(cutoff, std::memory_order_relaxed); };
    chain.process<addsToOutput>(buffers, sampleFrames, readSettings, raiseCutoff, noise);
    threadNoise = noise;
}

void CrusherEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    runChain<true>(inputs, outputs, sampleFrames);
}

void CrusherEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    runChain<false>(inputs, outputs, sampleFrames);
}

void CrusherEffect::setProgramName(char* name)
{
    // Names longer than the buffer are cut; the host's text need not be terminated within
    // the first 32 bytes.
    std::strncpy(programName, name, kProgramNameLength);
    programName[kProgramNameLength] = 0;
}

void CrusherEffect::getProgramName(char* name)
{
    std::strcpy(name, programName);
}

void CrusherEffect::getParamLabel(VstInt32, char* label)
{
    std::strcpy(label, "dB");
}

void CrusherEffect::getParamDisplay(VstInt32 index, char* text)
{
    dbToText(getParameter(index), text);
}

void CrusherEffect::getParamName(VstInt32 index, char* text)
{
    // Other indices leave the host's buffer exactly as it was.
    if (isWritable(index))
    {
        std::strcpy(text, kParamNames[index]);
    }
}

void CrusherEffect::resume()
{
    chain.reset();
}

VstInt32 CrusherEffect::getPlugCategory()
{
    return kPlugCategEffect;
}

bool CrusherEffect::getEffectName(char* text)
{
    std::strcpy(text, kEffectName);
    return true;
}

bool CrusherEffect::getVendorString(char* text)
{
    std::strcpy(text, kVendorName);
    return true;
}

bool CrusherEffect::getProductString(char* text)
{
    std::strcpy(text, kEffectName);
    return true;
}

VstInt32 CrusherEffect::getVendorVersion()
{
    return kVendorVersion;
}
