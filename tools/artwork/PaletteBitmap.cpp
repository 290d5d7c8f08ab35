/*
 * Writes a Canvas as an uncompressed 8-bit indexed BMP. Each pixel is rounded to 8-bit channels
 * and counted in a histogram. At most 256 distinct colours become the palette as they are.
 * Otherwise the 96 most frequent colours and pure white stay exact, and the rest are split by
 * median cut into boxes whose weighted means fill the remaining entries. Every distinct colour is
 * then mapped once to its nearest entry, with white matched only to white. The header, a full
 * 256-entry table and the padded bottom-up rows are assembled in memory and written at once, and
 * failures throw std::runtime_error.
 */
#include "tools/artwork/PaletteBitmap.h"

#include "tools/artwork/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

namespace artwork
{

namespace
{

constexpr std::uint32_t kKey = 0xFFFFFF;
constexpr std::size_t kPaletteSize = 256;
// Colours kept exactly however many others the picture has: the panel surface and the
// other large flat areas are among them.
constexpr std::size_t kExactColours = 96;

// Packs as 0xRRGGBB, so red is the most significant byte.
std::uint32_t pack(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b);
}

// Axis 0 is red, 1 green and 2 blue.
int channel(std::uint32_t c, int axis)
{
    return static_cast<int>(c >> (16 - 8 * axis) & 0xFF);
}

int toByte(double v)
{
    // Rounds half up and clamps: 254.5 gives 255, -3 gives 0, 300 gives 255.
    return static_cast<int>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

struct Weighted
{
    std::uint32_t colour;
    std::uint64_t count;
};

using Box = std::vector<Weighted>;

// Returns the channel with the largest max minus min, and the first axis wins ties. An empty box
// leaves range at -1 and returns 0.
int longestAxis(const Box& box, int& range)
{
    int best = 0;
    range = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        int lo = 255;
        int hi = 0;
        for (const Weighted& w : box)
        {
            lo = std::min(lo, channel(w.colour, axis));
            hi = std::max(hi, channel(w.colour, axis));
        }
        if (hi - lo > range)
        {
            range = hi - lo;
            best = axis;
        }
    }
    return best;
}

// Splits the colours into `count` boxes, each time halving (by weight) the box with the
// widest spread along its longest axis.
std::vector<Box> medianCut(Box all, std::size_t count)
{
    std::vector<Box> boxes;
    if (!all.empty())
    {
        boxes.push_back(std::move(all));
    }
    while (boxes.size() < count)
    {
        // boxes.size() marks that no box can be split. A box of one colour never qualifies, while
        // a box of several distinct colours always has a range above 0.
        std::size_t widest = boxes.size();
        int widestRange = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i)
        {
            int range = 0;
            longestAxis(boxes[i], range);
            if (boxes[i].size() > 1 && range > widestRange)
            {
                widest = i;
                widestRange = range;
            }
        }
        // When nothing can be split, fewer boxes than requested come back.
        if (widest == boxes.size())
        {
            break;
        }
        Box& box = boxes[widest];
        int range = 0;
        const int axis = longestAxis(box, range);
        // Box colours are distinct histogram keys, so the tie-break on the packed value makes the
        // order total and the split repeatable.
        std::sort(box.begin(), box.end(),
                  [axis](const Weighted& a, const Weighted& b)
                  {
                      const int ca = channel(a.colour, axis);
                      const int cb = channel(b.colour, axis);
                      return ca != cb ? ca < cb : a.colour < b.colour;
                  });
        std::uint64_t total = 0;
        for (const Weighted& w : box)
        {
            total += w.count;
        }
        std::uint64_t running = 0;
        std::size_t split = 1;
        // split is where the running weight first reaches half, capped at size - 1 so both halves
        // are non-empty. Counts 5, 1, 1, 1 (total 8) split after the first: {5} and {1, 1, 1}.
        for (std::size_t i = 0; i + 1 < box.size(); ++i)
        {
            running += box[i].count;
            split = i + 1;
            if (running * 2 >= total)
            {
                break;
            }
        }
        Box upper(box.begin() + static_cast<long>(split), box.end());
        box.resize(split);
        // The lower half stays in place and the upper half is appended.
        boxes.push_back(std::move(upper));
    }
    return boxes;
}

std::uint32_t meanOf(const Box& box)
{
    std::array<double, 3> sum{0.0, 0.0, 0.0};
    double total = 0.0;
    for (const Weighted& w : box)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            sum[axis] += static_cast<double>(channel(w.colour, axis)) * static_cast<double>(w.count);
        }
        total += static_cast<double>(w.count);
    }
    // Every box is non-empty, so total is never zero. Ten pixels of grey 0 and thirty of grey 100
    // average to 75.
    std::uint32_t mean = pack(toByte(sum[0] / total), toByte(sum[1] / total), toByte(sum[2] / total));
    // A shared entry never becomes the key colour.
    return mean == kKey ? pack(254, 254, 254) : mean;
}

