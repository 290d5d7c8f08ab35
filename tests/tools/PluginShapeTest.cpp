// Plug-ins of every shape a host meets, through the project's own fixtures: either entry
// point, mono effects, side chains, instruments, programs, tails, and how a plug-in is found.

#include "tests/tools/ToolHarness.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace
{
constexpr int kRate = 48000;
constexpr int kFrames = 2000;
constexpr int kFixtureTailFrames = 1000; // what the vstpluginmain fixture reports

// y[n] = gain × x[n] + x[n-1] / 2 per channel, as the mono fixture computes it.
std::vector<float> monoFixture(const std::vector<float>& x, float gain)
{
    std::vector<float> y(x.size());
    float previous = 0.0f;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        y[n] = gain * x[n] + 0.5f * previous;
        previous = x[n];
    }
    return y;
}

class PluginShapes : public ::testing::Test
{
protected:
    SoundFile render(const std::string& plugin, int channelCount, std::vector<std::string> extra = {})
    {
        input = makeSignal(channelCount, kFrames, 21);
        writeSound(folder.path("in.wav"), input, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        std::vector<std::string> arguments = {"render", folder.path("in.wav"), folder.path("out.wav"),
                                              "--plugin", toolFixture(plugin)};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return readSound(folder.path("out.wav"));
    }

    ScratchFolder folder;
    Channels input;
};

// A mono effect runs once per channel, each channel through an instance of its own (the
// fixture's memory would otherwise carry one channel's sample into the other), and a mono
// input gives a mono output.
TEST_F(PluginShapes, MonoEffectRunsAnInstancePerChannel)
{
    for (int channelCount : {1, 2})
    {
        SCOPED_TRACE(std::to_string(channelCount) + " channels");
        const SoundFile out = render("mono", channelCount, {"--set", "gain=0.5", "--block", "64"});
        ASSERT_EQ(out.channels.size(), static_cast<std::size_t>(channelCount));
        for (int channel = 0; channel < channelCount; ++channel)
        {
            EXPECT_EQ(out.channels[channel], monoFixture(input[channel], 0.5f)) << "channel " << channel;
        }
    }
}

// Inputs beyond the first two (a side chain) get silence: the fixture adds them to its output.
TEST_F(PluginShapes, SideChainInputsGetSilence)
{
    const SoundFile out = render("sidechain", 2, {"--set", "gain=0.5"});
    ASSERT_EQ(out.channels.size(), 2u);
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        ASSERT_EQ(out.channels[channel].size(), input[channel].size());
        for (std::size_t n = 0; n < input[channel].size(); ++n)
        {
            ASSERT_EQ(out.channels[channel][n], 0.5f * input[channel][n])
                << "channel " << channel << " frame " << n;
        }
    }
}

// A library exporting only VSTPluginMain renders; its programs are chosen with --program and
// settings still come after them; its reported tail is rendered unless --tail says otherwise.
TEST_F(PluginShapes, VstPluginMainProgramsAndTail)
{
    struct Case
    {
        std::vector<std::string> arguments;
        float gain;
        int tailFrames;
    };
    for (const Case& c :
         {Case{{}, 1.0f, kFixtureTailFrames}, Case{{"--program", "2"}, 0.25f, kFixtureTailFrames},
          Case{{"--program", "1", "--set", "gain=0.75"}, 0.75f, kFixtureTailFrames},
          Case{{"--tail", "0"}, 1.0f, 0}, Case{{"--tail", "0.01"}, 1.0f, kRate / 100}})
    {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const SoundFile out = render("vstpluginmain", 2, c.arguments);
        ASSERT_EQ(out.channels.size(), 2u);
        ASSERT_EQ(out.channels[0].size(), static_cast<std::size_t>(kFrames + c.tailFrames));
        EXPECT_EQ(out.channels[1][100], c.gain * input[1][100]);
        if (c.tailFrames > 0)
        {
            EXPECT_EQ(out.channels[0].back(), 0.0f) << "the tail is the silence after the input";
        }
    }
}

// An instrument cannot be rendered through, but params lists it and says why.
TEST_F(PluginShapes, InstrumentIsListedButNotRendered)
{
    const ToolRun run = runTool({"params", "--plugin", toolFixture("instrument")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("I/O        0 in, 2 out"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Render     no: the plug-in is an instrument"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Polarity"), std::string::npos) << run.out;
}

// params --json lists index, name, value, display and label of every parameter.
TEST_F(PluginShapes, ParamsAsJson)
{
    const ToolRun run = runTool({"params", "--json", "--plugin", toolFixture("gain"), "--set", "gain=0.25"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"effect\": \"Fixture\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(
                  "{\"index\": 0, \"name\": \"Gain\", \"value\": 0.25, \"display\": \"\", \"label\": \"\"}"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("{\"index\": 1, \"name\": \"Polarity\", \"value\": 0,"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(run.out.rfind("}\n"), run.out.size() - 2);
}

// A plug-in is found by name, with or without ".so" and in any case, in the folders of
// VST_PATH and their subfolders.
TEST_F(PluginShapes, FoundByNameThroughVstPath)
{
    std::filesystem::create_directories(folder.path("vst/vendor"));
    std::filesystem::copy_file(toolFixture("mono"), folder.path("vst/vendor/Mono-Fixture.so"));
    for (const char* name : {"Mono-Fixture", "mono-fixture.so"})
    {
        ToolCall call;
        call.arguments = {"params", "--plugin", name};
        call.environment = {"VST_PATH=" + folder.path("nothing-here") + ":" + folder.path("vst")};
        const ToolRun run = runTool(call);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("Plug-in    " + folder.path("vst/vendor/Mono-Fixture.so")), std::string::npos)
            << run.out;
    }
}

// Without --plugin, thrummel loads the plug-in installed beside it, wherever it was copied to,
// not the one the build made.
TEST_F(PluginShapes, DefaultPluginIsFoundBesideTheExecutable)
{
    std::filesystem::create_directories(folder.path("bin"));
    std::filesystem::copy_file(toolFile(), folder.path("bin/thrummel"));
    std::filesystem::permissions(folder.path("bin/thrummel"), std::filesystem::perms::owner_all);
    std::filesystem::copy_file(toolFixture("gain"), folder.path("bin/thrummelgrinder.so"));
    ToolCall call;
    call.arguments = {"params"};
    call.executable = folder.path("bin/thrummel");
    const ToolRun run = runTool(call);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Effect     Fixture\n"), std::string::npos) << run.out;
}
} // namespace
