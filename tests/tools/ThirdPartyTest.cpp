#include "tests/tools/ToolHarness.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace
{
// Plug-ins from Debian's dpf-plugins-vst package: VST 2 effects nobody here wrote, loaded
// through their "main" like ours. The stereo one is an equaliser.
constexpr const char* kThirdPartyPlugin = "/usr/lib/vst/3BandEQ-vst.so";
constexpr const char* kPackage = "dpf-plugins-vst";

double rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float sample : samples)
    {
        sum += static_cast<double>(sample) * sample;
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

class ThirdPartyPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kThirdPartyPlugin))
        {
            GTEST_SKIP() << kThirdPartyPlugin << " is absent: install the Debian package " << kPackage;
        }
    }

    ScratchFolder folder;
};

TEST_F(ThirdPartyPlugin, ParamsListsItsIdentityAndParameters)
{
    const ToolRun run = runTool({"params", "--plugin", kThirdPartyPlugin});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("I/O        2 in, 2 out"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Master"), std::string::npos) << run.out;
}

// Rendering works, repeats to the byte, and a setting by name changes the sound the way the
// parameter says: the master level at its lowest makes the output quieter.
TEST_F(ThirdPartyPlugin, RendersAndTakesSettings)
{
    writeSound(folder.path("in.wav"), makeSignal(2, 20000, 9), 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::vector<std::vector<std::string>> renders = {
        {"render", folder.path("in.wav"), folder.path("plain1.wav"), "--plugin", kThirdPartyPlugin},
        {"render", folder.path("in.wav"), folder.path("plain2.wav"), "--plugin", kThirdPartyPlugin},
        {"render", folder.path("in.wav"), folder.path("quiet.wav"), "--plugin", kThirdPartyPlugin, "--set",
         "master=0"}};
    for (const auto& arguments : renders)
    {
        const ToolRun run = runTool(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_TRUE(fileBytes(folder.path("plain1.wav")) == fileBytes(folder.path("plain2.wav")))
        << "two renders with the same settings differ";
    const SoundFile plain = readSound(folder.path("plain1.wav"));
    const SoundFile quiet = readSound(folder.path("quiet.wav"));
    ASSERT_EQ(plain.channels.size(), 2u);
    ASSERT_EQ(quiet.channels.size(), 2u);
    const double input = rms(makeSignal(2, 20000, 9)[0]);
    EXPECT_GT(rms(plain.channels[0]), 0.5 * input) << "the equaliser at its defaults passes the signal";
    EXPECT_LT(rms(quiet.channels[0]), 0.25 * rms(plain.channels[0]));
}
// A mono effect from the same package (one input, one output) renders a stereo file through
// an instance per channel, the same way twice.
TEST_F(ThirdPartyPlugin, MonoEffectRendersStereo)
{
    constexpr const char* kMonoPlugin = "/usr/lib/vst/CycleShifter-vst.so";
    writeSound(folder.path("in.wav"), makeSignal(2, 20000, 9), 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    for (const char* name : {"a.wav", "b.wav"})
    {
        const ToolRun run =
            runTool({"render", folder.path("in.wav"), folder.path(name), "--plugin", kMonoPlugin});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const SoundFile out = readSound(folder.path("a.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    EXPECT_EQ(out.channels[1].size(), 20000u);
    EXPECT_GT(rms(out.channels[1]), 0.0);
    EXPECT_TRUE(fileBytes(folder.path("a.wav")) == fileBytes(folder.path("b.wav")));
}

// A plug-in of Debian's lsp-plugins-vst, whose libraries export only "VSTPluginMain": its
// mono delay compensator, at its defaults (no delay), passes each channel of a stereo file
// through its own instance unchanged; with the wet level at its lowest it is silent.
TEST(ThirdPartyVstPluginMain, MonoDelayCompensatorPassesEachChannel)
{
    constexpr const char* kPlugin = "/usr/lib/vst/lsp-plugins/comp-delay-mono.so";
    if (!std::filesystem::exists(kPlugin))
    {
        GTEST_SKIP() << kPlugin << " is absent: install the Debian package lsp-plugins-vst";
    }
    ScratchFolder folder;
    const Channels input = makeSignal(2, 20000, 9);
    writeSound(folder.path("in.wav"), input, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // Found by name in the plug-in folders, as a user would ask for it. The library keeps
    // some memory it allocates when loaded after it is unloaded, which the leak checker of a
    // sanitizer build would report as thrummel's.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"render", folder.path("in.wav"), folder.path("out.wav"), "--plugin",
                                   "comp-delay-mono"},
          std::vector<std::string>{"render", folder.path("in.wav"), folder.path("dry.wav"), "--plugin",
                                   kPlugin, "--set", "wet=0"}})
    {
        ToolCall call;
        call.arguments = arguments;
        call.environment = {"ASAN_OPTIONS=detect_leaks=0"};
        const ToolRun run = runTool(call);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const SoundFile out = readSound(folder.path("out.wav"));
    ASSERT_EQ(out.channels.size(), 2u);
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        ASSERT_EQ(out.channels[channel].size(), input[channel].size());
        for (std::size_t n = 0; n < input[channel].size(); n += 97)
        {
            ASSERT_NEAR(out.channels[channel][n], input[channel][n], 1e-5)
                << "channel " << channel << " frame " << n;
        }
    }
    EXPECT_EQ(rms(readSound(folder.path("dry.wav")).channels[0]), 0.0);
}
} // namespace
