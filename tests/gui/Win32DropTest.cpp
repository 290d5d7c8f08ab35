// Drops onto the editor's window through the system's own drag loop: a test data object and
// drop source, DoDragDrop with the pointer over a frame's window, and a view that writes
// down what reached it. Needs an X display under Wine, like the other window tests.
#include "gui/GuiFrame.h"
#include "gui/GuiView.h"
#include "platform/win32/DropTarget.h"
#include "tests/support/FrameRig.h"
#include "tests/support/Win32TestHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <string>
#include <vector>

#include <windows.h>

namespace
{

using platform::win32::DropTarget;

// A target whose deletion the test can see.
class CountedTarget : public DropTarget
{
public:
    // The base is given a null pointer; the target is never registered with a window, so it is
    // driven only through its reference-counting and interface calls.
    explicit CountedTarget(int& newDeletions)
        : DropTarget(nullptr)
        , deletions(newDeletions)
    {
    }
    ~CountedTarget() override { ++deletions; }

private:
    // Refers to a counter on the test's stack, so the counter must outlive the target that the
    // last Release deletes.
    int& deletions;
};

// The expectations show that a new target starts at zero references: the first AddRef answers 1,
// and the Release that brings it back to 0 deletes it.
TEST(DropTargetObject, ReleaseOfTheLastReferenceDeletesAndAnswersZero)
{
    int deletions = 0;
    DropTarget* target = new CountedTarget(deletions);
    EXPECT_EQ(1u, target->AddRef());
    EXPECT_EQ(2u, target->AddRef());
    EXPECT_EQ(1u, target->Release());
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(0u, target->Release());
    EXPECT_EQ(1, deletions);
}

TEST(DropTargetObject, AnswersForItsTwoInterfacesOnly)
{
    int deletions = 0;
    DropTarget* target = new CountedTarget(deletions);
    // This reference keeps the count at 1 between queries, so each successful QueryInterface must
    // take one more, and the Release below takes it back to 1.
    target->AddRef();
    for (const IID* iid : {&IID_IDropTarget, &IID_IUnknown})
    {
        void* out = nullptr;
        EXPECT_EQ(S_OK, target->QueryInterface(*iid, &out));
        EXPECT_EQ(static_cast<IDropTarget*>(target), out);
        EXPECT_EQ(1u, target->Release()) << "QueryInterface took a reference";
    }
    // Preset to a non-null pointer, so the test can see that a refused query clears it.
    void* out = target;
    EXPECT_EQ(E_NOINTERFACE, target->QueryInterface(IID_IDataObject, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0u, target->Release());
    EXPECT_EQ(1, deletions);
}

// The identity of the test's own COM objects: each answers for IUnknown and its one
// interface, and lives on the test's stack, so the reference count means nothing.
template <typename Interface>
HRESULT answerFor(Interface* self, REFIID own, REFIID iid, void** out)
{
    // No reference is taken on success, because these objects live on the stack and their AddRef
    // and Release answer fixed values.
    const bool isKnown = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, own);
    *out = isKnown ? self : nullptr;
    return isKnown ? S_OK : E_NOINTERFACE;
}

// Counts the releases of a medium that it keeps for itself.
class MediumOwner : public IUnknown
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return answerFor(this, IID_IUnknown, iid, out);
    }
    // Fixed answers keep the count from ever reaching zero, so nothing tries to delete a stack
    // object.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // Each call is one release of a medium that named this owner, and the file-list test expects
    // exactly one after a drop.
    ULONG STDMETHODCALLTYPE Release() override
    {
        ++releases;
        return 1;
    }
    int releases = 0;
};

