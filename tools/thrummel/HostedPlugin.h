#pragma once

#include "host/VstAbi.h"
#include "tools/thrummel/VstLibrary.h"

#include <string>

// What the host tells the plug-in when it asks.
struct HostSettings
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool isVerbose = false; // log automation and edit gestures on stderr
};

struct PluginIdentity
{
    std::string effectName;
    std::string vendor;
    std::string product;
    VstInt32 vendorVersion = 0;
    VstInt32 category = 0;
    VstInt32 uniqueId = 0;
    VstInt32 version = 0;
    VstInt32 numInputs = 0;
    VstInt32 numOutputs = 0;
    VstInt32 flags = 0;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    std::string programName;
};

// One instance of a plug-in in a VST 2 library, loaded and opened as a host does: load the
// library, call its entry point with the host callback, check the record's magic, then
// effOpen, effSetSampleRate and effSetBlockSize. The destructor switches the plug-in off if
// it is on, sends effClose and unloads the library. Any plug-in opens, instruments included;
// renderFault() says whether it can render audio through.
//
// Several instances may be alive at once (a mono effect runs once per channel); the callback
// tells them apart by their records. Instances are created and destroyed on one thread;
// parameter and text requests come from it; process may run on another thread between
// switchOn and switchOff, while no instance is being created or destroyed.
class HostedPlugin
{
public:
    // Throws ToolError (ExitCode::kPlugin) naming what is wrong with the library.
    HostedPlugin(const std::string& path, const HostSettings& settings);
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    PluginIdentity identity();
    int numParams() const { return effect->numParams; }
    int numInputs() const { return effect->numInputs; }
    int numOutputs() const { return effect->numOutputs; }
    int numPrograms() const { return effect->numPrograms; }
    // Why audio cannot be rendered through this plug-in, or empty when it can.
    std::string renderFault();
    std::string paramName(int index);
    std::string paramDisplay(int index);
    std::string paramLabel(int index);
    float parameter(int index);
    void setParameter(int index, float value);
    // Whether the plug-in answers that a host may change the parameter.
    bool canBeAutomated(int index);
    void setProgram(int program);
    // The frames of sound the plug-in goes on making after its input falls silent, as it
    // reports them; 0 when it reports none.
    long tailFrames();

    void switchOn();
    void switchOff();
    // Replaces outputs with the processed inputs: numInputs() inputs, numOutputs() outputs.
    void process(float** inputs, float** outputs, int frames);

    // The host callback; answers the requests of the instance whose record it is given.
    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                              float opt);

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    std::string text(VstInt32 opcode, VstInt32 index = 0);
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    void closeEffect();

    VstLibrary library;
    HostSettings settings;
    AEffect* effect = nullptr;
    bool isOn = false;
};
