/*
 * Presents an effect object to a host through a plain record: the constructor fills the record and
 * points its entries at free functions, which find the object again through record.object and
 * forward to virtual methods. The dispatcher turns request codes into those virtual calls, whose
 * base bodies do nothing or report zero, and effClose ends with the object deleted. Calls back to
 * the host go through callHost with the stored audioMaster callback, and the record's setters
 * change what the host reads. The attached editor is owned and is deleted with the object.
 */
#include "host/EffectBase.h"

#include "editor/EditorBase.h"
#include "host/NumberText.h"

#include <cmath>
#include <cstring>

namespace
{
// A null record, or one whose object field is null, yields null, and every entry then does nothing
// or answers 0.
EffectBase* objectOf(AEffect* effect)
{
    return effect ? static_cast<EffectBase*>(effect->object) : nullptr;
}

// The five entries stored in the record. They run on whatever thread the host uses and
// forward to the object's virtual operations with the arguments unchanged.
VstIntPtr entryDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                          float opt)
{
    EffectBase* object = objectOf(effect);
    if (!object)
    {
        return 0;
    }
    // No exception from the object's code leaves through this entry; any exception is answered 0.
    try
    {
        if (opcode == effClose)
        {
            // The record lives inside the object: once it is deleted the host must not touch
            // it again, which is what effClose promises.
            object->dispatcher(opcode, index, value, ptr, opt);
            // Forwarding first lets close() run on a live object; deleting the object also deletes
            // the attached editor.
            delete object;
            return 1;
        }
        return object->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        return 0;
    }
}

void entryProcess(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (EffectBase* object = objectOf(effect))
    {
        object->process(inputs, outputs, sampleFrames);
    }
}

void entryProcessReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (EffectBase* object = objectOf(effect))
    {
        object->processReplacing(inputs, outputs, sampleFrames);
    }
}

void entrySetParameter(AEffect* effect, VstInt32 index, float value)
{
    if (EffectBase* object = objectOf(effect))
    {
        object->setParameter(index, value);
    }
}

float entryGetParameter(AEffect* effect, VstInt32 index)
{
    EffectBase* object = objectOf(effect);
    // Without an object, a parameter reads as 0.
    return object ? object->getParameter(index) : 0.0f;
}

// The unique ID a base effect carries until the effect class sets its own: 'N','o','E','f'.
constexpr VstInt32 kDefaultUniqueId = 0x4E6F4566;
// The answer to effIdentify: 'N','v','E','f'.
constexpr VstInt32 kIdentifyAnswer = 0x4E764566;
} // namespace

EffectBase::EffectBase(audioMasterCallback audioMaster, VstInt32 programCount, VstInt32 paramCount)
    : sampleRate(44100.0f)
    , editor(nullptr)
    , audioMaster(audioMaster)
    , programCount(programCount)
    , paramCount(paramCount)
    , currentProgram(0)
    , blockSize(1024)
{
    // Zeroing first leaves the flags, qualities and initial delay at 0 until their setters run, so
    // setFlag starts from no bits set.
    std::memset(&record, 0, sizeof(record));
    record.magic = kEffectMagic;
    record.dispatcher = entryDispatcher;
    record.process = entryProcess;
    record.setParameter = entrySetParameter;
    record.getParameter = entryGetParameter;
    record.numPrograms = programCount;
    record.numParams = paramCount;
    // One input and two outputs until setNumInputs and setNumOutputs say otherwise.
    record.numInputs = 1;
    record.numOutputs = 2;
    record.ioRatio = 1.0f;
    // objectOf reads this back; the record is a member, so the pointer holds for the object's
    // lifetime.
    record.object = this;
    record.uniqueID = kDefaultUniqueId;
    record.version = 1;
    record.processReplacing = entryProcessReplacing;
}

EffectBase::~EffectBase()
{
    delete editor;
}

// The base keeps no parameters: setting one is ignored and getParameter answers 0.
void EffectBase::setParameter(VstInt32, float)
{
}

float EffectBase::getParameter(VstInt32)
{
    return 0.0f;
}