// Offers text, a file list, a bitmap or any mix of them, each as a fresh global block.
class TestData : public IDataObject
{
public:
    // Frees only the blocks handed out with an owner; a medium without one becomes the receiver's
    // to free.
    ~TestData()
    {
        for (HGLOBAL kept : keptBlocks)
        {
            GlobalFree(kept);
        }
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return answerFor(this, IID_IDataObject, iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        // Every format asked is recorded, even one that is refused. In the file-list test, CF_TEXT
        // is asked and refused before CF_HDROP is given.
        asked.push_back(format->cfFormat);
        if (QueryGetData(format) != S_OK)
        {
            return DV_E_FORMATETC;
        }
        // Any format other than CF_TEXT that passes the check gets a file-list block.
        HGLOBAL block = format->cfFormat == CF_TEXT ? textBlock() : fileListBlock();
        // Kept so a test can later compare the receiver's count with the block's real size and
        // check with GlobalFlags whether the block was freed.
        handedOut = block;
        handedOutSize = GlobalSize(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = owner;
        if (owner != nullptr)
        {
            keptBlocks.push_back(block);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        // Only whole-object content in a global block, with no target device, is accepted; any
        // other request is refused before the offered formats are looked at.
        if (format->tymed != TYMED_HGLOBAL || format->dwAspect != DVASPECT_CONTENT || format->lindex != -1 ||
            format->ptd != nullptr)
        {
            return DV_E_FORMATETC;
        }
        const bool isOffered = (format->cfFormat == CF_TEXT && hasText) ||
                               (format->cfFormat == CF_HDROP && hasFiles) ||
                               (format->cfFormat == CF_DIB && hasImage);
        return isOffered ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        // Clears the output's device pointer even though the call reports no canonical format.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    bool hasText = false;
    bool hasFiles = false;
    bool hasImage = false;
    std::string text;
    std::vector<std::string> files;
    // Set: the medium names this object for its release and the block stays ours.
    MediumOwner* owner = nullptr;

    std::vector<CLIPFORMAT> asked;
    HGLOBAL handedOut = nullptr;
    SIZE_T handedOutSize = 0;

private:
    HGLOBAL textBlock()
    {
        // One extra byte holds the terminating NUL: "hello" takes 6 bytes. GlobalSize may report
        // more, which is why the text test checks for at least 6.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        return block;
    }
    HGLOBAL fileListBlock()
    {
        // Builds a double-NUL-terminated list: {"a", "b"} becomes "a\0b\0\0", 5 bytes. An empty
        // list is a single NUL.
        std::string names;
        for (const std::string& file : files)
        {
            names += file;
            names += '\0';
        }
        names += '\0';
        // Zero-filled, so the header's drop point and non-client flag stay 0; the names follow
        // directly after the header.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
        auto* header = static_cast<DROPFILES*>(GlobalLock(block));
        // The names start right after the header, and fWide FALSE marks them as single-byte
        // strings.
        header->pFiles = sizeof(DROPFILES);
        header->fWide = FALSE;
        std::memcpy(header + 1, names.data(), names.size());
        GlobalUnlock(block);
        return block;
    }

    std::vector<HGLOBAL> keptBlocks;
};

// Lets the drag loop run a few rounds over the window, then drops.
class TestSource : public IDropSource
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return answerFor(this, IID_IDropSource, iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override
    {
        // The count rises before the test: rounds 1 to 3 answer S_OK and the fourth answers drop.
        // The fixture makes a fresh source for each test, so the count starts at zero each time.
        return ++rounds < 4 ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override
    {
        // Records every effect the target reports during the loop; the tests check the last one,
        // or all of them.
        shownEffects.push_back(effect);
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

    int rounds = 0;
    std::vector<DWORD> shownEffects;
};

class Win32Drop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hasDisplay()) << "These tests drag over real windows and need an X display: run them "
                                     "with DISPLAY set.";
        // COM and OLE must be initialised before the frame registers its target and before
        // DoDragDrop or CoCreateInstance runs; TearDown undoes it.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        host = createTestHostWindow(WS_POPUP, 40, 40, 600, 450);
        ASSERT_NE(nullptr, host);
        frame = new GuiFrame(GuiRect(0, 0, 500, 350), platform::SystemWindow::fromPointer(host), &owner);
        // The frame's own window is taken as the host's first child, and both drags and
        // registrations go to it.
        child = GetWindow(host, GW_CHILD);
        ASSERT_NE(nullptr, child);
        view = new DropRecordingView(GuiRect(0, 0, 500, 350));
        frame->addView(view);
        // Handles the messages from creating the windows before any drag starts.
        pumpMessages();
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp returns early, so either pointer may still be null. The frame
        // is released before its host window is destroyed.
        if (frame != nullptr)
        {
            frame->release();
        }
        if (host != nullptr)
        {
            DestroyWindow(host);
        }
        OleUninitialize();
    }

    static void pumpMessages()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            DispatchMessageA(&message);
        }
    }

    // The system's drag loop with the pointer in the middle of the frame's window and the
    // Control key as given; the effect the drag ended with.
    DWORD drag(TestData& data, bool isControlDown = false)
    {
        // The middle of the 500 by 350 frame, in the child's client coordinates.
        POINT middle{250, 175};
        ClientToScreen(child, &middle);
        SetCursorPos(middle.x, middle.y);
        BYTE keys[256];
        GetKeyboardState(keys);
        const BYTE controlBefore = keys[VK_CONTROL];
        // The high bit marks the key as down in the thread's key state. The old state is restored
        // after the drag so later tests start without Control held.
        keys[VK_CONTROL] = isControlDown ? 0x80 : 0;
        SetKeyboardState(keys);
        DWORD effect = DROPEFFECT_NONE;
        // Both copy and move are allowed, so the key state alone decides between them; a target
        // that refuses leaves no effect.
        const HRESULT result = DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
        keys[VK_CONTROL] = controlBefore;
        SetKeyboardState(keys);
        EXPECT_TRUE(result == DRAGDROP_S_DROP || result == DRAGDROP_S_CANCEL) << std::hex << result;
        return effect;
    }

    HWND host = nullptr;
    HWND child = nullptr;
    RecordingOwner owner;
    GuiFrame* frame = nullptr;
    DropRecordingView* view = nullptr;
    TestSource source;
};

TEST_F(Win32Drop, TextIsPreferredOverFilesAndCountsItsWholeBlock)
{
    TestData data;
    data.hasText = true;
    data.hasFiles = true;
    data.text = "hello";
    data.files = {"C:\\windows\\win.ini"};
    // With Control up, the target chooses move.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), drag(data));
    ASSERT_EQ(1, view->drops);
    EXPECT_EQ(static_cast<std::int32_t>(platform::DropKind::Text), view->lastKind);
    EXPECT_EQ((std::vector<std::string>{"hello"}), view->strings);
    // The count the view receives is the block's whole allocated size, not the string length.
    EXPECT_EQ(static_cast<std::int32_t>(data.handedOutSize), view->lastCount);
    EXPECT_GE(view->lastCount, 6);
    // Only CF_TEXT was asked, so files were never fetched when text was offered.
    EXPECT_EQ((std::vector<CLIPFORMAT>{CF_TEXT}), data.asked);
    // GMEM_INVALID_HANDLE shows that the target freed the block, because the medium named no
    // owner.
    EXPECT_EQ(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(data.handedOut))
        << "a medium that names no owner is freed by the target";
}

TEST_F(Win32Drop, FileListWithControlHeldIsCopiedAndItsOwnerReleasesIt)
{
    TestData data;
    MediumOwner mediumOwner;
    data.hasFiles = true;
    data.files = {"C:\\windows\\win.ini", "C:\\windows\\system.ini"};
    data.owner = &mediumOwner;
    // Holding Control turns the effect into copy, both at the drop and in the last feedback.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), drag(data, true));
    ASSERT_FALSE(source.shownEffects.empty());
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), source.shownEffects.back());
    ASSERT_EQ(1, view->drops);
    EXPECT_EQ(static_cast<std::int32_t>(platform::DropKind::Files), view->lastKind);
    EXPECT_EQ(data.files, view->strings);
    // Text is tried first and refused, and only then is the file list fetched.
    EXPECT_EQ((std::vector<CLIPFORMAT>{CF_TEXT, CF_HDROP}), data.asked);
    // The target released the medium through its owner once, and the block was not freed.
    EXPECT_EQ(1, mediumOwner.releases);
    EXPECT_NE(static_cast<UINT>(GMEM_INVALID_HANDLE), GlobalFlags(data.handedOut))
        << "a medium with an owner is left to it";
}

