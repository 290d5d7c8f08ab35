/*
 * Hosts one VST 2 plug-in instance. The constructor loads the library, calls its entry point with
 * the static callback, opens the instance and sends it the sample rate and block size; the other
 * members wrap the instance's dispatcher and function pointers. Requests the plug-in makes of the
 * host arrive at callback. callback finds the owning HostedPlugin in a global list of live hosts,
 * or takes the one under construction, and lets answer reply from that host's settings.
 * closeEffect, run by the destructor or by a constructor that fails after registering, switches
 * the instance off before effClose and removes the host from the list.
 */
#include "tools/thrummel/HostedPlugin.h"

#include "tools/thrummel/ToolError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The interface version thrummel speaks, answered to audioMasterVersion.
constexpr VstIntPtr kHostVersion = 2400;
constexpr VstInt32 kLanguageEnglish = 1;
// Answered to audioMasterGetCurrentProcessLevel: thrummel renders offline.
constexpr VstIntPtr kProcessLevelOffline = 4;
// The identity given back to the plug-in's vendor, product and vendor-version queries.
constexpr const char* kHostVendor = "Vantorlyx";
constexpr const char* kHostProduct = "thrummel";
constexpr VstIntPtr kHostVendorVersion = 1000;
// Plug-ins write names into the host's buffer; many write more than the customary 8 or 64
// characters, so the buffer is generous and zeroed.
constexpr std::size_t kTextBufferSize = 512;

// Every HostedPlugin alive, for the callback to find by record; changed only on the thread
// that creates and destroys them, never while one processes.
std::vector<HostedPlugin*> gLivePlugins;
// The one whose entry point is running: its record is not known until the entry returns,
// but plug-ins call back from inside it.
HostedPlugin* gOpeningPlugin = nullptr;
// The longest tail believed: a plug-in reporting more (a sign of a garbage answer) gets none.
constexpr long long kLongestTailFrames = 3600LL * 768000;

// Host strings fit the interface's 64-byte buffers.
constexpr std::size_t kHostStringSize = 64;

// Copies at most 63 characters and always writes a terminator in the 64th byte. Returns 1 to say
// the string was given, or 0 for a null buffer.
VstIntPtr copyText(void* destination, const char* text)
{
    if (!destination)
    {
        return 0;
    }
    const std::size_t capacity = kHostStringSize;
    std::strncpy(static_cast<char*>(destination), text, capacity - 1);
    static_cast<char*>(destination)[capacity - 1] = '\0';
    return 1;
}
} // namespace

HostedPlugin::HostedPlugin(const std::string& path, const HostSettings& newSettings)
    : library(path)
    , settings(newSettings)
{
    if (!library.isLoaded())
    {
        throw ToolError(ExitCode::kPlugin, "cannot load plug-in " + path + ": " + library.errorText());
    }
    const PluginEntryProc entry = library.entry();
    if (!entry)
    {
        throw ToolError(ExitCode::kPlugin, "plug-in " + path +
                                               " exports no function \"VSTPluginMain\" or \"main\": "
                                               "not a VST 2 library");
    }
    const std::string entryName = library.entryName();

    // Set only around the entry call. A callback made during that call, before effect is known,
    // falls back to this object in callback.
    gOpeningPlugin = this;
    effect = entry(&HostedPlugin::callback);
    gOpeningPlugin = nullptr;
    if (!effect)
    {
        throw ToolError(ExitCode::kPlugin, "plug-in " + path + ": " + entryName + " answered no instance");
    }
    if (effect->magic != kEffectMagic)
    {
        // Not a record we can trust with any request, not even effClose.
        effect = nullptr;
        throw ToolError(ExitCode::kPlugin,
                        "plug-in " + path + ": " + entryName + " answered a record without the VST 2 magic");
    }
    // Registered before any dispatch, so later callbacks find this host by its record.
    gLivePlugins.push_back(this);
    if (effect->numInputs < 0 || effect->numOutputs < 0 || effect->numParams < 0 || effect->numPrograms < 0)
    {
        // A constructor that throws gets no destructor call, so the instance is closed and
        // unlisted here by hand.
        closeEffect();
        throw ToolError(ExitCode::kPlugin, "plug-in " + path +
                                               " reports negative counts of pins, "
                                               "parameters or programs");
    }

    // effOpen comes first, then the rate and block size at which the plug-in will be asked to
    // process.
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(settings.sampleRate));
    dispatch(effSetBlockSize, 0, settings.blockSize);
}

