/*
 * Shows a text that the user can edit in place. A press, or with kDisplayDoubleClickEdit the
 * second press of a double click, takes the frame's focus. gainFocus then opens a native entry
 * field on the frame's window, or the toolkit's own field when no native one is had, and keys
 * reach the own field through onKeyDown. loseFocus copies the typed text back, closes the field
 * and tells the listener and the parent. The text lives in a kDisplayTextSize-byte buffer, and
 * every text entering it is cut by copyBounded.
 */
#include "gui/controls/TextEditDisplay.h"

#include "gui/DrawContext.h"
#include "gui/GuiFrame.h"
#include "gui/KeyCode.h"
#include "gui/controls/ControlListener.h"

#include <cstring>

namespace
{

// Copies at most 255 characters and always terminates: a longer text is cut, never written
// past the 256-byte buffer.
void copyBounded(char* destination, const char* source)
{
    std::size_t length = 0;
    // A 300-character text keeps its first 255 characters and gets its terminator at index 255;
    // source must not be null.
    while (length < kDisplayTextSize - 1 && source[length] != '\0')
    {
        destination[length] = source[length];
        ++length;
    }
    destination[length] = '\0';
}

platform::EditAlign editAlignFor(std::int32_t alignment)
{
    switch (alignment)
    {
    case kAlignLeft:
        return platform::EditAlign::Left;
    case kAlignRight:
        return platform::EditAlign::Right;
    // Any alignment other than left or right centres the field.
    default:
        return platform::EditAlign::Center;
    }
}

} // namespace

TextEditDisplay::TextEditDisplay(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
                                 const char* newText, GuiBitmap* newBackground, std::int32_t newStyle)
    : ValueDisplay(newBounds, newBackground, newStyle)
{
    listener = newListener;
    tag = newTag;
    copyBounded(text, newText != nullptr ? newText : "");
}

TextEditDisplay::~TextEditDisplay()
{
    closeField();
}

void TextEditDisplay::closeField()
{
    // The native field is detached from this control before it goes, so the focus loss its
    // destruction causes reaches nobody.
    editWindow.reset();
    ownField.close();
}

bool TextEditDisplay::detached(GuiView* parent)
{
    if (isEditing())
    {
        closeField();
        // The focus is cleared only if this control still holds it, so the frame's focus does not
        // stay on a view that is leaving.
        if (frame != nullptr && frame->getFocusView() == this)
        {
            frame->setFocusView(nullptr);
        }
    }
    return ValueDisplay::detached(parent);
}

void TextEditDisplay::setText(const char* newText)
{
    if (newText == nullptr)
    {
        return;
    }
    char bounded[kDisplayTextSize];
    copyBounded(bounded, newText);
    // Compared after cutting, so texts that differ only past the 255th character count as equal
    // and cause no redraw.
    if (std::strcmp(bounded, text) != 0)
    {
        std::memcpy(text, bounded, sizeof text);
        setNeedsRedraw(true);
    }
}

void TextEditDisplay::getText(char* out)
{
    if (out != nullptr)
    {
        // out must have room for the text and its terminator, which is up to kDisplayTextSize
        // bytes.
        std::memcpy(out, text, std::strlen(text) + 1);
    }
}

void TextEditDisplay::setTextToDisplayWithData(TextToDisplayWithDataFn routine, void* data)
{
    textToDisplayWithData = routine;
    userData = data;
}

void TextEditDisplay::setTextToDisplay(TextToDisplayFn routine)
{
    textToDisplay = routine;
}

void TextEditDisplay::draw(DrawContext* context)
{
    if (ownField.isOpen())
    {
        // The toolkit's field stands where the native one would: one pixel wider and higher
        // than the control.
        context->setFont(fontId, 0, fontStyle);
        ownField.draw(context, GuiRect(bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1),
                      alignment, fontColor, backColor);
    }
    else if (editWindow == nullptr)
    {
        char shown[kDisplayTextSize];
        shown[0] = '\0';
        // The routine with user data wins over the plain one. shown starts empty, so a routine
        // that writes nothing draws a blank.
        if (textToDisplayWithData != nullptr)
        {
            textToDisplayWithData(text, shown, userData);
        }
        else if (textToDisplay != nullptr)
        {
            textToDisplay(text, shown);
        }
        else
        {
            std::memcpy(shown, text, sizeof shown);
        }
        drawText(context, shown, nullptr);
    }
    // A native field covers the control; nothing is drawn under it.
    setNeedsRedraw(false);
}

