/*
 * Picks local file paths out of a text/uri-list and checks UTF-8, working only on byte buffers.
 * decodeFileUriList splits the data at LF, trims a trailing CR and drops empty and '#' lines. It
 * passes each remaining line to decodeLine, which checks characters, scheme and host, cuts query
 * and fragment, then percent-decodes the path; a failing line is skipped, not fatal.
 */
#include "platform/DropDecoding.h"

#include <cstdint>

namespace platform
{

namespace
{

// Answers -1 for anything but a hex digit, so the caller rejects a bad escape with one sign test.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// Folds ASCII letters only, and the lengths must match too: "fil" against "file" fails because
// b[3] is not the terminator.
bool equalsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
    {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
        {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z')
        {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y)
        {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

// Printable ASCII without the space: everything else must come escaped.
bool isUriCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F;
}

// The path of one file URI, decoded; false when the line names no local file.
bool decodeLine(const std::string& line, const std::string& localHost, std::size_t maxPathBytes,
                std::string& path)
{
    // Checked over the whole line before any parsing, so a space or a raw UTF-8 byte anywhere
    // drops the line.
    for (char c : line)
    {
        if (!isUriCharacter(c))
        {
            return false;
        }
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || !equalsIgnoringCase(line.substr(0, colon), "file"))
    {
        return false;
    }
    std::string rest = line.substr(colon + 1);
    const std::size_t end = rest.find_first_of("?#");
    if (end != std::string::npos)
    {
        rest.resize(end);
    }
    if (rest.compare(0, 2, "//") == 0)
    {
        const std::size_t slash = rest.find('/', 2);
        const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        // An empty host means this machine; localHost is compared only when it is set.
        if (!host.empty() && !equalsIgnoringCase(host, "localhost") &&
            (localHost.empty() || !equalsIgnoringCase(host, localHost.c_str())))
        {
            return false;
        }
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
    {
        return false;
    }
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        if (rest[i] != '%')
        {
            path += rest[i];
            continue;
        }
        // "%41" gives high 4 and low 1, byte 65; a "%4" at the end fails its bounds check, and
        // "%00" is refused as a zero byte.
        const int high = i + 1 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0))
        {
            return false;
        }
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Strict less leaves room for a terminator: with maxPathBytes 5, a 4-byte path passes.
    return path.size() < maxPathBytes;
}

} // namespace

std::vector<std::string> decodeFileUriList(const char* data, std::size_t size, const std::string& localHost,
                                           std::size_t maxPathBytes)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < size)
    {
        std::size_t end = start;
        while (end < size && data[end] != '\n')
        {
            ++end;
        }
        std::string line(data + start, end - start);
        // A last line without LF is still read, since the scan stops at size.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        std::string path;
        if (!line.empty() && line[0] != '#' && decodeLine(line, localHost, maxPathBytes, path))
        {
            paths.push_back(path);
        }
    }
    return paths;
}

bool isWellFormedUtf8(const char* data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size)
    {
        const auto lead = static_cast<unsigned char>(data[i]);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t smallest = 0;
        // The lead byte's high bits give the length and its payload bits; a stray continuation
        // byte or 0xF8 and above falls to the else.
        if ((lead & 0xE0) == 0xC0)
        {
            length = 2;
            codePoint = lead & 0x1Fu;
            smallest = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            length = 3;
            codePoint = lead & 0x0Fu;
            smallest = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            length = 4;
            codePoint = lead & 0x07u;
            smallest = 0x10000;
        }
        else
        {
            return false;
        }
        if (size - i < length)
        {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(data[i + k]);
            if ((next & 0xC0) != 0x80)
            {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // C0 80 decodes to 0, below 0x80, so overlong forms fail; F4 90 80 80 gives 0x110000, past
        // the limit.
        if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace platform
