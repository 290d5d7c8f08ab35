#pragma once

#include "platform/Surface.h"

#include <windows.h>

// What the Windows window backend needs from the GDI surface: surfaces over device
// contexts it gets from the system, the module the code lives in, and the optional
// transfers of a drawing library it loaded itself.
namespace platform
{

// A surface over a device context that the caller acquired and gives back itself; delete
// the surface with deleteDcSurface before giving the device context back.
Surface* createDcSurface(HDC dc);
void deleteDcSurface(Surface* surface);
HDC deviceContextOf(Surface& surface);

// The module this code lives in: the plug-in library, or the test program.
HINSTANCE thisModule();

// Takes the optional transfers from a loaded "msimg32.dll" (null: none). The transparent
// transfer is used only on the NT family of systems, where it is reliable.
OptionalBlits optionalBlitsFrom(HMODULE drawingLibrary);

} // namespace platform
