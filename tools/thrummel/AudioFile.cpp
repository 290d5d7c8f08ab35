/*
 * Maps file names and libsndfile format codes to thrummel's Container and Encoding values and
 * back, and decides which encoding an output gets. None of the functions keeps state.
 * resolveEncoding settles the encoding first, and sndfileFormat, bitsOf and describe then take
 * that resolved value.
 */
#include "tools/thrummel/AudioFile.h"

#include "tools/thrummel/ToolError.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <sndfile.h>

std::optional<Container> containerForPath(const std::string& path)
{
    // The extension is compared without regard to case: "Take.WAV" gives kWav. "out" and "-" have
    // no extension and give nullopt.
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".wav")
    {
        return Container::kWav;
    }
    if (extension == ".aif" || extension == ".aiff")
    {
        return Container::kAiff;
    }
    if (extension == ".flac")
    {
        return Container::kFlac;
    }
    return std::nullopt;
}

bool hasExtension(const std::string& path)
{
    return std::filesystem::path(path).has_extension();
}

bool startsLikeSupportedContainer(const std::string& start)
{
    // A start shorter than a magic cannot match it, so fewer than four bytes can match only "ID3".
    for (const char* magic : {"RIFF", "RIFX", "RF64", "FORM", "fLaC", "ID3"})
    {
        if (start.size() >= std::strlen(magic) && start.compare(0, std::strlen(magic), magic) == 0)
        {
            return true;
        }
    }
    return false;
}

Encoding encodingOfSndfileFormat(int format)
{
    // Only the subtype bits are compared; the container bits are masked off. Any subtype without a
    // case, such as 8-bit or companded, lands on kPcm16.
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_24:
        return Encoding::kPcm24;
    case SF_FORMAT_PCM_32:
        return Encoding::kPcm32;
    case SF_FORMAT_FLOAT:
        return Encoding::kFloat32;
    case SF_FORMAT_DOUBLE:
        return Encoding::kFloat64;
    case SF_FORMAT_PCM_16:
    default:
        return Encoding::kPcm16;
    }
}

Encoding resolveEncoding(Container container, Encoding requested, Encoding input)
{
    const bool holdsOnlyShortIntegers = container == Container::kFlac;
    if (requested == Encoding::kDefault)
    {
        // Example: a float32 input written as FLAC with no --encoding becomes pcm24. Written as
        // WAV or AIFF, it stays float32.
        const bool fits = !holdsOnlyShortIntegers || input == Encoding::kPcm16 || input == Encoding::kPcm24;
        return fits ? input : Encoding::kPcm24;
    }
    if (holdsOnlyShortIntegers && requested != Encoding::kPcm16 && requested != Encoding::kPcm24)
    {
        throw ToolError(ExitCode::kFormat,
                        "FLAC holds integer samples only, of 16 or 24 bits; use --encoding "
                        "pcm16 or pcm24");
    }
    return requested;
}

int sndfileFormat(Container container, Encoding encoding)
{
    int major = SF_FORMAT_WAV;
    if (container == Container::kAiff)
    {
        major = SF_FORMAT_AIFF;
    }
    else if (container == Container::kFlac)
    {
        major = SF_FORMAT_FLAC;
    }
    else if (!isIntegerEncoding(encoding))
    {
        major = SF_FORMAT_WAVEX;
    }
    switch (encoding)
    {
    case Encoding::kPcm16:
        return major | SF_FORMAT_PCM_16;
    case Encoding::kPcm24:
        return major | SF_FORMAT_PCM_24;
    case Encoding::kPcm32:
        return major | SF_FORMAT_PCM_32;
    case Encoding::kFloat64:
        return major | SF_FORMAT_DOUBLE;
    case Encoding::kFloat32:
    // kDefault shares the float case, as bitsOf also treats it as 32 bits.
    case Encoding::kDefault:
    default:
        return major | SF_FORMAT_FLOAT;
    }
}

bool isIntegerEncoding(Encoding encoding)
{
    return encoding == Encoding::kPcm16 || encoding == Encoding::kPcm24 || encoding == Encoding::kPcm32;
}

int bitsOf(Encoding encoding)
{
    switch (encoding)
    {
    case Encoding::kPcm16:
        return 16;
    case Encoding::kPcm24:
        return 24;
    case Encoding::kFloat64:
        return 64;
    case Encoding::kPcm32:
    case Encoding::kFloat32:
    case Encoding::kDefault:
    default:
        return 32;
    }
}

std::string describe(Container container, Encoding encoding)
{
    const char* containerName = container == Container::kAiff   ? "AIFF"
                                : container == Container::kFlac ? "FLAC"
                                                                : "WAV";
    // Example: kFlac with kPcm24 gives "FLAC 24-bit integer", and kWav with kFloat64 gives "WAV
    // 64-bit float".
    return std::string(containerName) + " " + std::to_string(bitsOf(encoding)) +
           (isIntegerEncoding(encoding) ? "-bit integer" : "-bit float");
}