void EffectBase::automateParameter(VstInt32 index, float value)
{
    // The effect takes the value before the host is told of the change.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void EffectBase::processReplacing(float**, float**, VstInt32)
{
}

VstIntPtr EffectBase::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Requests that write text go only to a buffer the host actually passed: a null pointer
    // is answered 0 and nothing is written.
    char* text = static_cast<char*>(ptr);
    switch (opcode)
    {
    case effOpen:
        open();
        break;
    case effClose:
        close();
        break;
    case effSetProgram:
        // No lower bound: a negative program number is stored as it comes.
        if (value < programCount)
        {
            setProgram(static_cast<VstInt32>(value));
        }
        break;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text)
        {
            setProgramName(text);
        }
        break;
    case effGetProgramName:
        if (text)
        {
            // An effect may keep a longer name than hosts make room for: it is read into a
            // buffer of our own and cut to fit the host's.
            char name[256] = {};
            getProgramName(name);
            // The last byte is zeroed in case the effect filled the whole 256-byte buffer without
            // a terminator.
            name[sizeof name - 1] = 0;
            std::strncpy(text, name, kProgramNameBufferBytes - 1);
            text[kProgramNameBufferBytes - 1] = 0;
        }
        break;
    case effGetParamLabel:
        if (text)
        {
            getParamLabel(index, text);
        }
        break;
    case effGetParamDisplay:
        if (text)
        {
            getParamDisplay(index, text);
        }
        break;
    case effGetParamName:
        if (text)
        {
            getParamName(index, text);
        }
        break;
    case effGetVu:
    {
        // A vu of 0.5 gives 16383.5, answered as 16383; a vu of -0.25 gives -8191.75, answered as
        // -8191.
        const double vu = static_cast<double>(getVu()) * 32767.0;
        // Truncation toward zero; a value no integer holds answers 0 rather than undefined.
        return (vu > -2147483648.0 && vu < 2147483648.0) ? static_cast<VstInt32>(vu) : 0;
    }
    case effSetSampleRate:
        setSampleRate(opt);
        break;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        break;
    case effMainsChanged:
        // Only 0 suspends; any non-zero value resumes.
        if (value == 0)
        {
            suspend();
        }
        else
        {
            resume();
        }
        break;
    case effEditGetRect:
        // Without an attached editor, every editor request answers 0 and does nothing.
        return editor ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
    case effEditOpen:
        return editor ? editor->open(ptr) : 0;
    case effEditClose:
        if (editor)
        {
            editor->close();
        }
        break;
    case effEditIdle:
        if (editor)
        {
            editor->idle();
        }
        break;
    case effIdentify:
        return kIdentifyAnswer;
    case effGetChunk:
        // A non-zero index becomes true for both chunk calls; getChunk with no place to store the
        // data pointer answers 0.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
        // effEditDraw, effEditMouse, effEditKey, effEditTop, effEditSleep and every
        // request this base does not know.
        break;
    }
    return 0;
}

void EffectBase::open()
{
}

void EffectBase::close()
{
}

VstInt32 EffectBase::getProgram()
{
    return currentProgram;
}

void EffectBase::setProgram(VstInt32 program)
{
    currentProgram = program;
}

// The base name and text methods write only a terminating zero into the buffer they are given.
void EffectBase::setProgramName(char* name)
{
    *name = 0;
}

void EffectBase::getProgramName(char* name)
{
    *name = 0;
}

void EffectBase::getParamLabel(VstInt32, char* label)
{
    *label = 0;
}

void EffectBase::getParamDisplay(VstInt32, char* text)
{
    *text = 0;
}

void EffectBase::getParamName(VstInt32, char* text)
{
    *text = 0;
}

// getVu answers 0, so effGetVu answers 0 unless an effect overrides it.
float EffectBase::getVu()
{
    return 0.0f;
}

VstInt32 EffectBase::getChunk(void**, bool)
{
    return 0;
}

VstInt32 EffectBase::setChunk(void*, VstInt32, bool)
{
    return 0;
}

void EffectBase::setSampleRate(float newSampleRate)
{
    sampleRate = newSampleRate;
}

void EffectBase::setBlockSize(VstInt32 newBlockSize)
{
    blockSize = newBlockSize;
}

