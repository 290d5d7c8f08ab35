#include "tools/thrummel/SoundReader.h"

#include "tools/thrummel/AudioFile.h"
#include "tools/thrummel/System.h"
#include "tools/thrummel/ToolError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kMaxChannels = 2;
// Bytes of the start that tell the container apart.
constexpr std::size_t kMagicBytes = 4;

// Bytes one sample takes in the file for the encodings of fixed size; 0 for the compressed
// ones, whose length cannot be checked against the header.
int bytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// The frame count the file's header announces, or 0 where it leaves the length open.
// libsndfile cuts its own count of WAV and AIFF frames to what the file holds, so for those
// the sound chunk's size as written in the header is asked for; FLAC's count is the stream
// header's. Writers that stream leave 0 or all ones in a chunk size: length unknown.
std::uint64_t headerFrames(SNDFILE* file, const SF_INFO& info, Container container)
{
    std::uint64_t frames = 0;
    if (info.frames > 0 && info.frames != SF_COUNT_MAX)
    {
        frames = static_cast<std::uint64_t>(info.frames);
    }
    const int sampleBytes = bytesPerSample(info.format);
    if (container == Container::kFlac || sampleBytes == 0)
    {
        return frames;
    }
    const bool isAiff = container == Container::kAiff;
    SF_CHUNK_INFO wanted{};
    std::strcpy(wanted.id, isAiff ? "SSND" : "data");
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
    SF_CHUNK_INFO found{};
    if (!chunk || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR || found.datalen == 0 ||
        found.datalen == 0xFFFFFFFFu)
    {
        return frames;
    }
    std::uint64_t soundBytes = found.datalen;
    if (isAiff)
    {
        // The sound chunk starts with two 32-bit big-endian numbers, the offset of the first
        // sample and a block size, and the sound starts that offset after them.
        unsigned char header[8] = {};
        SF_CHUNK_INFO start{};
        start.datalen = sizeof(header);
        start.data = header;
        if (soundBytes < sizeof(header) || sf_get_chunk_data(chunk, &start) != SF_ERR_NO_ERROR)
        {
            return frames;
        }
        const std::uint64_t offset = (std::uint64_t{header[0]} << 24) | (std::uint64_t{header[1]} << 16) |
                                     (std::uint64_t{header[2]} << 8) | std::uint64_t{header[3]};
        soundBytes = soundBytes - sizeof(header) > offset ? soundBytes - sizeof(header) - offset : 0;
    }
    const auto frameBytes =
        static_cast<std::uint64_t>(sampleBytes) * static_cast<std::uint64_t>(info.channels);
    return std::max(frames, soundBytes / frameBytes);
}

