#pragma once

#include "tools/thrummel/SoundReader.h"

#include <optional>
#include <string>

// What a command writes, as far as replacing an existing file goes: only a file of the
// same kind (a previous output) or an empty one is replaced.
struct OutputKind
{
    const char* name;   // "audio", as in "a file that is not audio is in the way"
    const char* plural; // "audio files", as in "thrummel replaces only audio files"
    bool (*startsLikeIt)(const std::string& firstBytes);
};

// A render's sound, and a snapshot's PNG picture.
extern const OutputKind kAudioOutput;
extern const OutputKind kPictureOutput;

// Where a command's output goes, and the care taken with what is already there:
// - "-" is standard output; a device or a named pipe is written through, as it stands;
// - a symbolic link is followed and its target written;
// - a regular file is written under a temporary name beside it and put in its place only
//   when complete, with the old file's permissions; a file with other hard links is
//   rewritten in place so that every name keeps seeing it;
// - the input itself, however named, is refused, as is a file not of the output's kind (it
//   is not a previous output), or any existing file with --no-clobber;
// - the temporary file is removed on every way out, a signal included.
class OutputFile
{
public:
    // Checks all that can be checked before the work. input is the file being read, if one
    // on disk. Throws ToolError (kOutput).
    OutputFile(const std::string& path, bool isNoClobber, std::optional<FileIdentity> input,
               const OutputKind& kind);
    // Removes the temporary file if the output was not committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The name as the user gave it, or "standard output".
    const std::string& displayName() const { return shownName; }
    // The name whose extension says the type: the link's target for a link, empty for
    // standard output.
    const std::string& typeName() const { return typePath; }
    bool isStdout() const { return isStandardOutput; }

    // Opens the descriptor to write into. Throws ToolError (kOutput).
    void open();
    int descriptor() const { return fd; }
    bool isSeekable() const { return canSeek; }
    // Puts the finished output in place. Throws ToolError (kOutput).
    void commit();

private:
    void fail(const std::string& reason) const;
    void discard();

    std::string shownName;
    std::string typePath;
    std::string finalPath; // the link's target for a link
    std::string temporaryPath;
    bool isStandardOutput = false;
    bool isWrittenThrough = false; // a device, a pipe, standard output
    bool exists = false;
    bool hasOtherLinks = false;
    bool isNoClobber = false;
    unsigned existingMode = 0;
    unsigned existingOwner = 0;
    unsigned existingGroup = 0;
    int fd = -1;
    bool canSeek = false;
};
