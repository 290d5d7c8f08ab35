/*
 * Runs the params command: finds and opens the plug-in, selects a program if asked, applies the
 * requested parameter settings, then prints the plug-in's identity and every parameter's name,
 * value, display text and label. The listing goes to standard output either as a fixed-width text
 * table, which also says why the plug-in cannot render when it cannot, or as one JSON object.
 * Errors leave as ToolError for main to report.
 */
#include "tools/thrummel/Arguments.h"
#include "tools/thrummel/Commands.h"
#include "tools/thrummel/HostedPlugin.h"
#include "tools/thrummel/ParameterLookup.h"
#include "tools/thrummel/PluginLocator.h"
#include "tools/thrummel/ToolError.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
// The category number indexes the table: 2 gives "instrument", 11 "generator", while negatives and
// anything from 12 upward give "?".
const char* categoryName(VstInt32 category)
{
    static const char* const kNames[] = {"unknown",     "effect",      "instrument",  "analysis",
                                         "mastering",   "spatialiser", "room effect", "surround effect",
                                         "restoration", "offline",     "shell",       "generator"};
    if (category < 0 || category >= static_cast<VstInt32>(sizeof(kNames) / sizeof(kNames[0])))
    {
        return "?";
    }
    return kNames[category];
}

// Unique IDs are four characters by custom; show them as such when they print.
std::string uniqueIdText(VstInt32 id)
{
    // The longest result, "-2147483648 (0xffffffff)", fits well within the buffer.
    char text[48];
    std::snprintf(text, sizeof(text), "%ld (0x%08lx)", static_cast<long>(id),
                  static_cast<unsigned long>(static_cast<std::uint32_t>(id)));
    std::string result = text;
    std::string characters;
    // Bytes are taken from the most significant down; one unprintable byte drops the character
    // part, so id 1 prints only as "1 (0x00000001)".
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = static_cast<unsigned char>((static_cast<std::uint32_t>(id) >> shift) & 0xFF);
        if (!std::isprint(c))
        {
            return result;
        }
        characters += static_cast<char>(c);
    }
    return result + " '" + characters + "'";
}

std::string flagsText(VstInt32 flags)
{
    static const struct
    {
        VstInt32 bit;
        const char* name;
    } kFlagNames[] = {{effFlagsHasEditor, "editor"},
                      {effFlagsHasClip, "clip"},
                      {effFlagsHasVu, "vu"},
                      {effFlagsCanMono, "mono"},
                      {effFlagsCanReplacing, "replacing"},
                      {effFlagsProgramChunks, "chunks"},
                      {effFlagsIsSynth, "synth"},
                      {effFlagsNoSoundInStop, "no-sound-in-stop"},
                      {effFlagsExtIsAsync, "async"},
                      {effFlagsExtHasBuffer, "buffer"}};
    char text[16];
    // A 32-bit value in hex needs at most ten characters plus the terminator.
    std::snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(flags));
    std::string names;
    // Names follow the table's order, not bit order; bits missing from the table show only in the
    // hex, and flags 0 prints as "0x0" alone.
    for (const auto& flag : kFlagNames)
    {
        if ((flags & flag.bit) != 0)
        {
            names += names.empty() ? flag.name : std::string(", ") + flag.name;
        }
    }
    return names.empty() ? text : std::string(text) + " (" + names + ")";
}
// The text as a JSON string: quotes, backslashes and control characters escaped. Bytes
// above 127 pass as they are; plug-ins' names are meant to be UTF-8.
std::string jsonString(const std::string& text)
{
    std::string result = "\"";
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            result += '\\';
            result += static_cast<char>(c);
        }
        else if (c < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            result += escaped;
        }
        else
        {
            result += static_cast<char>(c);
        }
    }
    return result + "\"";
}

// A parameter's value as JSON: always a finite number.
std::string jsonNumber(float value)
{
    // NaN and infinities have no JSON number form, so they are written as null.
    if (!std::isfinite(value))
    {
        return "null";
    }
    char text[32];
    // Nine significant digits bring back any float exactly, so 0.1f prints as 0.100000001.
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    return text;
}

