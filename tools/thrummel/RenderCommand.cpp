/*
 * Implements the render command. runRender locates the plug-in once, then renders a single input
 * to a single output or, given an output folder, each input into it. renderOne reads a file, a
 * stream or the drum loop made in memory, and refuses a rate mismatch. Before opening the output,
 * it settles the container and encoding, builds the PluginRack and works out the tail. It runs
 * stream on a worker thread, and finishes the writer and commits the output only after that
 * succeeds. stream moves whole chunks, a multiple of the block size, from source to rack to
 * writer, padding with silence for the tail once the source ends.
 */
#include "tools/thrummel/Arguments.h"
#include "tools/thrummel/AudioFile.h"
#include "tools/thrummel/Commands.h"
#include "tools/thrummel/DrumLoop.h"
#include "tools/thrummel/OutputFile.h"
#include "tools/thrummel/PluginLocator.h"
#include "tools/thrummel/PluginRack.h"
#include "tools/thrummel/ProgressBar.h"
#include "tools/thrummel/SoundReader.h"
#include "tools/thrummel/SoundWriter.h"
#include "tools/thrummel/ToolError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace
{
// Used for the drum loop when --rate is not given (a rate of 0 or below).
constexpr double kLoopSampleRate = 44100.0;
// Frames moved between the files and the plug-in at a time: large enough that reading and
// writing cost little per frame, small enough to stay in the cache.
constexpr std::size_t kChunkFrames = 8192;

// The sound a render reads: a file or stream, or the built-in loop held in memory.
class Source
{
public:
    // An empty path selects the loop; loopRate is used only then.
    explicit Source(const std::string& path, double loopRate)
    {
        if (path.empty())
        {
            loop = synthesiseDrumLoop(loopRate);
        }
        else
        {
            reader = std::make_unique<SoundReader>(path);
        }
    }

    int channelCount() const
    {
        return reader ? reader->channelCount() : static_cast<int>(loop.channels.size());
    }
    double sampleRate() const { return reader ? reader->sampleRate() : loop.sampleRate; }
    Container container() const { return reader ? reader->container() : Container::kWav; }
    // The loop is made in floats.
    Encoding encoding() const { return reader ? reader->encoding() : Encoding::kFloat32; }
    std::optional<std::uint64_t> frameCount() const
    {
        // The loop's length is always known, while a reader may report none (a stream). In that
        // case the render's total stays unset and is reported as streamed.
        return reader ? reader->frameCount() : std::optional<std::uint64_t>(loop.frameCount());
    }
    std::optional<FileIdentity> identity() const { return reader ? reader->identity() : std::nullopt; }

    std::size_t read(float* const* destination, std::size_t count)
    {
        if (reader)
        {
            return reader->read(destination, count);
        }
        // Clamped to what is left. With a loop of 100000 frames at position 98304, a request for
        // 8192 gets 1696, and the next call gets 0, which stream takes as the end.
        const std::size_t frames = std::min(count, loop.frameCount() - position);
        for (std::size_t channel = 0; channel < loop.channels.size(); ++channel)
        {
            std::copy_n(loop.channels[channel].begin() + static_cast<std::ptrdiff_t>(position), frames,
                        destination[channel]);
        }
        position += frames;
        return frames;
    }

private:
    std::unique_ptr<SoundReader> reader;
    AudioData loop;
    std::size_t position = 0;
};

// Two decimals, so 3.5 gives "3.50 s".
std::string formatSeconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f s", seconds);
    return text;
}

const char* extensionOf(Container container)
{
    // Any container other than AIFF or FLAC gets ".wav".
    return container == Container::kAiff ? ".aiff" : container == Container::kFlac ? ".flac" : ".wav";
}

