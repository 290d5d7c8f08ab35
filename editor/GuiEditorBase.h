#pragma once

#include "editor/EditorBase.h"
#include "gui/FrameOwner.h"

#include <cstdint>
#include <memory>

class EffectBaseExt;
class GuiFrame;

namespace platform
{
class EditorSession;
}

// An editor whose window contents live in one GuiFrame: it owns the frame pointer (the
// derived editor creates and deletes the frame) and the rectangle handed to the host, passes
// keys, the wheel and idle calls to the frame, and is the frame's owner: gestures reach the
// host through the effect, and the idle pump keeps the window and the host alive while a
// control holds the user-interface thread in a mouse-tracking loop.
//
// Threads: everything runs on the host's user-interface thread, except parameterChanged,
// which comes from whichever thread sets a parameter and only marks a refresh as pending.
class GuiEditorBase : public EditorBase, public FrameOwner
{
public:
    // Registers with the effect, which owns the editor from then on.
    explicit GuiEditorBase(EffectBaseExt* owner);
    ~GuiEditorBase() override;

    // Answers 1 and the editor's rectangle, open or not.
    VstInt32 getRect(ERect** rect) override;
    // Asks for a refresh and remembers the parent; the derived editor builds the window.
    VstInt32 open(void* parentWindow) override;
    // Returns at once when the host calls it from inside its own idle call made by the pump.
    void idle() override;
    VstInt32 editKeyDown(VstKeyCode& key) override;
    VstInt32 editKeyUp(VstKeyCode& key) override;
    // The mode is shared by every editor of the process; answers 1.
    VstInt32 setEditKnobMode(VstInt32 mode) override;
    bool mouseWheel(float distance) override;

    // Asks for a refresh.
    void parameterChanged(VstInt32 index, float value) override;
    // Slot 12.
    // Draws the whole window at once; the area is not used.
    virtual void draw(ERect* area);
    // Runs the editor's idle processing at most about every 50 ms, and sleeps 4 ms when it
    // is called too early, so that a tracking loop calling it on every pass neither spins
    // nor starves the host: then lets the window's pending events through (one paint on
    // Windows, the window's queued events on X11) and gives the host its idle call.
    void idlePump() override;

    void beginEdit(std::int32_t tag) override;
    void endEdit(std::int32_t tag) override;
    std::uint32_t getTicks() override;
    bool canHostResize() override;
    bool requestHostResize(std::int32_t width, std::int32_t height) override;

    GuiFrame* getFrame() const { return frame; }
    // The knob mode last set through any editor of the process.
    static VstInt32 getKnobMode();

protected:
    EffectBaseExt* extendedEffect() const;

    ERect rect{};
    GuiFrame* frame = nullptr;
    // Clock reading before which the pump holds back; the next full pass is due 100 ms after
    // the last one.
    std::uint32_t lastIdleTicks;
    // True only while the pump is inside the host's idle call.
    bool inIdlePump = false;

private:
    // The window system's hold for the editor's life (OLE on Windows).
    std::unique_ptr<platform::EditorSession> session;
};
