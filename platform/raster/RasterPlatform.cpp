/*
 * Supplies the software surface's platform functions. Memory and screen surfaces are RasterSurface
 * objects made with nothrow new and freed with delete. Bitmaps and other handles are RasterObject
 * pointers told apart by kind. Bitmap resources are looked up in a registered table of embedded
 * BMP bytes and decoded into colour bitmaps on each load. The transparent and alpha transfers work
 * pixel by pixel on the surfaces' bitmaps and reach callers through loadOptionalBlits.
 */
#include "platform/Resources.h"
#include "platform/Surface.h"
#include "platform/raster/RasterSurface.h"

#include <cstddef>
#include <map>
#include <new>

// The platform functions of the software surface: memory and screen surfaces, bitmaps
// decoded from embedded BMP files, and its own transparent and blended transfers.
namespace platform
{

using raster::RasterBitmap;
using raster::RasterObject;
using raster::RasterSurface;

Surface* createMemorySurface(Surface*)
{
    // The argument is ignored; a failed allocation answers null.
    return new (std::nothrow) RasterSurface(false);
}

void deleteMemorySurface(Surface* surface)
{
    delete surface;
}

// The screen of the software surface has no pixels of its own: it makes colour bitmaps.
Surface* acquireScreenSurface()
{
    return new (std::nothrow) RasterSurface(true);
}

void releaseScreenSurface(Surface* surface)
{
    delete surface;
}

GfxObject createMonochromeBitmap(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
    {
        return nullptr;
    }
    return new (std::nothrow) RasterBitmap(width, height, true);
}

bool getBitmapSize(GfxObject bitmap, std::int32_t& width, std::int32_t& height)
{
    auto* o = static_cast<RasterObject*>(bitmap);
    if (o == nullptr || o->kind != ObjectKind::Bitmap)
    {
        return false;
    }
    width = static_cast<RasterBitmap*>(o)->width;
    height = static_cast<RasterBitmap*>(o)->height;
    return true;
}

void deleteObject(GfxObject object)
{
    auto* o = static_cast<RasterObject*>(object);
    // Null and stock objects are left alone, so shared defaults survive any number of deletes.
    if (o != nullptr && !o->isStock)
    {
        delete o;
    }
}

namespace
{

std::map<int, EmbeddedBitmap>& embeddedBitmaps()
{
    static std::map<int, EmbeddedBitmap> table;
    return table;
}

std::uint32_t readLe(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
    {
        // Reads from the last byte back, so bytes 0x01 0x02 give 0x0201.
        v = v << 8 | p[i];
    }
    return v;
}

// Decodes an uncompressed BMP of 1, 4, 8, 24 or 32 bits per pixel, bottom-up or top-down,
// into a colour bitmap. Anything else, or a truncated file, answers null.
RasterBitmap* decodeBmp(const unsigned char* data, unsigned long size)
{
    // 54 bytes is the 14-byte file header plus the smallest accepted info header of 40.
    if (size < 54 || data[0] != 'B' || data[1] != 'M')
    {
        return nullptr;
    }
    const std::uint32_t pixelOffset = readLe(data + 10, 4);
    const std::uint32_t headerSize = readLe(data + 14, 4);
    const auto width = static_cast<std::int32_t>(readLe(data + 18, 4));
    auto height = static_cast<std::int32_t>(readLe(data + 22, 4));
    const std::uint32_t bitsPerPixel = readLe(data + 28, 2);
    const std::uint32_t compression = readLe(data + 30, 4);
    std::uint32_t paletteSize = readLe(data + 46, 4);
    // A negative height marks rows stored top row first; the size is its magnitude.
    const bool isTopDown = height < 0;
    if (isTopDown)
    {
        height = -height;
    }
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || compression != 0 || headerSize < 40)
    {
        return nullptr;
    }
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
    {
        return nullptr;
    }
    if (bitsPerPixel <= 8 && paletteSize == 0)
    {
        // A palette count of zero means the full palette, e.g. 256 entries at 8 bits.
        paletteSize = 1u << bitsPerPixel;
    }
    const std::size_t paletteStart = 14 + headerSize;
    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32) * 4;
    // Both the palette and every padded row must lie inside the data before any pixel is read.
    if (paletteStart + static_cast<std::size_t>(paletteSize) * 4 > size ||
        pixelOffset + stride * static_cast<std::size_t>(height) > size)
    {
        return nullptr;
    }
    auto* bitmap = new (std::nothrow) RasterBitmap(width, height, false);
    if (bitmap == nullptr)
    {
        return nullptr;
    }
    for (std::int32_t row = 0; row < height; ++row)
    {
        const unsigned char* line = data + pixelOffset + stride * static_cast<std::size_t>(row);
        // In a bottom-up file the first stored row is the bottom one: with height 4, row 0 lands
        // at y 3.
        const std::int32_t y = isTopDown ? row : height - 1 - row;
        for (std::int32_t x = 0; x < width; ++x)
        {
            std::uint32_t blue = 0;
            std::uint32_t green = 0;
            std::uint32_t red = 0;
            if (bitsPerPixel >= 24)
            {
                const unsigned char* p = line + static_cast<std::size_t>(x) * (bitsPerPixel / 8);
                blue = p[0];
                green = p[1];
                red = p[2];
            }
            else
            {
                const std::size_t bit = static_cast<std::size_t>(x) * bitsPerPixel;
                // The leftmost pixel sits in the high bits: at 4 bits, x 2 reads byte 1 shifted by
                // 4 and x 3 reads byte 1 shifted by 0.
                const unsigned shift = 8 - bitsPerPixel - static_cast<unsigned>(bit % 8);
                std::uint32_t index = (line[bit / 8] >> shift) & ((1u << bitsPerPixel) - 1);
                // An index beyond the palette uses entry 0 rather than reading past it.
                if (index >= paletteSize)
                {
                    index = 0;
                }
                const unsigned char* entry = data + paletteStart + index * 4;
                blue = entry[0];
                green = entry[1];
                red = entry[2];
            }
            // Stored as a ColorRef, red in the low byte, from the file's blue-green-red order.
            bitmap->pixels[static_cast<std::size_t>(y) * width + x] = red | green << 8 | blue << 16;
        }
    }
    return bitmap;
}

