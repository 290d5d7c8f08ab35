#pragma once

#include "platform/EditField.h"

#include <memory>

#include <windows.h>

namespace platform::win32
{

// The system's single-line EDIT control as a child of `parent` over setup.rect: the Win32
// window's createEditField makes its fields here. The field's procedure is replaced so that
// Enter and the loss of the keyboard focus reach the listener, and so that the dialog
// manager of a host leaves Enter, Tab and Escape to the field. Null when the system refuses
// the window.
std::unique_ptr<EditField> createEditField(HWND parent, const EditFieldSetup& setup,
                                           EditFieldListener& listener);

// The field's window, for tests and for the parent's colour message; null for another
// kind of field.
HWND editFieldWindow(EditField& field);

} // namespace platform::win32
