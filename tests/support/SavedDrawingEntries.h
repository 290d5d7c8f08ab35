#pragma once

#include "gui/GuiBitmap.h"
#include "gui/GuiFrame.h"

// The optional drawing entries are shared by the whole process: a test that loads or
// clears them keeps one of these, which puts back what the entries were when it ends.
class SavedDrawingEntries
{
public:
    SavedDrawingEntries()
        : transparentBlt(gTransparentBlt)
        , alphaBlend(gAlphaBlend)
    {
    }
    ~SavedDrawingEntries()
    {
        gTransparentBlt = transparentBlt;
        gAlphaBlend = alphaBlend;
    }
    SavedDrawingEntries(const SavedDrawingEntries&) = delete;
    SavedDrawingEntries& operator=(const SavedDrawingEntries&) = delete;

private:
    platform::TransparentBlitFn transparentBlt;
    platform::AlphaBlendFn alphaBlend;
};

// How drawTransparent gets its work done.
enum class TransferWay
{
    // The system's transparent transfer, freshly loaded.
    SystemTransfer,
    // No system transfer: the mask is built for each drawing.
    MaskOnTheFly,
    // The entries as a frame left them when it closed, the last one open.
    AfterTheLastFrameClosed
};

inline const char* labelOf(TransferWay way)
{
    switch (way)
    {
    case TransferWay::SystemTransfer:
        return "system transfer";
    case TransferWay::MaskOnTheFly:
        return "mask on the fly";
    case TransferWay::AfterTheLastFrameClosed:
        return "after the last frame closed";
    }
    return "";
}

// Sets the process-wide entries up for way; false when the system offers no transfer to use.
inline bool useTransferWay(TransferWay way)
{
    loadOptionalDrawingEntries();
    if (way == TransferWay::MaskOnTheFly)
    {
        gTransparentBlt = nullptr;
    }
    else if (way == TransferWay::AfterTheLastFrameClosed)
    {
        GuiFrame* frame = new GuiFrame(GuiRect(0, 0, 10, 10), platform::SystemWindow{}, nullptr);
        frame->release();
    }
    return way != TransferWay::SystemTransfer || gTransparentBlt != nullptr;
}