void printJson(HostedPlugin& plugin, const std::string& pluginPath)
{
    const PluginIdentity id = plugin.identity();
    std::printf("{\n  \"plugin\": %s,\n  \"effect\": %s,\n  \"vendor\": %s,\n  \"product\": %s,\n",
                jsonString(pluginPath).c_str(), jsonString(id.effectName).c_str(),
                jsonString(id.vendor).c_str(), jsonString(id.product).c_str());
    std::printf("  \"vendorVersion\": %ld,\n  \"uniqueId\": %ld,\n  \"category\": %ld,\n  \"inputs\": %ld,\n"
                "  \"outputs\": %ld,\n  \"programs\": %ld,\n  \"program\": %s,\n  \"parameters\": [",
                static_cast<long>(id.vendorVersion), static_cast<long>(id.uniqueId),
                static_cast<long>(id.category), static_cast<long>(id.numInputs),
                static_cast<long>(id.numOutputs), static_cast<long>(id.numPrograms),
                jsonString(id.programName).c_str());
    // A comma goes before every element but the first, so the array never ends in a trailing
    // comma.
    for (int index = 0; index < id.numParams; ++index)
    {
        std::printf("%s\n    {\"index\": %d, \"name\": %s, \"value\": %s, \"display\": %s, \"label\": %s}",
                    index == 0 ? "" : ",", index, jsonString(plugin.paramName(index)).c_str(),
                    jsonNumber(plugin.parameter(index)).c_str(),
                    jsonString(plugin.paramDisplay(index)).c_str(),
                    jsonString(plugin.paramLabel(index)).c_str());
    }
    // With no parameters the array closes at once as "[]"; otherwise "]" gets its own indented
    // line.
    std::printf("%s]\n}\n", id.numParams > 0 ? "\n  " : "");
}
} // namespace

int runParams(const Options& options)
{
    HostSettings settings;
    // A zero or negative rate means none was given, and 44100 is used.
    settings.sampleRate = options.sampleRate > 0.0 ? options.sampleRate : 44100.0;
    settings.blockSize = options.blockSize;
    settings.isVerbose = options.isVerbose;
    const std::string pluginPath = locatePlugin(options.plugin);
    HostedPlugin plugin(pluginPath, settings);
    if (options.program)
    {
        // Program numbers from numPrograms upward are refused before they reach the plug-in: with
        // 8 programs, 7 is accepted and 8 refused.
        if (*options.program >= plugin.numPrograms())
        {
            throw ToolError(ExitCode::kParameter, "program " + std::to_string(*options.program) +
                                                      " is out of range; the plug-in has " +
                                                      std::to_string(plugin.numPrograms()) + " programs");
        }
        plugin.setProgram(*options.program);
    }
    // Applied once the program is chosen, so the values printed show both.
    applySettings(plugin, options.settings);
    if (options.isJson)
    {
        printJson(plugin, pluginPath);
        return static_cast<int>(ExitCode::kSuccess);
    }

    // Read after the program and settings are applied, so the current program name is the chosen
    // one.
    const PluginIdentity id = plugin.identity();
    std::printf("Plug-in    %s\n", pluginPath.c_str());
    std::printf("Effect     %s\n", id.effectName.c_str());
    std::printf("Vendor     %s\n", id.vendor.c_str());
    std::printf("Product    %s\n", id.product.c_str());
    std::printf("Version    %ld (record version %ld)\n", static_cast<long>(id.vendorVersion),
                static_cast<long>(id.version));
    std::printf("Category   %ld (%s)\n", static_cast<long>(id.category), categoryName(id.category));
    std::printf("Unique ID  %s\n", uniqueIdText(id.uniqueId).c_str());
    std::printf("I/O        %ld in, %ld out\n", static_cast<long>(id.numInputs),
                static_cast<long>(id.numOutputs));
    std::printf("Flags      %s\n", flagsText(id.flags).c_str());
    std::printf("Programs   %ld (current: \"%s\")\n", static_cast<long>(id.numPrograms),
                id.programName.c_str());
    // The render line appears only when the plug-in cannot render; an empty fault prints nothing.
    const std::string fault = plugin.renderFault();
    if (!fault.empty())
    {
        std::printf("Render     no: the plug-in %s\n", fault.c_str());
    }
    // %-24s pads short names but does not cut long ones, which push the later columns right.
    std::printf("\n%5s  %-24s %10s  %-12s %s\n", "Index", "Name", "Value", "Display", "Label");
    for (int index = 0; index < id.numParams; ++index)
    {
        // Values show six decimals here, against nine significant digits in the JSON form.
        std::printf("%5d  %-24s %10.6f  %-12s %s\n", index, plugin.paramName(index).c_str(),
                    static_cast<double>(plugin.parameter(index)), plugin.paramDisplay(index).c_str(),
                    plugin.paramLabel(index).c_str());
    }
    return static_cast<int>(ExitCode::kSuccess);
}
