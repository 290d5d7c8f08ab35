// The native entry field in a real top-level window under the system's window manager: its
// window and font, the keys that end an edit, and what closing it gives back.
#include "platform/win32/Win32EditField.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include <windows.h>

namespace
{

class CountingListener : public platform::EditFieldListener
{
public:
    void editFieldFinished() override
    {
        ++finishes;
        if (onFinish)
        {
            onFinish();
        }
    }
    int finishes = 0;
    // A plain function pointer, so only a lambda without captures fits; the closing test reaches
    // its field through a global for that reason.
    void (*onFinish)() = nullptr;
};

class Win32EditField : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, parent) << "no window: is an X display set for Wine?";
    }
    void TearDown() override { DestroyWindow(parent); }

    std::unique_ptr<platform::EditField> open(platform::EditAlign alignment, std::int32_t heightPx)
    {
        // The field covers 20,30 to 58,46 in the parent and opens on "12 dB" with a 255-character
        // limit.
        const platform::EditFieldSetup setup{{20, 30, 58, 46}, alignment, "12 dB", "Arial", heightPx, 255};
        return platform::win32::createEditField(parent, setup, listener);
    }

    HWND parent = nullptr;
    CountingListener listener;
};

TEST_F(Win32EditField, OpensAsAChildEditWithTheTextSelectedAndTheFontAsked)
{
    const std::pair<platform::EditAlign, DWORD> cases[] = {{platform::EditAlign::Left, ES_LEFT},
                                                           {platform::EditAlign::Center, ES_CENTER},
                                                           {platform::EditAlign::Right, ES_RIGHT}};
    for (const auto& c : cases)
    {
        auto field = open(c.first, 11);
        ASSERT_NE(nullptr, field);
        HWND edit = platform::win32::editFieldWindow(*field);
        ASSERT_NE(nullptr, edit);
        char className[16] = {};
        GetClassNameA(edit, className, sizeof className);
        EXPECT_STREQ("Edit", className);
        EXPECT_EQ(parent, GetParent(edit));
        const auto style = static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE));
        EXPECT_EQ(c.second, style & (ES_LEFT | ES_CENTER | ES_RIGHT));
        EXPECT_NE(0u, style & ES_AUTOHSCROLL);
        RECT r{};
        GetWindowRect(edit, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(20, r.left);
        EXPECT_EQ(30, r.top);
        EXPECT_EQ(58, r.right);
        EXPECT_EQ(46, r.bottom);

        // Preset to values that the expected result cannot have, so the test can see that
        // EM_GETSEL wrote both.
        DWORD start = 1;
        DWORD end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(0u, start);
        // All 5 characters of "12 dB" are selected when the field opens.
        EXPECT_EQ(5u, end);
        EXPECT_EQ(255, SendMessageA(edit, EM_GETLIMITTEXT, 0, 0));
        // The field asks for every key, so a dialog's navigation cannot take Enter or Tab from it.
        EXPECT_EQ(DLGC_WANTALLKEYS, SendMessageA(edit, WM_GETDLGCODE, 0, 0));

        auto font = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
        LOGFONTA asked{};
        ASSERT_NE(0, GetObjectA(font, sizeof asked, &asked));
        // A negative height asks GDI for a character height of 11 pixels rather than a cell
        // height.
        EXPECT_EQ(-11, asked.lfHeight);
        EXPECT_EQ(FW_NORMAL, asked.lfWeight);
        EXPECT_STREQ("Arial", asked.lfFaceName);
    }
}

TEST_F(Win32EditField, EnterEndsTheEditAndTheTextIsReadBackWhole)
{
    auto field = open(platform::EditAlign::Center, 11);
    ASSERT_NE(nullptr, field);
    HWND edit = platform::win32::editFieldWindow(*field);
    // Exactly fills the field's limit; the buffer below has one more byte for the NUL.
    const std::string typed(255, 'q');
    SetWindowTextA(edit, typed.c_str());
    char text[256];
    field->getText(text, sizeof text);
    EXPECT_EQ(typed, text);

    // An ordinary key does not end the edit; only Return does.
    SendMessageA(edit, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(0, listener.finishes);
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(1, listener.finishes);
}

TEST_F(Win32EditField, ClosingDestroysTheWindowAndFontAndTellsNobody)
{
    auto field = open(platform::EditAlign::Center, 11);
    ASSERT_NE(nullptr, field);
    HWND edit = platform::win32::editFieldWindow(*field);
    auto font = reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0));
    ASSERT_EQ(static_cast<DWORD>(OBJ_FONT), GetObjectType(font));
    field.reset();
    EXPECT_FALSE(IsWindow(edit));
    // GetObjectType answers 0 for a handle that is no longer a GDI object, so the font was deleted
    // with the window.
    EXPECT_EQ(0u, GetObjectType(font));
    // Closing is not a finish, so the listener hears nothing.
    EXPECT_EQ(0, listener.finishes);
}

// The listener closes the field from inside the message that ends the edit, as the text
// display does; the field's procedure must not touch the destroyed window afterwards.
std::unique_ptr<platform::EditField>* gClosedFromListener = nullptr;

TEST_F(Win32EditField, ListenerMayCloseTheFieldWhileItEnds)
{
    auto field = open(platform::EditAlign::Center, 11);
    ASSERT_NE(nullptr, field);
    HWND edit = platform::win32::editFieldWindow(*field);
    gClosedFromListener = &field;
    // Resetting inside the callback destroys the edit window while its Return message is still
    // being handled.
    listener.onFinish = []() { gClosedFromListener->reset(); };
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(1, listener.finishes);
    EXPECT_EQ(nullptr, field);
    EXPECT_FALSE(IsWindow(edit));
    gClosedFromListener = nullptr;
}

} // namespace
