/*
 * Decides where a command's output goes and carries it there in three steps: the constructor
 * checks the path before any work is done, open() gets a descriptor, and commit() puts the result
 * in place. The constructor follows symbolic links to their target and refuses the input file,
 * folders, other file types, files of another kind and, with no-clobber, any existing file.
 * Regular files are written under a temporary name beside the target and then renamed, linked or
 * copied in; standard output, devices and pipes are written directly. The temporary name is
 * registered with setPartialFile while it may exist, and discard(), which the destructor runs,
 * removes it if commit() never finished.
 */
#include "tools/thrummel/OutputFile.h"

#include "tools/thrummel/AudioFile.h"
#include "tools/thrummel/System.h"
#include "tools/thrummel/ToolError.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Links followed before giving up, as the system's own lookup does.
constexpr int kMostLinks = 40;
// Size of each read and write when a finished output is copied into a file that has other hard
// links.
constexpr std::size_t kCopyBuffer = 1 << 16;

// "out.wav" gives ".", "/out.wav" gives "/", and "a/b/out.wav" gives "a/b"; no trailing slash is
// kept, so callers append "/name".
std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Device and inode together pick out one file however it is named, which is how the input is
// recognised behind another path or a link.
FileIdentity identityOf(const struct stat& status)
{
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Whether the file starts like the output's kind; an empty file counts as nothing to lose.
bool holdsKindOrNothing(const std::string& path, const OutputKind& kind)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        return true; // unreadable: nothing to judge it by; writing it will say
    }
    char start[8] = {};
    // Only the first eight bytes are judged; a read that returns nothing or fails counts as an
    // empty file, which may be replaced.
    const ssize_t got = pread(descriptor, start, sizeof(start), 0);
    close(descriptor);
    return got <= 0 || kind.startsLikeIt(std::string(start, static_cast<std::size_t>(got)));
}

// compare() sets the whole start against the full signature, so a start shorter than eight bytes
// never matches.
bool startsLikePng(const std::string& start)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    return start.compare(0, std::string::npos, kSignature, sizeof kSignature - 1) == 0;
}
} // namespace

// The names fill the constructor's refusal, e.g. "a file that is not a PNG picture is in the way;
// thrummel replaces only PNG pictures".
const OutputKind kAudioOutput{"audio", "audio files", startsLikeSupportedContainer};
const OutputKind kPictureOutput{"a PNG picture", "PNG pictures", startsLikePng};

OutputFile::OutputFile(const std::string& path, bool newIsNoClobber, std::optional<FileIdentity> input,
                       const OutputKind& kind)
    : shownName(path)
    , typePath(path)
    , finalPath(path)
    , isNoClobber(newIsNoClobber)
{
    struct stat status = {};
    // Standard output gets no link, kind or folder checks; only whether it is redirected onto the
    // input is tested.
    if (path == "-")
    {
        isStandardOutput = true;
        isWrittenThrough = true;
        shownName = "standard output";
        typePath.clear();
        if (fstat(STDOUT_FILENO, &status) == 0 && input && identityOf(status) == *input)
        {
            fail("standard output is the input file; thrummel does not overwrite its input");
        }
        return;
    }

    // A link is followed to the file it names, which is the one written, even when it does
    // not exist yet.
    for (int hops = 0; lstat(finalPath.c_str(), &status) == 0 && S_ISLNK(status.st_mode); ++hops)
    {
        // Each hop replaces finalPath with the link's target, a relative target being taken from
        // the link's own folder: "music/out.wav" pointing to "../mix.wav" becomes
        // "music/../mix.wav". An unreadable link or too many hops stops with an error.
        char target[PATH_MAX + 1] = {};
        const ssize_t length = readlink(finalPath.c_str(), target, PATH_MAX);
        if (length <= 0 || hops >= kMostLinks)
        {
            fail("the symbolic link cannot be followed");
        }
        const std::string next(target, static_cast<std::size_t>(length));
        finalPath = next[0] == '/' ? next : folderOf(finalPath) + "/" + next;
    }
    // The target's name, not the link's, supplies the extension that decides the format.
    typePath = finalPath;

    // When stat fails the file does not exist yet and only the folder checks below apply, unless a
    // part of the path is a file.
    if (stat(finalPath.c_str(), &status) == 0)
    {
        exists = true;
        if (input && identityOf(status) == *input)
        {
            fail("it is the input file; thrummel does not overwrite its input");
        }
        if (S_ISDIR(status.st_mode))
        {
            fail("it is a folder");
        }
        if (isNoClobber)
        {
            fail("it exists, and --no-clobber keeps existing files");
        }
        // Devices and pipes are opened and written as they stand, and the folder checks below are
        // skipped for them.
        if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))
        {
            isWrittenThrough = true;
            return;
        }
        if (!S_ISREG(status.st_mode))
        {
            fail("it is neither a regular file, a device nor a pipe");
        }
        // Only regular files reach here; a previous output of the same kind or an empty file may
        // be replaced.
        if (!holdsKindOrNothing(finalPath, kind))
        {
            fail(std::string("a file that is not ") + kind.name + " is in the way; thrummel replaces only " +
                 kind.plural + " (remove it or choose another name)");
        }
        // Kept for open(), which gives the replacement the old mode and owner, and for commit(),
        // which copies in place when there is more than one link.
        hasOtherLinks = status.st_nlink > 1;
        existingMode = status.st_mode & 07777;
        existingOwner = status.st_uid;
        existingGroup = status.st_gid;
    }
    else if (errno == ENOTDIR)
    {
        fail("a part of its folder is a file, not a folder");
    }

    // The temporary file is created in this folder, so it must exist and be writable; access()
    // checks with the real user and group IDs.
    const std::string folder = folderOf(finalPath);
    struct stat folderStatus = {};
    if (stat(folder.c_str(), &folderStatus) != 0)
    {
        fail("the folder " + folder + " does not exist");
    }
    if (!S_ISDIR(folderStatus.st_mode))
    {
        fail(folder + " is not a folder");
    }
    if (access(folder.c_str(), W_OK) != 0)
    {
        fail("the folder " + folder + " is not writable");
    }
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::fail(const std::string& reason) const
{
    throw ToolError(ExitCode::kOutput, "cannot write " + shownName + ": " + reason);
}

