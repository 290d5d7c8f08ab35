// Sound through pipes, several inputs at once, the levels of integer output, and errors
// found before any sound is processed.

#include "tests/tools/ToolHarness.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kRate = 44100;

// Standard input and output carry the sound: through a pipe both ways, the input read as it
// comes and the output a whole WAV (or FLAC with --type) with the input's samples.
TEST(Stream, StandardInputToStandardOutput)
{
    ScratchFolder folder;
    const Channels input = makeSignal(2, 5000, 8);
    writeSound(folder.path("in.wav"), input, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // /dev/stdin names the pipe too: its first bytes must not be lost to the format check.
    for (const auto& [type, inputName] :
         {std::pair<std::string, std::string>{"wav", "-"}, {"wav", "/dev/stdin"}, {"flac", "-"}})
    {
        SCOPED_TRACE(type + " from " + inputName);
        ToolCall call;
        call.arguments = {"render", inputName, "-", "--type", type, "--plugin", toolFixture("gain")};
        call.stdinPath = folder.path("in.wav");
        call.isStdinAPipe = true;
        call.stdoutPath = folder.path("out");
        const ToolRun run = runTool(call);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("thrummel: wrote standard output"), std::string::npos) << run.err;
        const SoundFile out = readSound(folder.path("out"));
        ASSERT_EQ(out.channels.size(), 2u);
        ASSERT_EQ(out.channels[1].size(), input[1].size());
        if (type == "wav")
        {
            EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
            EXPECT_EQ(out.channels, input);
        }
        else
        {
            EXPECT_EQ(out.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
            EXPECT_NEAR(out.channels[1][1234], input[1][1234], 1e-6);
        }
    }
    // AIFF needs to go back to finish its header, which a pipe does not allow.
    const std::string fifo = folder.path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread reader([&] { fileBytes(fifo); });
    const ToolRun run = runTool({"render", folder.path("in.wav"), fifo, "--type", "aiff"});
    reader.join();
    EXPECT_EQ(run.exitCode, 4) << run.err;
    EXPECT_NE(run.err.find("cannot seek"), std::string::npos) << run.err;
}

// Errors that need no sound are found before any is read: with an input that never ends, a
// missing output folder or a misspelt setting still ends the run at once.
TEST(Stream, EarlyErrorsComeBeforeTheSound)
{
    ScratchFolder folder;
    writeSound(folder.path("start.wav"), makeSignal(2, 1000, 3), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string start = fileBytes(folder.path("start.wav"));
    start.replace(start.find("data") + 4, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    // A tool that ends before the feeder writes must fail this test, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string fifo = folder.path("endless");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    for (const Case& c :
         {Case{{"render", "-", folder.path("absent/out.wav")}, 7, "does not exist"},
          Case{{"render", "-", folder.path("out.wav"), "--set", "distorsion=1"}, 5, "distorsion"}})
    {
        // The writer keeps the pipe open until the run is over: the input never ends.
        int writer = -1;
        std::thread feeder(
            [&]
            {
                writer = open(fifo.c_str(), O_WRONLY);
                (void)!write(writer, start.data(), start.size());
            });
        ToolCall call;
        call.arguments = c.arguments;
        call.stdinPath = fifo;
        const ToolRun run = runTool(call);
        feeder.join();
        close(writer);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"endless", "start.wav"}));
}

