// The text-entry display: its text, the start of an edit by press or double click, the
// toolkit's own field fed through the frame's keys, a native field where the window offers
// one, and the end of an edit with its listener call and "LooseFocus".
#include "gui/KeyCode.h"
#include "gui/controls/TextEditDisplay.h"
#include "tests/gui/controls/ControlRig.h"

#include <cstring>
#include <string>

namespace
{

using Log = std::vector<std::string>;

// Stands in for a parent view and writes down what it is told.
class NotifiedParent : public GuiView
{
public:
    // Same bounds as the frame.
    NotifiedParent()
        : GuiView(GuiRect(0, 0, 200, 250))
    {
    }
    // Answers 0 to every message and keeps its text, so tests can check that the end of an edit
    // sent "LooseFocus".
    std::int32_t notify(GuiView*, const char* message) override
    {
        messages.push_back(message);
        return 0;
    }
    Log messages;
};

constexpr std::int32_t kTag = 21;

class TextEdit : public ControlRig
{
protected:
    // Each display shows "12 dB", reports to this fixture's parent, and starts drawn with an empty
    // host log; the default bounds are 37 × 15.
    TextEditDisplay* makeDisplay(std::int32_t style, const GuiRect& r = GuiRect(20, 30, 57, 45))
    {
        auto* display = add(new TextEditDisplay(r, &listener, kTag, "12 dB", nullptr, style));
        display->setParentView(&parent);
        frame->idle();
        host.clearRequests();
        return display;
    }
    // A single press 3 pixels inside the top-left corner; with no steps, the pointer stays at the
    // press point and no pass changes the keys.
    void press(TextEditDisplay* display)
    {
        GuiRect r;
        display->getBounds(r);
        drag(display, r.left + 3, r.top + 3, kMouseLeft, {});
    }
    std::int32_t key(char character)
    {
        // A plain character with no virtual key or modifier.
        VstKeyCode code{character, 0, 0};
        return frame->onKeyDown(code);
    }
    std::int32_t virtualKey(unsigned char virt)
    {
        VstKeyCode code{0, virt, 0};
        return frame->onKeyDown(code);
    }
    static std::string textOf(TextEditDisplay* display)
    {
        // Sized by kDisplayTextSize, the buffer size that getText writes into.
        char text[kDisplayTextSize];
        display->getText(text);
        return text;
    }

