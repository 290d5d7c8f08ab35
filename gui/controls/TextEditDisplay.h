#pragma once

#include "gui/TextEditColors.h"
#include "gui/controls/TextField.h"
#include "gui/controls/ValueDisplay.h"
#include "platform/EditField.h"

#include <memory>

using TextToDisplayFn = void (*)(const char* text, char* out);
using TextToDisplayWithDataFn = void (*)(const char* text, char* out, void* userData);

// A display that holds a text (at most 255 characters; longer ones are cut) instead of
// showing its value, and can let the user edit it in an entry field over the control: the
// system's native field where there is one, otherwise the toolkit's own, drawn by this
// control and fed the frame's keys while the control is the focus view.
//
// Idle to editing: a press with mouse input on (a double click with kDisplayDoubleClickEdit),
// or gainFocus after the control was made the frame's focus view. Editing to idle: Enter,
// the field losing the keyboard focus, or the frame moving its focus elsewhere; then the
// listener hears valueChanged if the text changed, and the parent (or the frame) hears
// notify(this, "LooseFocus") either way. Removing the control from its frame, or destroying
// it, while it edits closes the field without telling anyone.
class TextEditDisplay : public ValueDisplay, public TextEditColors, private platform::EditFieldListener
{
public:
    TextEditDisplay(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
                    const char* newText, GuiBitmap* newBackground, std::int32_t newStyle);
    ~TextEditDisplay() override;

    void draw(DrawContext* context) override;
    void onMouseDown(DrawContext* context, GuiPoint& where) override;
    // While the toolkit's own field edits, it takes the keys; otherwise none are used.
    std::int32_t onKeyDown(VstKeyCode& key) override;
    void loseFocus(DrawContext* context) override;
    void gainFocus(DrawContext* context) override;
    bool detached(GuiView* parent) override;

    // Null changes nothing; an equal text asks for no redraw.
    virtual void setText(const char* newText);
    // out must hold 256 bytes.
    virtual void getText(char* out);
    virtual void setTextToDisplayWithData(TextToDisplayWithDataFn routine, void* data);
    virtual void setTextToDisplay(TextToDisplayFn routine);

    bool isEditing() const { return editWindow != nullptr || ownField.isOpen(); }
    bool isEditingInOwnField() const { return ownField.isOpen(); }
    const TextField& getOwnField() const { return ownField; }
    GuiColor getFontColor() override { return ValueDisplay::getFontColor(); }
    GuiColor getBackColor() override { return ValueDisplay::getBackColor(); }

private:
    void editFieldFinished() override;
    // Closes whichever field is open; nobody is told.
    void closeField();

    std::unique_ptr<platform::EditField> editWindow;
    TextField ownField;
    char text[kDisplayTextSize] = {};
    TextToDisplayFn textToDisplay = nullptr;
    TextToDisplayWithDataFn textToDisplayWithData = nullptr;
};
