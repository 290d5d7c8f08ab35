// Decoding of dropped URI lists and text, with the inputs a hostile or careless drag source
// may hand over.
#include "platform/DropDecoding.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Paths = std::vector<std::string>;

// One row of the table: the label shown by SCOPED_TRACE on failure, the whole dropped list as
// bytes, and the local paths the decoder must return, in the order of their lines.
struct UriCase
{
    const char* label;
    std::string list;
    Paths paths;
};

// The buffer size handed to the decoder as its last argument; the "path that fills the buffer"
// case is built from it.
const std::size_t kPathBytes = 1024;

TEST(DropDecoding, FileUriListsGiveLocalPathsAndSkipEverythingElse)
{
    // With kPathBytes at 1024, longName has 1022 bytes, so "/" plus longName is 1023 bytes and is
    // kept, while the same line with one more 'a' has 1024 bytes and the table expects it to be
    // dropped.
    const std::string longName(kPathBytes - 2, 'a');
    const UriCase cases[] = {
        {"plain, CR LF", "file:///tmp/a.wav\r\nfile:///tmp/b.wav\r\n", {"/tmp/a.wav", "/tmp/b.wav"}},
        {"lone LF, no final end of line", "file:///tmp/a\nfile:///tmp/b", {"/tmp/a", "/tmp/b"}},
        {"comments and empty lines", "# from the file manager\r\n\r\nfile:///x\r\n", {"/x"}},
        {"escapes, either case", "file:///tmp/my%20drum%2dloop%C3%a9.wav", {"/tmp/my drum-loop\xC3\xA9.wav"}},
        {"legacy bytes are file names too", "file:///tmp/caf%E9", {"/tmp/caf\xE9"}},
        {"localhost, own host, scheme case",
         "file://localhost/a\r\nfile://grinder/b\r\nFILE:///c",
         {"/a", "/b", "/c"}},
        {"no authority", "file:/tmp/a", {"/tmp/a"}},
        {"query and fragment dropped", "file:///tmp/a%23b?x=1#frag", {"/tmp/a#b"}},
        {"other schemes", "http://example.com/a\r\nsmb://server/b\r\ntrash:///c\r\nfile:///d", {"/d"}},
        {"other hosts", "file://elsewhere/a\r\nfile:///b", {"/b"}},
        {"relative or empty paths", "file:a\r\nfile://\r\nfile://localhost\r\nfile:", {}},
        {"bad escapes", "file:///a%\r\nfile:///a%4\r\nfile:///a%G0\r\nfile:///a%%41\r\nfile:///ok", {"/ok"}},
        {"escaped zero byte", "file:///a%00b\r\nfile:///c", {"/c"}},
        {"raw UTF-8, bad UTF-8, spaces, controls",
         "file:///caf\xC3\xA9\r\nfile:///x\xFF\r\nfile:///a b\r\nfile:///a\tb\r\nfile:///ok",
         {"/ok"}},
        {"path that fills the buffer",
         "file:///" + longName + "\r\nfile:///" + longName + "a",
         {"/" + longName}},
        {"missing scheme", "/tmp/a\r\n:///tmp/b", {}},
    };
    for (const UriCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.paths, platform::decodeFileUriList(c.list.data(), c.list.size(), "grinder", kPathBytes));
    }
}

TEST(DropDecoding, RawZeroByteSkipsItsLineOnly)
{
    const std::string list("file:///a\0b\r\nfile:///c", 22);
    EXPECT_EQ((Paths{"/c"}), platform::decodeFileUriList(list.data(), list.size(), "", kPathBytes));
}

TEST(DropDecoding, WithoutAKnownHostNameOnlyLocalhostIsLocal)
{
    const std::string list = "file://grinder/a\r\nfile://localhost/b";
    // With an empty own host name "grinder" is just another host, so only the localhost line
    // survives.
    EXPECT_EQ((Paths{"/b"}), platform::decodeFileUriList(list.data(), list.size(), "", kPathBytes));
}

// One UTF-8 validity case: label, bytes and whether isWellFormedUtf8 must accept them.
struct Utf8Case
{
    const char* label;
    std::string bytes;
    bool isWellFormed;
};

TEST(DropDecoding, Utf8IsCheckedForEveryMalformation)
{
    // The zero-byte case is built with an explicit length of 3; a zero byte is well-formed UTF-8,
    // so the checker must go by the given size rather than stopping at it.
    const Utf8Case cases[] = {
        {"empty", "", true},
        {"ASCII with a zero byte", std::string("a\0b", 3), true},
        {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB8", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation byte", "\x80", false},
        {"cut short at the end", "ab\xE2\x82", false},
        {"continuation missing inside", "\xC3(", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
        {"0xFF", "\xFF", false},
    };
    for (const Utf8Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.isWellFormed, platform::isWellFormedUtf8(c.bytes.data(), c.bytes.size()));
    }
}

} // namespace