TEST_F(Win32Drop, DataInNeitherFormatShowsNoDropAndDropsNothing)
{
    TestData data;
    data.hasImage = true;
    // A bitmap alone is neither text nor files, so every feedback shows no effect and GetData is
    // never called.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), drag(data));
    ASSERT_FALSE(source.shownEffects.empty());
    for (DWORD shown : source.shownEffects)
    {
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), shown);
    }
    EXPECT_EQ(0, view->drops);
    EXPECT_TRUE(data.asked.empty());
}

// A view with no behaviour of its own, used only to hold the frame's focus.
class EditingView : public GuiView
{
public:
    EditingView()
        : GuiView(GuiRect(0, 0, 10, 10))
    {
    }
};

TEST_F(Win32Drop, FrameRefusesADropWhileATextEntryEdits)
{
    auto* editing = new EditingView;
    frame->addView(editing);
    frame->setFocusView(editing);
    TestData data;
    data.hasText = true;
    data.text = "typed";
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), drag(data))
        << "a drop nobody took must not tell the source to delete its text";
    EXPECT_EQ(0, view->drops);
    // The data is still fetched, but the frame reports no effect, so the source is not told to
    // move anything.
    EXPECT_EQ((std::vector<CLIPFORMAT>{CF_TEXT}), data.asked) << "the target took the data";
    // Focus is cleared before TearDown releases the frame.
    frame->setFocusView(nullptr);
}

