/*
 * Turns the value into text and draws it: draw picks the text, and drawText paints the background,
 * frame or bevel, then the text with an optional shadow. The setters store the look settings, and
 * most of them mark the control for redraw only when a setting actually changes.
 */
#include "gui/controls/ValueDisplay.h"

#include "gui/DrawContext.h"
#include "gui/GuiBitmap.h"

#include <cstdio>

// A display has no listener and tag 0; with kDisplayNoDrawing it starts without a pending redraw.
ValueDisplay::ValueDisplay(const GuiRect& newBounds, GuiBitmap* newBackground, std::int32_t newStyle)
    : GuiControl(newBounds, nullptr, 0, newBackground)
    , style(newStyle)
{
    if ((style & kDisplayNoDrawing) != 0)
    {
        setNeedsRedraw(false);
    }
}

void ValueDisplay::draw(DrawContext* context)
{
    char text[kDisplayTextSize];
    text[0] = '\0';
    if (valueToTextWithData != nullptr)
    {
        valueToTextWithData(value, text, userData);
    }
    else if (valueToText != nullptr)
    {
        valueToText(value, text);
    }
    else
    {
        // Without a routine the value is printed with two decimals, so 3.14159 becomes "3.14".
        std::snprintf(text, sizeof text, "%2.2f", static_cast<double>(value));
    }
    drawText(context, text, nullptr);
}

void ValueDisplay::drawText(DrawContext* context, const char* text, GuiBitmap* bitmap)
{
    // The pending redraw is cleared before the NoDrawing check, so even a display that paints
    // nothing stops asking to be redrawn.
    setNeedsRedraw(false);
    if ((style & kDisplayNoDrawing) != 0)
    {
        return;
    }

    GuiBitmap* picture = bitmap != nullptr ? bitmap : background;
    // A bevel replaces the plain outline; with a picture neither fill nor outline is drawn, but
    // the bevel still is.
    const bool hasBevel = (style & (kDisplayBevelIn | kDisplayBevelOut)) != 0;
    if (picture != nullptr)
    {
        drawPicture(context, picture, bounds, backgroundOffset);
    }
    else if (!transparent)
    {
        context->setFillColor(backColor);
        context->fillRect(bounds);
        if (!hasBevel)
        {
            context->setFrameColor(frameColor);
            context->drawRect(bounds);
        }
    }

    if (hasBevel)
    {
        // BevelIn wins because only its bit is tested: with both bits set, the top and left edges
        // take backColor.
        const bool isIn = (style & kDisplayBevelIn) != 0;
        // Line ends are left unset, hence right + 1 to reach the top-right corner.
        context->setFrameColor(isIn ? backColor : frameColor);
        context->moveTo(GuiPoint(bounds.left, bounds.bottom));
        context->lineTo(GuiPoint(bounds.left, bounds.top));
        context->lineTo(GuiPoint(bounds.right + 1, bounds.top));
        context->setFrameColor(isIn ? frameColor : backColor);
        context->moveTo(GuiPoint(bounds.right, bounds.top + 1));
        context->lineTo(GuiPoint(bounds.right, bounds.bottom));
        context->lineTo(GuiPoint(bounds.left, bounds.bottom));
    }

    if ((style & kDisplayNoText) != 0 || text == nullptr)
    {
        return;
    }
    context->setFont(fontId, 0, fontStyle);
    if ((style & kDisplayShadowText) != 0)
    {
        // The shadow goes first so that the main text lands on top of it.
        GuiRect shadow = bounds;
        shadow.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawString(text, shadow, !textTransparent, alignment);
    }
    context->setFontColor(fontColor);
    context->drawString(text, bounds, !textTransparent, alignment);
}

void ValueDisplay::setColor(GuiColor& field, const GuiColor& color)
{
    // GuiColor compares red, green and blue only.
    if (field != color)
    {
        setNeedsRedraw(true);
    }
    field = color;
}

void ValueDisplay::setFont(std::int32_t newFontId)
{
    if (fontId != newFontId)
    {
        setNeedsRedraw(true);
    }
    fontId = newFontId;
}

void ValueDisplay::setFontColor(const GuiColor& color)
{
    setColor(fontColor, color);
}

void ValueDisplay::setBackColor(const GuiColor& color)
{
    setColor(backColor, color);
}

void ValueDisplay::setFrameColor(const GuiColor& color)
{
    setColor(frameColor, color);
}

void ValueDisplay::setShadowColor(const GuiColor& color)
{
    setColor(shadowColor, color);
}

void ValueDisplay::setAlignment(std::int32_t newAlignment)
{
    if (alignment != newAlignment)
    {
        setNeedsRedraw(true);
    }
    alignment = newAlignment;
}

void ValueDisplay::setValueToTextWithData(ValueToTextWithDataFn routine, void* data)
{
    // Setting a routine asks for no redraw; the data pointer is stored together with whatever
    // routine is given.
    valueToTextWithData = routine;
    userData = data;
}

void ValueDisplay::setValueToText(ValueToTextFn routine)
{
    valueToText = routine;
}

void ValueDisplay::setStyle(std::int32_t newStyle)
{
    if (style != newStyle)
    {
        style = newStyle;
        setNeedsRedraw(true);
    }
}

void ValueDisplay::setFontStyle(std::int32_t newFontStyle)
{
    if (fontStyle != newFontStyle)
    {
        setNeedsRedraw(true);
    }
    fontStyle = newFontStyle;
}

// Changing text transparency asks for no redraw; the change shows at the next one.
void ValueDisplay::setTextTransparent(bool flag)
{
    textTransparent = flag;
}
