#pragma once

#include "tools/thrummel/Arguments.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The identity of a file on disk, to tell whether two names mean the same file.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// A WAV, AIFF or FLAC file of one or two channels, read a block at a time so that any
// length takes the same memory. "-" is standard input. Pipes and other streams that cannot
// seek are read as they come: their first bytes are checked and then passed on to the
// decoder through a pipe of thrummel's own.
class SoundReader
{
public:
    // Reads the header only. Throws ToolError: kInput when the file is missing, empty, has
    // no sound or is cut short; kFormat for a format thrummel does not read or more than two
    // channels.
    explicit SoundReader(const std::string& path);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    int channelCount() const { return channels; }
    double sampleRate() const { return rate; }
    Container container() const { return fileContainer; }
    Encoding encoding() const { return fileEncoding; }
    // The length in frames where it is known before reading (a file on disk).
    std::optional<std::uint64_t> frameCount() const { return knownFrames; }
    // The file read, when it is one on disk (not a pipe).
    std::optional<FileIdentity> identity() const { return fileIdentity; }

    // Reads up to count frames into one buffer per channel; answers how many were read, 0 at
    // the end. At the end, checks that the sound was as long as the header announced.
    // Throws ToolError (kInput) when reading fails.
    std::size_t read(float* const* destination, std::size_t count);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string path;
    int channels = 0;
    double rate = 0.0;
    Container fileContainer = Container::kWav;
    Encoding fileEncoding = Encoding::kPcm16;
    std::optional<std::uint64_t> knownFrames;
    std::optional<FileIdentity> fileIdentity;
    std::uint64_t announcedFrames = 0; // 0: the header leaves the length open
    std::uint64_t framesRead = 0;
    std::vector<float> interleaved;
};
