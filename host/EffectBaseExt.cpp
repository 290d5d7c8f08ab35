/*
 * Turns the host's requests 25 to 76 into calls on overridable virtual methods, and gives each of
 * those methods a default answer that reports nothing done. The dispatcher takes index, value, ptr
 * and opt apart for each request and narrows value to 32 bits where a method takes an int. It
 * turns bool and pointer answers into the pointer-sized result through asResult and answers 1 for
 * methods that return nothing. Any opcode without a case here goes on to EffectBase's dispatcher,
 * so an override of this dispatcher must forward unknown opcodes the same way. The flag setters
 * hand their bits to setFlag, and getPlugCategory reads effFlagsIsSynth back from record.flags.
 */
#include "host/EffectBaseExt.h"

#include "editor/EditorBase.h"

namespace
{
// The version getVstVersion reports; overriding getVstVersion changes the answer without touching
// this constant.
constexpr VstInt32 kVstVersion = 2300;

// A bool answer reaches the host as 1 for true and 0 for false.
VstIntPtr asResult(bool answer)
{
    return answer ? 1 : 0;
}

// A pointer answer goes back as its bits, so null becomes 0; VstIntPtr is pointer-sized, so
// nothing is cut on 64-bit targets.
VstIntPtr asResult(void* answer)
{
    return reinterpret_cast<VstIntPtr>(answer);
}

// The key record's modifier byte: the low byte of opt truncated to an integer. A value no
// integer can hold (NaN, huge) gives no modifier rather than undefined behaviour.
unsigned char modifierOf(float opt)
{
    // The negated test is also true for NaN, so NaN takes the early return; 3e9 is outside the
    // range and returns 0 as well.
    if (!(opt > -2147483648.0f && opt < 2147483648.0f))
    {
        return 0;
    }
    // Truncation toward zero, then the low byte: 5.7 gives 5, 300 gives 300 & 0xFF = 44, and -1
    // gives 255.
    return static_cast<unsigned char>(static_cast<VstInt32>(opt) & 0xFF);
}
} // namespace

EffectBaseExt::EffectBaseExt(audioMasterCallback audioMaster, VstInt32 programCount, VstInt32 paramCount)
    : EffectBase(audioMaster, programCount, paramCount)
{
}

