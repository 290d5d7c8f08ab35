#pragma once

#include "gui/GuiTypes.h"

// Implemented by a view that edits text in a native entry field of the frame's window: while
// it has the focus, the frame hands the field these colours when the field paints.
class TextEditColors
{
public:
    virtual ~TextEditColors() = default;
    virtual GuiColor getFontColor() = 0;
    virtual GuiColor getBackColor() = 0;
};