// Reads until count bytes are in or the stream ends; answers how many came.
std::size_t readFully(int descriptor, char* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count)
    {
        const ssize_t got = ::read(descriptor, buffer + done, count - done);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

struct SoundReader::Impl
{
    int descriptor = -1;  // the file or stream the user named
    int decoderSide = -1; // what libsndfile reads: the file itself, or our pipe's end
    SNDFILE* file = nullptr;

    ~Impl()
    {
        if (file)
        {
            sf_close(file);
        }
        if (decoderSide >= 0 && decoderSide != descriptor)
        {
            close(decoderSide);
        }
        if (descriptor > STDERR_FILENO)
        {
            close(descriptor);
        }
    }
};

SoundReader::SoundReader(const std::string& newPath)
    : impl(std::make_unique<Impl>())
    , path(newPath)
{
    const bool isStdin = path == "-";
    const std::string name = isStdin ? "standard input" : "input file " + path;
    if (isStdin)
    {
        impl->descriptor = STDIN_FILENO;
    }
    else
    {
        impl->descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (impl->descriptor < 0)
        {
            const int error = errno;
            throw ToolError(ExitCode::kInput, error == ENOENT
                                                  ? name + " does not exist"
                                                  : name + " cannot be read: " + std::strerror(error));
        }
    }
    struct stat status = {};
    if (fstat(impl->descriptor, &status) != 0)
    {
        throw ToolError(ExitCode::kInput, name + " cannot be read: " + std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode))
    {
        throw ToolError(ExitCode::kInput, "input " + path + " is a folder, not an audio file");
    }
    const bool isOnDisk = S_ISREG(status.st_mode);
    if (isOnDisk && status.st_size == 0)
    {
        throw ToolError(ExitCode::kInput, name + " is empty");
    }

    // Only streams that start like the three containers go on to libsndfile, which would
    // otherwise try every format it knows on them; its MPEG decoder, for one, prints
    // warnings of its own on stderr for bytes that merely look like a frame.
    char start[kMagicBytes] = {};
    std::size_t startBytes = 0;
    if (isOnDisk)
    {
        const ssize_t got = pread(impl->descriptor, start, sizeof(start), 0);
        startBytes = got > 0 ? static_cast<std::size_t>(got) : 0;
        impl->decoderSide = impl->descriptor;
        fileIdentity = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                    static_cast<std::uint64_t>(status.st_ino)};
    }
    else
    {
        startBytes = readFully(impl->descriptor, start, sizeof(start));
        if (startBytes == 0)
        {
            throw ToolError(ExitCode::kInput, name + " is empty");
        }
    }
    if (!startsLikeSupportedContainer(std::string(start, startBytes)))
    {
        throw ToolError(ExitCode::kFormat, name + " is not in a supported format (WAV, AIFF or FLAC)");
    }
    if (!isOnDisk)
    {
        // The bytes already taken go back in front of the rest through a pipe that a thread
        // of its own fills: the decoder then reads a stream as it would have. The thread
        // ends at the stream's end, or when the decoder's side is closed.
        int relay[2] = {-1, -1};
        if (pipe2(relay, O_CLOEXEC) != 0)
        {
            throw ToolError(ExitCode::kInput, name + " cannot be read: " + std::strerror(errno));
        }
        impl->decoderSide = relay[0];
        const std::string taken(start, startBytes);
        std::thread(
            [source = impl->descriptor, sink = relay[1], taken]
            {
                char buffer[1 << 16];
                bool isOpen = writeFully(sink, taken.data(), taken.size());
                while (isOpen)
                {
                    const ssize_t got = ::read(source, buffer, sizeof(buffer));
                    if (got < 0 && errno == EINTR)
                    {
                        continue;
                    }
                    isOpen = got > 0 && writeFully(sink, buffer, static_cast<std::size_t>(got));
                }
                close(sink);
            })
            .detach();
        // The thread reads the source from now on; it is not closed under it.
        if (impl->descriptor > STDERR_FILENO)
        {
            impl->descriptor = -1;
        }
    }

    // The stream starts like one, so libsndfile refusing it means a format it does not know
    // (or a damaged file).
    SF_INFO info{};
    impl->file = sf_open_fd(impl->decoderSide, SFM_READ, &info, SF_FALSE);
    if (!impl->file)
    {
        throw ToolError(ExitCode::kFormat,
                        name + " is not in a supported format (WAV, AIFF or FLAC): " + sf_strerror(nullptr));
    }
    switch (info.format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        fileContainer = Container::kWav;
        break;
    case SF_FORMAT_AIFF:
        fileContainer = Container::kAiff;
        break;
    case SF_FORMAT_FLAC:
        fileContainer = Container::kFlac;
        break;
    default:
        throw ToolError(ExitCode::kFormat, name + " is not in a supported format (WAV, AIFF or FLAC)");
    }
    if (info.channels < 1 || info.channels > kMaxChannels)
    {
        throw ToolError(ExitCode::kFormat, name + " has " + std::to_string(info.channels) +
                                               " channels; thrummel takes mono or stereo");
    }
    if (info.samplerate < 1)
    {
        throw ToolError(ExitCode::kFormat, name + " has no sample rate");
    }
    channels = info.channels;
    rate = info.samplerate;
    fileEncoding = encodingOfSndfileFormat(info.format);
    announcedFrames = headerFrames(impl->file, info, fileContainer);
    if (isOnDisk)
    {
        const auto holds = static_cast<std::uint64_t>(std::max<sf_count_t>(info.frames, 0));
        // A file cut short (an interrupted copy or download) still opens and reads as far as
        // it goes; rendering it would pass a shortened output off as the whole piece.
        if (announcedFrames > holds)
        {
            throw ToolError(ExitCode::kInput, name +
                                                  " is truncated or its header is damaged: the header "
                                                  "announces " +
                                                  std::to_string(announcedFrames) +
                                                  " frames, the file holds " + std::to_string(holds));
        }
        if (holds == 0)
        {
            throw ToolError(ExitCode::kInput, name + " holds no sound: its header announces no samples");
        }
        knownFrames = holds;
    }
}

SoundReader::~SoundReader() = default;

std::size_t SoundReader::read(float* const* destination, std::size_t count)
{
    const auto channelCount = static_cast<std::size_t>(channels);
    interleaved.resize(count * channelCount);
    const sf_count_t got = sf_readf_float(impl->file, interleaved.data(), static_cast<sf_count_t>(count));
    const std::string name = path == "-" ? "standard input" : "input file " + path;
    if (sf_error(impl->file) != SF_ERR_NO_ERROR)
    {
        throw ToolError(ExitCode::kInput, name + " cannot be read: " + sf_strerror(impl->file));
    }
    const auto frames = static_cast<std::size_t>(std::max<sf_count_t>(got, 0));
    for (std::size_t channel = 0; channel < channelCount; ++channel)
    {
        float* out = destination[channel];
        for (std::size_t frame = 0; frame < frames; ++frame)
        {
            out[frame] = interleaved[frame * channelCount + channel];
        }
    }
    framesRead += frames;
    if (frames == 0)
    {
        if (framesRead == 0)
        {
            throw ToolError(ExitCode::kInput, name + " holds no sound");
        }
        if (announcedFrames > framesRead)
        {
            throw ToolError(ExitCode::kInput, name + " is truncated: the header announces " +
                                                  std::to_string(announcedFrames) + " frames, it held " +
                                                  std::to_string(framesRead));
        }
    }
    return frames;
}
