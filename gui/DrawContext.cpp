/*
 * Wraps one platform surface for drawing: point-based calls shift their GuiPoint and GuiRect
 * arguments by `offset` and forward them to the surface, and fill calls select the null pen for
 * the moment so only the brush paints. The constructor records the surface's current brush, pen
 * and font, then builds this context's own pen and brush from the member defaults. The setters
 * swap owned objects through replaceOwned, and the destructor reselects the recorded objects
 * before deleting the owned ones. Mouse queries read live input: buttons go through
 * gButtonsSwapped, and positions are taken relative to the window origin recorded at construction.
 */
#include "gui/DrawContext.h"

#include "gui/GuiFrame.h"
#include "platform/Input.h"
#include "platform/Surface.h"
#include "platform/Window.h"

#include <cstring>
#include <initializer_list>
#include <new>

// Starts false, so until it is written the physical left button reports as kMouseLeft.
std::atomic<bool> gButtonsSwapped{false};

namespace
{

// Point lists up to this length are shifted in the call's own storage.
constexpr std::int32_t kInlinePoints = 30;

// Shifted copy of a point list: on the stack for short lists, on the heap for long ones.
class ShiftedPoints
{
public:
    // Counts up to 30 use the inline buffer (31 allocates); a count of 0 or less also takes it and
    // copies nothing. A failed allocation leaves data null and skips the copy, so callers must
    // test get().
    ShiftedPoints(const GuiPoint* points, std::int32_t count, const GuiPoint& offset)
        : data(count <= kInlinePoints ? inlineBuffer : new (std::nothrow) platform::SurfacePoint[count])
    {
        if (data == nullptr)
        {
            return;
        }
        for (std::int32_t i = 0; i < count; ++i)
        {
            data[i] = {points[i].h + offset.h, points[i].v + offset.v};
        }
    }
    ~ShiftedPoints()
    {
        // Only a heap buffer is freed; after a failed allocation data is null, and delete[] of
        // null does nothing.
        if (data != inlineBuffer)
        {
            delete[] data;
        }
    }
    ShiftedPoints(const ShiftedPoints&) = delete;
    ShiftedPoints& operator=(const ShiftedPoints&) = delete;

    const platform::SurfacePoint* get() const { return data; }

private:
    platform::SurfacePoint inlineBuffer[kInlinePoints];
    platform::SurfacePoint* data;
};

platform::SurfacePoint toSurface(const GuiPoint& p, const GuiPoint& offset)
{
    return {p.h + offset.h, p.v + offset.v};
}

} // namespace

DrawContext::DrawContext(GuiFrame* newFrame, platform::Surface* newNativeContext,
                         platform::NativeWindow* newNativeWindow)
    : nativeContext(newNativeContext)
    , nativeWindow(newNativeWindow)
    , frame(newFrame)
    , clipRect(0, 0, 1000, 1000)
{
    if (frame != nullptr)
    {
        // The frame's bounds replace the 0,0,1000,1000 default; the surface's own clip region is
        // not touched here.
        frame->getBounds(clipRect);
    }
    if (nativeContext != nullptr)
    {
        // Recorded before anything of this context is selected, so the destructor can put back
        // exactly what the surface held.
        savedBrush = nativeContext->currentObject(platform::ObjectKind::Brush);
        savedPen = nativeContext->currentObject(platform::ObjectKind::Pen);
        savedFont = nativeContext->currentObject(platform::ObjectKind::Font);
        nativeContext->setBackgroundOpaque(false);
    }
    if (nativeWindow != nullptr)
    {
        nativeWindow->getScreenOrigin(windowOrigin.h, windowOrigin.v);
    }
    // The setters dereference the surface, hence the guard. setFrameColor and setLineStyle each
    // build a pen, and the second replaces and deletes the first. No font is made, so the surface
    // keeps its font until setFont.
    if (nativeContext != nullptr)
    {
        setFrameColor(frameColor);
        setLineStyle(lineStyle);
        setFillColor(fillColor);
        setFontColor(fontColor);
    }
}

