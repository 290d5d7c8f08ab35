/*
 * Runs the built thrummel binary through the shell and supplies the test-side helpers around it:
 * scratch folders, seeded test signals, libsndfile reading and writing, and an in-process run of
 * the plug-in library. runTool assembles one shell command with a timeout, environment, quoted
 * arguments and redirections, then returns the exit status and captured output. ScratchFolder
 * gives each test its own directory, which runTool also uses to capture output. writeSound and
 * readSound convert between per-channel vectors and libsndfile's interleaved frames.
 * processInProcess drives the plug-in directly through its dispatcher, so that results can be
 * compared with the tool's.
 */
#include "tests/tools/ToolHarness.h"

#include "tests/support/TestHost.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sndfile.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Wraps the argument in single quotes so the shell passes it through as one word; each embedded
// quote becomes the sequence close, escaped quote, reopen, so it's turns into 'it'\''s'.
std::string quoted(const std::string& argument)
{
    std::string result = "'";
    for (char c : argument)
    {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}
} // namespace

ToolRun runTool(const ToolCall& call)
{
    ScratchFolder capture;
    std::string command = "timeout 60";
    for (const std::string& variable : call.environment)
    {
        // Each variable is put in front of what is already built, so env sets it before timeout
        // starts the tool.
        command = "env " + quoted(variable) + " " + command;
    }
    command += " " + quoted(call.executable.empty() ? toolFile() : call.executable);
    for (const std::string& argument : call.arguments)
    {
        command += " " + quoted(argument);
    }
    const std::string out = call.stdoutPath.empty() ? capture.path("out") : call.stdoutPath;
    // Standard error always goes to the scratch folder; standard output goes there only when the
    // caller named no file.
    command += " >" + quoted(out) + " 2>" + quoted(capture.path("err"));
    if (call.stdinPath.empty())
    {
        command += " </dev/null";
    }
    else if (call.isStdinAPipe)
    {
        // Piping through cat gives the tool an unseekable standard input, unlike the plain
        // redirection below.
        command = "cat " + quoted(call.stdinPath) + " | " + command;
    }
    else
    {
        command += " <" + quoted(call.stdinPath);
    }
    // The limit is lowered for this process only while the shell starts, which passes it
    // on; the hard limit stays, so that the old value can be restored.
    rlimit saved{};
    // The current limits are read even when none is set, so that the restore below has a value to
    // put back.
    getrlimit(RLIMIT_FSIZE, &saved);
    if (call.fileSizeLimit >= 0)
    {
        rlimit lowered = saved;
        lowered.rlim_cur = static_cast<rlim_t>(call.fileSizeLimit);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    // The shell inherits the lowered RLIMIT_FSIZE and passes it to the tool, which is why it is
    // set around this call and restored straight after.
    const int status = std::system(command.c_str());
    if (call.fileSizeLimit >= 0)
    {
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    ToolRun run;
    // A run ended by a signal has no exit code and reports -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // 124 is what timeout exits with when it ends the command.
    EXPECT_NE(run.exitCode, 124) << "the run took over a minute and was ended: " << command;
    // With a named output file the caller reads that file itself, so out stays empty.
    run.out = call.stdoutPath.empty() ? fileBytes(capture.path("out")) : std::string();
    run.err = fileBytes(capture.path("err"));
    return run;
}

ToolRun runTool(const std::vector<std::string>& arguments, long fileSizeLimit)
{
    ToolCall call;
    call.arguments = arguments;
    call.fileSizeLimit = fileSizeLimit;
    return runTool(call);
}

std::string toolFile()
{
    return THR_TOOL_FILE;
}

std::string toolFixture(const std::string& name)
{
    return std::string(THR_FIXTURE_DIR) + "/thr_fixture_" + name + ".so";
}

ScratchFolder::ScratchFolder()
{
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart and the counter keeps folders within one
    // process apart, for example thrummel-test-4242-0, then -1.
    folder = (std::filesystem::temp_directory_path() /
              ("thrummel-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                 .string();
    // Clears anything left under the same name by an earlier run before the folder is made afresh.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder, ignored);
}

std::vector<std::string> ScratchFolder::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so that tests can compare against a fixed list whatever order the directory yields.
    std::sort(names.begin(), names.end());
    return names;
}

Channels makeSignal(int channelCount, int frames, unsigned seed)
{
    Channels channels(static_cast<std::size_t>(channelCount),
                      std::vector<float>(static_cast<std::size_t>(frames)));
    unsigned state = seed;
    for (int channel = 0; channel < channelCount; ++channel)
    {
        // Each channel gets its own frequency, so channel 0 and channel 1 differ even with one
        // seed.
        const double frequency = 0.013 * (channel + 1);
        for (int n = 0; n < frames; ++n)
        {
            // The state is advanced by a fixed multiply and add that wrap in unsigned arithmetic,
            // so one seed always gives the same noise.
            state = state * 1103515245u + 12345u;
            // With a 32-bit unsigned, the top 23 bits divided by 2^22 fall in [0, 2), and
            // subtracting 1 gives noise in [-1, 1).
            const double noise = static_cast<double>(state >> 9) / 4194304.0 - 1.0;
            // A sine at the channel's frequency decays with frame number; by frame 2000 it is down
            // to about 0.37 of its start.
            const double tone = std::sin(6.283185307179586 * frequency * n) * std::exp(-n / 2000.0);
            channels[static_cast<std::size_t>(channel)][static_cast<std::size_t>(n)] =
                static_cast<float>(0.8 * tone + 0.1 * noise);
        }
    }
    return channels;
}

void writeSound(const std::string& path, const Channels& channels, int sampleRate, int format)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = static_cast<int>(channels.size());
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // On failure the assertion returns from this function, so nothing is written.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The first channel's length is taken as the frame count, so every channel must be at least
    // that long and the list must not be empty.
    const std::size_t frames = channels.front().size();
    std::vector<float> interleaved;
    // Frames are interleaved channel by channel, L0 R0 L1 R1 for stereo, as sf_writef_float
    // expects.
    for (std::size_t n = 0; n < frames; ++n)
    {
        for (const auto& channel : channels)
        {
            interleaved.push_back(channel[n]);
        }
    }
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames)),
              static_cast<sf_count_t>(frames));
    sf_close(file);
}

