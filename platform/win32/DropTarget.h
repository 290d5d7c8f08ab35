#pragma once

#include "platform/Window.h"

#include <ole2.h>

#include <windows.h>

namespace platform::win32
{

// The editor window's OLE drop target: takes plain text (CF_TEXT) and file lists (CF_HDROP),
// text first when a drag offers both, and hands them to the window's listener, which offers
// them to the view under the pointer. Shortcut files in a list arrive as their targets' paths.
//
// Reference counted as COM wants: it starts at 0, RegisterDragDrop takes the first reference
// and RevokeDragDrop gives it back, which deletes the object. OLE calls it on the thread that
// registered it, inside the message loop of a drag, so the count is not atomic.
//
// Every method answers S_OK: failures of the data object or of shell links stay here, and a
// drop nobody takes is no error either.
class DropTarget : public IDropTarget
{
public:
    // listener: where drops go (the frame); not owned, may be null (drops then do nothing).
    explicit DropTarget(WindowListener* newListener);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // The position OLE passes plays no part: the whole window shows the same effect, and the
    // listener takes the drop location from the pointer.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    // Sets effect to what became of the data: none when nobody took it.
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    // path: a 1024-byte buffer with a zero-terminated path. When its name ends in ".lnk" (any
    // case) and the shell can resolve the link without asking the user (within 500 ms), the
    // buffer is overwritten with the target's path in its short form and the answer is true.
    // Otherwise the buffer keeps the shortcut's own path: a link that cannot be resolved is
    // delivered as the file it is.
    static bool resolveShortcut(char* path);

protected:
    // Deleted by the last Release only.
    virtual ~DropTarget();

private:
    // True when a view took the drop.
    bool dropFiles(HGLOBAL files);
    bool dropText(HGLOBAL text);

    LONG refCount = 0;
    bool accepting = false;
    WindowListener* listener;
};

} // namespace platform::win32
