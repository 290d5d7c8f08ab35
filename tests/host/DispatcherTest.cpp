/*
 * Runs the plug-in's VST dispatcher through each entry point the fixture provides. It checks the
 * answer to every request code, the texts written into host buffers, and the state kept between
 * calls. Each test builds its own PluginInstance from entry() and stops at once if that fails, so
 * no test depends on another's program, name or rate. Some checks cast the instance's object field
 * to EffectBase and read the effect directly, to see state the dispatcher does not report.
 */
#include "effect/CrusherParam.h"
#include "host/EffectBase.h"
#include "tests/host/LibraryFixture.h"

#include <cstring>
#include <string>

namespace
{
using DispatcherTest = EntryTest;

// One row of the request table: label names the row in failure output, the next four fields are
// the dispatcher arguments, and expected is the exact return value.
struct OpcodeCase
{
    const char* label;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    VstIntPtr expected;
};

// Requests whose answer needs no buffer, as this plug-in answers them.
const OpcodeCase kOpcodeCases[] = {
    {"effOpen", effOpen, 0, 0, 0.0f, 0},
    {"effGetProgram", effGetProgram, 0, 0, 0.0f, 0},
    {"effGetVu", effGetVu, 0, 0, 0.0f, 0},
    {"effSetSampleRate", effSetSampleRate, 0, 0, 48000.0f, 0},
    {"effSetBlockSize", effSetBlockSize, 0, 256, 0.0f, 0},
    {"effMainsChanged on", effMainsChanged, 0, 1, 0.0f, 0},
    {"effMainsChanged off", effMainsChanged, 0, 0, 0.0f, 0},
    {"effEditClose", effEditClose, 0, 0, 0.0f, 0},
    {"effEditDraw", effEditDraw, 0, 0, 0.0f, 0},
    {"effEditMouse", effEditMouse, 1, 2, 0.0f, 0},
    {"effEditKey", effEditKey, 1, 2, 0.0f, 0},
    {"effEditIdle", effEditIdle, 0, 0, 0.0f, 0},
    {"effEditTop", effEditTop, 0, 0, 0.0f, 0},
    {"effEditSleep", effEditSleep, 0, 0, 0.0f, 0},
    {"effIdentify", effIdentify, 0, 0, 0.0f, 0x4E764566},
    {"effIdentify with arguments", effIdentify, 7, 99, 3.5f, 0x4E764566},
    {"effGetChunk without buffer", effGetChunk, 1, 0, 0.0f, 0},
    {"effProcessEvents", effProcessEvents, 0, 0, 0.0f, 0},
    {"effCanBeAutomated", effCanBeAutomated, 3, 0, 0.0f, 1},
    {"effString2Parameter", effString2Parameter, 3, 0, 0.0f, 0},
    {"effGetNumProgramCategories", effGetNumProgramCategories, 0, 0, 0.0f, 1},
    {"effCopyProgram", effCopyProgram, 2, 0, 0.0f, 0},
    {"effConnectInput", effConnectInput, 0, 1, 0.0f, 1},
    {"effConnectOutput", effConnectOutput, 1, 0, 0.0f, 1},
    {"effGetInputProperties", effGetInputProperties, 0, 0, 0.0f, 0},
    {"effGetOutputProperties", effGetOutputProperties, 0, 0, 0.0f, 0},
    {"effGetPlugCategory", effGetPlugCategory, 0, 0, 0.0f, 1},
    {"effGetCurrentPosition", effGetCurrentPosition, 0, 0, 0.0f, 0},
    {"effGetDestinationBuffer", effGetDestinationBuffer, 0, 0, 0.0f, 0},
    {"effOfflineNotify", effOfflineNotify, 1, 0, 0.0f, 0},
    {"effOfflinePrepare", effOfflinePrepare, 0, 0, 0.0f, 0},
    {"effOfflineRun", effOfflineRun, 0, 0, 0.0f, 0},
    {"effProcessVarIo", effProcessVarIo, 0, 0, 0.0f, 0},
    {"effSetSpeakerArrangement", effSetSpeakerArrangement, 0, 0, 0.0f, 0},
    {"effSetBlockSizeAndSampleRate", effSetBlockSizeAndSampleRate, 0, 512, 48000.0f, 1},
    {"effSetBypass", effSetBypass, 0, 1, 0.0f, 0},
    {"effGetVendorVersion", effGetVendorVersion, 0, 0, 0.0f, 1000},
    {"effVendorSpecific", effVendorSpecific, 1, 2, 3.0f, 0},
    {"effCanDo without text", effCanDo, 0, 0, 0.0f, 0},
    {"effGetTailSize", effGetTailSize, 0, 0, 0.0f, 0},
    {"effIdle", effIdle, 0, 0, 0.0f, 0},
    {"effGetIcon", effGetIcon, 0, 0, 0.0f, 0},
    {"effSetViewPosition", effSetViewPosition, 10, 20, 0.0f, 0},
    {"effGetParameterProperties", effGetParameterProperties, 0, 0, 0.0f, 0},
    {"effKeysRequired", effKeysRequired, 0, 0, 0.0f, 1},
    {"effGetVstVersion", effGetVstVersion, 0, 0, 0.0f, 2300},
    {"effEditKeyDown, no key used", effEditKeyDown, 65, 0x1FF, 3.9f, -1},
    {"effEditKeyUp, no key used", effEditKeyUp, 65, 0, 0.0f, -1},
    {"effSetEditKnobMode", effSetEditKnobMode, 0, 2, 0.0f, 1},
    {"effGetMidiProgramName", effGetMidiProgramName, 0, 0, 0.0f, 0},
    {"effGetCurrentMidiProgram", effGetCurrentMidiProgram, 0, 0, 0.0f, -1},
    {"effGetMidiProgramCategory", effGetMidiProgramCategory, 0, 0, 0.0f, 0},
    {"effHasMidiProgramsChanged", effHasMidiProgramsChanged, 0, 0, 0.0f, 0},
    {"effGetMidiKeyName", effGetMidiKeyName, 0, 0, 0.0f, 0},
    {"effBeginSetProgram", effBeginSetProgram, 0, 0, 0.0f, 0},
    {"effEndSetProgram", effEndSetProgram, 0, 0, 0.0f, 0},
    {"effShellGetNextPlugin without text", effShellGetNextPlugin, 0, 0, 0.0f, 0},
    {"effStartProcess", effStartProcess, 0, 0, 0.0f, 0},
    {"effStopProcess", effStopProcess, 0, 0, 0.0f, 0},
    {"effSetTotalSampleToProcess", effSetTotalSampleToProcess, 0, 1234, 0.0f, 1234},
    {"effSetPanLaw", effSetPanLaw, 0, 0, 0.5f, 0},
    {"effBeginLoadBank", effBeginLoadBank, 0, 0, 0.0f, 0},
    {"effBeginLoadProgram", effBeginLoadProgram, 0, 0, 0.0f, 0},
    {"opcode 77", 77, 0, 0, 0.0f, 0},
    {"opcode 100", 100, 5, 5, 5.0f, 0},
    {"opcode -1", -1, 0, 0, 0.0f, 0},
    {"opcode -1000", -1000, 0, 0, 0.0f, 0},
};

// Sends every row with a null pointer, so each checked answer is one the dispatcher gives without
// a buffer. SCOPED_TRACE tags a failing expectation with the row's label, and the loop still goes
// on through the rest of the table.
TEST_P(DispatcherTest, AnswersEveryRequestAsTabled)
{
    PluginInstance instance(entry());
    ASSERT_TRUE(instance);
    for (const OpcodeCase& c : kOpcodeCases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(instance.dispatch(c.opcode, c.index, c.value, nullptr, c.opt), c.expected);
    }
}

// Every text request is sent with a null pointer and must answer 0. The test passes only if none
// of them writes through that pointer, since such a write would end the run.
TEST_P(DispatcherTest, TextRequestsWithoutABufferWriteNothing)
{
    PluginInstance instance(entry());
    ASSERT_TRUE(instance);
    for (VstInt32 opcode : {effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay,
                            effGetParamName, effGetProgramNameIndexed, effGetEffectName, effGetErrorText,
                            effGetVendorString, effGetProductString, effCanDo, effShellGetNextPlugin})
    {
        SCOPED_TRACE(opcode);
        EXPECT_EQ(instance.dispatch(opcode, 0, 0, nullptr), 0);
    }
}

// Each identity request fills a zeroed 64-byte buffer, and the expected texts fit well within it.
// The three name requests answer 1, while the error-text request answers 0 and leaves the buffer
// empty.
TEST_P(DispatcherTest, IdentityTexts)
{
    PluginInstance instance(entry());
    ASSERT_TRUE(instance);
    const struct
    {
        VstInt32 opcode;
        const char* text;
        VstIntPtr answer;
    } cases[] = {
        {effGetEffectName, "Thrummelgrinder", 1},
        {effGetProductString, "Thrummelgrinder", 1},
        {effGetVendorString, "Vantorlyx", 1},
        {effGetErrorText, "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.opcode);
        // Zeroing first means an unwritten buffer reads as the empty string, which is what the
        // error-text row expects.
        char buffer[64] = {};
        EXPECT_EQ(instance.dispatch(c.opcode, 0, 0, buffer), c.answer);
        EXPECT_STREQ(buffer, c.text);
    }
}

// Each capability is copied into a std::string so the dispatcher gets a writable char pointer. The
// list covers known names, an empty text and an arbitrary one, and all of them must answer 0.
TEST_P(DispatcherTest, CanDoAnswersNoForEveryCapability)
{
    PluginInstance instance(entry());
    ASSERT_TRUE(instance);
    for (const char* capability : {"sendVstEvents", "receiveVstEvents", "receiveVstMidiEvent", "bypass",
                                   "plugAsChannelInsert", "1in1out", "2in2out", "", "anything at all"})
    {
        SCOPED_TRACE(capability);
        std::string text = capability;
        EXPECT_EQ(instance.dispatch(effCanDo, 0, 0, text.data()), 0);
    }
}

// Steps run in order on one instance, so each reads back what the previous step left. Requests of
// 16 and 1000 come back as 15, while -3 is kept as it is.
TEST_P(DispatcherTest, ProgramNumberIsBoundedAboveOnly)
{
    PluginInstance instance(entry());
    ASSERT_TRUE(instance);
    const struct
    {
        VstIntPtr requested;
        VstIntPtr current;
    } steps[] = {{15, 15}, {16, 15}, {1000, 15}, {5, 5}, {-3, -3}, {0, 0}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.requested);
        instance.dispatch(effSetProgram, 0, step.requested);
        EXPECT_EQ(instance.dispatch(effGetProgram), step.current);
    }
}

// Sets the name while on program 0, switches to program 5 and still reads the same name, so one
// name serves every program. A 43-character name is then kept cut to 31 characters. It is read
// back through the effect object into a 32-byte buffer, because effGetProgramName would cut it
// further to 23.
TEST_P(DispatcherTest, ProgramsShareOneNameCutAtThirtyOneCharacters)
{
    PluginInstance instance(entry());
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance.text(effGetProgramName), "Default");
    char name[] = "Snare Crush";
    instance.dispatch(effSetProgramName, 0, 0, name);
    instance.dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(instance.text(effGetProgramName), "Snare Crush");