std::vector<std::uint32_t> choosePalette(const std::map<std::uint32_t, std::uint64_t>& histogram)
{
    std::vector<std::uint32_t> palette;
    if (histogram.size() <= kPaletteSize)
    {
        // The std::map yields ascending packed order.
        for (const auto& entry : histogram)
        {
            palette.push_back(entry.first);
        }
        return palette;
    }
    std::vector<Weighted> byCount;
    for (const auto& entry : histogram)
    {
        byCount.push_back({entry.first, entry.second});
    }
    // stable_sort keeps equal counts in ascending colour order, so the exact set is repeatable.
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const Weighted& a, const Weighted& b) { return a.count > b.count; });
    Box rest;
    for (std::size_t i = 0; i < byCount.size(); ++i)
    {
        // White is kept exactly even past the first 96, so up to 97 exact entries remain and
        // median cut gets at least 159.
        if (i < kExactColours || byCount[i].colour == kKey)
        {
            palette.push_back(byCount[i].colour);
        }
        else
        {
            rest.push_back(byCount[i]);
        }
    }
    for (const Box& box : medianCut(std::move(rest), kPaletteSize - palette.size()))
    {
        palette.push_back(meanOf(box));
    }
    return palette;
}

// Compares by squared RGB distance, and the lowest index wins ties. White is always an exact entry
// whenever it occurs, so a white colour always finds it.
std::uint8_t nearest(const std::vector<std::uint32_t>& palette, std::uint32_t colour)
{
    std::size_t best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i)
    {
        if ((palette[i] == kKey) != (colour == kKey))
        {
            continue;
        }
        long distance = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            const long d = channel(palette[i], axis) - channel(colour, axis);
            distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// BMP fields are little-endian.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

void writePaletteBmp(const Canvas& canvas, bool hasKeyColour, const std::string& path)
{
    const int width = canvas.width();
    const int height = canvas.height();
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(width) * height);
    std::map<std::uint32_t, std::uint64_t> histogram;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const Rgb& p = canvas.at(x, y);
            const std::uint32_t c = pack(toByte(p.r), toByte(p.g), toByte(p.b));
            // Without a key colour, pure white must not occur, since the loader may treat it as
            // transparent.
            if (c == kKey && !hasKeyColour)
            {
                throw std::runtime_error(path + ": pure white at (" + std::to_string(x) + ", " +
                                         std::to_string(y) + ") in a bitmap drawn without a key colour");
            }
            colours[static_cast<std::size_t>(y) * width + x] = c;
            ++histogram[c];
        }
    }
    const std::vector<std::uint32_t> palette = choosePalette(histogram);
    std::map<std::uint32_t, std::uint8_t> index;
    for (const auto& entry : histogram)
    {
        index[entry.first] = nearest(palette, entry.first);
    }

    // Rows are padded to a multiple of 4 bytes: width 30 gives stride 32, with 2 zero bytes.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 3) / 4 * 4;
    // This is a 14-byte file header, a 40-byte info header and 256 four-byte entries, 1078 bytes
    // in all.
    const std::uint32_t pixelOffset = 14 + 40 + kPaletteSize * 4;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageSize);
    // These are the two reserved 16-bit fields.
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height)); // positive: bottom-up rows
    // This is one plane at 8 bits per pixel.
    put16(out, 1);
    put16(out, 8);
    put32(out, 0); // BI_RGB
    put32(out, imageSize);
    put32(out, 2835); // 72 dots per inch
    put32(out, 2835);
    put32(out, 0); // every entry of the table is present
    // Zero important colours means all are important.
    put32(out, 0);
    for (std::size_t i = 0; i < kPaletteSize; ++i)
    {
        // Unused entries are black, and entries are stored blue, green, red, then a zero byte.
        const std::uint32_t c = i < palette.size() ? palette[i] : 0;
        out.push_back(static_cast<std::uint8_t>(channel(c, 2)));
        out.push_back(static_cast<std::uint8_t>(channel(c, 1)));
        out.push_back(static_cast<std::uint8_t>(channel(c, 0)));
        out.push_back(0);
    }
    // The positive height in the header requires the bottom row to come first.
    for (int y = height - 1; y >= 0; --y)
    {
        for (int x = 0; x < width; ++x)
        {
            out.push_back(index[colours[static_cast<std::size_t>(y) * width + x]]);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(width); pad < stride; ++pad)
        {
            out.push_back(0);
        }
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failed open leaves the stream failed, so both open and write errors are caught here.
    if (!file)
    {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace artwork
