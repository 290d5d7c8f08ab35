/*
 * Turns thrummel's command line into an Options record and supplies its help and version texts.
 * parseArguments walks the arguments once. The first argument that is not an option names the
 * command, and later ones are collected as operands; options may come before or after the command.
 * Each option's value goes through a small checker that throws ToolError with ExitCode::kUsage at
 * the first bad value. Only after the walk are the operands checked and given their roles for the
 * chosen command.
 */
#include "tools/thrummel/Arguments.h"

#include "tools/thrummel/ToolError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#ifndef THR_VERSION
// Used when the build defines no version. versionText pastes it next to string literals, so any
// definition given to the build must also be a string literal.
#define THR_VERSION "unknown"
#endif

namespace
{
// Inclusive bounds for --block, --rate, --tail and --program. The whole-number limits also keep
// the static_cast to int in parseWholeNumber in range.
constexpr int kLargestBlock = 65536;
constexpr double kLowestRate = 1000.0;
constexpr double kHighestRate = 768000.0;
constexpr double kLongestTailSeconds = 3600.0;
constexpr int kHighestProgram = 1000000;

// Marked noreturn so that callers such as parseEncoding and parseType can end after it without a
// return statement.
[[noreturn]] void usageError(const std::string& message)
{
    throw ToolError(ExitCode::kUsage, message + " (thrummel --help shows the usage)");
}

// The whole text must be a finite number: "0.5x", "", "nan" and "inf" are all refused.
double parseNumber(const std::string& text, const std::string& what)
{
    if (text.empty())
    {
        usageError(what + " is empty");
    }
    // strtod reports overflow only through errno, so errno is cleared first; "1e999" sets ERANGE
    // and is refused. strtod also skips leading white space, so " 5" passes.
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // end must reach the terminator: for "0.5x", strtod stops at 'x' and the text is refused.
    if (end != text.c_str() + text.size() || errno == ERANGE)
    {
        usageError(what + " \"" + text + "\" is not a number");
    }
    // strtod consumes "nan" and "inf" in full, so they pass the check above and are stopped here.
    if (!std::isfinite(number))
    {
        usageError(what + " \"" + text + "\" is not a finite number");
    }
    return number;
}

ParameterSetting parseSetting(const std::string& text)
{
    // Names may contain '=' in principle, values never do: split at the last one.
    const std::string::size_type equals = text.rfind('=');
    // equals == 0 refuses an empty name such as "=0.5". "gain=" passes this check and then fails
    // in parseNumber as empty. Example: "mix=0.25" gives name "mix" and value 0.25, and "a=b=0.3"
    // gives name "a=b".
    if (equals == std::string::npos || equals == 0)
    {
        usageError("--set takes NAME=VALUE, not \"" + text + "\"");
    }
    const std::string name = text.substr(0, equals);
    return ParameterSetting{name, parseUnitValue(text.substr(equals + 1), "the value of \"" + name + "\"")};
}

Encoding parseEncoding(const std::string& text)
{
    static const struct
    {
        const char* name;
        Encoding encoding;
    } kEncodings[] = {{"pcm16", Encoding::kPcm16},
                      {"pcm24", Encoding::kPcm24},
                      {"pcm32", Encoding::kPcm32},
                      {"float32", Encoding::kFloat32},
                      {"float64", Encoding::kFloat64}};
    // A linear search over five names, matched exactly and case-sensitively, so "PCM16" is
    // refused.
    for (const auto& entry : kEncodings)
    {
        if (text == entry.name)
        {
            return entry.encoding;
        }
    }
    usageError("--encoding takes pcm16, pcm24, pcm32, float32 or float64, not \"" + text + "\"");
}

Container parseType(const std::string& text)
{
    if (text == "wav")
    {
        return Container::kWav;
    }
    // Both AIFF spellings are accepted, matching the two extensions containerForPath recognises in
    // file names.
    if (text == "aiff" || text == "aif")
    {
        return Container::kAiff;
    }
    if (text == "flac")
    {
        return Container::kFlac;
    }
    usageError("--type takes wav, aiff or flac, not \"" + text + "\"");
}

int parseWholeNumber(const std::string& text, const std::string& what, int lowest, int highest)
{
    const double number = parseNumber(text, what);
    // Whole-valued text in any form passes: "512", "512.0" and "5.12e2" all give 512. "512.5", or
    // "0" for --block, is refused.
    if (number != std::floor(number) || number < lowest || number > highest)
    {
        usageError(what + " takes a whole number from " + std::to_string(lowest) + " to " +
                   std::to_string(highest) + ", not " + text);
    }
    return static_cast<int>(number);
}
} // namespace