SoundFile readSound(const std::string& path)
{
    SoundFile sound;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (!file)
    {
        // Two empty channels: the failure above is reported, and a test that goes on to
        // look at a channel sees no samples instead of crashing.
        sound.channels.assign(2, {});
        return sound;
    }
    sound.sampleRate = info.samplerate;
    sound.format = info.format;
    // One float per channel per frame, read as interleaved frames in one call.
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    sound.channels.assign(static_cast<std::size_t>(info.channels), {});
    for (std::size_t i = 0; i < interleaved.size(); ++i)
    {
        // Deinterleaving by index modulo the channel count: with two channels, even indices go to
        // channel 0 and odd ones to channel 1.
        sound.channels[i % static_cast<std::size_t>(info.channels)].push_back(interleaved[i]);
    }
    return sound;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Channels processInProcess(const Channels& input, int sampleRate, int blockSize,
                          const std::vector<std::pair<int, float>>& settings, int tailFrames)
{
    // The host object stays alive for the whole call, around every use of the instance.
    TestHost host;
    PluginInstance instance(entryFor(EntrySource::Library));
    EXPECT_TRUE(instance);
    if (!instance)
    {
        // An instance that failed to load yields no channels at all.
        return {};
    }
    // The plug-in is opened and told the rate and block size before any parameter is set, and is
    // switched on with effMainsChanged only after that.
    instance.dispatch(effOpen);
    instance.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    instance.dispatch(effSetBlockSize, 0, blockSize);
    for (const auto& [index, value] : settings)
    {
        instance->setParameter(instance.get(), index, value);
    }
    instance.dispatch(effMainsChanged, 0, 1);

    const std::size_t inputFrames = input.front().size();
    // Input frames plus the silent tail, for example 1000 + 24 = 1024, which with a block size of
    // 256 is four full blocks.
    const std::size_t total = inputFrames + static_cast<std::size_t>(tailFrames);
    // The output always has two channels, whatever the input has.
    Channels output(2, std::vector<float>(total));
    std::thread worker(
        [&]
        {
            std::vector<float> left(static_cast<std::size_t>(blockSize));
            std::vector<float> right(static_cast<std::size_t>(blockSize));
            std::vector<float> outLeft(static_cast<std::size_t>(blockSize));
            std::vector<float> outRight(static_cast<std::size_t>(blockSize));
            float* inputs[2] = {left.data(), right.data()};
            float* outputs[2] = {outLeft.data(), outRight.data()};
            for (std::size_t start = 0; start < total; start += static_cast<std::size_t>(blockSize))
            {
                // The last block may be short: 1000 frames in blocks of 256 give 256, 256, 256 and
                // 232.
                const std::size_t count = std::min(static_cast<std::size_t>(blockSize), total - start);
                for (std::size_t n = 0; n < count; ++n)
                {
                    const std::size_t frame = start + n;
                    // With a single input channel, front() and back() are the same vector, so both
                    // plug-in inputs get it; past the input's end both get silence.
                    left[n] = frame < inputFrames ? input.front()[frame] : 0.0f;
                    right[n] = frame < inputFrames ? input.back()[frame] : 0.0f;
                }
                instance->processReplacing(instance.get(), inputs, outputs, static_cast<VstInt32>(count));
                std::copy_n(outLeft.begin(), count, output[0].begin() + static_cast<std::ptrdiff_t>(start));
                std::copy_n(outRight.begin(), count, output[1].begin() + static_cast<std::ptrdiff_t>(start));
            }
        });
    worker.join();
    // The plug-in is switched off once the worker has processed every block.
    instance.dispatch(effMainsChanged, 0, 0);
    return output;
}
