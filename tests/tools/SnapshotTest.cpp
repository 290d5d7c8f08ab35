// thrummel snapshot: the PNG holds exactly what the editor draws with the same settings, and
// bad arguments write nothing.
#include "editor/CrusherEditor.h"
#include "host/PluginModule.h"
#include "platform/headless/HeadlessWindow.h"
#include "tests/support/TestHost.h"
#include "tests/tools/ToolHarness.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <png.h>

namespace
{

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

Picture readPng(const std::string& path)
{
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
    {
        ADD_FAILURE() << "not a PNG: " << path;
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    EXPECT_NE(png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr), 0);
    return picture;
}

// The editor with the same settings, drawn in this process in a window in memory.
Picture drawInProcess(const std::vector<std::pair<int, float>>& settings)
{
    platform::HeadlessWindowSystem windows;
    platform::setWindowSystem(&windows);
    TestHost host;
    Picture picture;
    {
        PluginInstance instance(pluginMain);
        for (const auto& [index, value] : settings)
        {
            instance->setParameter(instance.get(), index, value);
        }
        static int hostWindow;
        instance.dispatch(effEditOpen, 0, 0, &hostWindow);
        platform::HeadlessWindow* window = windows.newestWindow();
        window->paint({0, 0, window->getWidth(), window->getHeight()});
        picture.width = window->getWidth();
        picture.height = window->getHeight();
        for (int y = 0; y < picture.height; ++y)
        {
            for (int x = 0; x < picture.width; ++x)
            {
                const platform::ColorRef color = window->pixel(x, y);
                picture.rgb.push_back(static_cast<unsigned char>(color & 0xFF));
                picture.rgb.push_back(static_cast<unsigned char>(color >> 8 & 0xFF));
                picture.rgb.push_back(static_cast<unsigned char>(color >> 16 & 0xFF));
            }
        }
    }
    platform::setWindowSystem(nullptr);
    return picture;
}

TEST(Snapshot, PictureIsTheEditorWithTheSettingsGiven)
{
    ScratchFolder folder;
    const std::string out = folder.path("editor.png");
    const ToolRun run = runTool({"snapshot", out, "--set", "cutoff=0.3", "--set", "Filter Type=1", "--set",
                                 "8=1", "--set", "noise level=0.25"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Picture written = readPng(out);
    ASSERT_EQ(written.width, 500);
    ASSERT_EQ(written.height, 350);
    const Picture expected =
        drawInProcess({{kCutoff, 0.3f}, {kFilterType, 1.0f}, {kPreInversion, 1.0f}, {kNoiseLevel, 0.25f}});
    EXPECT_TRUE(written.rgb == expected.rgb);
    // The settings made a difference: the default editor looks otherwise.
    EXPECT_FALSE(written.rgb == drawInProcess({}).rgb);
}

TEST(Snapshot, BadArgumentsWriteNothing)
{
    ScratchFolder folder;
    const std::string out = folder.path("editor.png");
    EXPECT_EQ(runTool({"snapshot", out, "--set", "no such knob=1"}).exitCode, 5);
    EXPECT_EQ(runTool({"snapshot", out, "--set", "cutoff=loud"}).exitCode, 2);
    EXPECT_EQ(runTool({"snapshot"}).exitCode, 2);
    EXPECT_EQ(runTool({"snapshot", out, folder.path("second.png")}).exitCode, 2);
    // The picture is always of the built-in editor; another plug-in is refused, not ignored.
    EXPECT_EQ(runTool({"snapshot", out, "--plugin", "other.so"}).exitCode, 2);
    EXPECT_EQ(runTool({"snapshot", folder.path("missing/editor.png")}).exitCode, 7);
    EXPECT_TRUE(folder.entries().empty());
}

} // namespace
