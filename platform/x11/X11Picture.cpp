/*
 * Keeps a client-side copy of a window's pixels in the server's TrueColor or DirectColor pixel
 * format. The copy lives in a MIT-SHM segment when the server can map it, and in ordinary heap
 * memory otherwise. create picks the backing and decides whether pixels can be read and written as
 * native 32-bit words. update converts packed 32-bit colours into server pixels, writes only those
 * that changed or lie in a forced rectangle, and returns the bounding box it wrote; put sends such
 * a box to a window. A shared put runs asynchronously, so the next update first syncs, because the
 * server may still be reading the segment.
 */
#include "platform/x11/X11Picture.h"

#include <algorithm>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xutil.h>

namespace platform::x11
{

namespace
{

// Counts trailing zero bits and returns 0 for an empty mask; for example 0xF800 gives 11.
unsigned lowestBit(unsigned long mask)
{
    unsigned shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Counts the set bits; for example 0xF800 gives 5, the channel's width.
unsigned bitCount(unsigned long mask)
{
    unsigned count = 0;
    for (; mask != 0; mask >>= 1)
    {
        count += mask & 1;
    }
    return count;
}

bool isMachineLittleEndian()
{
    const std::uint16_t probe = 1;
    return *reinterpret_cast<const unsigned char*>(&probe) == 1;
}

} // namespace

std::unique_ptr<X11Picture> X11Picture::create(X11Connection& connection, Visual* visual, int depth,
                                               std::int32_t width, std::int32_t height,
                                               bool isSharedMemoryAllowed)
{
    if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor) || width <= 0 ||
        height <= 0)
    {
        return nullptr;
    }
    std::unique_ptr<X11Picture> picture(new X11Picture(connection, visual, depth));
    if (!(isSharedMemoryAllowed && picture->attachSharedMemory(visual, depth, width, height)) &&
        !picture->makeOrdinary(visual, depth, width, height))
    {
        return nullptr;
    }
    // When each pixel is a whole 32-bit word in this machine's byte order, pixelAt and setPixelAt
    // index the rows directly instead of going through XGetPixel and XPutPixel.
    picture->isDirect = picture->image->bits_per_pixel == 32 &&
                        picture->image->byte_order == (isMachineLittleEndian() ? LSBFirst : MSBFirst);
    return picture;
}

X11Picture::X11Picture(X11Connection& newConnection, Visual* visual, int depth)
    : connection(newConnection)
    , red{lowestBit(visual->red_mask), bitCount(visual->red_mask)}
    , green{lowestBit(visual->green_mask), bitCount(visual->green_mask)}
    , blue{lowestBit(visual->blue_mask), bitCount(visual->blue_mask)}
{
    // The test for 32 keeps the shift below the word width. Depth 24 with masks covering all 24
    // bits leaves opaqueBits at 0. Depth 32 with 24 bits of colour masks leaves 0xFF000000, which
    // toPixel ORs into every pixel.
    const unsigned long depthMask = depth >= 32 ? 0xFFFFFFFFul : (1ul << depth) - 1;
    opaqueBits = depthMask & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
}

// The segment is marked for removal as soon as both sides have attached it, so it goes away
// with the last detach even when the process dies first.
bool X11Picture::attachSharedMemory(Visual* visual, int depth, std::int32_t width, std::int32_t height)
{
    Display* display = connection.display();
    if (XShmQueryExtension(display) == False)
    {
        return false;
    }
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr)
    {
        return false;
    }
    // The segment is sized to hold all rows, counting padding: bytes_per_line times height.
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height,
                           IPC_CREAT | 0600);
    void* address = segment.shmid >= 0 ? shmat(segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (address == reinterpret_cast<void*>(-1))
    {
        if (segment.shmid >= 0)
        {
            shmctl(segment.shmid, IPC_RMID, nullptr);
        }
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(address);
    segment.readOnly = False;
    // A server on another machine, or one that may not map our segment, answers the attach
    // with an error: that is counted on our connection and tells us to fall back.
    const int errorsBefore = connection.errorCount();
    XShmAttach(display, &segment);
    XSync(display, False);
    // Runs whether or not the attach succeeded, so no path leaves a segment that outlives both
    // sides.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (connection.errorCount() != errorsBefore || connection.isLost())
    {
        shmdt(segment.shmaddr);
        // Cleared so that XDestroyImage does not hand the shared mapping to free().
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    isShared = true;
    return true;
}

bool X11Picture::makeOrdinary(Visual* visual, int depth, std::int32_t width, std::int32_t height)
{
    Display* display = connection.display();
    image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr)
    {
        return false;
    }
    // XDestroyImage frees it with free().
    image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line), height));
    if (image->data == nullptr)
    {
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
    return true;
}

