#pragma once

#include "platform/Window.h"

#include <cstdint>

// A native single-line text-entry field placed over part of a frame's window, for a view that
// lets the user edit its text. Systems that have such a field (Windows) make one through
// NativeWindow::createEditField; elsewhere that answers null and the toolkit edits in a field
// of its own, drawn on the window and fed the frame's keys.
//
// The field opens with the whole text selected and keyboard focus, takes at most maxLength
// characters, and tells its listener when the user ends the edit: Enter, or the field losing
// the keyboard focus. Deleting the field closes it and frees its font and brush; nothing
// reaches the listener from then on. Everything runs on the window's thread.
namespace platform
{

enum class EditAlign
{
    Left,
    Center,
    Right
};

struct EditFieldSetup
{
    WindowRect rect; // window coordinates, half-open
    EditAlign alignment;
    const char* text;
    const char* faceName;
    std::int32_t fontHeightPx;
    std::int32_t maxLength;
};

class EditFieldListener
{
public:
    virtual ~EditFieldListener() = default;
    // Enter was pressed, or the field lost the keyboard focus. The listener may delete the
    // field from inside this call.
    virtual void editFieldFinished() = 0;
};

class EditField
{
public:
    virtual ~EditField() = default;
    // Copies the field's text, cut to size - 1 characters and zero-terminated (size > 0).
    virtual void getText(char* buffer, std::int32_t size) = 0;
};

} // namespace platform
