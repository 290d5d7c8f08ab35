#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Decoding what a drag source hands over, for window systems whose drag-and-drop service
// passes data as typed bytes (X11). Plain functions over bytes, so that every hostile
// input can be tried without a server.
namespace platform
{

// The local file paths of a text/uri-list, in their order: one URI per line, lines ending
// in CR LF (a lone LF is taken too), lines that start with '#' are comments.
//
// A line names a local file when its scheme is "file" (any case), it has no host or the
// host is "localhost" or localHost (the machine's own name, may be empty), and its path is
// absolute. Percent escapes are decoded; a query or fragment is dropped. The line is
// skipped when anything about it is wrong: another scheme or host, a character that a URI
// cannot hold (control characters, spaces, bytes above 127, which includes any raw UTF-8),
// an escape that is not two hexadecimal digits or that decodes to a zero byte, or a path
// that does not fit maxPathBytes with its terminator. The decoded bytes are not required
// to be UTF-8: file names are bytes, and legacy names are real files.
std::vector<std::string> decodeFileUriList(const char* data, std::size_t size, const std::string& localHost,
                                           std::size_t maxPathBytes);

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing
// beyond U+10FFFF, no sequence cut short. Zero bytes are allowed.
bool isWellFormedUtf8(const char* data, std::size_t size);

} // namespace platform