TEST_F(Win32Drop, TheWindowHoldsOneTargetFromOpeningToClosing)
{
    int deletions = 0;
    DropTarget* other = new CountedTarget(deletions);
    other->AddRef();
    // A second registration on the same window fails while the frame's target is held.
    EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(child, other));
    frame->setDropEnabled(false);
    // Once drop is disabled, the window is free, so the test registers its own target and revokes
    // it before enabling drop again.
    EXPECT_EQ(S_OK, RegisterDragDrop(child, other)) << "the frame's target was revoked";
    EXPECT_EQ(S_OK, RevokeDragDrop(child));
    frame->setDropEnabled(true);
    EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(child, other));
    // Revoking released the reference that registration took, so this Release leaves none and
    // deletes the target.
    EXPECT_EQ(0u, other->Release());
    EXPECT_EQ(1, deletions);
}

// Shortcut files in a temporary folder, made with the system's own shell links.
class ShortcutFolder
{
public:
    ShortcutFolder()
    {
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps folders from parallel runs apart.
        folder = std::string(temp) + "thrummel drop " + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    // Deletes only what it made, then the folder; RemoveDirectoryA fails if anything else is left
    // in it.
    ~ShortcutFolder()
    {
        for (const std::string& file : made)
        {
            DeleteFileA(file.c_str());
        }
        RemoveDirectoryA(folder.c_str());
    }
    std::string file(const std::string& name, const std::string& content = "x")
    {
        const std::string path = folder + "\\" + name;
        HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        // The default content "x" keeps each file non-empty.
        WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(handle);
        made.push_back(path);
        return path;
    }
    // False when the system offers no shell links.
    bool link(const std::string& name, const std::string& target, std::string& path)
    {
        // The path is set and recorded even when saving fails, so cleanup still tries to delete
        // it.
        path = folder + "\\" + name;
        IShellLinkA* shellLink = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&shellLink))))
        {
            return false;
        }
        shellLink->SetPath(target.c_str());
        IPersistFile* persist = nullptr;
        bool isSaved = false;
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))))
        {
            WCHAR wide[MAX_PATH];
            MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
            isSaved = SUCCEEDED(persist->Save(wide, TRUE));
            persist->Release();
        }
        shellLink->Release();
        made.push_back(path);
        return isSaved;
    }

private:
    std::string folder;
    std::vector<std::string> made;
};

std::string longForm(const std::string& path)
{
    char buffer[1024] = "";
    const DWORD length = GetLongPathNameA(path.c_str(), buffer, sizeof buffer);
    // A result at least as large as the buffer means it was too small; in that case, or on
    // failure, the path is returned as given.
    return length > 0 && length < sizeof buffer ? std::string(buffer) : path;
}

TEST_F(Win32Drop, ShortcutsArriveAsTheirTargetsAndOtherNamesUnchanged)
{
    ShortcutFolder folder;
    const std::string target = folder.file("a target with a long name.wav");
    const std::string text = folder.file("notes.txt");
    const std::string noDot = folder.file("README");
    // It has a shortcut's extension but content that cannot be loaded as a link.
    const std::string broken = folder.file("broken.lnk", "not a shell link");
    std::vector<std::string> links(3);
    // Extensions in three cases check that shortcuts are recognised whatever the case of the
    // extension.
    const char* linkNames[] = {"upper.LNK", "lower.lnk", "mixed.LnK"};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(folder.link(linkNames[i], target, links[i])) << linkNames[i];
    }

    TestData data;
    data.hasFiles = true;
    data.files = {links[0], text, links[1], noDot, links[2], broken};
    drag(data);
    ASSERT_EQ(1, view->drops);
    ASSERT_EQ(6, view->lastCount);
    const std::vector<std::string>& got = view->strings;
    for (int i : {0, 2, 4})
    {
        SCOPED_TRACE(data.files[i]);
        // Compared in long form and without regard to case, because a target may arrive in its
        // short form or with different letter case.
        EXPECT_EQ(0, lstrcmpiA(longForm(target).c_str(), longForm(got[i]).c_str())) << got[i];
    }
    EXPECT_EQ(text, got[1]);
    EXPECT_EQ(noDot, got[3]);
    EXPECT_EQ(broken, got[5]) << "a shortcut that cannot be loaded arrives as itself";

    char shortTarget[1024] = "";
    GetShortPathNameA(target.c_str(), shortTarget, sizeof shortTarget);
    // Prints the forms for inspection; nothing is asserted on them.
    std::printf("Shortcut target %s arrived as %s (the short form is %s)\n", target.c_str(), got[0].c_str(),
                shortTarget);
}

} // namespace
