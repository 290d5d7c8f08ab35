#pragma once

#include "platform/Window.h"
#include "platform/x11/X11Connection.h"

#include <cstdint>
#include <memory>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

// The picture of a window in the server's pixel format: an XImage that holds what was last
// put on screen, in a shared-memory segment where the server offers one (the server then
// reads the pixels straight from it) or in ordinary memory sent over the connection.
// Internal to platform/x11. Every call needs the connection's lock held.
namespace platform::x11
{

class X11Picture
{
public:
    // Null when no image can be made for this visual (only true-colour visuals are drawn).
    static std::unique_ptr<X11Picture> create(X11Connection& connection, Visual* visual, int depth,
                                              std::int32_t width, std::int32_t height,
                                              bool isSharedMemoryAllowed);
    ~X11Picture();

    // Brings the image up to date with the software surface's pixels (ColorRef layout, the
    // image's size): always the damaged rectangle when one is given, elsewhere only pixels
    // that differ. Answers the bounding box of what it wrote; empty when nothing.
    WindowRect update(const std::uint32_t* source, const WindowRect* damaged);
    // Puts a rectangle of the image on the window.
    void put(Window window, GC gc, const WindowRect& area);
    bool usesSharedMemory() const { return isShared; }
    // The server's pixel value of a colour (ColorRef layout).
    unsigned long toPixel(std::uint32_t color) const;

    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

private:
    struct Channel
    {
        unsigned shift;
        unsigned bits;
    };

    X11Picture(X11Connection& newConnection, Visual* visual, int depth);
    bool attachSharedMemory(Visual* visual, int depth, std::int32_t width, std::int32_t height);
    bool makeOrdinary(Visual* visual, int depth, std::int32_t width, std::int32_t height);
    unsigned long pixelAt(std::int32_t x, std::int32_t y) const;
    void setPixelAt(std::int32_t x, std::int32_t y, unsigned long value);

    X11Connection& connection;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool isShared = false;
    // A put through shared memory is still being read by the server until a round trip
    // has passed; the image is not written before that.
    bool isPutPending = false;
    // 32 bits per pixel in this machine's byte order: pixels are read and written directly.
    bool isDirect = false;
    Channel red{};
    Channel green{};
    Channel blue{};
    unsigned long opaqueBits = 0; // bits of the depth outside the colour masks (alpha): all set
};

} // namespace platform::x11
