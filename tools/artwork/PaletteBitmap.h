#pragma once

#include <string>

namespace artwork
{

class Canvas;

// Writes the canvas as an uncompressed 8-bit palette BMP (BITMAPINFOHEADER, bottom-up
// rows, a full 256-entry colour table), the form that both the Windows resource compiler
// and the toolkit's own decoder take. A picture of up to 256 colours is stored exactly;
// beyond that the most frequent colours keep their exact values (so flat surfaces that
// neighbouring bitmaps must match stay identical) and the rest share entries chosen by
// median cut. Pure white (255, 255, 255) is the toolkit's transparent key: it appears in
// the file only where the canvas holds it exactly, and only when `hasKeyColour` says the
// bitmap is meant to be drawn with it; otherwise such a pixel is an error. Throws
// std::runtime_error when the file cannot be written.
void writePaletteBmp(const Canvas& canvas, bool hasKeyColour, const std::string& path);

} // namespace artwork