void EffectBase::suspend()
{
}

void EffectBase::resume()
{
}

// The record's ID starts as the default set in the constructor; setUniqueID replaces it.
void EffectBase::setUniqueID(VstInt32 id)
{
    record.uniqueID = id;
}

void EffectBase::setNumInputs(VstInt32 inputs)
{
    record.numInputs = inputs;
}

void EffectBase::setNumOutputs(VstInt32 outputs)
{
    record.numOutputs = outputs;
}

void EffectBase::setFlag(VstInt32 bit, bool state)
{
    // bit may hold several flags; all of them are set or cleared together.
    if (state)
    {
        record.flags |= bit;
    }
    else
    {
        record.flags &= ~bit;
    }
}

void EffectBase::setHasVu(bool state)
{
    setFlag(effFlagsHasVu, state);
}

void EffectBase::setHasClip(bool state)
{
    setFlag(effFlagsHasClip, state);
}

void EffectBase::setCanMono(bool state)
{
    setFlag(effFlagsCanMono, state);
}

void EffectBase::setCanReplacing(bool state)
{
    setFlag(effFlagsCanReplacing, state);
}

void EffectBase::setProgramChunks(bool state)
{
    setFlag(effFlagsProgramChunks, state);
}

void EffectBase::setRealQualities(VstInt32 qualities)
{
    record.realQualities = qualities;
}

void EffectBase::setOffQualities(VstInt32 qualities)
{
    record.offQualities = qualities;
}

void EffectBase::setInitialDelay(VstInt32 delay)
{
    record.initialDelay = delay;
}

float EffectBase::getSampleRate()
{
    return sampleRate;
}

VstInt32 EffectBase::getBlockSize()
{
    return blockSize;
}

// Without an audioMaster callback, every host call answers 0.
VstIntPtr EffectBase::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return audioMaster ? audioMaster(&record, opcode, index, value, ptr, opt) : 0;
}

VstInt32 EffectBase::getHostVersion()
{
    const VstIntPtr version = callHost(audioMasterVersion);
    // A zero answer, including one from a missing callback, is reported as version 1.
    return version != 0 ? static_cast<VstInt32>(version) : 1;
}

VstInt32 EffectBase::getHostCurrentId()
{
    return static_cast<VstInt32>(callHost(audioMasterCurrentId));
}

void EffectBase::hostIdle()
{
    callHost(audioMasterIdle);
}

bool EffectBase::isInputPinConnected(VstInt32 input)
{
    // A zero answer from the host is read as connected; inputs are asked with value 0 and outputs
    // with value 1.
    return callHost(audioMasterPinConnected, input, 0) == 0;
}

bool EffectBase::isOutputPinConnected(VstInt32 output)
{
    return callHost(audioMasterPinConnected, output, 1) == 0;
}

void EffectBase::dbToText(float value, char* text)
{
    // Zero or negative amplitudes print "-oo"; 0.5 gives 20 × log10(0.5) ≈ -6.02, and 1 gives 0.
    if (value <= 0.0f)
    {
        std::strcpy(text, "-oo");
        return;
    }
    floatToText(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text);
}

void EffectBase::hzToText(float samples, char* text)
{
    // Zero samples print 0 instead of dividing by zero; at 44100 Hz, a period of 441 samples
    // prints 100.
    if (samples == 0.0f)
    {
        floatToText(0.0f, text);
        return;
    }
    floatToText(static_cast<float>(static_cast<double>(getSampleRate()) / static_cast<double>(samples)),
                text);
}

void EffectBase::msToText(float samples, char* text)
{
    // At 44100 Hz, 441 samples print 10.
    floatToText(
        static_cast<float>(static_cast<double>(samples) * 1000.0 / static_cast<double>(getSampleRate())),
        text);
}

void EffectBase::floatToText(float value, char* text)
{
    formatFixedWidth(value, text);
}

void EffectBase::longToText(VstInt32 value, char* text)
{
    formatInteger(value, text);
}

void EffectBase::attachEditor(EditorBase* newEditor)
{
    editor = newEditor;
    // The editor flag follows whether an editor is attached; the attached editor is deleted with
    // this object.
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}
