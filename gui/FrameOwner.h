#pragma once

#include <cstdint>

// What a frame needs from whoever owns it (the editor): its idle processing, the start and
// end of a user's gesture on a parameter, the clock, and the host's help with resizing.
// The frame holds a pointer to it and never deletes it; the owner outlives the frame.
// Called only on the thread that owns the frame's window.
class FrameOwner
{
public:
    virtual ~FrameOwner() = default;

    // The owner's idle processing: lets pending window events through and gives the host its
    // idle call. Tracking loops call it on every pass while the mouse is held.
    virtual void idlePump() = 0;
    // The user starts or ends changing the parameter with this tag.
    virtual void beginEdit(std::int32_t tag) = 0;
    virtual void endEdit(std::int32_t tag) = 0;
    // Milliseconds of the owner's clock, wrapping at 2^32: compare unsigned.
    virtual std::uint32_t getTicks() = 0;
    // Whether the host resizes the editor's window when asked, and the request itself; true
    // when the host did it.
    virtual bool canHostResize() = 0;
    virtual bool requestHostResize(std::int32_t width, std::int32_t height) = 0;
};