// Constant-opacity blend, rounded to nearest: the destination keeps (255 - alpha) / 255
// of itself and takes alpha / 255 of the source, per channel.
std::uint32_t blendChannel(std::uint32_t source, std::uint32_t destination, std::uint32_t alpha)
{
    // Adding 127 rounds to nearest: source 255, destination 0 and alpha 128 give 32767 / 255 =
    // 128.
    return (source * alpha + destination * (255 - alpha) + 127) / 255;
}

// Pixel by pixel in reading order, as the system's transfer goes, also where source and
// destination share a bitmap.
bool rasterTransparentBlit(Surface& destination, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, Surface& source, std::int32_t sourceX, std::int32_t sourceY,
                           ColorRef key)
{
    auto& dst = static_cast<RasterSurface&>(destination);
    auto& src = static_cast<RasterSurface&>(source);
    const RasterBitmap& from = *src.getBitmap();
    RasterBitmap& to = *dst.getBitmap();
    const raster::PixelBox block = dst.blockReach(x, y, width, height, from, sourceX, sourceY);
    // Only the colour bits of the key count. Each source pixel is compared as the colour it shows,
    // so a one-bit source matches only black or white keys.
    const ColorRef shownKey = key & 0xFFFFFF;
    // Rows and columns run over the box that blockReach returns, measured from x, y in the
    // destination and sourceX, sourceY in the source.
    for (std::int32_t j = block.top; j < block.bottom; ++j)
    {
        const std::uint32_t* s = from.pixels.data() + static_cast<std::size_t>(sourceY + j) * from.width;
        std::uint32_t* d = to.pixels.data() + static_cast<std::size_t>(y + j) * to.width;
        for (std::int32_t i = block.left; i < block.right; ++i)
        {
            const ColorRef c = raster::shownColor(from, s[sourceX + i]);
            if (c != shownKey)
            {
                // storedPixel converts for the destination, so a one-bit destination gets 0 or 1.
                d[x + i] = raster::storedPixel(to, c);
            }
        }
    }
    return true;
}

bool rasterAlphaBlend(Surface& destination, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, Surface& source, std::int32_t sourceX, std::int32_t sourceY,
                      int alpha)
{
    auto& dst = static_cast<RasterSurface&>(destination);
    auto& src = static_cast<RasterSurface&>(source);
    // An alpha outside 0 to 255 fails before any pixel changes.
    if (alpha < 0 || alpha > 255)
    {
        return false;
    }
    const auto a = static_cast<std::uint32_t>(alpha);
    for (std::int32_t j = 0; j < height; ++j)
    {
        for (std::int32_t i = 0; i < width; ++i)
        {
            ColorRef s = 0;
            ColorRef d = 0;
            if (!src.readPixel(sourceX + i, sourceY + j, s) || !dst.isInClip(x + i, y + j) ||
                !dst.readPixel(x + i, y + j, d))
            {
                // Pixels where either readPixel fails, or outside the destination's clip, are left
                // as they were.
                continue;
            }
            ColorRef blended = 0;
            // Only the three low bytes are blended, so the top byte of the result is 0.
            for (int shift = 0; shift < 24; shift += 8)
            {
                blended |= blendChannel((s >> shift) & 0xFF, (d >> shift) & 0xFF, a) << shift;
            }
            dst.writePixel(x + i, y + j, blended);
        }
    }
    return true;
}

} // namespace

void registerEmbeddedBitmaps(const EmbeddedBitmap* table, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // A repeated id replaces the earlier entry.
        embeddedBitmaps()[table[i].resourceId] = table[i];
    }
}

GfxObject loadBitmapResource(int resourceId)
{
    const auto found = embeddedBitmaps().find(resourceId);
    if (found == embeddedBitmaps().end())
    {
        return nullptr;
    }
    // Each load decodes the bytes again and returns a new bitmap, or null when decoding fails.
    return decodeBmp(found->second.bytes, found->second.size);
}

OptionalBlits loadOptionalBlits()
{
    return {rasterTransparentBlit, rasterAlphaBlend};
}

} // namespace platform