float parseUnitValue(const std::string& text, const std::string& what)
{
    const double value = parseNumber(text, what);
    if (value < 0.0 || value > 1.0)
    {
        usageError(what + " " + text + " is outside 0..1");
    }
    return static_cast<float>(value);
}

Options parseArguments(const std::vector<std::string>& arguments)
{
    Options options;
    std::vector<std::string> operands;
    bool hasCommand = false;
    bool isPastOptions = false;
    // valueOf advances i when an option takes its value from the next argument, so that value is
    // not read again as an operand.
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // Options that take a value accept it as the next argument or after '='.
        auto valueOf = [&](const std::string& option) -> std::string
        {
            // With "--block=64" the value is "64". With "--plugin=" it is the empty string, which
            // every caller of valueOf then refuses.
            if (argument.size() > option.size() && argument.compare(0, option.size() + 1, option + "=") == 0)
            {
                return argument.substr(option.size() + 1);
            }
            // An option that takes a value, given last with no '=', fails here instead of reading
            // past the end of the vector.
            if (i + 1 >= arguments.size())
            {
                usageError(option + " needs a value");
            }
            return arguments[++i];
        };
        // Matches "--rate" and "--rate=48000" but not "--rates", so an unknown longer option is
        // never taken for a shorter one.
        auto is = [&](const std::string& option)
        { return argument == option || argument.compare(0, option.size() + 1, option + "=") == 0; };

        // A lone "-" is standard input or output, not an option.
        const bool isOption = !isPastOptions && argument.size() > 1 && argument[0] == '-';
        // Before a command is seen, the first such argument names it. Every later one, including a
        // lone "-" and anything after "--", becomes an operand whose role is settled after the
        // loop.
        if (!isOption)
        {
            if (!hasCommand)
            {
                hasCommand = true;
                if (argument == "render")
                {
                    options.command = Command::kRender;
                }
                else if (argument == "params")
                {
                    options.command = Command::kParams;
                }
                else if (argument == "snapshot")
                {
                    options.command = Command::kSnapshot;
                }
                else if (argument == "help")
                {
                    options.command = Command::kHelp;
                }
                else
                {
                    usageError("unknown command \"" + argument + "\"");
                }
            }
            else
            {
                operands.push_back(argument);
            }
        }
        else if (argument == "--")
        {
            // Only sets the flag; the "--" itself is not kept as an operand.
            isPastOptions = true;
        }
        else if (argument == "-h" || argument == "--help")
        {
            // Returns at once, so later arguments, even bad ones, go unchecked and no command word
            // is needed.
            options.command = Command::kHelp;
            return options;
        }
        else if (argument == "--version")
        {
            options.command = Command::kVersion;
            return options;
        }
        else if (argument == "-v" || argument == "--verbose")
        {
            options.isVerbose = true;
        }
        else if (argument == "--json")
        {
            options.isJson = true;
        }
        else if (argument == "--no-dither")
        {
            options.isDithered = false;
        }
        else if (argument == "-n" || argument == "--no-clobber")
        {
            options.isNoClobber = true;
        }
        else if (is("--plugin"))
        {
            options.plugin = valueOf("--plugin");
            if (options.plugin.empty())
            {
                usageError("--plugin is empty");
            }
        }
        else if (is("--set"))
        {
            // Settings are kept in command-line order; a parameter named twice keeps both entries.
            options.settings.push_back(parseSetting(valueOf("--set")));
        }
        else if (is("--program"))
        {
            // A second --program replaces the first; program stays empty when none is given.
            options.program = parseWholeNumber(valueOf("--program"), "--program", 0, kHighestProgram);
        }
        else if (is("--block"))
        {
            options.blockSize = parseWholeNumber(valueOf("--block"), "--block", 1, kLargestBlock);
        }
        else if (is("--rate"))
        {
            const std::string text = valueOf("--rate");
            // The rate may be any finite number in range, not only a whole one: "44100.5" is kept
            // as given.
            options.sampleRate = parseNumber(text, "--rate");
            if (options.sampleRate < kLowestRate || options.sampleRate > kHighestRate)
            {
                usageError("--rate " + text + " is outside 1000..768000 Hz");
            }
        }
        else if (is("--tail"))
        {
            const std::string text = valueOf("--tail");
            options.tailSeconds = parseNumber(text, "--tail");
            // tailSeconds was just assigned, so the dereference is defined. Unlike --block's lower
            // bound, 0 is accepted here.
            if (*options.tailSeconds < 0.0 || *options.tailSeconds > kLongestTailSeconds)
            {
                usageError("--tail " + text + " is outside 0..3600 seconds");
            }
        }
        else if (is("--encoding"))
        {
            options.encoding = parseEncoding(valueOf("--encoding"));
        }
        else if (is("--type"))
        {
            options.type = parseType(valueOf("--type"));
        }
        else if (argument == "-o" || is("--output-dir"))
        {
            // "-o" takes its value only from the next argument, because is("-o") is never tested;
            // "-o=x" falls through to the unknown-option error.
            options.outputFolder = argument == "-o" ? valueOf("-o") : valueOf("--output-dir");
            if (options.outputFolder.empty())
            {
                usageError("the output folder is empty");
            }
        }
        else
        {
            usageError("unknown option " + argument);
        }
    }

    // Reached only when -h, --help and --version did not return early.
    if (!hasCommand)
    {
        usageError("no command given");
    }
    if (options.command == Command::kRender)
    {
        // With a folder, every operand is an input and outputPath stays empty.
        if (!options.outputFolder.empty())
        {
            if (operands.empty())
            {
                usageError("render -o FOLDER needs at least one input file");
            }
            options.inputPaths = operands;
        }
        else
        {
            // Without a folder, the last operand is the output and a preceding one the input.
            // "render in.wav out.flac" gives input in.wav and output out.flac; "render out.wav"
            // leaves inputPaths empty for the drum loop.
            if (operands.empty())
            {
                usageError("render needs an output file");
            }
            if (operands.size() > 2)
            {
                usageError("render takes one input and one output file; use -o FOLDER for several inputs");
            }
            options.outputPath = operands.back();
            if (operands.size() == 2)
            {
                options.inputPaths.push_back(operands.front());
            }
        }
        // Operands can be empty strings when the shell passes "", and the loop above does not
        // reject them.
        for (const std::string& path : options.inputPaths)
        {
            if (path.empty())
            {
                usageError("an input file name is empty");
            }
        }
        // Only the branch without a folder can get here with an empty outputPath, when its output
        // operand was "".
        if (options.outputFolder.empty() && options.outputPath.empty())
        {
            usageError("the output file name is empty");
        }
    }
    else if (options.command == Command::kSnapshot)
    {
        if (operands.size() != 1 || operands.front().empty())
        {
            usageError("snapshot takes one output file");
        }
        // The picture is of this build's own editor, never of a plug-in loaded from a file.
        if (!options.plugin.empty())
        {
            usageError("snapshot draws the editor built into thrummel; --plugin does not apply");
        }
        options.outputPath = operands.front();
    }
    else if (!operands.empty())
    {
        // help and params take no operands. kVersion never reaches this point, because --version
        // returns from inside the loop.
        usageError("unexpected argument \"" + operands.front() + "\"");
    }
    return options;
}