// The output's type: its name's extension, else --type, else the input's. An extension that
// names no type thrummel writes is refused rather than given a WAV file it does not describe.
Container chooseContainer(const OutputFile& output, const Options& options, Container inputContainer)
{
    // Cases: a recognised extension wins but must agree with --type. An unrecognised one such as
    // "out.mp3" is refused unless --type is given, in which case --type's container is written
    // under that name. A name without an extension takes --type, else the input's container.
    const std::string& name = output.typeName();
    if (!name.empty() && hasExtension(name))
    {
        const std::optional<Container> named = containerForPath(name);
        if (!named && !options.type)
        {
            throw ToolError(ExitCode::kFormat, "cannot write " + output.displayName() +
                                                   ": thrummel writes WAV (.wav), AIFF (.aif, .aiff) "
                                                   "and FLAC (.flac), not " +
                                                   std::filesystem::path(name).extension().string() +
                                                   " files; use --type to name one");
        }
        if (named && options.type && *named != *options.type)
        {
            throw ToolError(ExitCode::kUsage,
                            "--type differs from the type " + output.displayName() + "'s extension names");
        }
        if (named)
        {
            return *named;
        }
    }
    return options.type.value_or(inputContainer);
}

// Feeds the source through the plug-in and the result to the writer, a chunk at a time, then
// the tail's silence.
void stream(Source& source, PluginRack& rack, SoundWriter& writer, std::uint64_t tailFrames, int blockSize,
            ProgressBar& progress)
{
    const auto block = static_cast<std::size_t>(blockSize);
    // Rounded down to a whole number of blocks, but at least one block. Block 512 gives 16 blocks,
    // 8192; block 3000 gives 2 blocks, 6000; block 10000 gives 1 block, 10000.
    const std::size_t chunk = std::max<std::size_t>(1, kChunkFrames / block) * block;
    // One buffer per source channel, and one per rack output, which can differ, as when a stereo
    // sound runs through a stereo plug-in fed by a mono source.
    std::vector<std::vector<float>> in(static_cast<std::size_t>(source.channelCount()),
                                       std::vector<float>(chunk));
    std::vector<std::vector<float>> out(static_cast<std::size_t>(rack.outputChannels()),
                                        std::vector<float>(chunk));
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;
    std::vector<const float*> blockIn(in.size());
    std::vector<float*> blockOut(out.size());
    for (auto& buffer : in)
    {
        inPointers.push_back(buffer.data());
    }
    for (auto& buffer : out)
    {
        outPointers.push_back(buffer.data());
    }

    std::uint64_t done = 0;
    std::uint64_t tailLeft = tailFrames;
    bool isSourceDone = false;
    for (;;)
    {
        std::size_t frames = 0;
        if (!isSourceDone)
        {
            // Read until the chunk is full or the source ends, so that blocks stay whole.
            while (frames < chunk)
            {
                for (std::size_t channel = 0; channel < in.size(); ++channel)
                {
                    // Moved forward by frames already read, so a short read is appended to, not
                    // overwritten.
                    inPointers[channel] = in[channel].data() + frames;
                }
                const std::size_t got = source.read(inPointers.data(), chunk - frames);
                if (got == 0)
                {
                    isSourceDone = true;
                    break;
                }
                frames += got;
            }
        }
        // Silence fills only what the source left empty. Chunk 8192 with 1000 frames read and
        // 20000 tail frames adds 7192, leaving 12808 for later chunks of pure silence.
        if (isSourceDone && frames < chunk && tailLeft > 0)
        {
            const auto silence = static_cast<std::size_t>(std::min<std::uint64_t>(chunk - frames, tailLeft));
            for (auto& buffer : in)
            {
                std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(frames), silence, 0.0f);
            }
            frames += silence;
            tailLeft -= silence;
        }
        // Zero frames here means both the source and the tail are used up.
        if (frames == 0)
        {
            break;
        }
        // Only the final chunk can end in a short block: 1000 frames with block 512 run as 512
        // then 488.
        for (std::size_t start = 0; start < frames; start += block)
        {
            for (std::size_t channel = 0; channel < in.size(); ++channel)
            {
                blockIn[channel] = in[channel].data() + start;
            }
            for (std::size_t channel = 0; channel < out.size(); ++channel)
            {
                blockOut[channel] = out[channel].data() + start;
            }
            rack.process(blockIn.data(), blockOut.data(), static_cast<int>(std::min(block, frames - start)));
        }
        for (std::size_t channel = 0; channel < out.size(); ++channel)
        {
            outPointers[channel] = out[channel].data();
        }
        writer.write(outPointers.data(), frames);
        done += frames;
        // Progress counts tail frames as well, matching the total given to the ProgressBar.
        progress.update(static_cast<std::size_t>(done));
    }
}

