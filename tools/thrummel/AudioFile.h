#pragma once

#include "tools/thrummel/Arguments.h"

#include <optional>
#include <string>

// What thrummel knows of file types and sample encodings, shared by its reader and writer.

// The container a file name's extension names, if it names one thrummel writes.
std::optional<Container> containerForPath(const std::string& path);
// Whether the file name has an extension at all ("out.mp3" does, "out" and "-" do not).
bool hasExtension(const std::string& path);

// Whether these first bytes of a file start a WAV (little- or big-endian, or the 64-bit
// form), AIFF or FLAC file, or an ID3 tag, behind which libsndfile finds the container.
bool startsLikeSupportedContainer(const std::string& start);

// The encoding of a libsndfile format, as the output keeps it: formats thrummel does not
// write (8-bit, companded, compressed) become pcm16.
Encoding encodingOfSndfileFormat(int format);

// The encoding the output gets: the one asked for, else the input's, except that FLAC holds
// no floats (pcm24 then). Throws ToolError (kFormat) when the container cannot hold the
// encoding asked for.
Encoding resolveEncoding(Container container, Encoding requested, Encoding input);

// The libsndfile format for a container and a resolved encoding. Floats in WAV use the
// extensible form of the format chunk, which readers of float WAV expect.
int sndfileFormat(Container container, Encoding encoding);

bool isIntegerEncoding(Encoding encoding);
// Bits per sample of an encoding: 16, 24, 32 or 64.
int bitsOf(Encoding encoding);

std::string describe(Container container, Encoding encoding);