// A second call does nothing, since fd becomes -1 and temporaryPath is cleared; standard output's
// descriptor is never closed here.
void OutputFile::discard()
{
    if (fd >= 0 && !isStandardOutput)
    {
        close(fd);
    }
    fd = -1;
    if (!temporaryPath.empty())
    {
        unlink(temporaryPath.c_str());
        temporaryPath.clear();
        setPartialFile("");
    }
}

void OutputFile::open()
{
    if (isStandardOutput)
    {
        fd = STDOUT_FILENO;
    }
    else if (isWrittenThrough)
    {
        fd = ::open(finalPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
        {
            fail(std::strerror(errno));
        }
    }
    else
    {
        // A fresh name beside the output, so that the rename never crosses file systems and
        // no other file is ever opened by mistake.
        for (int attempt = 0; fd < 0; ++attempt)
        {
            // Tries "out.wav.thrummel-partial", then "out.wav.thrummel-partial-1", "-2" and so on;
            // O_EXCL makes a taken name fail with EEXIST and move on, while any other error, or
            // EEXIST past attempt 100, is reported.
            temporaryPath =
                finalPath + ".thrummel-partial" + (attempt == 0 ? "" : "-" + std::to_string(attempt));
            // Registered before it exists, so that no signal can leave it behind.
            setPartialFile(temporaryPath);
            fd = ::open(temporaryPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && (errno != EEXIST || attempt > 100))
            {
                const int error = errno;
                temporaryPath.clear();
                setPartialFile("");
                fail(std::strerror(error));
            }
        }
        if (exists)
        {
            // The replacement keeps the permissions, and where allowed the owner, of the file
            // it replaces.
            if (fchown(fd, existingOwner, existingGroup) != 0)
            {
                // Only the owner's own group or root may give a file away; keep ours.
            }
            // The old file's permission bits, masked with 07777, replace what the umask left on
            // the 0666 create.
            fchmod(fd, existingMode);
        }
    }
    // lseek fails on pipes and terminals, so isSeekable() is false when, for example, "-" is piped
    // into another program.
    canSeek = lseek(fd, 0, SEEK_CUR) >= 0;
}

void OutputFile::commit()
{
    // Nothing to move: closing reports any write error left pending, and standard output is left
    // open.
    if (isWrittenThrough)
    {
        if (!isStandardOutput && close(fd) != 0)
        {
            fd = -1;
            fail(std::strerror(errno));
        }
        fd = -1;
        return;
    }
    // A failed close means the data may not all be there, so the temporary is removed rather than
    // put in place.
    if (close(fd) != 0)
    {
        const int error = errno;
        fd = -1;
        discard();
        fail(std::strerror(error));
    }
    fd = -1;

    if (hasOtherLinks)
    {
        // Renaming would leave the other names on the old file: copy into it instead.
        const int source = ::open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
        // O_TRUNC empties the existing file, which keeps its inode, owner and every other name
        // while the new bytes are copied into it.
        const int target = ::open(finalPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        bool isCopied = source >= 0 && target >= 0;
        std::string buffer(kCopyBuffer, '\0');
        while (isCopied)
        {
            const ssize_t got = read(source, &buffer[0], buffer.size());
            if (got <= 0)
            {
                isCopied = got == 0;
                break;
            }
            // A short write counts as a failure and ends the copy.
            isCopied = write(target, buffer.data(), static_cast<std::size_t>(got)) == got;
        }
        // errno is saved before the closes, so the message names the copy's own failure.
        const int error = errno;
        if (source >= 0)
        {
            close(source);
        }
        if (target >= 0 && close(target) != 0)
        {
            isCopied = false;
        }
        // The temporary is removed whether or not the copy succeeded.
        discard();
        if (!isCopied)
        {
            fail(std::strerror(error));
        }
        return;
    }
    if (isNoClobber)
    {
        // A link fails if a file appeared at the name meanwhile, where a rename would replace it.
        if (link(temporaryPath.c_str(), finalPath.c_str()) != 0)
        {
            const int error = errno;
            discard();
            fail(error == EEXIST ? "it exists, and --no-clobber keeps existing files" : std::strerror(error));
        }
        // After the link both names point at the output; discard() unlinks only the temporary
        // name.
        discard();
        return;
    }
    // Within one file system rename() replaces the old file in a single step, so a reader sees
    // either the old output or the new one.
    if (rename(temporaryPath.c_str(), finalPath.c_str()) != 0)
    {
        const int error = errno;
        discard();
        fail(std::strerror(error));
    }
    // The temporary name is gone after the rename; clearing it and its registration keeps
    // discard() from unlinking anything later.
    temporaryPath.clear();
    setPartialFile("");
}