int renderOne(const Options& options, const std::string& pluginPath, const std::string& inputPath,
              const std::string& outputPath)
{
    // Everything that can be refused is checked before any processing: the input's header,
    // the output's place and type, the plug-in and the settings.
    Source source(inputPath, options.sampleRate > 0.0 ? options.sampleRate : kLoopSampleRate);
    // Checked only for a real input; the loop is made at the requested rate, so it always matches.
    if (!inputPath.empty() && options.sampleRate > 0.0 && options.sampleRate != source.sampleRate())
    {
        throw ToolError(ExitCode::kUsage, "--rate " + std::to_string(static_cast<long>(options.sampleRate)) +
                                              " differs from the input's " +
                                              std::to_string(static_cast<long>(source.sampleRate())) +
                                              " Hz; thrummel does not resample");
    }
    OutputFile output(outputPath, options.isNoClobber, source.identity(), kAudioOutput);
    // Channels are filled in after the rack is built, since they depend on the plug-in's outputs.
    SoundFormat format;
    format.container = chooseContainer(output, options, source.container());
    format.encoding = resolveEncoding(format.container, options.encoding, source.encoding());
    format.sampleRate = source.sampleRate();
    format.isDithered = options.isDithered;

    HostSettings settings;
    settings.sampleRate = source.sampleRate();
    settings.blockSize = options.blockSize;
    settings.isVerbose = options.isVerbose;
    PluginRack rack(pluginPath, settings, source.channelCount(), options.program, options.settings);
    format.channels = rack.outputChannels();

    // --tail wins, rounded to frames: 1.5 s at 48000 Hz gives 72000. Otherwise the longest tail
    // the plug-in reports is used.
    const std::uint64_t tailFrames =
        options.tailSeconds
            ? static_cast<std::uint64_t>(std::llround(*options.tailSeconds * source.sampleRate()))
            : static_cast<std::uint64_t>(rack.tailFrames());
    std::optional<std::uint64_t> totalFrames;
    // The total is known only when the source's length is. The ProgressBar then gets 0 when it is
    // not.
    if (source.frameCount())
    {
        totalFrames = *source.frameCount() + tailFrames;
    }

    // Opened only after the source, type, plug-in and settings have all been accepted.
    output.open();
    SoundWriter writer(output.descriptor(), output.isSeekable(), output.displayName(), format, totalFrames);

    // Processing runs on a thread of its own: state a plug-in keeps per thread (a noise
    // generator, say) then starts afresh for every render, so the same input and settings
    // give the same output.
    ProgressBar progress(static_cast<std::size_t>(totalFrames.value_or(0)));
    // An exception leaving the thread's function would call std::terminate, so it is caught there
    // and rethrown on this thread after join.
    std::exception_ptr failure;
    // switchOn comes before the worker and switchOff after join, and switchOff runs even when the
    // stream failed.
    rack.switchOn();
    std::thread worker(
        [&]
        {
            try
            {
                stream(source, rack, writer, tailFrames, options.blockSize, progress);
            }
            catch (...)
            {
                failure = std::current_exception();
            }
        });
    worker.join();
    rack.switchOff();
    progress.finish();
    // On failure, neither writer.finish nor output.commit runs.
    if (failure)
    {
        std::rethrow_exception(failure);
    }
    writer.finish();
    output.commit();

    // Clipping is only a warning; the output is already committed.
    if (writer.clippedSamples() > 0)
    {
        std::fprintf(stderr,
                     "thrummel: warning: %llu samples of %s were beyond full scale and clipped "
                     "(lower the level, or use --encoding float32)\n",
                     static_cast<unsigned long long>(writer.clippedSamples()), output.displayName().c_str());
    }
    // With the sound on standard output, the report goes to stderr.
    std::FILE* report = output.isStdout() ? stderr : stdout;
    // A known length reads like "(3.50 s, 44100 Hz, …)"; an unknown one like "(streamed, 44100 Hz,
    // …)".
    std::fprintf(
        report, "thrummel: wrote %s (%s%s, %ld Hz, %s, %s) from %s through %s\n",
        output.displayName().c_str(),
        totalFrames ? formatSeconds(static_cast<double>(*totalFrames) / source.sampleRate()).c_str() : "",
        totalFrames ? "" : "streamed", static_cast<long>(source.sampleRate()),
        format.channels == 1 ? "mono" : "stereo", describe(format.container, format.encoding).c_str(),
        inputPath.empty()  ? "the built-in drum loop"
        : inputPath == "-" ? "standard input"
                           : inputPath.c_str(),
        rack.effectName().c_str());
    std::fflush(report);
    return static_cast<int>(ExitCode::kSuccess);
}

