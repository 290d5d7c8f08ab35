/*
 * Creates a single-line EDIT child, gives it a font of its own, and replaces its window procedure.
 * The replacement reaches the Win32EditField stored in the window's user data so that Enter and
 * focus loss can call the listener. The field object owns both the window and the font and frees
 * them when destroyed. Clearing the user data first lets the replacement procedure tell a live
 * field from a dead one.
 */
#include "platform/win32/Win32EditField.h"

namespace platform::win32
{

namespace
{

// The EDIT class's own procedure, which the replacement passes everything on to. One
// variable for every field: only the view with the frame's focus edits, so one field exists
// at a time, and every EDIT window has the same class procedure anyway.
WNDPROC gPreviousEditProc = nullptr;

// The address of the variable places the lookup inside this code's module, and the module's
// reference count does not change.
HINSTANCE moduleOfThisCode()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&gPreviousEditProc), &module);
    return module;
}

class Win32EditField : public EditField
{
public:
    // Takes ownership of both handles; font may be null.
    Win32EditField(HWND newWindow, HFONT newFont, EditFieldListener& newListener)
        : window(newWindow)
        , font(newFont)
        , listener(newListener)
    {
    }

    ~Win32EditField() override
    {
        // Detached first: the focus loss that destroying the window causes reaches nobody.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
        if (font != nullptr)
        {
            DeleteObject(font);
        }
    }

    void getText(char* buffer, std::int32_t size) override
    {
        // A size of zero or less writes nothing.
        if (size <= 0)
        {
            return;
        }
        // Set first so the buffer holds an empty string even if the text cannot be read; longer
        // text is cut to size - 1 characters.
        buffer[0] = '\0';
        GetWindowTextA(window, buffer, size);
    }

    HWND getWindow() const { return window; }
    // Enter and a later focus loss each call this, so one edit can report finishing twice.
    void finished() { listener.editFieldFinished(); }

    Win32EditField(const Win32EditField&) = delete;
    Win32EditField& operator=(const Win32EditField&) = delete;

private:
    HWND window;
    HFONT font;
    EditFieldListener& listener;
};

LRESULT CALLBACK editWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both values are read before any listener call, because that call may destroy the field and
    // clear the user data.
    WNDPROC previous = gPreviousEditProc;
    auto* field = reinterpret_cast<Win32EditField*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message)
    {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KILLFOCUS:
        // The field finishes first, and the message then still goes on to the EDIT procedure as
        // usual.
        if (field != nullptr)
        {
            field->finished();
        }
        break;
    case WM_KEYDOWN:
        // Only Enter finishes the field; every other key goes to the control unchanged.
        if (wParam == VK_RETURN && field != nullptr)
        {
            field->finished();
        }
        break;
    default:
        break;
    }
    // The listener may have closed the field; a destroyed window gets nothing more.
    if (!IsWindow(window))
    {
        return 0;
    }
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

DWORD alignmentStyle(EditAlign alignment)
{
    switch (alignment)
    {
    case EditAlign::Left:
        return ES_LEFT;
    case EditAlign::Right:
        return ES_RIGHT;
    case EditAlign::Center:
        break;
    }
    // Center, and any value outside the listed ones, gives centred text.
    return ES_CENTER;
}

} // namespace

std::unique_ptr<EditField> createEditField(HWND parent, const EditFieldSetup& setup,
                                           EditFieldListener& listener)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | alignmentStyle(setup.alignment);
    // The window takes the width and height of setup.rect: 10,20,110,40 gives 100 by 20.
    HWND window = CreateWindowExA(0, "EDIT", setup.text, style, setup.rect.left, setup.rect.top,
                                  setup.rect.right - setup.rect.left, setup.rect.bottom - setup.rect.top,
                                  parent, nullptr, moduleOfThisCode(), nullptr);
    if (window == nullptr)
    {
        return nullptr;
    }

    // The face and height only: the display's style bits are not applied here.
    LOGFONTA description{};
    description.lfHeight = -setup.fontHeightPx;
    description.lfWeight = FW_NORMAL;
    description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    description.lfClipPrecision = CLIP_STROKE_PRECIS;
    description.lfOutPrecision = OUT_STRING_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    description.lfCharSet = ANSI_CHARSET;
    if (setup.faceName != nullptr)
    {
        lstrcpynA(description.lfFaceName, setup.faceName, LF_FACESIZE);
    }
    HFONT font = CreateFontIndirectA(&description);

    // User data is set before the procedure is replaced, so the replacement finds the field from
    // its first message.
    auto field = std::make_unique<Win32EditField>(window, font, listener);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(field.get()));
    // If font creation failed, the null font sets the control back to the system font.
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageA(window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    // Selects all the text, so the first key typed replaces it.
    SendMessageA(window, EM_SETSEL, 0, -1);
    // A maxLength of 0 lifts the limit to the control's maximum.
    SendMessageA(window, EM_LIMITTEXT, static_cast<WPARAM>(setup.maxLength), 0);
    SetFocus(window);
    gPreviousEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editWindowProc)));
    return field;
}

HWND editFieldWindow(EditField& field)
{
    auto* own = dynamic_cast<Win32EditField*>(&field);
    return own != nullptr ? own->getWindow() : nullptr;
}

} // namespace platform::win32