DrawContext::~DrawContext()
{
    if (nativeContext != nullptr)
    {
        // Reselecting the recorded objects takes this context's own out of the surface, which has
        // to happen before they are deleted below.
        if (savedBrush != nullptr)
        {
            nativeContext->select(savedBrush);
        }
        if (savedPen != nullptr)
        {
            nativeContext->select(savedPen);
        }
        if (savedFont != nullptr)
        {
            nativeContext->select(savedFont);
        }
    }
    // An off-screen context deletes its surface before this runs and leaves
    // nativeContext null; its objects then go through the platform directly.
    for (platform::GfxObject own : {brush, pen, font})
    {
        if (own == nullptr)
        {
            continue;
        }
        if (nativeContext != nullptr)
        {
            nativeContext->deleteObject(own);
        }
        else
        {
            platform::deleteObject(own);
        }
    }
}

GuiRect DrawContext::shifted(const GuiRect& r) const
{
    GuiRect s = r;
    s.offset(offset.h, offset.v);
    return s;
}

void DrawContext::moveTo(const GuiPoint& p)
{
    nativeContext->moveTo(p.h + offset.h, p.v + offset.v);
}

void DrawContext::lineTo(const GuiPoint& p)
{
    nativeContext->lineTo(p.h + offset.h, p.v + offset.v);
}

void DrawContext::polyLine(const GuiPoint* points, std::int32_t count)
{
    ShiftedPoints shiftedPoints(points, count, offset);
    // When a long list cannot be allocated, nothing is drawn and no error is reported.
    if (shiftedPoints.get() != nullptr)
    {
        nativeContext->polyline(shiftedPoints.get(), count);
    }
}

void DrawContext::fillPolygon(const GuiPoint* points, std::int32_t count)
{
    ShiftedPoints shiftedPoints(points, count, offset);
    if (shiftedPoints.get() == nullptr)
    {
        return;
    }
    // With the null pen selected the polygon gets no outline, only the brush's interior; the
    // previous pen comes back afterwards.
    platform::GfxObject previousPen = nativeContext->select(nativeContext->nullPen());
    nativeContext->polygon(shiftedPoints.get(), count);
    nativeContext->select(previousPen);
}

void DrawContext::drawRect(const GuiRect& r)
{
    const GuiRect s = shifted(r);
    // Five points with the last equal to the first: since a line leaves its end pixel unset, every
    // corner is still painted by the segment that starts there.
    nativeContext->moveTo(s.left, s.top);
    nativeContext->lineTo(s.right, s.top);
    nativeContext->lineTo(s.right, s.bottom);
    nativeContext->lineTo(s.left, s.bottom);
    nativeContext->lineTo(s.left, s.top);
}

void DrawContext::fillRect(const GuiRect& r)
{
    const GuiRect s = shifted(r);
    platform::GfxObject previousPen = nativeContext->select(nativeContext->nullPen());
    // The +1 on left and top keeps the fill off the frame's left column and top row; right and
    // bottom are passed unchanged.
    nativeContext->fillRect(s.left + 1, s.top + 1, s.right, s.bottom,
                            nativeContext->currentObject(platform::ObjectKind::Brush));
    nativeContext->select(previousPen);
}

void DrawContext::drawEllipse(const GuiRect& r)
{
    // The point is given unshifted because drawArc shifts start and end itself. Example: r =
    // (0,0,10,6) gives start = end = (5,0), a closed outline.
    const GuiPoint top(r.left + (r.right - r.left) / 2, r.top);
    drawArc(r, top, top);
}

void DrawContext::fillEllipse(const GuiRect& r)
{
    const GuiRect s = shifted(r);
    platform::GfxObject previousPen = nativeContext->select(nativeContext->nullPen());
    nativeContext->ellipse(s.left + 1, s.top + 1, s.right + 1, s.bottom + 1);
    nativeContext->select(previousPen);
}

void DrawContext::drawArc(const GuiRect& r, const GuiPoint& start, const GuiPoint& end)
{
    const GuiRect s = shifted(r);
    nativeContext->arc(s.left, s.top, s.right + 1, s.bottom + 1, toSurface(start, offset),
                       toSurface(end, offset));
}

void DrawContext::fillArc(const GuiRect& r, const GuiPoint& start, const GuiPoint& end)
{
    const GuiRect s = shifted(r);
    platform::GfxObject previousPen = nativeContext->select(nativeContext->nullPen());
    nativeContext->pie(s.left + 1, s.top + 1, s.right, s.bottom, toSurface(start, offset),
                       toSurface(end, offset));
    nativeContext->select(previousPen);
}

