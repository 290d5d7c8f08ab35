#pragma once

#include "gui/GuiTypes.h"

class DrawContext;
struct VstKeyCode;

// The toolkit's own single-line entry field, for systems without a native one: it holds the
// text being typed, starts with all of it selected, and learns keys from the frame's key
// dispatch through the view that edits. Typing replaces the selection or appends; Backspace
// clears the selection or removes the last character; Enter ends the edit. At most
// kMaxLength characters are taken. A plain value with no allocation.
class TextField
{
public:
    static constexpr int kMaxLength = 255;

    enum class KeyResult
    {
        NotUsed,
        Used,
        Finished // Enter: the edit is over
    };

    void open(const char* text);
    void close() { isOpenNow = false; }
    bool isOpen() const { return isOpenNow; }
    bool isAllSelected() const { return isSelected; }
    const char* getText() const { return text; }
    KeyResult handleKey(const VstKeyCode& key);
    // Over `area`: the back colour, the text in the font colour (swapped while selected) and a
    // caret after the text otherwise. The caller sets the font.
    void draw(DrawContext* context, const GuiRect& area, std::int32_t alignment, const GuiColor& fontColor,
              const GuiColor& backColor);

private:
    char text[kMaxLength + 1] = {};
    int length = 0;
    bool isSelected = false;
    bool isOpenNow = false;
};