// Integer answers pass through unchanged, so their sign survives the widening to VstIntPtr.
VstIntPtr EffectBaseExt::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Requests that write text go only to a buffer the host actually passed.
    char* text = static_cast<char*>(ptr);
    switch (opcode)
    {
    case effProcessEvents:
        return processEvents(ptr);
    case effCanBeAutomated:
        return asResult(canBeAutomated(index));
    case effString2Parameter:
        // A null buffer answers 0 without calling the handler, the same value the host gets for a
        // false answer.
        return text ? asResult(string2Parameter(index, text)) : 0;
    case effGetNumProgramCategories:
        return getNumProgramCategories();
    case effGetProgramNameIndexed:
        // The category arrives in value and the program index in index.
        return text ? asResult(getProgramNameIndexed(static_cast<VstInt32>(value), index, text)) : 0;
    case effCopyProgram:
        return asResult(copyProgram(index));
    case effConnectInput:
        // The connection state is value being nonzero; the request answers 1 whatever the handler
        // did.
        connectInput(index, value != 0);
        return 1;
    case effConnectOutput:
        connectOutput(index, value != 0);
        return 1;
    case effGetInputProperties:
        return asResult(getInputProperties(index, ptr));
    case effGetOutputProperties:
        return asResult(getOutputProperties(index, ptr));
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetCurrentPosition:
        return getCurrentPosition();
    case effGetDestinationBuffer:
        return asResult(getDestinationBuffer());
    case effOfflineNotify:
        // index carries the isStart flag and value the file count.
        return asResult(offlineNotify(ptr, static_cast<VstInt32>(value), index != 0));
    case effOfflinePrepare:
        return asResult(offlinePrepare(ptr, static_cast<VstInt32>(value)));
    case effOfflineRun:
        return asResult(offlineRun(ptr, static_cast<VstInt32>(value)));
    case effProcessVarIo:
        return asResult(processVarIo(ptr));
    case effSetSpeakerArrangement:
        // The input arrangement arrives in value as a pointer-sized integer and the output
        // arrangement in ptr.
        return asResult(setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                              static_cast<VstSpeakerArrangement*>(ptr)));
    case effSetBlockSizeAndSampleRate:
        // The block size comes from value and the sample rate from opt; the request answers 1
        // regardless.
        setBlockSizeAndSampleRate(static_cast<VstInt32>(value), opt);
        return 1;
    case effSetBypass:
        return asResult(setBypass(value != 0));
    case effGetEffectName:
        return text ? asResult(getEffectName(text)) : 0;
    case effGetErrorText:
        return text ? asResult(getErrorText(text)) : 0;
    case effGetVendorString:
        return text ? asResult(getVendorString(text)) : 0;
    case effGetProductString:
        return text ? asResult(getProductString(text)) : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // canDo's integer answer is passed on as it is, not reduced to 0 or 1.
        return text ? canDo(text) : 0;
    case effGetTailSize:
        return getTailSize();
    case effIdle:
        return effectIdle();
    case effGetIcon:
        return asResult(getIcon());
    case effSetViewPosition:
        return asResult(setViewPosition(index, static_cast<VstInt32>(value)));
    case effGetParameterProperties:
        return asResult(getParameterProperties(index, ptr));
    case effKeysRequired:
        // With the default keysRequired, which returns false, the host gets 1.
        return keysRequired() ? 0 : 1;
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
    {
        // Without an editor both key requests answer 0, and opt is never converted.
        if (!editor)
        {
            return 0;
        }
        // Value-initialised, so any VstKeyCode field not set below is zero.
        VstKeyCode key{};
        key.character = index;
        // Only the low byte of value is kept: value 0x1A3 gives virt 0xA3.
        key.virt = static_cast<unsigned char>(value & 0xFF);
        key.modifier = modifierOf(opt);
        // Both key requests build the same record; only the opcode decides which editor method
        // receives it.
        return opcode == effEditKeyDown ? editor->editKeyDown(key) : editor->editKeyUp(key);
    }
    case effSetEditKnobMode:
        return editor ? editor->setEditKnobMode(static_cast<VstInt32>(value)) : 0;
    case effGetMidiProgramName:
        return getMidiProgramName(index, ptr);
    case effGetCurrentMidiProgram:
        return getCurrentMidiProgram(index, ptr);
    case effGetMidiProgramCategory:
        return getMidiProgramCategory(index, ptr);
    case effHasMidiProgramsChanged:
        return asResult(hasMidiProgramsChanged(index));
    case effGetMidiKeyName:
        return asResult(getMidiKeyName(index, ptr));
    case effBeginSetProgram:
        return asResult(beginSetProgram());
    case effEndSetProgram:
        return asResult(endSetProgram());
    case effGetSpeakerArrangement:
        // Here value and ptr carry the addresses of pointers for the handler to fill.
        return asResult(getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                              static_cast<VstSpeakerArrangement**>(ptr)));
    case effShellGetNextPlugin:
        return text ? getNextShellPlugin(text) : 0;
    case effStartProcess:
        return startProcess();
    case effStopProcess:
        return stopProcess();
    case effSetTotalSampleToProcess:
        // The sample count is narrowed to 32 bits before the handler sees it.
        return setTotalSampleToProcess(static_cast<VstInt32>(value));
    case effSetPanLaw:
        return asResult(setPanLaw(static_cast<VstInt32>(value), opt));
    case effBeginLoadBank:
        return beginLoadBank(ptr);
    case effBeginLoadProgram:
        return beginLoadProgram(ptr);
    default:
        // EffectBase handles requests 0 to 24 and anything unknown.
        return EffectBase::dispatcher(opcode, index, value, ptr, opt);
    }
}

EditorBase* EffectBaseExt::getEditor()
{
    // The dispatcher reads editor directly rather than through this method, so overriding
    // getEditor does not change where key and knob requests go.
    return editor;
}

// Flag setters.

void EffectBaseExt::setExtIsAsync(bool state)
{
    setFlag(effFlagsExtIsAsync, state);
}

void EffectBaseExt::setExtHasBuffer(bool state)
{
    setFlag(effFlagsExtHasBuffer, state);
}

void EffectBaseExt::setIsSynth(bool state)
{
    setFlag(effFlagsIsSynth, state);
}

void EffectBaseExt::setNoSoundInStop(bool state)
{
    setFlag(effFlagsNoSoundInStop, state);
}

// Answers to requests: neutral defaults.

VstInt32 EffectBaseExt::processEvents(void*)
{
    return 0;
}

bool EffectBaseExt::canBeAutomated(VstInt32)
{
    return true;
}

bool EffectBaseExt::string2Parameter(VstInt32, char*)
{
    return false;
}

float EffectBaseExt::getChannelParameter(VstInt32, VstInt32)
{
    return 0.0f;
}

VstInt32 EffectBaseExt::getNumProgramCategories()
{
    return 1;
}

bool EffectBaseExt::getProgramNameIndexed(VstInt32, VstInt32, char*)
{
    return false;
}

bool EffectBaseExt::copyProgram(VstInt32)
{
    return false;
}