X11Picture::~X11Picture()
{
    if (image == nullptr)
    {
        return;
    }
    if (isShared)
    {
        // On a lost connection every request is dropped anyway, so only the local detach is done.
        if (!connection.isLost())
        {
            XShmDetach(connection.display(), &segment);
            XSync(connection.display(), False);
        }
        shmdt(segment.shmaddr);
        image->data = nullptr;
    }
    XDestroyImage(image);
}

unsigned long X11Picture::toPixel(std::uint32_t color) const
{
    // Fits an 8-bit value to the channel's width, then moves it into place. For a 5-bit red at
    // shift 11, 0xFF becomes 0x1F and then 0xF800. For a 10-bit channel, 0xFF becomes 0x3FC.
    const auto scale = [](unsigned value, const Channel& channel) -> unsigned long
    {
        const unsigned long scaled = channel.bits >= 8
                                         ? static_cast<unsigned long>(value) << (channel.bits - 8)
                                         : value >> (8 - channel.bits);
        return scaled << channel.shift;
    };
    // Source colours hold red in the low byte, green in the next and blue in the third; the top
    // byte is ignored.
    return scale(color & 0xFF, red) | scale((color >> 8) & 0xFF, green) | scale((color >> 16) & 0xFF, blue) |
           opaqueBits;
}

unsigned long X11Picture::pixelAt(std::int32_t x, std::int32_t y) const
{
    if (isDirect)
    {
        return reinterpret_cast<const std::uint32_t*>(image->data +
                                                      static_cast<std::size_t>(y) * image->bytes_per_line)[x];
    }
    return XGetPixel(image, x, y);
}

void X11Picture::setPixelAt(std::int32_t x, std::int32_t y, unsigned long value)
{
    if (isDirect)
    {
        reinterpret_cast<std::uint32_t*>(image->data +
                                         static_cast<std::size_t>(y) * image->bytes_per_line)[x] =
            static_cast<std::uint32_t>(value);
        return;
    }
    XPutPixel(image, x, y, value);
}

WindowRect X11Picture::update(const std::uint32_t* source, const WindowRect* damaged)
{
    // A shared put may still be reading the segment; the sync waits for the server before any
    // pixel is overwritten.
    if (isPutPending)
    {
        XSync(connection.display(), False);
        isPutPending = false;
    }
    const std::int32_t width = image->width;
    const std::int32_t height = image->height;
    // With no damaged rectangle this stays empty, so no pixel is forced. Otherwise it is clamped
    // to the image.
    WindowRect forced{0, 0, 0, 0};
    if (damaged != nullptr)
    {
        forced = {std::max(damaged->left, 0), std::max(damaged->top, 0), std::min(damaged->right, width),
                  std::min(damaged->bottom, height)};
    }
    // Starts inverted (left at width, right at 0), so an update that writes nothing returns an
    // empty rectangle, which put ignores.
    WindowRect written{width, height, 0, 0};
    for (std::int32_t y = 0; y < height; ++y)
    {
        // The source is read as width times height tightly packed colours.
        const std::uint32_t* row = source + static_cast<std::size_t>(y) * width;
        const bool isForcedRow = y >= forced.top && y < forced.bottom;
        for (std::int32_t x = 0; x < width; ++x)
        {
            const unsigned long value = toPixel(row[x]);
            const bool isForced = isForcedRow && x >= forced.left && x < forced.right;
            // Pixels outside the forced area are written only when they differ, which keeps the
            // returned box as small as the change.
            if (!isForced && pixelAt(x, y) == value)
            {
                continue;
            }
            setPixelAt(x, y, value);
            written.left = std::min(written.left, x);
            written.top = std::min(written.top, y);
            written.right = std::max(written.right, x + 1);
            written.bottom = std::max(written.bottom, y + 1);
        }
    }
    return written;
}

void X11Picture::put(Window window, GC gc, const WindowRect& area)
{
    if (area.left >= area.right || area.top >= area.bottom)
    {
        return;
    }
    Display* display = connection.display();
    const auto w = static_cast<unsigned>(area.right - area.left);
    const auto h = static_cast<unsigned>(area.bottom - area.top);
    if (isShared)
    {
        // No completion event is asked for; the isPutPending sync in update takes its place.
        XShmPutImage(display, window, gc, image, area.left, area.top, area.left, area.top, w, h, False);
        isPutPending = true;
    }
    else
    {
        XPutImage(display, window, gc, image, area.left, area.top, area.left, area.top, w, h);
    }
    // Sends the request without waiting; for a shared image, waiting is left to the next update.
    XFlush(display);
}

} // namespace platform::x11
