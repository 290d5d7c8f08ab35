// EffectBaseExt's wrappers of the host services: what reaches the host. One request each,
// answered 0, false or null when there is no host.
#include "host/EffectBaseExt.h"

// The MIDI filter travels in value, with index 0.
VstInt32 EffectBaseExt::wantMidi(VstInt32 filter)
{
    return static_cast<VstInt32>(callHost(audioMasterWantMidi, 0, filter));
}

void* EffectBaseExt::getTimeInfo(VstInt32 filter)
{
    // The host's pointer-sized answer is read back as a pointer, so 0 gives null.
    return reinterpret_cast<void*>(callHost(audioMasterGetTime, 0, filter));
}

VstInt32 EffectBaseExt::tempoAt(VstInt32 position)
{
    return static_cast<VstInt32>(callHost(audioMasterTempoAt, 0, position));
}

VstInt32 EffectBaseExt::getNumAutomatableParameters()
{
    return static_cast<VstInt32>(callHost(audioMasterGetNumAutomatableParameters));
}

VstInt32 EffectBaseExt::getParameterQuantization()
{
    return static_cast<VstInt32>(callHost(audioMasterGetParameterQuantization));
}

bool EffectBaseExt::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool EffectBaseExt::needIdle()
{
    return callHost(audioMasterNeedIdle) != 0;
}

bool EffectBaseExt::sizeWindow(VstInt32 width, VstInt32 height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

float EffectBaseExt::fetchSampleRate()
{
    // The answer is an integer, so a rate such as 44100 becomes 44100.0f, and a fractional rate
    // cannot arrive this way.
    const VstIntPtr answer = callHost(audioMasterGetSampleRate);
    // An answer of 0, as when there is no host, or a negative answer leaves the stored rate
    // untouched rather than zeroing it.
    if (answer > 0)
    {
        sampleRate = static_cast<float>(answer);
    }
    return sampleRate;
}

VstInt32 EffectBaseExt::fetchBlockSize()
{
    const VstIntPtr answer = callHost(audioMasterGetBlockSize);
    // As with the sample rate, only a positive answer replaces blockSize, so a missing host keeps
    // the last size.
    if (answer > 0)
    {
        blockSize = static_cast<VstInt32>(answer);
    }
    return blockSize;
}

VstInt32 EffectBaseExt::getInputLatency()
{
    return static_cast<VstInt32>(callHost(audioMasterGetInputLatency));
}

VstInt32 EffectBaseExt::getOutputLatency()
{
    return static_cast<VstInt32>(callHost(audioMasterGetOutputLatency));
}

AEffect* EffectBaseExt::getPreviousPlug(VstInt32)
{
    return reinterpret_cast<AEffect*>(callHost(audioMasterGetPreviousPlug));
}

AEffect* EffectBaseExt::getNextPlug(VstInt32)
{
    return reinterpret_cast<AEffect*>(callHost(audioMasterGetNextPlug));
}

VstInt32 EffectBaseExt::willReplaceOrAccumulate()
{
    return static_cast<VstInt32>(callHost(audioMasterWillReplaceOrAccumulate));
}

VstInt32 EffectBaseExt::getCurrentProcessLevel()
{
    return static_cast<VstInt32>(callHost(audioMasterGetCurrentProcessLevel));
}

VstInt32 EffectBaseExt::getAutomationState()
{
    return static_cast<VstInt32>(callHost(audioMasterGetAutomationState));
}

bool EffectBaseExt::offlineRead(void* task, VstInt32 option, bool readSource)
{
    // readSource goes as index 1 or 0, option as value and task as ptr.
    return callHost(audioMasterOfflineRead, readSource ? 1 : 0, option, task) != 0;
}

bool EffectBaseExt::offlineWrite(void* task, VstInt32 option)
{
    return callHost(audioMasterOfflineWrite, 0, option, task) != 0;
}

bool EffectBaseExt::offlineStart(void* files, VstInt32 count, VstInt32 newCount)
{
    // newCount goes in index and count in value, the reverse of the parameter order.
    return callHost(audioMasterOfflineStart, newCount, count, files) != 0;
}

bool EffectBaseExt::offlineGetCurrentPass()
{
    return callHost(audioMasterOfflineGetCurrentPass) != 0;
}

bool EffectBaseExt::offlineGetCurrentMetaPass()
{
    return callHost(audioMasterOfflineGetCurrentMetaPass) != 0;
}

VstIntPtr EffectBaseExt::setOutputSampleRate(float rate)
{
    // The rate travels in opt, the callback's only float slot.
    return callHost(audioMasterSetOutputSampleRate, 0, 0, nullptr, rate);
}

VstSpeakerArrangement* EffectBaseExt::getHostInputArrangement()
{
    // The input arrangement uses request 49 and the output arrangement request 31.
    return reinterpret_cast<VstSpeakerArrangement*>(callHost(audioMasterGetInputSpeakerArrangement));
}

VstSpeakerArrangement* EffectBaseExt::getHostOutputArrangement()
{
    return reinterpret_cast<VstSpeakerArrangement*>(callHost(audioMasterGetSpeakerArrangement));
}

bool EffectBaseExt::getHostVendorString(char* text)
{
    // The host writes into text; the bool only reports whether it answered nonzero.
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool EffectBaseExt::getHostProductString(char* text)
{
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 EffectBaseExt::getHostVendorVersion()
{
    return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

VstIntPtr EffectBaseExt::hostVendorSpecific(VstInt32 a, VstIntPtr b, void* p, float f)
{
    // The four arguments go through unchanged as index, value, ptr and opt, and the host's raw
    // answer comes back.
    return callHost(audioMasterVendorSpecific, a, b, p, f);
}

bool EffectBaseExt::canHostDo(char* text)
{
    return callHost(audioMasterCanDo, 0, 0, text) != 0;
}

VstInt32 EffectBaseExt::getHostLanguage()
{
    return static_cast<VstInt32>(callHost(audioMasterGetLanguage));
}

void* EffectBaseExt::openHostWindow(void* window)
{
    // The window record travels in ptr, and the host's answer is read back as a pointer.
    return reinterpret_cast<void*>(callHost(audioMasterOpenWindow, 0, 0, window));
}

bool EffectBaseExt::closeHostWindow(void* window)
{
    return callHost(audioMasterCloseWindow, 0, 0, window) != 0;
}

void* EffectBaseExt::getDirectory()
{
    return reinterpret_cast<void*>(callHost(audioMasterGetDirectory));
}

bool EffectBaseExt::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool EffectBaseExt::beginEdit(VstInt32 index)
{
    // The parameter number travels in index; beginEdit and endEdit are meant to bracket the
    // automation of one gesture.
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool EffectBaseExt::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool EffectBaseExt::openFileSelector(void* selector)
{
    // A null selector returns false without calling the host, because && stops at the first false
    // operand.
    return selector && callHost(audioMasterOpenFileSelector, 0, 0, selector) != 0;
}
