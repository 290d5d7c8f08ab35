#pragma once

#include <optional>
#include <string>
#include <vector>

enum class Command
{
    kHelp,
    kRender,
    kParams,
    kSnapshot,
    kVersion,
};

// How the output samples are stored. kDefault keeps the input's encoding where the output's
// container can hold it.
enum class Encoding
{
    kDefault,
    kPcm16,
    kPcm24,
    kPcm32,
    kFloat32,
    kFloat64,
};

// The file types thrummel reads and writes.
enum class Container
{
    kWav,
    kAiff,
    kFlac,
};

// One --set: the parameter as the user named it (a name or an index) and its value.
struct ParameterSetting
{
    std::string name;
    float value;
};

struct Options
{
    Command command = Command::kHelp;
    std::string plugin; // a path or a name to look up; empty: the plug-in beside thrummel
    bool isVerbose = false;
    bool isJson = false; // params: print JSON instead of a table
    std::vector<ParameterSetting> settings;
    std::optional<int> program;
    // Without an output folder: at most one input (none: the built-in drum loop) and
    // outputPath. With one: one or more inputs, each written into the folder. snapshot: the
    // picture's file in outputPath.
    std::vector<std::string> inputPaths;
    std::string outputPath;
    std::string outputFolder;
    int blockSize = 512;
    double sampleRate = 0.0;           // 0: the input's rate, or 44100 Hz for the drum loop
    std::optional<double> tailSeconds; // none: as long as the plug-in reports its tail to be
    Encoding encoding = Encoding::kDefault;
    std::optional<Container> type; // none: from OUT's name, else the input's
    bool isDithered = true;
    bool isNoClobber = false;
};

// Reads the command line (without the program name). Throws ToolError with ExitCode::kUsage
// for anything it cannot make sense of.
Options parseArguments(const std::vector<std::string>& arguments);

// A value in 0..1 as --set takes it; throws ToolError (kUsage) for text that is not a finite
// number in that range.
float parseUnitValue(const std::string& text, const std::string& what);

const char* usageText();
const char* versionText();
