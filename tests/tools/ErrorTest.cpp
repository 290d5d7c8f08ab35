/*
 * Runs the command-line tool with arguments that must fail and checks how it fails. SetUp fills a
 * fresh scratch folder with inputs, some good and some broken (empty, cut short, or with patched
 * header fields). expand turns the table's placeholders into real paths, and each row gives the
 * exit status and a piece of the stderr message. The parameterized test also requires one line on
 * stderr starting "thrummel: ", nothing on stdout, and the same folder entries as before the run.
 * Two more tests show that a failure keeps an existing output and that a success replaces it.
 */
#include "tests/tools/ToolHarness.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace
{
// Exit statuses as the tool documents them in its usage text.
constexpr int kUsage = 2;
constexpr int kInput = 3;
constexpr int kFormat = 4;
constexpr int kParameter = 5;
constexpr int kPlugin = 6;
constexpr int kOutput = 7;

// One row of the failure table. Its label also becomes the test's name through the generator at
// the end of INSTANTIATE_TEST_SUITE_P, so labels must be unique and made of letters, digits and
// underscores.
struct ErrorCase
{
    const char* label;
    // "{dir}" stands for the test's folder, "{fixture:KIND}" for a fixture plug-in library.
    std::vector<std::string> arguments;
    // Compared with the tool's exit status, so it is one of the k constants above.
    int exitCode;
    const char* message;     // a part of what stderr must say
    long fileSizeLimit = -1; // bytes any file of the run may grow to; -1: no limit
};

// Lets the test framework print a failing case by its label instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const ErrorCase& value)
{
    return out << value.label;
}

// Both placeholders are matched only at the start of an argument, since rfind(x, 0) == 0 tests for
// a prefix. Any other argument, such as "--set" or "/proc/thrummel-out.wav", is returned as it is.
std::string expand(std::string argument, const ScratchFolder& folder)
{
    const std::string dir = "{dir}";
    const std::string fixture = "{fixture:";
    if (argument.rfind(dir, 0) == 0)
    {
        // dir.size() + 1 also skips the slash after "{dir}", so "{dir}/out.wav" becomes
        // folder.path("out.wav").
        std::string path = folder.path(argument.substr(dir.size() + 1));
        const std::string base = "{base}";
        const std::string::size_type at = path.find(base);
        if (at != std::string::npos)
        {
            // "{base}" becomes the last component of the parent of folder.path(""). This lets
            // "{dir}/../{base}/./stereo.wav" reach the folder's own stereo.wav by a longer route,
            // which OutputIsTheInputByAnotherName needs.
            path.replace(at, base.size(),
                         std::filesystem::path(folder.path("")).parent_path().filename().string());
        }
        return path;
    }
    if (argument.rfind(fixture, 0) == 0)
    {
        // Drops the prefix and the closing brace, so "{fixture:gain}" asks toolFixture for "gain".
        return toolFixture(argument.substr(fixture.size(), argument.size() - fixture.size() - 1));
    }
    return argument;
}

// Binary mode keeps every byte as given. An empty string still creates the file, which EmptyInput
// relies on.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class RenderFailure : public ::testing::TestWithParam<ErrorCase>
{
protected:
    // Runs before each case, so every case sees all of these inputs. The entries snapshot taken in
    // the test includes them.
    void SetUp() override
    {
        writeSound(folder.path("stereo.wav"), makeSignal(2, 400, 5), 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        // Three channels, for the ThreeChannels case.
        writeSound(folder.path("three.wav"), makeSignal(3, 400, 5), 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        // Not audio. It is also used as an output in the way, a library that cannot load, and a
        // file standing where a folder should be.
        std::ofstream(folder.path("text.wav")) << "these bytes are not a sound file\n";
        // A folder with an audio name, used both as an input (InputIsAFolder) and as an output
        // (OutputIsAFolder).
        std::filesystem::create_directory(folder.path("folder.wav"));
        writeBytes(folder.path("empty.wav"), "");
        // No samples, so the file has a valid header and no frames, which gives "holds no sound".
        writeSound(folder.path("header-only.wav"), Channels(2), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // The header of an MPEG audio frame and nothing after it.
        writeBytes(folder.path("frame.wav"), std::string("\xFF\xFB\x90\x64", 4) + std::string(100, '\0'));

        // Files cut short, as an interrupted copy leaves them: each still opens.
        const Channels signal = makeSignal(2, 4000, 7);
        // Each format is written whole at 4000 frames, read back as bytes, and rewritten under its
        // short name with only its first half. The temporary whole- file is removed so it never
        // shows in entries().
        for (const auto& [name, format] : {std::pair<std::string, int>{"cut.wav", SF_FORMAT_WAV},
                                           {"cut.aiff", SF_FORMAT_AIFF},
                                           {"cut.flac", SF_FORMAT_FLAC}})
        {
            const std::string whole = folder.path("whole-" + name);
            writeSound(whole, signal, 44100, format | SF_FORMAT_PCM_16);
            const std::string bytes = fileBytes(whole);
            std::filesystem::remove(whole);
            // The FLAC cut is expected to report "cannot be read", while the WAV and AIFF cuts
            // report "is truncated".
            writeBytes(folder.path(name), bytes.substr(0, bytes.size() / 2));
        }

        // Headers that lie: a sound chunk of nearly 4 GiB in a file of a few hundred bytes, a
        // format chunk of 2 GiB, and a format code no reader knows.
        const std::string wav = folder.path("valid.wav");
        // A 100-frame stereo 16-bit file whose bytes serve as the base for the three lying
        // headers.
        writeSound(wav, makeSignal(2, 100, 9), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        const std::string valid = fileBytes(wav);
        std::filesystem::remove(wav);
        // Copies the valid bytes and overwrites value.size() bytes at offset past the first
        // occurrence of the chunk id. Offset 4 is the chunk's size field, which follows its
        // four-byte id.
        const auto patched = [&](const std::string& chunk, std::size_t offset, const std::string& value)
        {
            std::string bytes = valid;
            bytes.replace(bytes.find(chunk) + offset, value.size(), value);
            return bytes;
        };
        // Little-endian 0xFFFFFFF0 is 4294967280 bytes. Divided by 4 bytes per stereo 16-bit
        // frame, that gives 1073741820 frames, the count the HugeSoundChunk message expects
        // against the 100 actually held.
        writeBytes(folder.path("huge-data.wav"), patched("data", 4, std::string("\xF0\xFF\xFF\xFF", 4)));
        writeBytes(folder.path("huge-fmt.wav"), patched("fmt ", 4, std::string("\xF0\xFF\xFF\x7F", 4)));
        // Offset 8 from "fmt " is the first field of the format chunk's body, the format code.
        writeBytes(folder.path("unknown-code.wav"), patched("fmt ", 8, std::string("\x77\x77", 2)));
    }

    // Each case gets its own folder, so files from one case never appear in another's entries.
    ScratchFolder folder;
};

// Each failure exits with its own status and a message that names the problem, and leaves
// no output file, finished or partial, behind.
TEST_P(RenderFailure, ExitsWithItsStatusAndWritesNothing)
{
    const ErrorCase& c = GetParam();
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
    {
        arguments.push_back(expand(argument, folder));
    }
    // Taken before the run, so any file the tool leaves behind, finished or partial, shows as a
    // difference afterwards.
    const auto before = folder.entries();
    // The limit is -1 unless the row sets it; only OutputStoppedByFileSizeLimit sets one.
    const ToolRun run = runTool(arguments, c.fileSizeLimit);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << "stderr: " << run.err;
    // Checks that stderr starts with the tool's name, since rfind at 0 is a prefix test.
    EXPECT_EQ(run.err.rfind("thrummel: ", 0), 0u) << "stderr: " << run.err;
    // Exactly one newline, so the error is one line with no trailing text.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "stderr: " << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(folder.entries(), before) << "a file was left in the output folder";
}

// Rows without an input render a source the tool chooses by itself. ProgramOutOfRange uses the
// vstpluginmain fixture, which has programs 0 to 2, so 3 is the first index past its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderFailure,
    ::testing::Values(
        ErrorCase{"MissingInput", {"render", "{dir}/absent.wav", "{dir}/out.wav"}, kInput, "does not exist"},
        ErrorCase{"InputIsAFolder", {"render", "{dir}/folder.wav", "{dir}/out.wav"}, kInput, "is a folder"},
        ErrorCase{"UnsupportedFormat",
                  {"render", "{dir}/text.wav", "{dir}/out.wav"},
                  kFormat,
                  "not in a supported format"},
        ErrorCase{"ThreeChannels", {"render", "{dir}/three.wav", "{dir}/out.wav"}, kFormat, "has 3 channels"},
        ErrorCase{"MpegFrame",
                  {"render", "{dir}/frame.wav", "{dir}/out.wav"},
                  kFormat,
                  "not in a supported format"},
        ErrorCase{"EmptyInput", {"render", "{dir}/empty.wav", "{dir}/out.wav"}, kInput, "is empty"},
        ErrorCase{
            "HeaderOnlyWav", {"render", "{dir}/header-only.wav", "{dir}/out.wav"}, kInput, "holds no sound"},
        ErrorCase{"TruncatedWav", {"render", "{dir}/cut.wav", "{dir}/out.wav"}, kInput, "is truncated"},
        ErrorCase{"TruncatedAiff", {"render", "{dir}/cut.aiff", "{dir}/out.wav"}, kInput, "is truncated"},
        ErrorCase{"TruncatedFlac", {"render", "{dir}/cut.flac", "{dir}/out.wav"}, kInput, "cannot be read"},
        ErrorCase{"HugeSoundChunk",
                  {"render", "{dir}/huge-data.wav", "{dir}/out.wav"},
                  kInput,
                  "header announces 1073741820 frames, the file holds 100"},
        ErrorCase{"HugeFormatChunk",
                  {"render", "{dir}/huge-fmt.wav", "{dir}/out.wav"},
                  kFormat,
                  "not in a supported format"},
        ErrorCase{"UnknownFormatCode",
                  {"render", "{dir}/unknown-code.wav", "{dir}/out.wav"},
                  kFormat,
                  "not in a supported format"},
        ErrorCase{"FloatIntoFlac",
                  {"render", "{dir}/out.flac", "--encoding", "float32"},
                  kFormat,
                  "FLAC holds integer samples only"},
        ErrorCase{"UnknownParameterName",
                  {"render", "{dir}/out.wav", "--set", "wobble=0.5"},
                  kParameter,
                  "no parameter named \"wobble\""},
        ErrorCase{"ParameterIndexOutOfRange",
                  {"render", "{dir}/out.wav", "--set", "15=0.5"},
                  kParameter,
                  "index 15 is out of range"},
        ErrorCase{"HugeParameterIndex",
                  {"render", "{dir}/out.wav", "--set", "99999999999999999999=0.5"},
                  kParameter,
                  "out of range"},
        ErrorCase{"ValueNotANumber",
                  {"render", "{dir}/out.wav", "--set", "cutoff=loud"},
                  kUsage,
                  "is not a number"},
        ErrorCase{"ValueWithTrailingText",
                  {"render", "{dir}/out.wav", "--set", "cutoff=0.5x"},
                  kUsage,
                  "not a number"},
        ErrorCase{"ValueEmpty", {"render", "{dir}/out.wav", "--set", "cutoff="}, kUsage, "is empty"},
        ErrorCase{
            "ValueNaN", {"render", "{dir}/out.wav", "--set", "cutoff=nan"}, kUsage, "not a finite number"},
        ErrorCase{"ValueInfinite",
                  {"render", "{dir}/out.wav", "--set", "cutoff=-inf"},
                  kUsage,
                  "not a finite number"},
        ErrorCase{
            "ValueOverflows", {"render", "{dir}/out.wav", "--set", "cutoff=1e999"}, kUsage, "not a number"},
        ErrorCase{
            "ValueAboveOne", {"render", "{dir}/out.wav", "--set", "cutoff=1.5"}, kUsage, "outside 0..1"},
        ErrorCase{
            "SettingWithoutEquals", {"render", "{dir}/out.wav", "--set", "cutoff"}, kUsage, "NAME=VALUE"},
        ErrorCase{"RateDiffersFromInput",
                  {"render", "{dir}/stereo.wav", "{dir}/out.wav", "--rate", "48000"},
                  kUsage,
                  "does not resample"},
        ErrorCase{"ZeroBlock", {"render", "{dir}/out.wav", "--block", "0"}, kUsage, "--block"},
        ErrorCase{"UnknownOption", {"render", "{dir}/out.wav", "--loud"}, kUsage, "unknown option --loud"},
        ErrorCase{"NoOutput", {"render"}, kUsage, "needs an output file"},
        ErrorCase{"LibraryWithoutEntry",
                  {"render", "{dir}/out.wav", "--plugin", "{fixture:nomain}"},
                  kPlugin,
                  "exports no function \"VSTPluginMain\" or \"main\""},
        ErrorCase{"MainAnswersNoInstance",
                  {"render", "{dir}/out.wav", "--plugin", "{fixture:noinstance}"},
                  kPlugin,
                  "main answered no instance"},
        ErrorCase{"Instrument",
                  {"render", "{dir}/out.wav", "--plugin", "{fixture:instrument}"},
                  kPlugin,
                  "is an instrument, not an effect"},
        ErrorCase{"PluginNameNotFound",
                  {"render", "{dir}/out.wav", "--plugin", "no-such-plugin-anywhere"},
                  kPlugin,
                  "no plug-in named \"no-such-plugin-anywhere\""},
        ErrorCase{"ReadOnlyParameter",
                  {"render", "{dir}/stereo.wav", "{dir}/out.wav", "--plugin", "{fixture:mono}", "--set",
                   "level=0.5"},
                  kParameter,
                  "is read-only"},
        ErrorCase{"ProgramOutOfRange",
                  {"render", "{dir}/out.wav", "--plugin", "{fixture:vstpluginmain}", "--program", "3"},
                  kParameter,
                  "program 3 is out of range; the plug-in has 3 programs"},
        ErrorCase{"UnknownOutputExtension",
                  {"render", "{dir}/stereo.wav", "{dir}/out.mp3"},
                  kFormat,
                  "not .mp3 files"},
        ErrorCase{"TypeDiffersFromExtension",
                  {"render", "{dir}/stereo.wav", "{dir}/out.wav", "--type", "flac"},
                  kUsage,
                  "--type differs"},
        ErrorCase{"Float64IntoFlac",
                  {"render", "{dir}/out.flac", "--encoding", "float64"},
                  kFormat,
                  "FLAC holds integer samples only"},
        ErrorCase{"OutputIsNotAudio",
                  {"render", "{dir}/stereo.wav", "{dir}/text.wav"},
                  kOutput,
                  "a file that is not audio is in the way"},
        ErrorCase{
            "OutputIsTheInput", {"render", "{dir}/stereo.wav", "{dir}/stereo.wav"}, kOutput, "is the input"},
        ErrorCase{"OutputIsTheInputByAnotherName",
                  {"render", "{dir}/stereo.wav", "{dir}/../{base}/./stereo.wav"},
                  kOutput,
                  "is the input"},
        ErrorCase{
            "NoClobber", {"render", "{dir}/stereo.wav", "-n"}, kOutput, "--no-clobber keeps existing files"},
        ErrorCase{"BatchFolderMissing",
                  {"render", "-o", "{dir}/absent", "{dir}/stereo.wav"},
                  kOutput,
                  "output folder"},
        ErrorCase{
            "NotALibrary", {"render", "{dir}/out.wav", "--plugin", "{dir}/text.wav"}, kPlugin, "cannot load"},
        ErrorCase{"OutputFolderMissing", {"render", "{dir}/absent/out.wav"}, kOutput, "does not exist"},
        ErrorCase{"OutputIsAFolder", {"render", "{dir}/folder.wav"}, kOutput, "cannot write"},
        ErrorCase{"OutputFolderIsAFile", {"render", "{dir}/text.wav/out.wav"}, kOutput, "cannot write"},
        // Nobody, root included, creates files in /proc.
        ErrorCase{"OutputFolderUnwritable", {"render", "/proc/thrummel-out.wav"}, kOutput, "cannot write"},
        // The file-size limit stops the write a megabyte into the output, as a full disk
        // would; the process must survive it to report it and remove the partial file.
        ErrorCase{
            "OutputStoppedByFileSizeLimit", {"render", "{dir}/out.wav"}, kOutput, "File too large", 1 << 20},
        ErrorCase{
            "ParamsWithUnknownName", {"params", "--set", "wobble=1"}, kParameter, "no parameter named"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.label); });

// A failing render leaves an existing OUT exactly as it was.
TEST(RenderFailureKeepsOutput, ExistingOutputIsUntouched)
{
    // A folder of its own, outside the RenderFailure fixture, so the only file in it is the
    // previous render.
    ScratchFolder folder;
    const std::string out = folder.path("out.wav");
    writeSound(out, makeSignal(2, 100, 3), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string previous = fileBytes(out);
    // An unknown parameter name fails with kParameter after the output name is known, which is the
    // case where an existing file is at risk.
    const ToolRun run = runTool({"render", out, "--set", "wobble=0.5"});
    EXPECT_EQ(run.exitCode, kParameter) << run.err;
    // Byte-for-byte equality, so even a rewrite with the same audio would be seen.
    EXPECT_TRUE(fileBytes(out) == previous) << "the previous render changed";
    // Exactly one entry, so no partial or temporary file was left beside OUT.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.wav"});
}

// A successful render replaces an existing OUT (a previous render) whole.
TEST(RenderFailureKeepsOutput, SuccessReplacesExistingOutput)
{
    ScratchFolder folder;
    const std::string out = folder.path("out.wav");
    writeSound(out, makeSignal(2, 100, 3), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // With no input or plug-in named, the tool's own choices produce a two-channel render that
    // replaces the 100-frame file.
    const ToolRun run = runTool({"render", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readSound(out).channels.size(), 2u);
    // A single entry after success shows that the replacement left nothing beside OUT.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.wav"});
}
} // namespace