    NotifiedParent parent;
};

TEST_F(TextEdit, TextIsCopiedCutTo255AndUnchangedByNull)
{
    const std::string longText(300, 'x');
    // A 300-character text given at construction keeps its first 255 characters; this display has
    // no listener.
    auto* display = add(new TextEditDisplay(GuiRect(0, 0, 10, 10), nullptr, 1, longText.c_str(), nullptr, 0));
    EXPECT_EQ(std::string(255, 'x'), textOf(display));

    struct Case
    {
        const char* label;
        const char* text;
        bool redraws;
        std::string held;
    };
    // A null text leaves the held text as it is and needs no redraw. Passing the 300 x's again
    // cuts them to the same 255, so there is no redraw either. Any real change, even to empty,
    // redraws.
    const Case cases[] = {
        {"null changes nothing", nullptr, false, std::string(255, 'x')},
        {"the same text after the cut asks for no redraw", longText.c_str(), false, std::string(255, 'x')},
        {"a new text", "off", true, "off"},
        {"an empty text", "", true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Clear the flag first so that needsRedraw reflects only this setText.
        display->setNeedsRedraw(false);
        display->setText(c.text);
        EXPECT_EQ(c.redraws, display->needsRedraw());
        EXPECT_EQ(c.held, textOf(display));
    }
    // A null text at construction gives an empty text.
    auto* empty = add(new TextEditDisplay(GuiRect(0, 0, 10, 10), nullptr, 1, nullptr, nullptr, 0));
    EXPECT_EQ("", textOf(empty));
}

TEST_F(TextEdit, ReadoutWithMouseOffNeverEdits)
{
    TextEditDisplay* display = makeDisplay(0);
    display->setMouseEnabled(false);
    press(display);
    EXPECT_FALSE(display->isEditing());
}

TEST_F(TextEdit, DoubleClickEditStartsOnTheSecondPressWithinTheDelay)
{
    // Double clicks must come within 300 ms by the owner's ticks: 6400 − 6000 = 400 is too late
    // and only re-arms, and 6450 − 6400 = 50 starts the edit.
    input.setDoubleClickTimeMs(300);
    TextEditDisplay* display = makeDisplay(kDisplayDoubleClickEdit);
    owner.ticks = 6000;
    press(display);
    EXPECT_FALSE(display->isEditing());
    owner.ticks = 6400; // too late: this press only arms the next
    press(display);
    EXPECT_FALSE(display->isEditing());
    owner.ticks = 6450;
    press(display);
    // The window offers no native field by default, so the edit uses the display's own field, with
    // the whole old text selected and the display focused.
    ASSERT_TRUE(display->isEditingInOwnField());
    EXPECT_TRUE(display->getOwnField().isAllSelected());
    EXPECT_STREQ("12 dB", display->getOwnField().getText());
    EXPECT_EQ(display, frame->getFocusView());
}

TEST_F(TextEdit, OwnFieldTypesOverTheSelectionAndEndsOnEnter)
{
    TextEditDisplay* display = makeDisplay(0);
    press(display);
    ASSERT_TRUE(display->isEditingInOwnField());
    // The first character replaces the selected "12 dB", and Backspace after "-3x" leaves "-3"; Up
    // is not a field key and answers −1.
    EXPECT_EQ(1, key('-'));
    EXPECT_EQ(1, key('3'));
    EXPECT_EQ(1, key('x'));
    EXPECT_EQ(1, virtualKey(kVirtualKeyBack));
    EXPECT_EQ(-1, virtualKey(kVirtualKeyUp)); // not the field's
    EXPECT_STREQ("-3", display->getOwnField().getText());
    // Return ends the edit: the text is copied back, the focus is cleared, the listener and the
    // host hear of it once, and the parent gets "LooseFocus".
    EXPECT_EQ(1, virtualKey(kVirtualKeyReturn));

    EXPECT_FALSE(display->isEditing());
    EXPECT_EQ(nullptr, frame->getFocusView());
    EXPECT_EQ("-3", textOf(display));
    ASSERT_EQ(1u, listener.calls.size());
    EXPECT_TRUE(listener.calls[0].hasContext); // a temporary one, made for the call
    EXPECT_EQ(Log{"automate 21"}, hostLog());
    EXPECT_EQ(Log{"LooseFocus"}, parent.messages);
}

TEST_F(TextEdit, UnchangedTextTellsNobodyButStillSendsLooseFocus)
{
    struct Case
    {
        const char* label;
        std::vector<char> typed;
    };
    // Typing "12 dB" over the selection rebuilds the old text, so it counts as unchanged, just
    // like typing nothing.
    const Case cases[] = {{"nothing typed", {}}, {"the same text typed again", {'1', '2', ' ', 'd', 'B'}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TextEditDisplay* display = makeDisplay(0);
        parent.messages.clear();
        listener.calls.clear();
        press(display);
        for (char ch : c.typed)
        {
            key(ch);
        }
        // Enter ends the edit as Return does.
        virtualKey(kVirtualKeyEnter);
        EXPECT_FALSE(display->isEditing());
        EXPECT_TRUE(listener.calls.empty());
        EXPECT_EQ(Log{"LooseFocus"}, parent.messages);
        // Removed so that the next case's new display is the only one at that place.
        frame->removeView(display);
    }
}

TEST_F(TextEdit, PressElsewhereEndsTheEditAndTellsTheListenerOnce)
{
    TextEditDisplay* display = makeDisplay(0);
    press(display);
    key('7');
    // A press where no view lies still ends the display's edit, keeping the "7" typed.
    window->press(platform::PressButton::Left, 150, 200); // no view there
    EXPECT_FALSE(display->isEditing());
    EXPECT_EQ("7", textOf(display));
    EXPECT_EQ(1u, listener.calls.size());
    EXPECT_EQ(Log{"LooseFocus"}, parent.messages);
}

TEST_F(TextEdit, OwnFieldTakesAt255Characters)
{
    TextEditDisplay* display = makeDisplay(0);
    press(display);
    for (int i = 0; i < 300; ++i)
    {
        key(static_cast<char>('a' + i % 26));
    }
    // After 300 keys the field holds 255 characters, and all of them reach the display.
    EXPECT_EQ(255u, std::strlen(display->getOwnField().getText()));
    virtualKey(kVirtualKeyReturn);
    EXPECT_EQ(255u, textOf(display).size()); // every typed character kept
}

TEST_F(TextEdit, RemovingTheControlWhileItEditsClosesTheFieldAndTellsNobody)
{
    window->isOfferingFields = true;
    TextEditDisplay* display = makeDisplay(0);
    // Retained so the display outlives removeView and can still be checked below; it is released
    // at the end.
    display->retain();
    press(display);
    // With the window offering fields, the press opens one native field.
    ASSERT_EQ(1, window->liveFields);
    // Removal closes the field and drops the focus without calling the listener.
    frame->removeView(display);
    EXPECT_EQ(0, window->liveFields);
    EXPECT_EQ(nullptr, frame->getFocusView());
    EXPECT_TRUE(listener.calls.empty());
    display->release();

    // Destroyed outright (the frame going away ends the edit first, with "LooseFocus").
    TextEditDisplay* other = makeDisplay(0);
    press(other);
    ASSERT_EQ(1, window->liveFields);
    // removeAll destroys the display while it is editing, and its field must still be closed.
    frame->removeAll();
    EXPECT_EQ(0, window->liveFields);
}

TEST_F(TextEdit, NativeFieldOpensOverTheControlWithTheEditorsFontRules)
{
    window->isOfferingFields = true;
    struct Case
    {
        const char* label;
        GuiRect bounds;
        std::int32_t alignment;
        platform::EditAlign fieldAlign;
        std::int32_t fontHeight;
    };
    // A 15-pixel height keeps the small font's 11 pixels and 10 pixels gives 8; the alignments map
    // across, and 7, not a known alignment, is centred.
    const Case cases[] = {
        {"15 pixels high keeps the small font's 11", GuiRect(20, 30, 57, 45), kAlignCenter,
         platform::EditAlign::Center, 11},
        {"10 pixels high gets 8", GuiRect(20, 30, 57, 40), kAlignLeft, platform::EditAlign::Left, 8},
        {"right", GuiRect(20, 30, 57, 45), kAlignRight, platform::EditAlign::Right, 11},
        {"unknown alignment centres", GuiRect(20, 30, 57, 45), 7, platform::EditAlign::Center, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TextEditDisplay* display = makeDisplay(0, c.bounds);
        display->setFont(kFontSmall);
        display->setAlignment(c.alignment);
        press(display);
        ASSERT_NE(nullptr, window->lastField);
        const platform::EditFieldSetup& setup = window->lastField->setup;
        // The field's rect covers the bounds, with right and bottom one pixel further, so 57
        // becomes 58.
        EXPECT_EQ(c.bounds.left, setup.rect.left);
        EXPECT_EQ(c.bounds.top, setup.rect.top);
        EXPECT_EQ(c.bounds.right + 1, setup.rect.right);
        EXPECT_EQ(c.bounds.bottom + 1, setup.rect.bottom);
        EXPECT_EQ(c.fieldAlign, setup.alignment);
        EXPECT_EQ(c.fontHeight, setup.fontHeightPx);
        EXPECT_STREQ("Arial", setup.faceName);
        EXPECT_EQ(255, setup.maxLength);
        // The field starts with the display's text, copied by the fake when it was created.
        EXPECT_EQ("12 dB", window->lastField->typed);
        EXPECT_FALSE(display->isEditingInOwnField());
        frame->removeView(display);
        // Reset so that the next case's check sees the field that case opened.
        window->lastField = nullptr;
    }
}

TEST_F(TextEdit, NativeFieldEndsWhenItSaysSoWithTheTextReadBack)
{
    window->isOfferingFields = true;
    struct Case
    {
        const char* label;
        std::string typed;
        std::size_t calls;
        std::string held;
    };
    // 255 z's are the most the field takes, and the display keeps them all.
    const Case cases[] = {
        {"changed", "-6 dB", 1, "-6 dB"},
        {"unchanged", "12 dB", 0, "12 dB"},
        {"the longest the field takes", std::string(255, 'z'), 1, std::string(255, 'z')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TextEditDisplay* display = makeDisplay(0);
        listener.calls.clear();
        parent.messages.clear();
        press(display);
        ASSERT_NE(nullptr, window->lastField);
        // Plays the user: sets what the field holds and then ends it, and the display reads the
        // text back through getText.
        window->lastField->typed = c.typed;
        window->lastField->finish(); // Enter, or the field losing the keyboard focus
        // Ending closes the field at once, calls the listener only when the text changed, and
        // sends "LooseFocus" either way.
        EXPECT_EQ(0, window->liveFields);
        EXPECT_FALSE(display->isEditing());
        EXPECT_EQ(c.calls, listener.calls.size());
        EXPECT_EQ(c.held, textOf(display));
        EXPECT_EQ(Log{"LooseFocus"}, parent.messages);
        frame->removeView(display);
    }
}

} // namespace
