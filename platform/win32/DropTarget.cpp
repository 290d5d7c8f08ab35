#include "platform/win32/DropTarget.h"

#include <cstring>
#include <new>
#include <shellapi.h>
#include <shlobj.h>
#include <vector>

#include <windows.h>

namespace platform::win32
{

namespace
{

// Every dropped path travels in a buffer of this many bytes, terminator included.
constexpr UINT kPathBytes = 1024;
// Wide characters for a path on its way to IPersistFile::Load: any 8-bit path that fits
// kPathBytes fits here, whatever the code page.
constexpr int kWidePathChars = 2048;
// Resolve without any user interface, taking any match when the target has moved; the high
// 16 bits are the time the search may take, 500 ms.
constexpr DWORD kResolveFlags = DWORD{SLR_NO_UI} | DWORD{SLR_ANY_MATCH} | (500u << 16);
static_assert(kResolveFlags == 0x01F40003, "no UI, any match, 500 ms");

// Both formats come as global memory, whole content, any index.
FORMATETC formatOf(CLIPFORMAT format)
{
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Gives back a medium that GetData filled: the object named for it releases it when there is
// one, otherwise the memory is ours to free.
void releaseMedium(STGMEDIUM& medium)
{
    if (medium.tymed != TYMED_HGLOBAL)
    {
        // Not what was asked for; the system knows how to free every other kind.
        ReleaseStgMedium(&medium);
        return;
    }
    if (medium.pUnkForRelease != nullptr)
    {
        medium.pUnkForRelease->Release();
    }
    else if (medium.hGlobal != nullptr)
    {
        GlobalFree(medium.hGlobal);
    }
}

bool hasShortcutExtension(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr && lstrcmpiA(dot, ".lnk") == 0;
}

} // namespace

DropTarget::DropTarget(WindowListener* newListener)
    : listener(newListener)
{
}

DropTarget::~DropTarget() = default;

HRESULT STDMETHODCALLTYPE DropTarget::QueryInterface(REFIID iid, void** out)
{
    if (out == nullptr)
    {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IDropTarget) || IsEqualIID(iid, IID_IUnknown))
    {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DropTarget::AddRef()
{
    return static_cast<ULONG>(++refCount);
}

ULONG STDMETHODCALLTYPE DropTarget::Release()
{
    if (--refCount <= 0)
    {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(refCount);
}

HRESULT STDMETHODCALLTYPE DropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                                DWORD* effect)
{
    accepting = false;
    if (data != nullptr)
    {
        FORMATETC text = formatOf(CF_TEXT);
        FORMATETC files = formatOf(CF_HDROP);
        if (data->QueryGetData(&text) == S_OK || data->QueryGetData(&files) == S_OK)
        {
            accepting = true;
            return DragOver(keyState, point, effect);
        }
    }
    if (effect != nullptr)
    {
        *effect = DROPEFFECT_NONE;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragOver(DWORD keyState, POINTL, DWORD* effect)
{
    if (effect != nullptr)
    {
        if (!accepting)
        {
            *effect = DROPEFFECT_NONE;
        }
        else
        {
            *effect = (keyState & MK_CONTROL) != 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
        }
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragLeave()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    bool isTaken = false;
    if (listener != nullptr && data != nullptr)
    {
        FORMATETC text = formatOf(CF_TEXT);
        FORMATETC files = formatOf(CF_HDROP);
        STGMEDIUM medium{};
        bool isText = data->GetData(&text, &medium) == S_OK;
        if (isText || data->GetData(&files, &medium) == S_OK)
        {
            if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr)
            {
                isTaken = isText ? dropText(medium.hGlobal) : dropFiles(medium.hGlobal);
            }
            releaseMedium(medium);
        }
    }
    // The source learns what became of its data from this effect: a move tells it to delete
    // its own copy (the text out of a document, the file itself), so a drop that nobody took
    // must say none, and a taken one says what the drag showed.
    if (effect != nullptr)
    {
        if (isTaken)
        {
            DragOver(keyState, point, effect);
        }
        else
        {
            *effect = DROPEFFECT_NONE;
        }
    }
    DragLeave();
    return S_OK;
}

// The text goes out as it lies in the block, with the block's size as the count: a view
// must not read past that size, since nothing guarantees a terminator inside it.
bool DropTarget::dropText(HGLOBAL text)
{
    bool isTaken = false;
    void* bytes = GlobalLock(text);
    const SIZE_T size = GlobalSize(text);
    if (bytes != nullptr && size != 0)
    {
        void* items[] = {bytes};
        // A block beyond 2 GB cannot be counted in the listener's 32 bits; no text is that long.
        if (size <= 0x7FFFFFFF)
        {
            isTaken = listener->windowDrop(DropKind::Text, items, static_cast<std::int32_t>(size));
        }
    }
    if (bytes != nullptr)
    {
        GlobalUnlock(text);
    }
    return isTaken;
}

bool DropTarget::dropFiles(HGLOBAL files)
{
    auto* list = static_cast<HDROP>(files);
    const UINT fileCount = DragQueryFileA(list, 0xFFFFFFFF, nullptr, 0);
    if (fileCount == 0 || fileCount > 0x7FFFFFFF)
    {
        return false;
    }
    bool isTaken = false;
    std::vector<char*> paths;
    try
    {
        paths.reserve(fileCount);
        for (UINT i = 0; i < fileCount; ++i)
        {
            // A name too long for the buffer would arrive cut short, naming another file:
            // it is skipped like one that cannot be read.
            const UINT length = DragQueryFileA(list, i, nullptr, 0);
            if (length == 0 || length >= kPathBytes)
            {
                continue;
            }
            char buffer[kPathBytes] = "";
            if (DragQueryFileA(list, i, buffer, kPathBytes) == 0)
            {
                continue;
            }
            resolveShortcut(buffer);
            auto* copy = new char[kPathBytes];
            std::memcpy(copy, buffer, kPathBytes);
            paths.push_back(copy);
        }
        isTaken = listener->windowDrop(DropKind::Files, reinterpret_cast<void**>(paths.data()),
                                       static_cast<std::int32_t>(paths.size()));
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory in the middle of a drag: the drop does nothing.
    }
    for (char* path : paths)
    {
        delete[] path;
    }
    return isTaken;
}

bool DropTarget::resolveShortcut(char* path)
{
    if (!hasShortcutExtension(path))
    {
        return false;
    }
    IShellLinkA* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(&link));
    if (FAILED(result))
    {
        return false;
    }
    IPersistFile* file = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result))
    {
        WCHAR widePath[kWidePathChars];
        if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, kWidePathChars) == 0)
        {
            result = E_FAIL;
        }
        else
        {
            result = file->Load(widePath, STGM_READ);
        }
        if (SUCCEEDED(result))
        {
            result = link->Resolve(nullptr, kResolveFlags);
        }
        if (SUCCEEDED(result))
        {
            // Into a buffer of its own, so that a failure or an empty answer (a link to
            // something that is no file) leaves the shortcut's path in place.
            char target[kPathBytes] = "";
            result = link->GetPath(target, kPathBytes, nullptr, SLGP_SHORTPATH);
            target[kPathBytes - 1] = '\0';
            if (result == S_OK && target[0] != '\0')
            {
                std::memcpy(path, target, kPathBytes);
            }
            else
            {
                result = E_FAIL;
            }
        }
        file->Release();
    }
    link->Release();
    return SUCCEEDED(result);
}

} // namespace platform::win32