void DrawContext::drawPoint(const GuiPoint& p, const GuiColor& color)
{
    nativeContext->setPixel(p.h + offset.h, p.v + offset.v, color.toColorRef());
}

GuiColor DrawContext::getPoint(const GuiPoint& p)
{
    const platform::ColorRef c = nativeContext->getPixel(p.h + offset.h, p.v + offset.v);
    // ColorRef carries red in the low byte, then green, then blue. For example, 0x336699 gives red
    // 0x99, green 0x66 and blue 0x33; alpha is always 0.
    return GuiColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0);
}

void DrawContext::floodFill(const GuiPoint& p)
{
    const std::int32_t x = p.h + offset.h;
    const std::int32_t y = p.v + offset.v;
    nativeContext->floodFill(x, y, nativeContext->getPixel(x, y));
}

std::int32_t DrawContext::getStringWidth(const char* text)
{
    return nativeContext->textWidth(text, static_cast<int>(std::strlen(text)));
}

void DrawContext::drawString(const char* text, const GuiRect& r, bool opaque, std::int32_t align)
{
    if (text == nullptr)
    {
        return;
    }
    GuiRect s = shifted(r);
    nativeContext->setBackgroundOpaque(opaque);
    unsigned format = platform::kTextLeft;
    if (align == kAlignCenter)
    {
        format = platform::kTextCenter;
    }
    else if (align == kAlignRight)
    {
        format = platform::kTextRight;
    }
    else
    {
        // Any align other than centre or right falls here, including unknown values.
        s.left += 1;
    }
    nativeContext->drawText(text, static_cast<int>(std::strlen(text)), s.left, s.top, s.right, s.bottom,
                            format);
    nativeContext->setBackgroundOpaque(false);
}

void DrawContext::replaceOwned(platform::GfxObject& owned, platform::GfxObject made)
{
    if (made == nullptr)
    {
        return;
    }
    // The new object is selected before the old one is deleted, so the surface never holds a
    // deleted object.
    nativeContext->select(made);
    if (owned != nullptr)
    {
        nativeContext->deleteObject(owned);
    }
    owned = made;
}

void DrawContext::makePen()
{
    // The pen is built from three fields, so each setter must store its value before calling this.
    replaceOwned(
        pen, nativeContext->createPen(isPenDotted ? platform::PenStyle::Dotted : platform::PenStyle::Solid,
                                      lineWidth, frameColor.toColorRef()));
}

void DrawContext::setFrameColor(const GuiColor& color)
{
    frameColor = color;
    makePen();
}

void DrawContext::setLineWidth(std::int32_t width)
{
    lineWidth = width;
    makePen();
}

void DrawContext::setLineStyle(std::int32_t style)
{
    lineStyle = style;
    // Any style other than kLineDotted gives a solid pen.
    isPenDotted = style == kLineDotted;
    makePen();
}

void DrawContext::setFillColor(const GuiColor& color)
{
    fillColor = color;
    // The background colour follows the fill colour, so opaque text in drawString is backed by it.
    nativeContext->setBackgroundColor(color.toColorRef());
    replaceOwned(brush, nativeContext->createSolidBrush(color.toColorRef()));
}

void DrawContext::setFontColor(const GuiColor& color)
{
    fontColor = color;
    nativeContext->setTextColor(color.toColorRef());
}

void DrawContext::setDrawMode(std::int32_t mode)
{
    if (mode == drawMode)
    {
        return;
    }
    drawMode = mode;
    // Modes other than kModeOr and kModeXor map to Copy.
    platform::LineMix mix = platform::LineMix::Copy;
    if (mode == kModeOr)
    {
        mix = platform::LineMix::Merge;
    }
    else if (mode == kModeXor)
    {
        mix = platform::LineMix::NotXor;
    }
    nativeContext->setLineMix(mix);
}

void DrawContext::setClipRect(const GuiRect& r)
{
    clipRect = r;
    // The rectangle goes to the surface as given, without the offset, and is also kept for
    // getClipRect.
    nativeContext->setClipRect(r.left, r.top, r.right, r.bottom);
}

