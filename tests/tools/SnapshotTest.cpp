// thrummel snapshot: the PNG holds exactly what the editor draws with the same settings, and
// bad arguments write nothing.
#include "editor/CrusherEditor.h"
#include "host/PluginModule.h"
#include "platform/headless/HeadlessWindow.h"
#include "tests/support/TestHost.h"
#include "tests/tools/ToolHarness.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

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

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The picture goes where render's sound would: an earlier picture (or an empty file) is
// replaced whole and keeps its permissions, a link's target is written, and anything else at
// the name, or any file under --no-clobber, is left as it was.
TEST(Snapshot, WritesItsOutputTheWayRenderDoes)
{
    ScratchFolder folder;
    const std::string earlier = folder.path("earlier.png");
    ASSERT_EQ(runTool({"snapshot", earlier, "--set", "cutoff=0"}).exitCode, 0);
    ASSERT_EQ(chmod(earlier.c_str(), 0640), 0);
    writeText(folder.path("empty.png"), "");
    std::filesystem::create_directory(folder.path("pictures"));
    std::filesystem::copy_file(earlier, folder.path("pictures/shot.png"));
    ASSERT_EQ(symlink("pictures/shot.png", folder.path("latest.png").c_str()), 0);
    const std::vector<unsigned char> fresh = drawInProcess({}).rgb;

    for (const char* name : {"earlier.png", "empty.png", "latest.png"})
    {
        SCOPED_TRACE(name);
        const ToolRun run = runTool({"snapshot", folder.path(name)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(readPng(folder.path(name)).rgb == fresh);
    }
    EXPECT_EQ(std::filesystem::status(earlier).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path("latest.png")));

    writeText(folder.path("notes.png"), "not a picture");
    ToolRun run = runTool({"snapshot", folder.path("notes.png")});
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_NE(run.err.find("a file that is not a PNG picture is in the way"), std::string::npos) << run.err;
    EXPECT_EQ(fileBytes(folder.path("notes.png")), "not a picture");

    const std::string before = fileBytes(folder.path("pictures/shot.png"));
    run = runTool({"snapshot", "--no-clobber", folder.path("pictures/shot.png"), "--set", "cutoff=0"});
    EXPECT_EQ(run.exitCode, 7) << run.err;
    EXPECT_TRUE(fileBytes(folder.path("pictures/shot.png")) == before);
    EXPECT_EQ(runTool({"snapshot", "-n", folder.path("new.png")}).exitCode, 0);

    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"earlier.png", "empty.png", "latest.png", "new.png",
                                                          "notes.png", "pictures"}));
}

// A picture that cannot be written in full leaves the earlier one as it was and no partial
// file; "-" writes the picture to standard output and the report to stderr.
TEST(Snapshot, FailedWriteKeepsTheEarlierPictureAndDashIsStandardOutput)
{
    ScratchFolder folder;
    const std::string out = folder.path("editor.png");
    ASSERT_EQ(runTool({"snapshot", out, "--set", "cutoff=0"}).exitCode, 0);
    const std::string before = fileBytes(out);
    const ToolRun cut = runTool({"snapshot", out}, 2000); // a disk that fills after 2000 bytes
    EXPECT_EQ(cut.exitCode, 7) << cut.err;
    EXPECT_TRUE(fileBytes(out) == before);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"editor.png"}));

    ToolCall call;
    call.arguments = {"snapshot", "-"};
    call.stdoutPath = folder.path("piped");
    const ToolRun piped = runTool(call);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_NE(piped.err.find("wrote standard output"), std::string::npos) << piped.err;
    EXPECT_TRUE(readPng(folder.path("piped")).rgb == drawInProcess({}).rgb);
}

} // namespace
