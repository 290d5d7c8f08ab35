#include "tools/thrummel/SoundWriter.h"

#include "tools/thrummel/AudioFile.h"
#include "tools/thrummel/System.h"
#include "tools/thrummel/ToolError.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sndfile.h>
#include <unistd.h>

namespace
{
constexpr std::uint32_t kDitherSeed = 0x5eed1234u;
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFFu;

void put16(std::string& bytes, std::uint32_t value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, std::uint32_t value)
{
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// The header of a WAV file: a plain PCM format chunk for integers; for floats the IEEE float
// format with the chunk's extension size (zero) that every non-PCM format chunk carries, and
// the fact chunk with the frame count. The sizes are those of frames, or all ones when the
// length is not known (a stream).
std::string wavHeader(const SoundFormat& format, std::optional<std::uint64_t> frames)
{
    const bool isFloat = !isIntegerEncoding(format.encoding);
    const auto bytesPerSample = static_cast<std::uint32_t>(bitsOf(format.encoding) / 8);
    const auto channels = static_cast<std::uint32_t>(format.channels);
    const auto rate = static_cast<std::uint32_t>(format.sampleRate);
    const std::uint32_t formatChunkSize = isFloat ? 18 : 16;
    const std::uint64_t soundBytes = frames ? *frames * bytesPerSample * channels : 0;
    const std::uint64_t padding = soundBytes % 2;
    const std::uint32_t headerBytes = 4 + 8 + formatChunkSize + (isFloat ? 12 : 0) + 8;
    const bool fits = frames && soundBytes + padding + headerBytes <= 0xFFFFFFF0u;

    std::string bytes = "RIFF";
    put32(bytes, fits ? static_cast<std::uint32_t>(headerBytes + soundBytes + padding) : kUnknownSize);
    bytes += "WAVEfmt ";
    put32(bytes, formatChunkSize);
    put16(bytes, isFloat ? 3 : 1);
    put16(bytes, channels);
    put32(bytes, rate);
    put32(bytes, rate * bytesPerSample * channels);
    put16(bytes, bytesPerSample * channels);
    put16(bytes, bytesPerSample * 8);
    if (isFloat)
    {
        put16(bytes, 0);
        bytes += "fact";
        put32(bytes, 4);
        put32(bytes, fits ? static_cast<std::uint32_t>(*frames) : kUnknownSize);
    }
    bytes += "data";
    put32(bytes, fits ? static_cast<std::uint32_t>(soundBytes) : kUnknownSize);
    return bytes;
}

} // namespace

struct SoundWriter::Impl
{
    SNDFILE* file = nullptr; // AIFF and FLAC; WAV is written here
    int descriptor = -1;
    bool isSeekable = false;
    std::uint64_t framesWritten = 0;
    std::string bytes; // a chunk of WAV samples as stored