void EffectBaseExt::connectInput(VstInt32, bool)
{
}

void EffectBaseExt::connectOutput(VstInt32, bool)
{
}

bool EffectBaseExt::getInputProperties(VstInt32, void*)
{
    return false;
}

bool EffectBaseExt::getOutputProperties(VstInt32, void*)
{
    return false;
}

VstInt32 EffectBaseExt::getPlugCategory()
{
    // With effFlagsIsSynth (256) set the answer is kPlugCategSynth (2); otherwise it is
    // kPlugCategUnknown (0).
    return (record.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

VstInt32 EffectBaseExt::getCurrentPosition()
{
    return 0;
}

float* EffectBaseExt::getDestinationBuffer()
{
    return nullptr;
}

bool EffectBaseExt::offlineNotify(void*, VstInt32, bool)
{
    return false;
}

bool EffectBaseExt::offlinePrepare(void*, VstInt32)
{
    return false;
}

bool EffectBaseExt::offlineRun(void*, VstInt32)
{
    return false;
}

VstInt32 EffectBaseExt::offlineGetNumPasses()
{
    return 0;
}

VstInt32 EffectBaseExt::offlineGetNumMetaPasses()
{
    return 0;
}

bool EffectBaseExt::processVarIo(void*)
{
    return false;
}

bool EffectBaseExt::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*)
{
    return false;
}

// Each out-pointer the caller supplied is set to null before false is returned, so a caller that
// reads them afterwards finds no arrangement rather than stale values; null out-pointers are
// skipped.
bool EffectBaseExt::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    if (input)
    {
        *input = nullptr;
    }
    if (output)
    {
        *output = nullptr;
    }
    return false;
}

void EffectBaseExt::setBlockSizeAndSampleRate(VstInt32 newBlockSize, float newSampleRate)
{
    // Stores the host's values without checking them; fetchSampleRate and fetchBlockSize write the
    // same fields.
    blockSize = newBlockSize;
    sampleRate = newSampleRate;
}

bool EffectBaseExt::setBypass(bool)
{
    return false;
}

bool EffectBaseExt::getEffectName(char*)
{
    return false;
}

bool EffectBaseExt::getErrorText(char*)
{
    return false;
}

bool EffectBaseExt::getVendorString(char*)
{
    return false;
}

bool EffectBaseExt::getProductString(char*)
{
    return false;
}

VstInt32 EffectBaseExt::getVendorVersion()
{
    return 0;
}

VstIntPtr EffectBaseExt::vendorSpecific(VstInt32, VstIntPtr, void*, float)
{
    return 0;
}

VstInt32 EffectBaseExt::canDo(char*)
{
    return 0;
}

void* EffectBaseExt::getIcon()
{
    return nullptr;
}

bool EffectBaseExt::setViewPosition(VstInt32, VstInt32)
{
    return false;
}

VstInt32 EffectBaseExt::getTailSize()
{
    return 0;
}

VstInt32 EffectBaseExt::effectIdle()
{
    return 0;
}

bool EffectBaseExt::getParameterProperties(VstInt32, void*)
{
    return false;
}

bool EffectBaseExt::keysRequired()
{
    return false;
}

VstInt32 EffectBaseExt::getVstVersion()
{
    return kVstVersion;
}

VstInt32 EffectBaseExt::getMidiProgramName(VstInt32, void*)
{
    return 0;
}

VstInt32 EffectBaseExt::getCurrentMidiProgram(VstInt32, void*)
{
    // Unlike the neighbouring defaults, this one answers -1 rather than 0.
    return -1;
}

VstInt32 EffectBaseExt::getMidiProgramCategory(VstInt32, void*)
{
    return 0;
}

bool EffectBaseExt::hasMidiProgramsChanged(VstInt32)
{
    return false;
}

bool EffectBaseExt::getMidiKeyName(VstInt32, void*)
{
    return false;
}

bool EffectBaseExt::beginSetProgram()
{
    return false;
}

bool EffectBaseExt::endSetProgram()
{
    return false;
}

VstInt32 EffectBaseExt::setTotalSampleToProcess(VstInt32 value)
{
    // Returns the requested count unchanged.
    return value;
}

VstInt32 EffectBaseExt::getNextShellPlugin(char*)
{
    return 0;
}

VstInt32 EffectBaseExt::startProcess()
{
    return 0;
}

VstInt32 EffectBaseExt::stopProcess()
{
    return 0;
}

bool EffectBaseExt::setPanLaw(VstInt32, float)
{
    return false;
}

VstInt32 EffectBaseExt::beginLoadBank(void*)
{
    return 0;
}

VstInt32 EffectBaseExt::beginLoadProgram(void*)
{
    return 0;
}