    std::string longName(40, 'x');
    longName += "END";
    instance.dispatch(effSetProgramName, 0, 0, longName.data());
    char stored[32];
    static_cast<EffectBase*>(instance->object)->getProgramName(stored);
    EXPECT_EQ(std::string(stored), std::string(31, 'x'));
}

// Hosts make room for a program name of 23 characters and the zero: the dispatcher never
// writes past that room, whatever length of name the effect keeps.
TEST_P(DispatcherTest, ProgramNameFitsTheHostsTwentyFourBytes)
{
    PluginInstance instance(entry());
    ASSERT_TRUE(instance);
    // The lengths straddle the 23-character host room and the 31-character stored limit. Letters
    // A, B, C and onward make a shifted or partial copy fail to match substr(0, 23). For 40, only
    // the first 23 letters come back.
    for (size_t length : {0, 1, 22, 23, 24, 31, 40})
    {
        SCOPED_TRACE(length);
        std::string name(length, 'n');
        for (size_t i = 0; i < length; ++i)
        {
            name[i] = static_cast<char>('A' + i % 26);
        }
        instance.dispatch(effSetProgramName, 0, 0, name.data());

        // The 16 canary bytes sit right after the 24-byte name field. Filling the whole struct
        // with 0xA5 first lets any write beyond byte 24 show up as a changed canary byte.
        struct
        {
            char name[24];
            unsigned char canary[16];
        } host;
        std::memset(&host, 0xA5, sizeof host);
        instance.dispatch(effGetProgramName, 0, 0, host.name);
        EXPECT_EQ(std::string(host.name), name.substr(0, 23));
        for (unsigned char byte : host.canary)
        {
            EXPECT_EQ(byte, 0xA5);
        }
    }
}