std::string HostedPlugin::renderFault()
{
    // Either the synth flag or the synth category marks an instrument. An empty result means the
    // plug-in can be rendered through.
    const VstInt32 category = static_cast<VstInt32>(dispatch(effGetPlugCategory));
    if ((effect->flags & effFlagsIsSynth) != 0 || category == kPlugCategSynth)
    {
        return "is an instrument, not an effect: it takes no audio to render through (params lists it)";
    }
    if (effect->numInputs < 1)
    {
        return "has no audio input: there is nothing to render through it (params lists it)";
    }
    if (effect->numOutputs < 1)
    {
        return "has no audio output: it cannot render (params lists it)";
    }
    return {};
}

bool HostedPlugin::canBeAutomated(int index)
{
    return dispatch(effCanBeAutomated, index) != 0;
}

void HostedPlugin::setProgram(int program)
{
    dispatch(effSetProgram, 0, program);
}

long HostedPlugin::tailFrames()
{
    // 0 means the plug-in does not say, 1 that it has no tail.
    const VstIntPtr frames = dispatch(effGetTailSize);
    // Example: an answer of 44100 is returned as it is. An answer of 0, 1, a negative number, or
    // more than 3600 seconds at 768000 Hz gives 0.
    return frames > 1 && static_cast<long long>(frames) <= kLongestTailFrames ? static_cast<long>(frames) : 0;
}

HostedPlugin::~HostedPlugin()
{
    closeEffect();
}

void HostedPlugin::closeEffect()
{
    if (effect)
    {
        // The instance is switched off before it is closed, so effClose never meets an instance
        // that is still on.
        switchOff();
        // The record belongs to the instance, which effClose destroys.
        dispatch(effClose);
        effect = nullptr;
    }
    // Runs even when effect is already null, so a second call sends nothing and leaves the list
    // unchanged.
    gLivePlugins.erase(std::remove(gLivePlugins.begin(), gLivePlugins.end(), this), gLivePlugins.end());
}

VstIntPtr HostedPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Dereferences effect without a check, so every wrapper must be called only while an instance
    // is held, between construction and closeEffect.
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::string HostedPlugin::text(VstInt32 opcode, VstInt32 index)
{
    // The buffer is zeroed, and its last byte is forced to zero afterwards, so the result ends at
    // a terminator even if the plug-in fills all 512 bytes.
    char buffer[kTextBufferSize] = {};
    dispatch(opcode, index, 0, buffer);
    buffer[kTextBufferSize - 1] = '\0';
    return buffer;
}

PluginIdentity HostedPlugin::identity()
{
    PluginIdentity result;
    result.effectName = text(effGetEffectName);
    result.vendor = text(effGetVendorString);
    result.product = text(effGetProductString);
    result.vendorVersion = static_cast<VstInt32>(dispatch(effGetVendorVersion));
    result.category = static_cast<VstInt32>(dispatch(effGetPlugCategory));
    result.uniqueId = effect->uniqueID;
    result.version = effect->version;
    result.numInputs = effect->numInputs;
    result.numOutputs = effect->numOutputs;
    result.flags = effect->flags;
    result.numPrograms = effect->numPrograms;
    result.numParams = effect->numParams;
    result.programName = text(effGetProgramName);
    return result;
}

std::string HostedPlugin::paramName(int index)
{
    return text(effGetParamName, index);
}

std::string HostedPlugin::paramDisplay(int index)
{
    return text(effGetParamDisplay, index);
}

std::string HostedPlugin::paramLabel(int index)
{
    return text(effGetParamLabel, index);
}

float HostedPlugin::parameter(int index)
{
    return effect->getParameter(effect, index);
}

void HostedPlugin::setParameter(int index, float value)
{
    effect->setParameter(effect, index, value);
}