// render -o FOLDER: each input into the folder under its own name (its extension changed when
// --type asks for another type). A failure is reported and the rest still rendered.
int renderBatch(const Options& options, const std::string& pluginPath)
{
    // The error_code overload does not throw; a failed check counts as no folder.
    std::error_code error;
    if (!std::filesystem::is_directory(options.outputFolder, error))
    {
        throw ToolError(ExitCode::kOutput, "output folder " + options.outputFolder + " does not exist");
    }
    int failures = 0;
    // Filled only after a render succeeds, so a failed input does not block a later one of the
    // same name.
    std::map<std::string, std::string> written; // output name → the input it came from
    for (const std::string& input : options.inputPaths)
    {
        try
        {
            // Standard input has no file name to derive an output name from.
            if (input == "-")
            {
                throw ToolError(ExitCode::kUsage, "standard input has no name to write it under in " +
                                                      options.outputFolder + "; render it on its own");
            }
            // Only the file name is kept. With --type flac, "a/b/take.aiff" becomes "take.flac";
            // without it, the extension is kept.
            std::filesystem::path name = std::filesystem::path(input).filename();
            if (options.type)
            {
                name.replace_extension(extensionOf(*options.type));
            }
            const std::string output = (std::filesystem::path(options.outputFolder) / name).string();
            // Two inputs of one name from different folders would otherwise leave only the last.
            const auto earlier = written.find(output);
            // For "x/take.wav" then "y/take.wav", the second is refused instead of replacing the
            // first.
            if (earlier != written.end())
            {
                throw ToolError(ExitCode::kOutput, "cannot write " + output + " for " + input + ": " +
                                                       earlier->second + " was just rendered to it");
            }
            renderOne(options, pluginPath, input, output);
            written[output] = input;
        }
        catch (const ToolError& failure)
        {
            // Only ToolError is counted and reported here; any other exception leaves the loop and
            // ends the batch.
            ++failures;
            std::fprintf(stderr, "thrummel: %s\n", failure.what());
        }
    }
    if (failures > 0)
    {
        // For example "thrummel: 2 of 5 inputs failed".
        std::fprintf(stderr, "thrummel: %d of %zu inputs failed\n", failures, options.inputPaths.size());
        return static_cast<int>(ExitCode::kSomeFailed);
    }
    return static_cast<int>(ExitCode::kSuccess);
}
} // namespace

int runRender(const Options& options)
{
    // Located once, and for a batch shared by every input.
    const std::string pluginPath = locatePlugin(options.plugin);
    if (!options.outputFolder.empty())
    {
        return renderBatch(options, pluginPath);
    }
    // No input means the drum loop; in this form any inputs after the first are not used.
    return renderOne(options, pluginPath,
                     options.inputPaths.empty() ? std::string() : options.inputPaths.front(),
                     options.outputPath);
}
