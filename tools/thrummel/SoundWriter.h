#pragma once

#include "tools/thrummel/Arguments.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SoundFormat
{
    Container container = Container::kWav;
    Encoding encoding = Encoding::kFloat32; // resolved: never kDefault
    int channels = 2;
    double sampleRate = 44100.0;
    bool isDithered = true; // TPDF dither before rounding to integers
};

// Writes sound a block at a time to an open descriptor, which stays the caller's. Samples
// for integer encodings are rounded with triangular (TPDF) dither of one step peak, from a
// generator seeded the same for every file so that renders repeat to the byte, and samples
// beyond full scale are clipped and counted.
//
// WAV's header is written first with the length given, or left open (all ones) when not
// known, and corrected at the end where the descriptor can seek; so a pipe can take WAV.
// FLAC goes to pipes as it is; AIFF cannot.
class SoundWriter
{
public:
    // name is what messages call the output. Throws ToolError: kFormat for a format that
    // cannot be written there, kOutput when writing fails.
    SoundWriter(int descriptor, bool isSeekable, const std::string& name, const SoundFormat& format,
                std::optional<std::uint64_t> frames);
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    // One buffer per channel. Throws ToolError (kOutput) when writing fails.
    void write(const float* const* source, std::size_t count);
    // Completes the file (its header's sizes). Throws ToolError (kOutput).
    void finish();
    // Samples that were beyond what the integer encoding holds, and were clipped.
    std::uint64_t clippedSamples() const { return clipped; }

private:
    // An integer sample of scale steps to full scale, dithered, rounded and clipped.
    std::int32_t quantise(float sample, double scale);

    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string name;
    SoundFormat format;
    std::uint64_t clipped = 0;
    std::uint32_t ditherState = 0;
    std::vector<float> floats;
    std::vector<int> integers;
};