const char* usageText()
{
    // A string literal has static storage, so callers may keep the pointer for as long as they
    // like.
    return R"(thrummel: a command-line host for VST 2 plug-ins

Usage:
  thrummel render [IN] OUT [OPTIONS]
  thrummel render -o FOLDER IN... [OPTIONS]
  thrummel params [--json] [--plugin P] [--program N] [--set NAME=VALUE]...
  thrummel snapshot OUT.png [--no-clobber] [--set NAME=VALUE]...
  thrummel --help | --version

Commands:
  render   Process IN (WAV, AIFF or FLAC, mono or stereo) through the plug-in and write
           the result to OUT, in blocks, so that any length fits in a little memory.
           Without IN, renders a built-in drum loop (kick, snare and hats, four bars at
           120 BPM). "-" as IN reads standard input, as OUT writes standard output.
           OUT's extension (.wav, .aif, .aiff, .flac) chooses its type; any other
           extension is refused unless --type names the type; a name without one, a
           device or "-" gets --type, else IN's type (WAV for the loop).
           With -o FOLDER, each IN is written to FOLDER under its own name; a failing
           input is reported and the others are still rendered.
  params   Print the plug-in's identity and its parameter table.
  snapshot Draw the editor of the Thrummelgrinder built with thrummel (not --plugin's),
           with the --set parameters, in a window in memory and write it to OUT.png as
           a 500 x 350 RGB PNG. OUT.png is written as render writes OUT ("-" is
           standard output), and replaces only a PNG picture or an empty file.

Options:
  --plugin P         The VST 2 library to load: a path, or a name looked up (with or
                     without .so) in $VST_PATH (folders separated by ':'), ~/.vst,
                     /usr/local/lib/vst and /usr/lib/vst and their subfolders. Default:
                     thrummelgrinder.so beside thrummel, in ../plugin or ../lib/vst.
  --set NAME=VALUE   Set a parameter before processing. NAME is the parameter's name as
                     the plug-in reports it (any case) or its index; VALUE is in 0..1.
                     A parameter the plug-in does not let a host change is refused.
  --program N        Select the plug-in's program N (from 0) before the settings.
  --block N          Frames per processing call (default 512).
  --rate HZ          Sample rate of the drum loop (default 44100). With IN, the rate is
                     IN's; thrummel does not resample.
  --tail SECONDS     Process this much silence after the input. Default: the tail the
                     plug-in reports (a reverb's decay, say), or none.
  --type T           Type of OUT: wav, aiff or flac.
  --encoding E       Samples of OUT: pcm16, pcm24, pcm32, float32 or float64. Default:
                     IN's (8-bit and companded inputs give pcm16; the loop float32,
                     or pcm24 in FLAC). FLAC holds pcm16 and pcm24 only.
  --no-dither        Round to integer samples without TPDF dither.
  -n, --no-clobber   Refuse to replace a file that exists.
  -o, --output-dir F Render every IN into folder F.
  --json             params: print the table as JSON.
  -v, --verbose      Log the plug-in's automation and edit requests on stderr.
  --                 Everything after this is a file name, even if it starts with '-'.

Mono effects run once per channel; a plug-in's extra inputs get silence; plug-ins
without audio inputs (instruments) can be listed by params but not rendered through.
Integer output that clips is reported in a warning with the number of samples.

Exit status: 0 success, 1 unexpected failure, 2 bad command line, 3 input missing or
unreadable, 4 unsupported format, 5 unknown or read-only parameter or program, 6 plug-in
cannot be loaded or cannot render, 7 output cannot be written, 8 some inputs of a
render -o failed (each is reported), 130/143/129 interrupted by SIGINT/SIGTERM/SIGHUP.
)";
}

const char* versionText()
{
    // The adjacent literals are joined at compile time into one static string ending in a newline.
    return "thrummel " THR_VERSION "\n";
}
