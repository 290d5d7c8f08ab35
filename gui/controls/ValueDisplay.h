#pragma once

#include "gui/controls/GuiControl.h"

// Bits of a display's look, given at construction and changed with setStyle.
enum DisplayStyle : std::int32_t
{
    kDisplayShadowText = 4, // the text a second time first, one pixel right and down
    kDisplayBevelIn = 128,  // top and left edges in backColor, bottom and right in frameColor
    kDisplayBevelOut = 256, // the other way round; BevelIn wins when both are set
    kDisplayNoText = 2048,
    kDisplayNoDrawing = 4096,      // nothing at all; the control also starts without a pending redraw
    kDisplayDoubleClickEdit = 8192 // text entry: editing starts on a double click
};

// Buffers handed to the conversion routines hold 256 bytes: at most 255 characters and the
// terminating zero. Their first byte is zero when the routine is called.
constexpr int kDisplayTextSize = 256;
using ValueToTextFn = void (*)(float value, char* text);
using ValueToTextWithDataFn = void (*)(float value, char* text, void* userData);

// A line of text in a rectangle: the value formatted as "%2.2f", or what a conversion routine
// makes of it (the one with user data preferred), in a font, colours and alignment of its
// own, over a filled rectangle or a background bitmap, with a plain, bevelled or no frame and
// an optional shadow under the text.
class ValueDisplay : public GuiControl
{
public:
    ValueDisplay(const GuiRect& newBounds, GuiBitmap* newBackground, std::int32_t newStyle);

    void draw(DrawContext* context) override;

    // The colour setters ask for a redraw only when red, green or blue change, but keep all
    // four bytes.
    virtual void setFont(std::int32_t newFontId);
    virtual void setFontColor(const GuiColor& color);
    virtual void setBackColor(const GuiColor& color);
    virtual void setFrameColor(const GuiColor& color);
    virtual void setShadowColor(const GuiColor& color);
    virtual void setAlignment(std::int32_t newAlignment);
    virtual void setValueToTextWithData(ValueToTextWithDataFn routine, void* data);
    virtual void setValueToText(ValueToTextFn routine);
    virtual void setStyle(std::int32_t newStyle);
    virtual void setFontStyle(std::int32_t newFontStyle);
    virtual void setTextTransparent(bool flag);

    GuiColor getFontColor() const { return fontColor; }
    GuiColor getBackColor() const { return backColor; }
    GuiColor getFrameColor() const { return frameColor; }
    GuiColor getShadowColor() const { return shadowColor; }
    std::int32_t getStyle() const { return style; }
    std::int32_t getFont() const { return fontId; }
    std::int32_t getAlignment() const { return alignment; }
    // Background (the given bitmap, else the control's, else a fill with an outline or a
    // bevel), then the text in the display's font and colours; text may be null.
    void drawText(DrawContext* context, const char* text, GuiBitmap* bitmap);

protected:
    ValueToTextFn valueToText = nullptr;
    ValueToTextWithDataFn valueToTextWithData = nullptr;
    void* userData = nullptr;
    std::int32_t alignment = kAlignCenter;
    std::int32_t style;
    std::int32_t fontId = kFontNormal;
    std::int32_t fontStyle = 0;
    GuiColor fontColor = kColorWhite;
    GuiColor backColor = kColorBlack;
    GuiColor frameColor = kColorBlack;
    GuiColor shadowColor = kColorRed;
    bool textTransparent = true;

private:
    void setColor(GuiColor& field, const GuiColor& color);
};