void TextEditDisplay::onMouseDown(DrawContext* context, GuiPoint&)
{
    if (!mouseEnabled || context == nullptr || frame == nullptr ||
        (context->getMouseButtons() & kMouseLeft) == 0 || frame->getFocusView() == this)
    {
        // A press while the control already has the focus does nothing, so it does not reopen the
        // field.
        return;
    }
    if ((style & kDisplayDoubleClickEdit) != 0 && !checkDoubleClick())
    {
        // With double-click editing, the first press only records its time and returns.
        return;
    }
    frame->setFocusView(this);
    gainFocus(context);
}

void TextEditDisplay::gainFocus(DrawContext* context)
{
    if (isEditing())
    {
        return;
    }
    GuiRect r = bounds;
    if (context != nullptr)
    {
        // The rectangle is shifted by the context's offset; without a context, the bounds are used
        // as they are.
        r.offset(context->getOffset().h, context->getOffset().v);
    }
    // An out-of-range fontId uses the first table entry.
    const FontTableEntry& font = kFontTable[fontId >= 0 && fontId < kFontCount ? fontId : 0];
    std::int32_t fontHeight = font.defaultSizePx;
    if (fontHeight > r.height() - 2)
    {
        // Example: a 12-pixel font in a control 12 pixels high is cut to 10.
        fontHeight = r.height() - 2;
    }
    platform::NativeWindow* window = frame != nullptr ? frame->getNativeWindow() : nullptr;
    if (window != nullptr)
    {
        const platform::EditFieldSetup setup{{r.left, r.top, r.right + 1, r.bottom + 1},
                                             editAlignFor(alignment),
                                             text,
                                             font.face,
                                             fontHeight,
                                             TextField::kMaxLength};
        editWindow = window->createEditField(setup, *this);
    }
    // Reached when the frame has no window or the window returned no field.
    if (editWindow == nullptr)
    {
        ownField.open(text);
    }
    setNeedsRedraw(true);
}

std::int32_t TextEditDisplay::onKeyDown(VstKeyCode& key)
{
    switch (ownField.handleKey(key))
    {
    case TextField::KeyResult::NotUsed:
        return ValueDisplay::onKeyDown(key);
    case TextField::KeyResult::Used:
        setNeedsRedraw(true);
        return 1;
    case TextField::KeyResult::Finished:
        loseFocus(nullptr);
        return 1;
    }
    return -1;
}

void TextEditDisplay::editFieldFinished()
{
    loseFocus(nullptr);
}

void TextEditDisplay::loseFocus(DrawContext* context)
{
    if (!isEditing() || frame == nullptr || frame->getFocusView() != this)
    {
        return;
    }
    // The frame's own call back into loseFocus stops at the test above.
    frame->setFocusView(nullptr);

    char oldText[kDisplayTextSize];
    std::memcpy(oldText, text, sizeof oldText);
    // The whole buffer: a field holds up to 255 characters, and all of them fit.
    char typed[kDisplayTextSize];
    if (editWindow != nullptr)
    {
        // Read before closeField, after which editWindow is null.
        editWindow->getText(typed, sizeof typed);
    }
    else
    {
        copyBounded(typed, ownField.getText());
    }
    copyBounded(text, typed);
    closeField();
    setNeedsRedraw(true);

    // The listener hears only of a real change, compared against the text held before editing
    // ended.
    if (std::strcmp(text, oldText) != 0 && listener != nullptr)
    {
        if (context != nullptr)
        {
            listener->valueChanged(context, this);
        }
        else
        {
            // Without a context, a temporary one is built on a surface from the window, and the
            // surface is handed back after the call. With no surface, the listener gets null.
            platform::NativeWindow* window = frame->getNativeWindow();
            platform::Surface* surface = window != nullptr ? window->acquireSurface() : nullptr;
            if (surface != nullptr)
            {
                DrawContext temporary(frame, surface, window);
                listener->valueChanged(&temporary, this);
            }
            else
            {
                listener->valueChanged(nullptr, this);
            }
            if (surface != nullptr)
            {
                window->releaseSurface(surface);
            }
        }
    }

    // The parent is told, or the frame when there is no parent; the message string is used as it
    // stands.
    GuiView* told = parentView != nullptr ? parentView : frame;
    told->notify(this, "LooseFocus");
}