void DrawContext::resetClipRect()
{
    // Uses the same fallback and frame bounds as the constructor.
    GuiRect r(0, 0, 1000, 1000);
    if (frame != nullptr)
    {
        frame->getBounds(r);
    }
    setClipRect(r);
}

void DrawContext::setFont(std::int32_t newFontId, std::int32_t size, std::int32_t style)
{
    if (newFontId < 0 || newFontId >= kFontCount)
    {
        newFontId = kFontBold;
    }
    fontId = newFontId;
    // fontId and fontSize are stored before the font is made, so they change even when createFont
    // fails and the old font stays.
    fontSize = size == 0 ? kFontTable[fontId].defaultSizePx : size;

    platform::FontRequest request{};
    request.heightPx = fontSize;
    // Weight 700 when the style asks for bold or the font id is kFontBold itself, otherwise 400.
    request.weight = (style & kStyleBold) != 0 || fontId == kFontBold ? 700 : 400;
    request.isItalic = (style & kStyleItalic) != 0;
    request.isUnderlined = (style & kStyleUnderline) != 0;
    request.isDecorative = fontId == kFontSymbol;
    // At most size-1 bytes are copied; the last byte stays zero from the value-initialised
    // request, so the name is always terminated.
    std::strncpy(request.faceName, kFontTable[fontId].face, sizeof request.faceName - 1);

    replaceOwned(font, nativeContext->createFont(request));
}

MouseButtons DrawContext::getMouseButtons()
{
    platform::Input& input = platform::currentInput();
    MouseButtons buttons = 0;
    if (input.isKeyDown(platform::InputKey::LeftButton))
    {
        // With swapped buttons the physical left button reports as kMouseRight and the right as
        // kMouseLeft, so callers test logical buttons.
        buttons |= gButtonsSwapped ? kMouseRight : kMouseLeft;
    }
    if (input.isKeyDown(platform::InputKey::RightButton))
    {
        buttons |= gButtonsSwapped ? kMouseLeft : kMouseRight;
    }
    if (input.isKeyDown(platform::InputKey::MiddleButton))
    {
        buttons |= kMouseMiddle;
    }
    if (input.isKeyDown(platform::InputKey::Shift))
    {
        buttons |= kModShift;
    }
    if (input.isKeyDown(platform::InputKey::Control))
    {
        buttons |= kModControl;
    }
    if (input.isKeyDown(platform::InputKey::Alt))
    {
        buttons |= kModAlt;
    }
    return buttons;
}

void DrawContext::getMouseLocation(GuiPoint& p)
{
    platform::currentInput().getCursorPosition(p.h, p.v);
    // Screen coordinates minus the origin recorded at construction.
    p.h -= windowOrigin.h;
    p.v -= windowOrigin.v;
}

bool DrawContext::waitDoubleClick()
{
    platform::Input& input = platform::currentInput();
    GuiPoint p;
    getMouseLocation(p);
    const GuiRect box(p.h - 2, p.v - 2, p.h + 2, p.v + 2);
    // The deadline counts from the first click's message time, not from now, so time already spent
    // reaching here uses up the window. Both values are unsigned milliseconds.
    const std::uint32_t deadline = input.messageTimeMs() + input.doubleClickTimeMs();
    if (input.tickCountMs() >= deadline)
    {
        return false;
    }
    // Busy-polls without yielding; it fails as soon as the pointer leaves the box and succeeds on
    // the first left press taken.
    do
    {
        getMouseLocation(p);
        if (!box.containsPoint(p))
        {
            return false;
        }
        if (input.takeLeftButtonPress())
        {
            return true;
        }
    } while (input.tickCountMs() < deadline);
    return false;
}

bool DrawContext::waitDrag()
{
    // Without a frame there are no idle tasks to run, and no drag is reported.
    if (frame == nullptr)
    {
        return false;
    }
    GuiPoint p;
    getMouseLocation(p);
    const GuiRect box(p.h - 2, p.v - 2, p.h + 2, p.v + 2);
    // Logical left via getMouseButtons; idle tasks run on every pass. Releasing the button inside
    // the box returns false.
    while ((getMouseButtons() & kMouseLeft) != 0)
    {
        frame->runIdleTasks();
        getMouseLocation(p);
        if (!box.containsPoint(p))
        {
            return true;
        }
    }
    return false;
}