// Checks the defaults of 44100 Hz and 1024 samples before any request, then that each setter
// stores its value. The rate travels in opt and the block size in value, and the combined request
// takes both and answers 1.
TEST_P(DispatcherTest, SampleRateAndBlockSizeAreStored)
{
    PluginInstance instance(entry());
    ASSERT_TRUE(instance);
    auto* object = static_cast<EffectBase*>(instance->object);
    EXPECT_EQ(object->getSampleRate(), 44100.0f);
    EXPECT_EQ(object->getBlockSize(), 1024);
    instance.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    instance.dispatch(effSetBlockSize, 0, 64);
    EXPECT_EQ(object->getSampleRate(), 96000.0f);
    EXPECT_EQ(object->getBlockSize(), 64);
    EXPECT_EQ(instance.dispatch(effSetBlockSizeAndSampleRate, 0, 512, nullptr, 48000.0f), 1);
    EXPECT_EQ(object->getSampleRate(), 48000.0f);
    EXPECT_EQ(object->getBlockSize(), 512);
}

// Hosts size their window from the rectangle before they open the editor, and again after:
// it is the panel's 500 x 350 pixels (top, left, bottom, right) either way. Without a parent
// window the editor opens a frame that draws nothing.
TEST_P(DispatcherTest, EditorRectangleIsThePanelBeforeAndAfterOpening)
{
    PluginInstance instance(entry());
    ASSERT_TRUE(instance);
    // Runs the same check at each stage. An ASSERT inside the lambda ends only the lambda, so a
    // null rectangle skips the field reads without dereferencing them, and the test goes on.
    auto expectPanel = [&instance](const char* when)
    {
        SCOPED_TRACE(when);
        ERect* rect = nullptr;
        ASSERT_EQ(instance.dispatch(effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->bottom, 350);
        EXPECT_EQ(rect->right, 500);
    };
    expectPanel("before the first open");
    // Passing a null pointer instead of the rectangle's address still answers 1.
    EXPECT_EQ(instance.dispatch(effEditGetRect, 0, 0, nullptr), 1);
    EXPECT_EQ(instance.dispatch(effEditOpen, 0, 0, nullptr), 1);
    expectPanel("while open");
    EXPECT_EQ(instance.dispatch(effEditIdle), 0);
    EXPECT_EQ(instance.dispatch(effEditClose), 0);
    expectPanel("after closing");
}

// Runs every TEST_P above once for each entry point the macro instantiates.
THR_INSTANTIATE_FOR_BOTH_ENTRIES(DispatcherTest);
} // namespace
