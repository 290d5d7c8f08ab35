// What thrummel does to files already at the output's name, and to its own partial file when
// it is stopped: it writes through devices and pipes, writes a link's target, keeps a file's
// permissions and hard links, and never leaves a partial file behind.

#include "tests/tools/ToolHarness.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kRate = 44100;

struct stat statusOf(const std::string& path)
{
    struct stat status = {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

// A previous render at path, to be replaced.
void writePrevious(const std::string& path)
{
    writeSound(path, makeSignal(2, 100, 1), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

// A device node made here, never one of the system's: the null device's numbers. Making one
// takes root; elsewhere the test is skipped.
TEST(OutputSafety, DeviceNodeIsWrittenThroughNotReplaced)
{
    ScratchFolder folder;
    const std::string device = folder.path("null");
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    {
        GTEST_SKIP() << "cannot make a device node here (it takes root): " << std::strerror(errno);
    }
    const ToolRun run = runTool({"render", device, "--type", "wav"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(S_ISCHR(statusOf(device).st_mode)) << "the device node was replaced";
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"null"});
}

// A named pipe is written through: the reader gets a whole WAV file, length and all.
TEST(OutputSafety, NamedPipeIsWrittenThrough)
{
    ScratchFolder folder;
    const std::string fifo = folder.path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writeSound(folder.path("in.wav"), makeSignal(2, 3000, 4), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string received;
    std::thread reader([&] { received = fileBytes(fifo); });
    const ToolRun run = runTool({"render", folder.path("in.wav"), fifo, "--plugin", toolFixture("gain")});
    reader.join();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(S_ISFIFO(statusOf(fifo).st_mode));
    std::ofstream(folder.path("received.wav"), std::ios::binary) << received;
    const SoundFile sound = readSound(folder.path("received.wav"));
    ASSERT_EQ(sound.channels.size(), 2u);
    EXPECT_EQ(sound.channels[0].size(), 3000u);
    EXPECT_EQ(sound.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

// A symbolic link stays a link, and the file it names gets the render, even through a
// relative link in another folder.
TEST(OutputSafety, SymbolicLinkTargetIsWritten)
{
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path("takes"));
    writePrevious(folder.path("takes/kick.wav"));
    ASSERT_EQ(symlink("takes/kick.wav", folder.path("latest.wav").c_str()), 0);
    const ToolRun run = runTool({"render", folder.path("latest.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(S_ISLNK(statusOf(folder.path("latest.wav")).st_mode)) << "the link was replaced";
    EXPECT_EQ(readSound(folder.path("takes/kick.wav")).channels[0].size(), 8u * kRate);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"latest.wav", "takes"}));
}

// Every name of a file with hard links sees the render; the file keeps its permissions.
TEST(OutputSafety, HardLinksAndPermissionsAreKept)
{
    ScratchFolder folder;
    writePrevious(folder.path("a.wav"));
    ASSERT_EQ(link(folder.path("a.wav").c_str(), folder.path("b.wav").c_str()), 0);
    ASSERT_EQ(chmod(folder.path("a.wav").c_str(), 0640), 0);
    writePrevious(folder.path("private.wav"));
    ASSERT_EQ(chmod(folder.path("private.wav").c_str(), 0600), 0);

    for (const char* name : {"a.wav", "private.wav"})
    {
        const ToolRun run = runTool({"render", folder.path(name), "--rate", "8000"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const struct stat a = statusOf(folder.path("a.wav"));
    const struct stat b = statusOf(folder.path("b.wav"));
    EXPECT_EQ(a.st_ino, b.st_ino) << "the hard link was broken";
    EXPECT_EQ(a.st_nlink, 2u);
    EXPECT_EQ(readSound(folder.path("b.wav")).sampleRate, 8000);
    EXPECT_EQ(a.st_mode & 07777, 0640u);
    EXPECT_EQ(statusOf(folder.path("private.wav")).st_mode & 07777, 0600u);
    EXPECT_EQ(readSound(folder.path("private.wav")).sampleRate, 8000);
}

// The input is refused as output however it is reached: a link to it, another hard link,
// or standard output redirected onto it.
TEST(OutputSafety, InputIsNeverTheOutput)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav");
    writePrevious(in);
    ASSERT_EQ(symlink("in.wav", folder.path("link.wav").c_str()), 0);
    ASSERT_EQ(link(in.c_str(), folder.path("hard.wav").c_str()), 0);
    const std::string before = fileBytes(in);

    for (const std::string& out : {folder.path("link.wav"), folder.path("hard.wav")})
    {
        SCOPED_TRACE(out);
        const ToolRun run = runTool({"render", in, out});
        EXPECT_EQ(run.exitCode, 7) << run.err;
        EXPECT_NE(run.err.find("is the input"), std::string::npos) << run.err;
    }
    // Standard input that is the file.
    ToolCall call;
    call.arguments = {"render", "-", folder.path("link.wav")};
    call.stdinPath = in;
    const ToolRun run = runTool(call);
    EXPECT_EQ(run.exitCode, 7) << run.err;
    EXPECT_TRUE(fileBytes(in) == before) << "the input changed";
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"hard.wav", "in.wav", "link.wav"}));
}

// --no-clobber writes a new file but leaves an existing one alone.
TEST(OutputSafety, NoClobberWritesOnlyNewFiles)
{
    ScratchFolder folder;
    EXPECT_EQ(runTool({"render", "--no-clobber", folder.path("new.wav")}).exitCode, 0);
    EXPECT_EQ(readSound(folder.path("new.wav")).channels.size(), 2u);
    const std::string before = fileBytes(folder.path("new.wav"));
    const ToolRun run = runTool({"render", "--no-clobber", folder.path("new.wav"), "--rate", "8000"});
    EXPECT_EQ(run.exitCode, 7) << run.err;
    EXPECT_TRUE(fileBytes(folder.path("new.wav")) == before);
}

// A render stopped by a signal while it writes leaves no partial file and ends by that
// signal. The input is a pipe that this test holds open after a first second of sound, so
// the render is certainly under way, its partial file open, when the signal comes.
class StoppedRender : public ::testing::TestWithParam<int>
{
};

TEST_P(StoppedRender, LeavesNoPartialFile)
{
    ScratchFolder folder;
    const std::string source = folder.path("source.wav");
    writeSound(source, makeSignal(2, kRate, 6), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string bytes = fileBytes(source);
    std::filesystem::remove(source);
    // The data chunk's size says "length unknown", as a streaming writer leaves it.
    bytes.replace(bytes.find("data") + 4, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    bytes.replace(4, 4, std::string("\xFF\xFF\xFF\xFF", 4));

    // A tool that ends early must fail this test, not end the test program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int feed[2];
    ASSERT_EQ(pipe(feed), 0);
    const std::string out = folder.path("out.wav");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        dup2(feed[0], STDIN_FILENO);
        close(feed[0]);
        close(feed[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // The test program may ignore or block signals; the tool starts with the defaults.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        {
            std::signal(signalNumber, SIG_DFL);
        }
        const std::string tool = toolFile();
        execl(tool.c_str(), tool.c_str(), "render", "-", out.c_str(), "--plugin", toolFixture("gain").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(feed[0]);
    ASSERT_EQ(write(feed[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));

    // Wait for the partial file to appear beside the output.
    bool isWriting = false;
    for (int attempt = 0; attempt < 1000 && !isWriting; ++attempt)
    {
        for (const std::string& name : folder.entries())
        {
            isWriting = isWriting || name.find(".thrummel-partial") != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(isWriting) << "the render never started writing";
    kill(child, GetParam());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(feed[1]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_TRUE(folder.entries().empty()) << "left behind: " << folder.entries().front();
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRender, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::string(sigabbrev_np(info.param)); });
} // namespace