void HostedPlugin::switchOn()
{
    // isOn keeps effMainsChanged from being sent twice in a row with the same value; switchOff
    // relies on the same flag.
    if (!isOn)
    {
        dispatch(effMainsChanged, 0, 1);
        isOn = true;
    }
}

void HostedPlugin::switchOff()
{
    if (isOn)
    {
        dispatch(effMainsChanged, 0, 0);
        isOn = false;
    }
}

void HostedPlugin::process(float** inputs, float** outputs, int frames)
{
    // processReplacing is used only when the plug-in both sets the flag and supplies the pointer;
    // otherwise the older accumulating entry is called.
    if ((effect->flags & effFlagsCanReplacing) != 0 && effect->processReplacing)
    {
        effect->processReplacing(effect, inputs, outputs, frames);
        return;
    }
    // The accumulating entry adds to what the outputs hold.
    for (int channel = 0; channel < effect->numOutputs; ++channel)
    {
        // outputs must hold numOutputs channels of at least frames floats each, or this write
        // overruns.
        std::memset(outputs[channel], 0, sizeof(float) * static_cast<std::size_t>(frames));
    }
    effect->process(effect, inputs, outputs, frames);
}

VstIntPtr HostedPlugin::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt)
{
    // Answered before any lookup, so the version is given even when no host can be found.
    if (opcode == audioMasterVersion)
    {
        return kHostVersion;
    }
    HostedPlugin* host = gOpeningPlugin;
    // A live host whose record matches replaces gOpeningPlugin. With neither, the request is
    // answered 0.
    for (HostedPlugin* live : gLivePlugins)
    {
        if (live->effect == effect)
        {
            host = live;
        }
    }
    if (!host)
    {
        return 0;
    }
    return host->answer(opcode, index, value, ptr, opt);
}

VstIntPtr HostedPlugin::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case audioMasterAutomate:
        if (settings.isVerbose)
        {
            std::fprintf(stderr, "thrummel: plug-in automates parameter %d to %g\n", static_cast<int>(index),
                         static_cast<double>(opt));
        }
        return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        if (settings.isVerbose)
        {
            std::fprintf(stderr, "thrummel: plug-in %s editing parameter %d\n",
                         opcode == audioMasterBeginEdit ? "begins" : "ends", static_cast<int>(index));
        }
        return 1;
    case audioMasterCurrentId:
        // effect here is the member record of the host that was found, not the callback's
        // argument.
        return effect ? effect->uniqueID : 0;
    case audioMasterPinConnected:
        // 0 means connected: every pin gets a buffer, the extra inputs silence.
        if (!effect)
        {
            return 0;
        }
        // value selects the direction, 0 for inputs. Example: with two inputs, input pin 1 answers
        // 0 (connected) and input pin 2 answers 1.
        return (value == 0 ? index < effect->numInputs : index < effect->numOutputs) ? 0 : 1;
    case audioMasterGetSampleRate:
        // The rate is truncated to a whole number: 44100.5 Hz is answered as 44100.
        return static_cast<VstIntPtr>(settings.sampleRate);
    case audioMasterGetBlockSize:
        return settings.blockSize;
    case audioMasterGetCurrentProcessLevel:
        return kProcessLevelOffline;
    case audioMasterGetLanguage:
        return kLanguageEnglish;
    case audioMasterGetVendorString:
        return copyText(ptr, kHostVendor);
    case audioMasterGetProductString:
        return copyText(ptr, kHostProduct);
    case audioMasterGetVendorVersion:
        return kHostVendorVersion;
    case audioMasterIdle:
    case audioMasterUpdateDisplay:
    case audioMasterIOChanged:
    case audioMasterGetTime: // no transport: a null time record
    case audioMasterCanDo:   // thrummel offers none of the optional capabilities
    default:
        // Every request not handled above is answered 0; only audioMasterIdle goes unlogged.
        if (settings.isVerbose && opcode != audioMasterIdle)
        {
            std::fprintf(stderr, "thrummel: plug-in request %d (index %d, value %lld) answered 0\n",
                         static_cast<int>(opcode), static_cast<int>(index), static_cast<long long>(value));
        }
        (void)opt;
        return 0;
    }
}