// render -o FOLDER renders each input under its own name; one that fails is reported and
// the others are still written, and the exit status says that some failed.
TEST(Stream, BatchGoesOnPastAFailure)
{
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path("crushed"));
    writeSound(folder.path("kick.wav"), makeSignal(1, 500, 1), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeSound(folder.path("snare.aiff"), makeSignal(2, 700, 2), kRate, SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
    std::ofstream(folder.path("notes.wav")) << "not a sound\n";
    const ToolRun run = runTool({"render", "-o", folder.path("crushed"), folder.path("kick.wav"),
                                 folder.path("notes.wav"), folder.path("snare.aiff")});
    EXPECT_EQ(run.exitCode, 8) << run.err;
    EXPECT_NE(run.err.find("notes.wav is not in a supported format"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1 of 3 inputs failed"), std::string::npos) << run.err;
    const SoundFile kick = readSound(folder.path("crushed/kick.wav"));
    const SoundFile snare = readSound(folder.path("crushed/snare.aiff"));
    EXPECT_EQ(kick.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(snare.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
    ASSERT_EQ(snare.channels.size(), 2u);
    EXPECT_EQ(snare.channels[0].size(), 700u);

    // Two inputs of one name: the second would replace the first's output, and is refused.
    std::filesystem::create_directory(folder.path("more"));
    writeSound(folder.path("more/kick.wav"), makeSignal(2, 100, 1), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const ToolRun twice = runTool(
        {"render", "-o", folder.path("crushed"), folder.path("kick.wav"), folder.path("more/kick.wav")});
    EXPECT_EQ(twice.exitCode, 8) << twice.err;
    EXPECT_NE(twice.err.find("was just rendered to it"), std::string::npos) << twice.err;
    EXPECT_EQ(readSound(folder.path("crushed/kick.wav")).channels[0].size(), 500u)
        << "the first kick was replaced";

    // With --type, the names take that type's extension; all succeeding exits 0.
    const ToolRun typed =
        runTool({"render", "-o", folder.path("crushed"), "--type", "flac", "--", folder.path("kick.wav")});
    EXPECT_EQ(typed.exitCode, 0) << typed.err;
    EXPECT_EQ(readSound(folder.path("crushed/kick.flac")).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

// "--" ends the options: a file whose name starts with '-' can be rendered.
TEST(Stream, DoubleDashEndsOptions)
{
    ScratchFolder folder;
    writeSound(folder.path("-v.wav"), makeSignal(2, 300, 5), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ToolCall call;
    call.arguments = {"render", "--plugin", toolFixture("gain"), "--", "-v.wav", "--out.wav"};
    // The names must reach thrummel as they are, starting with '-': run in the folder.
    const std::string saved = std::filesystem::current_path().string();
    std::filesystem::current_path(folder.path(""));
    const ToolRun run = runTool(call);
    std::filesystem::current_path(saved);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readSound(folder.path("--out.wav")).channels[0].size(), 300u);
}

double mean(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float sample : samples)
    {
        sum += sample;
    }
    return sum / static_cast<double>(samples.size());
}

// Integer output is dithered: a level of 0.3 of a 16-bit step, which plain rounding turns
// into silence, comes out as steps of ±1 whose average is that level. The dither repeats to
// the byte from one render to the next.
TEST(Levels, IntegerOutputIsDithered)
{
    ScratchFolder folder;
    const double step = 1.0 / 32768.0;
    Channels level(2, std::vector<float>(40000, static_cast<float>(0.3 * step)));
    writeSound(folder.path("in.wav"), level, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::vector<std::string> common = {
        "render", folder.path("in.wav"), "--plugin", toolFixture("gain"), "--encoding", "pcm16"};
    for (const char* name : {"a.wav", "b.wav"})
    {
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.begin() + 2, folder.path(name));
        ASSERT_EQ(runTool(arguments).exitCode, 0);
    }
    std::vector<std::string> plain = common;
    plain.insert(plain.begin() + 2, folder.path("plain.wav"));
    plain.push_back("--no-dither");
    ASSERT_EQ(runTool(plain).exitCode, 0);

    const SoundFile dithered = readSound(folder.path("a.wav"));
    EXPECT_NEAR(mean(dithered.channels[0]) / step, 0.3, 0.03);
    EXPECT_NEAR(mean(dithered.channels[1]) / step, 0.3, 0.03);
    EXPECT_TRUE(fileBytes(folder.path("a.wav")) == fileBytes(folder.path("b.wav")));
    EXPECT_EQ(mean(readSound(folder.path("plain.wav")).channels[0]), 0.0) << "rounding makes silence";
}

// Samples beyond full scale are clipped in integer output and counted in a one-line
// warning; the render still succeeds. Float output holds them and warns of nothing.
TEST(Levels, ClippingIsCountedInAWarning)
{
    ScratchFolder folder;
    Channels input = makeSignal(2, 3000, 4);
    int beyond = 0;
    for (auto& channel : input)
    {
        for (std::size_t n = 0; n < channel.size(); ++n)
        {
            channel[n] *= 0.5f; // within ±0.45: never reaches full scale, dither or not
            if (n % 7 == 0)
            {
                channel[n] = n % 2 == 0 ? 1.5f : -1.25f;
                ++beyond;
            }
        }
    }
    writeSound(folder.path("hot.wav"), input, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const ToolRun run = runTool({"render", folder.path("hot.wav"), folder.path("out.wav"), "--plugin",
                                 toolFixture("gain"), "--encoding", "pcm24"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("thrummel: warning: " + std::to_string(beyond) + " samples"), std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    const ToolRun asFloat = runTool(
        {"render", folder.path("hot.wav"), folder.path("float.wav"), "--plugin", toolFixture("gain")});
    ASSERT_EQ(asFloat.exitCode, 0);
    EXPECT_TRUE(asFloat.err.empty()) << asFloat.err;
    const SoundFile kept = readSound(folder.path("float.wav"));
    ASSERT_FALSE(kept.channels[0].empty());
    EXPECT_EQ(kept.channels[0][0], 1.5f);
}

// Float WAV carries what readers of a non-PCM format chunk look for: the IEEE float format
// code, the chunk's extension size (zero) and a fact chunk with the frame count.
TEST(Stream, FloatWavHasTheFormatChunkReadersExpect)
{
    ScratchFolder folder;
    ASSERT_EQ(runTool({"render", folder.path("out.wav"), "--rate", "8000"}).exitCode, 0);
    const std::string bytes = fileBytes(folder.path("out.wav"));
    ASSERT_GT(bytes.size(), 60u);
    EXPECT_EQ(bytes.substr(12, 8), std::string("fmt \x12\0\0\0", 8)) << "a format chunk of 18 bytes";
    EXPECT_EQ(bytes.substr(20, 2), std::string("\x03\0", 2)) << "IEEE float";
    EXPECT_EQ(bytes.substr(36, 2), std::string("\0\0", 2)) << "an extension of no bytes";
    const std::uint32_t frames = 8 * 8000;
    EXPECT_EQ(bytes.substr(38, 12),
              "fact" + std::string("\x04\0\0\0", 4) + std::string(reinterpret_cast<const char*>(&frames), 4));
}

TEST(Stream, VersionIsPrinted)
{
    const ToolRun run = runTool({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("thrummel ", 0), 0u) << run.out;
}
} // namespace