    ~Impl()
    {
        if (file)
        {
            sf_close(file);
        }
    }
};

SoundWriter::SoundWriter(int descriptor, bool isSeekable, const std::string& newName,
                         const SoundFormat& newFormat, std::optional<std::uint64_t> frames)
    : impl(std::make_unique<Impl>())
    , name(newName)
    , format(newFormat)
    , ditherState(kDitherSeed)
{
    impl->descriptor = descriptor;
    impl->isSeekable = isSeekable;
    if (format.container == Container::kWav)
    {
        // WAV is simple enough to write here, which gives float files the format chunk other
        // readers expect and lets a stream carry WAV, which libsndfile will not write to a
        // descriptor it cannot go back in.
        const std::string header = wavHeader(format, frames);
        if (!writeFully(descriptor, header.data(), header.size()))
        {
            throw ToolError(ExitCode::kOutput, "cannot write " + name + ": " + std::strerror(errno));
        }
        return;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(format.sampleRate);
    info.channels = format.channels;
    info.format = sndfileFormat(format.container, format.encoding);
    if (!sf_format_check(&info))
    {
        throw ToolError(ExitCode::kFormat,
                        describe(format.container, format.encoding) + " is not a format that can be written");
    }
    if (!isSeekable && format.container == Container::kAiff)
    {
        throw ToolError(ExitCode::kFormat,
                        "AIFF cannot be written to " + name + ", which cannot seek; use --type wav or flac");
    }
    impl->file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    if (!impl->file)
    {
        throw ToolError(ExitCode::kOutput, "cannot write " + name + ": " + sf_strerror(nullptr));
    }
    // The peak chunk of float files carries the time of writing, which would make two
    // renders of the same input differ.
    sf_command(impl->file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

SoundWriter::~SoundWriter() = default;

std::int32_t SoundWriter::quantise(float sample, double scale)
{
    double value = static_cast<double>(sample) * scale;
    if (format.isDithered)
    {
        // One step of the generator gives two uniform numbers of 16 bits; their sum, scaled
        // to steps, less one is triangular in (-1, 1) steps, finer than any output resolves.
        ditherState = ditherState * 1664525u + 1013904223u;
        const std::uint32_t first = ditherState >> 16;
        const std::uint32_t second = ditherState & 0xFFFFu;
        value += static_cast<double>(first + second) * (1.0 / 65536.0) - 1.0;
    }
    // Rounded to the nearest step, halves up; beyond the rails (or not a number) is clipped.
    const double highest = scale - 1.0;
    if (!(value < highest + 0.5 && value >= -scale - 0.5))
    {
        ++clipped;
        return std::isnan(value) ? 0
               : value > 0.0     ? static_cast<std::int32_t>(highest)
                                 : static_cast<std::int32_t>(-scale);
    }
    const double shifted = value + 0.5;
    auto rounded = static_cast<std::int64_t>(shifted); // toward zero
    rounded -= shifted < static_cast<double>(rounded) ? 1 : 0;
    return static_cast<std::int32_t>(rounded);
}

void SoundWriter::write(const float* const* source, std::size_t count)
{
    const auto channels = static_cast<std::size_t>(format.channels);
    const bool isInteger = isIntegerEncoding(format.encoding);
    const int bits = bitsOf(format.encoding);
    const double scale = std::ldexp(1.0, bits - 1);
    if (format.container == Container::kWav)
    {
        // Little-endian samples, interleaved.
        const std::size_t sampleBytes = static_cast<std::size_t>(bits / 8);
        std::string& bytes = impl->bytes;
        bytes.resize(count * channels * sampleBytes);
        char* out = &bytes[0];
        for (std::size_t frame = 0; frame < count; ++frame)
        {
            for (std::size_t channel = 0; channel < channels; ++channel)
            {
                const float sample = source[channel][frame];
                if (bits == 16)
                {
                    // The common case, spelt out: a third of the time of the loop below.
                    const auto value = static_cast<std::uint32_t>(quantise(sample, scale));
                    *out++ = static_cast<char>(value & 0xFF);
                    *out++ = static_cast<char>((value >> 8) & 0xFF);
                }
                else if (isInteger)
                {
                    const auto value = static_cast<std::uint32_t>(quantise(sample, scale));
                    for (std::size_t byte = 0; byte < sampleBytes; ++byte)
                    {
                        *out++ = static_cast<char>((value >> (8 * byte)) & 0xFF);
                    }
                }
                else if (bits == 64)
                {
                    const double value = sample;
                    std::memcpy(out, &value, sizeof(value));
                    out += sizeof(value);
                }
                else
                {
                    std::memcpy(out, &sample, sizeof(sample));
                    out += sizeof(sample);
                }
            }
        }
        if (!writeFully(impl->descriptor, bytes.data(), bytes.size()))
        {
            throw ToolError(ExitCode::kOutput, "cannot write " + name + ": " + std::strerror(errno));
        }
        impl->framesWritten += count;
        return;
    }

    sf_count_t written = 0;
    if (!isInteger)
    {
        floats.resize(count * channels);
        for (std::size_t channel = 0; channel < channels; ++channel)
        {
            for (std::size_t frame = 0; frame < count; ++frame)
            {
                floats[frame * channels + channel] = source[channel][frame];
            }
        }
        written = sf_writef_float(impl->file, floats.data(), static_cast<sf_count_t>(count));
    }
    else
    {
        // Integers go to libsndfile left-justified in 32 bits, which it shifts down to the
        // file's width without rounding of its own.
        const int shift = 32 - bits;
        integers.resize(count * channels);
        for (std::size_t channel = 0; channel < channels; ++channel)
        {
            for (std::size_t frame = 0; frame < count; ++frame)
            {
                const auto value = static_cast<std::uint32_t>(quantise(source[channel][frame], scale));
                integers[frame * channels + channel] = static_cast<int>(value << shift);
            }
        }
        written = sf_writef_int(impl->file, integers.data(), static_cast<sf_count_t>(count));
    }
    if (written != static_cast<sf_count_t>(count))
    {
        throw ToolError(ExitCode::kOutput, "cannot write " + name + ": " + sf_strerror(impl->file));
    }
}

void SoundWriter::finish()
{
    if (format.container == Container::kWav)
    {
        const std::uint64_t soundBytes = impl->framesWritten * static_cast<std::uint64_t>(format.channels) *
                                         static_cast<std::uint64_t>(bitsOf(format.encoding) / 8);
        // Chunks are padded to an even length.
        if (soundBytes % 2 != 0 && !writeFully(impl->descriptor, "", 1))
        {
            throw ToolError(ExitCode::kOutput, "cannot write " + name + ": " + std::strerror(errno));
        }
        if (impl->isSeekable)
        {
            const std::string header = wavHeader(format, impl->framesWritten);
            if (pwrite(impl->descriptor, header.data(), header.size(), 0) !=
                static_cast<ssize_t>(header.size()))
            {
                throw ToolError(ExitCode::kOutput, "cannot write " + name + ": " + std::strerror(errno));
            }
        }
        return;
    }
    SNDFILE* file = impl->file;
    impl->file = nullptr;
    if (sf_close(file) != 0)
    {
        throw ToolError(ExitCode::kOutput, "cannot write " + name + ": the file could not be completed");
    }
}
