#include "platform/x11/X11Window.h"

#include "platform/raster/RasterObjects.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include <X11/Xutil.h>
#include <X11/cursorfont.h>

namespace platform::x11
{

namespace
{

// Editor windows of this backend open in the process; owned by X11Window.
std::atomic<int> gOpenWindows{0};

constexpr long kEventMask = ExposureMask | ButtonPressMask | StructureNotifyMask;

// The wheel's buttons, as servers number them.
constexpr unsigned kWheelAway = 4;
constexpr unsigned kWheelToward = 5;

WindowRect unite(const WindowRect& a, const WindowRect& b)
{
    if (a.left >= a.right || a.top >= a.bottom)
    {
        return b;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

struct X11Window::Delivery
{
    enum class Kind
    {
        Paint,
        Press,
        Wheel,
        Destroyed
    };
    Kind kind;
    WindowRect damaged;
    PressButton button;
    std::int32_t x;
    std::int32_t y;
    float distance;
};

std::unique_ptr<X11Window> X11Window::create(Window parent, std::int32_t width, std::int32_t height,
                                             WindowListener& listener, bool isSharedMemoryAllowed)
{
    if (parent == 0 || width <= 0 || height <= 0)
    {
        return nullptr;
    }
    std::shared_ptr<X11Connection> connection = X11Connection::open();
    if (connection == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<X11Window> made(new X11Window(std::move(connection), listener, parent, width, height));
    if (!made->open(isSharedMemoryAllowed))
    {
        return nullptr;
    }
    return made;
}

X11Window::X11Window(std::shared_ptr<X11Connection> newConnection, WindowListener& newListener,
                     Window newParent, std::int32_t newWidth, std::int32_t newHeight)
    : connection(std::move(newConnection))
    , listener(newListener)
    , parent(newParent)
    , width(newWidth)
    , height(newHeight)
{
    isFirst = gOpenWindows.fetch_add(1) == 0;
}

// The window takes the parent's visual and depth (a child of another depth needs a colormap
// of its own and is refused by some hosts' windows), has no background of its own (no flash
// of a colour before the first paint), and is mapped at once: the host maps its window when
// it is ready, and the first Expose then asks for the whole picture.
bool X11Window::open(bool isSharedMemoryAllowed)
{
    std::lock_guard<std::mutex> lock(connection->lock());
    Display* display = connection->display();
    const int errorsBefore = connection->errorCount();
    XWindowAttributes parentAttributes{};
    if (XGetWindowAttributes(display, parent, &parentAttributes) == 0)
    {
        return false;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = kEventMask;
    window = XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                           0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask, &attributes);
    XGCValues values{};
    values.graphics_exposures = False;
    gc = XCreateGC(display, window, GCGraphicsExposures, &values);
    XMapWindow(display, window);
    XSync(display, False);
    if (connection->errorCount() != errorsBefore || connection->isLost())
    {
        return false;
    }
    isSharedMemoryWanted = isSharedMemoryAllowed;
    visual = parentAttributes.visual;
    depth = parentAttributes.depth;
    resizeTo(width, height);
    return picture != nullptr;
}

// Closing the connection would take the window with it; destroying it first keeps the
// order plain and frees the server's side of the shared memory before the segment goes.
X11Window::~X11Window()
{
    {
        std::lock_guard<std::mutex> lock(connection->lock());
        picture.reset();
        // On a broken connection these requests go nowhere, but the graphics context's
        // memory on this side is still freed.
        Display* display = connection->display();
        if (cursor != 0)
        {
            XFreeCursor(display, cursor);
        }
        if (window != 0 && !destroyed)
        {
            XDestroyWindow(display, window);
        }
        if (gc != nullptr)
        {
            XFreeGC(display, gc);
        }
        XSync(display, False);
    }
    gOpenWindows.fetch_sub(1);
}

void X11Window::resizeTo(std::int32_t newWidth, std::int32_t newHeight)
{
    width = newWidth;
    height = newHeight;
    picture = X11Picture::create(*connection, visual, depth, width, height, isSharedMemoryWanted);
    if (!pixels.resize(width, height))
    {
        picture.reset();
    }
    // The picture starts as the software surface's fresh pixels, so that the first present
    // sends only what was drawn; the first Expose sends the rest.
    if (picture != nullptr)
    {
        picture->update(rasterPixels(), nullptr);
    }
}

// The software surface's bitmap, whose pixels are in the ColorRef layout.
const std::uint32_t* X11Window::rasterPixels() const
{
    return static_cast<raster::RasterBitmap*>(pixels.bitmap())->pixels.data();
}

void X11Window::present(const WindowRect* damaged)
{
    if (picture == nullptr)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(connection->lock());
    if (!isUsable())
    {
        return;
    }
    const WindowRect written = picture->update(rasterPixels(), damaged);
    picture->put(window, gc, written);
}

Surface* X11Window::acquireSurface()
{
    return isUsable() ? pixels.beginDrawing() : nullptr;
}

void X11Window::releaseSurface(Surface* surface)
{
    if (surface == nullptr)
    {
        return;
    }
    present(nullptr);
    pixels.endDrawing();
}

void X11Window::dispatchPendingEvents()
{
    // A control tracking the mouse draws on its press's surface and calls this on every
    // pass: what it drew reaches the screen here.
    present(nullptr);
    if (destroyed)
    {
        return;
    }
    std::vector<Delivery> due;
    {
        std::lock_guard<std::mutex> lock(connection->lock());
        Display* display = connection->display();
        WindowRect damage{0, 0, 0, 0};
        const auto takeDamage = [&]
        {
            if (damage.left < damage.right && damage.top < damage.bottom)
            {
                due.push_back({Delivery::Kind::Paint, damage, PressButton::Left, 0, 0, 0.0f});
            }
            damage = {0, 0, 0, 0};
        };
        // Inside a press (a control tracking the mouse lets paints through) further presses
        // stay queued, as on systems whose idle pump lets only paints through: they arrive
        // after the press, or a double click takes them from the queue.
        bool isPressTaken = pressDepth == 0;
        const auto isDue = [](Display*, XEvent* e, XPointer takesPresses) -> Bool
        { return *reinterpret_cast<bool*>(takesPresses) || e->type != ButtonPress ? True : False; };
        XEvent event;
        while (!connection->isLost() &&
               XCheckIfEvent(display, &event, isDue, reinterpret_cast<XPointer>(&isPressTaken)) != 0)
        {
            if (event.xany.window != window)
            {
                continue;
            }
            if (event.type == Expose)
            {
                const XExposeEvent& e = event.xexpose;
                damage = unite(damage,
                               {e.x, e.y, std::min(e.x + e.width, width), std::min(e.y + e.height, height)});
            }
            else if (event.type == ButtonPress)
            {
                // Paints that arrived first are handed out first.
                takeDamage();
                const XButtonEvent& e = event.xbutton;
                if (e.button == Button1 || e.button == Button2 || e.button == Button3)
                {
                    const PressButton button = e.button == Button1   ? PressButton::Left
                                               : e.button == Button2 ? PressButton::Middle
                                                                     : PressButton::Right;
                    due.push_back({Delivery::Kind::Press, {}, button, e.x, e.y, 0.0f});
                }
                else if (e.button == kWheelAway || e.button == kWheelToward)
                {
                    due.push_back({Delivery::Kind::Wheel,
                                   {},
                                   PressButton::Left,
                                   e.x,
                                   e.y,
                                   e.button == kWheelAway ? 1.0f : -1.0f});
                }
            }
            else if (event.type == DestroyNotify && event.xdestroywindow.window == window)
            {
                takeDamage();
                due.push_back({Delivery::Kind::Destroyed, {}, PressButton::Left, 0, 0, 0.0f});
            }
        }
        takeDamage();
        if (connection->isLost())
        {
            due.push_back({Delivery::Kind::Destroyed, {}, PressButton::Left, 0, 0, 0.0f});
        }
    }
    for (const Delivery& delivery : due)
    {
        if (destroyed)
        {
            return;
        }
        switch (delivery.kind)
        {
        case Delivery::Kind::Paint:
            if (Surface* surface = pixels.beginDrawing())
            {
                listener.windowPaint(*surface, delivery.damaged);
                present(&delivery.damaged);
                pixels.endDrawing();
            }
            break;
        case Delivery::Kind::Press:
            if (Surface* surface = pixels.beginDrawing())
            {
                X11Connection::PressScope scope(connection);
                connection->lastPressMs.store(tickCountMs());
                ++pressDepth;
                listener.windowPress(*surface, delivery.button, delivery.x, delivery.y);
                --pressDepth;
                present(nullptr);
                pixels.endDrawing();
            }
            break;
        case Delivery::Kind::Wheel:
        {
            X11Connection::PressScope scope(connection);
            ++pressDepth;
            listener.windowWheel(delivery.distance);
            --pressDepth;
            break;
        }
        case Delivery::Kind::Destroyed:
            destroyed = true;
            listener.windowDestroyed();
            break;
        }
    }
}

void X11Window::getScreenOrigin(std::int32_t& x, std::int32_t& y)
{
    x = 0;
    y = 0;
    std::lock_guard<std::mutex> lock(connection->lock());
    if (!isUsable())
    {
        return;
    }
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    if (XTranslateCoordinates(connection->display(), window, connection->root(), 0, 0, &rootX, &rootY,
                              &child))
    {
        x = rootX;
        y = rootY;
    }
}

void X11Window::setCursorShape(CursorShape shape)
{
    std::lock_guard<std::mutex> lock(connection->lock());
    if (!isUsable())
    {
        return;
    }
    Display* display = connection->display();
    // The cursor font has no diagonal double arrows; the corner arrows stand in for them.
    unsigned glyph = 0;
    switch (shape)
    {
    case CursorShape::Saved:
        break;
    case CursorShape::Wait:
        glyph = XC_watch;
        break;
    case CursorShape::SizeWestEast:
        glyph = XC_sb_h_double_arrow;
        break;
    case CursorShape::SizeNorthSouth:
        glyph = XC_sb_v_double_arrow;
        break;
    case CursorShape::SizeAll:
        glyph = XC_fleur;
        break;
    case CursorShape::SizeNorthEastSouthWest:
        glyph = XC_bottom_left_corner;
        break;
    case CursorShape::SizeNorthWestSouthEast:
        glyph = XC_bottom_right_corner;
        break;
    }
    const Cursor previous = cursor;
    if (shape == CursorShape::Saved)
    {
        // The window shows its parent's cursor again.
        XUndefineCursor(display, window);
        cursor = 0;
    }
    else
    {
        cursor = XCreateFontCursor(display, glyph);
        XDefineCursor(display, window, cursor);
    }
    if (previous != 0)
    {
        XFreeCursor(display, previous);
    }
    XFlush(display);
}

// Drops on X11 are the drag-and-drop protocol's business, which this window does not speak
// yet: the flag is kept so that it can be registered once it does.
bool X11Window::setDropEnabled(bool isEnabled)
{
    dropsEnabled = isEnabled;
    return isUsable();
}

namespace
{

struct Geometry
{
    Window parent = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a window stands in its parent, and who the parent is; false when it is gone.
bool queryGeometry(Display* display, Window window, Geometry& geometry)
{
    XWindowAttributes attributes{};
    Window root = 0;
    Window* children = nullptr;
    unsigned childCount = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        XQueryTree(display, window, &root, &geometry.parent, &children, &childCount) == 0)
    {
        return false;
    }
    if (children != nullptr)
    {
        XFree(children);
    }
    geometry.x = attributes.x;
    geometry.y = attributes.y;
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    if (geometry.parent == root)
    {
        geometry.parent = 0;
    }
    return true;
}

// X11 has no title-bar style on the host's windows: a top-level window (one whose parent is
// the root, or a window manager's frame) is the outer window there.
Window findOuter(Display* display, Window start)
{
    Geometry own;
    if (!queryGeometry(display, start, own))
    {
        return 0;
    }
    Window current = start;
    Geometry currentGeometry = own;
    for (;;)
    {
        if (currentGeometry.parent == 0)
        {
            return current;
        }
        Geometry parentGeometry;
        if (!queryGeometry(display, currentGeometry.parent, parentGeometry))
        {
            return 0;
        }
        if (std::abs(parentGeometry.width - own.width) > 60 ||
            std::abs(parentGeometry.height - own.height) > 60)
        {
            return current;
        }
        current = currentGeometry.parent;
        currentGeometry = parentGeometry;
    }
}

} // namespace

SystemWindow X11Window::findOuterWindow()
{
    std::lock_guard<std::mutex> lock(connection->lock());
    if (!isUsable())
    {
        return {};
    }
    return {static_cast<std::uintptr_t>(findOuter(connection->display(), window))};
}

bool X11Window::getOuterWindowPosition(std::int32_t& x, std::int32_t& y)
{
    std::lock_guard<std::mutex> lock(connection->lock());
    Geometry outer;
    if (!isUsable() || !queryGeometry(connection->display(), findOuter(connection->display(), window), outer))
    {
        return false;
    }
    x = outer.x;
    y = outer.y;
    return true;
}

bool X11Window::getParentRect(WindowRect& rect)
{
    std::lock_guard<std::mutex> lock(connection->lock());
    Geometry host;
    if (!isUsable() || !queryGeometry(connection->display(), parent, host))
    {
        return false;
    }
    rect = {host.x, host.y, host.x + host.width, host.y + host.height};
    return true;
}

void X11Window::setSize(std::int32_t newWidth, std::int32_t newHeight)
{
    if (newWidth <= 0 || newHeight <= 0)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(connection->lock());
    if (!isUsable())
    {
        return;
    }
    XResizeWindow(connection->display(), window, static_cast<unsigned>(newWidth),
                  static_cast<unsigned>(newHeight));
    resizeTo(newWidth, newHeight);
    XFlush(connection->display());
}

// Each ancestor up to the top-level window keeps the margin it had around its child.
void X11Window::setSizeWithAncestors(std::int32_t newWidth, std::int32_t newHeight)
{
    if (newWidth <= 0 || newHeight <= 0)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(connection->lock());
    if (!isUsable())
    {
        return;
    }
    Display* display = connection->display();
    Window child = window;
    std::int32_t childWidth = width;
    std::int32_t childHeight = height;
    std::int32_t wantedWidth = newWidth;
    std::int32_t wantedHeight = newHeight;
    for (;;)
    {
        Geometry childGeometry;
        if (!queryGeometry(display, child, childGeometry))
        {
            break;
        }
        XResizeWindow(display, child, static_cast<unsigned>(wantedWidth),
                      static_cast<unsigned>(wantedHeight));
        Geometry parentGeometry;
        if (childGeometry.parent == 0 || !queryGeometry(display, childGeometry.parent, parentGeometry))
        {
            break;
        }
        wantedWidth += parentGeometry.width - childWidth;
        wantedHeight += parentGeometry.height - childHeight;
        childWidth = parentGeometry.width;
        childHeight = parentGeometry.height;
        child = childGeometry.parent;
    }
    resizeTo(newWidth, newHeight);
    XFlush(display);
}

} // namespace platform::x11
