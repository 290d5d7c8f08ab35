/*
 * Keeps the toolkit's own entry field as a fixed text buffer with a length, a select-all flag and
 * an open flag: open loads the text and selects it, handleKey edits the buffer and reports Enter
 * as the end, and draw paints the buffer with either an inverted selection or a caret. Nothing is
 * allocated and length stays between 0 and kMaxLength, so text[length] is always the terminator.
 */
#include "gui/controls/TextField.h"

#include "gui/DrawContext.h"
#include "gui/KeyCode.h"

#include <cstring>

void TextField::open(const char* initial)
{
    // A null initial text opens an empty field; a longer one is cut at 255 characters.
    length = 0;
    while (initial != nullptr && length < kMaxLength && initial[length] != '\0')
    {
        text[length] = initial[length];
        ++length;
    }
    text[length] = '\0';
    isSelected = true;
    isOpenNow = true;
}

TextField::KeyResult TextField::handleKey(const VstKeyCode& key)
{
    if (!isOpenNow)
    {
        return KeyResult::NotUsed;
    }
    if (key.virt == kVirtualKeyReturn || key.virt == kVirtualKeyEnter)
    {
        return KeyResult::Finished;
    }
    if (key.virt == kVirtualKeyBack)
    {
        // With everything selected, Backspace empties the field: "abc" selected becomes "", while
        // "abc" unselected becomes "ab".
        if (isSelected)
        {
            length = 0;
        }
        else if (length > 0)
        {
            --length;
        }
        text[length] = '\0';
        isSelected = false;
        return KeyResult::Used;
    }
    // Printable single-byte characters only; control characters and other virtual keys are
    // left to whoever else wants them.
    if (key.virt != 0 || key.character < 32 || key.character > 255 || key.character == 127)
    {
        return KeyResult::NotUsed;
    }
    if (isSelected)
    {
        length = 0;
        isSelected = false;
    }
    // At 255 characters further keys are dropped but still reported Used.
    if (length < kMaxLength)
    {
        text[length++] = static_cast<char>(key.character);
        text[length] = '\0';
    }
    return KeyResult::Used;
}

void TextField::draw(DrawContext* context, const GuiRect& area, std::int32_t alignment,
                     const GuiColor& fontColor, const GuiColor& backColor)
{
    // fillRect leaves the closed outline free; the outline's pixels get the fill too, so the
    // field covers the whole area.
    context->setFillColor(backColor);
    context->setFrameColor(backColor);
    context->fillRect(area);
    context->drawRect(area);

    const std::int32_t textWidth = context->getStringWidth(text);
    std::int32_t textLeft = area.left + 1;
    if (alignment == kAlignRight)
    {
        textLeft = area.right - textWidth;
    }
    else if (alignment != kAlignLeft)
    {
        // Any alignment other than left or right centres the text: an area 100 wide and a text 40
        // wide put the text 30 pixels in.
        textLeft = area.left + (area.width() - textWidth) / 2;
    }
    if (isSelected && length > 0)
    {
        context->setFillColor(fontColor);
        context->fillRect(GuiRect(textLeft - 1, area.top + 1, textLeft + textWidth + 1, area.bottom - 1));
        context->setFontColor(backColor);
    }
    else
    {
        context->setFontColor(fontColor);
        context->setFrameColor(fontColor);
        const std::int32_t caret = textLeft + textWidth;
        context->moveTo(GuiPoint(caret, area.top + 2));
        context->lineTo(GuiPoint(caret, area.bottom - 1));
    }
    context->drawString(text, area, false, alignment);
}
