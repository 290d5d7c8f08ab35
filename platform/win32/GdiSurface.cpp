/*
 * Wraps device contexts in GdiSurface objects and hands them out through free functions that pair
 * each way of getting a context with its own release. A surface over a caller's context leaves
 * that context alone, a memory surface deletes its context, and a screen surface releases the
 * screen context. A surface holds nothing but its handle. The optional transparent and alpha
 * transfers live in two file-wide function pointers that optionalBlitsFrom fills or clears. The
 * OptionalBlits it returns points at wrappers that check those pointers on each call.
 */
#include "platform/win32/GdiSurface.h"

#include "platform/RecycledBlocks.h"

#include <new>

#include <windows.h>

// The drawing surface of the Windows builds: every call goes straight to GDI, whose pixel
// rules the software surface copies. Handles are GDI handles cast to GfxObject.
namespace platform
{

namespace
{

// polyline and polygon reinterpret a SurfacePoint array as a POINT array, so the two must match in
// size; the assert stops the build if they drift apart.
static_assert(sizeof(SurfacePoint) == sizeof(POINT), "point lists are handed to GDI as they are");

HGDIOBJ gdi(GfxObject object)
{
    return static_cast<HGDIOBJ>(object);
}

// The context must stay valid for the surface's whole life; the surface never releases it itself,
// because the free functions below do that.
class GdiSurface : public Surface, public Recycled<GdiSurface>
{
public:
    explicit GdiSurface(HDC newDc)
        : dc(newDc)
    {
    }

    HDC getDc() const { return dc; }

    GfxObject createPen(PenStyle style, std::int32_t width, ColorRef color) override
    {
        LOGPEN pen{};
        // Any style other than Dotted draws solid, and GDI reads only the x part of the width.
        pen.lopnStyle = style == PenStyle::Dotted ? PS_DOT : PS_SOLID;
        pen.lopnWidth.x = width;
        pen.lopnColor = color;
        return CreatePenIndirect(&pen);
    }
    GfxObject createSolidBrush(ColorRef color) override
    {
        LOGBRUSH brush{};
        brush.lbStyle = BS_SOLID;
        brush.lbColor = color;
        return CreateBrushIndirect(&brush);
    }
    GfxObject createFont(const FontRequest& request) override
    {
        LOGFONTA font{};
        font.lfHeight = -request.heightPx; // negative: character height, not cell height
        font.lfWeight = request.weight;
        font.lfItalic = request.isItalic ? 1 : 0;
        font.lfUnderline = request.isUnderlined ? 1 : 0;
        font.lfCharSet = ANSI_CHARSET;
        font.lfOutPrecision = OUT_STRING_PRECIS;
        font.lfClipPrecision = CLIP_STROKE_PRECIS;
        font.lfQuality = DEFAULT_QUALITY;
        // Decorative requests ask for any pitch in the decorative family; all other requests ask
        // for a variable-pitch sans-serif face.
        font.lfPitchAndFamily =
            request.isDecorative ? FF_DECORATIVE | DEFAULT_PITCH : FF_SWISS | VARIABLE_PITCH;
        // Copies at most LF_FACESIZE - 1 characters and always terminates, so a longer face name
        // is cut short.
        lstrcpynA(font.lfFaceName, request.faceName, LF_FACESIZE);
        return CreateFontIndirectA(&font);
    }
    GfxObject createCompatibleBitmap(std::int32_t width, std::int32_t height) override
    {
        // The bitmap takes the format of this surface's context; on a fresh memory surface that is
        // the one-bit bitmap GDI selects into it, so the result is monochrome.
        return CreateCompatibleBitmap(dc, width, height);
    }
    // A stock object: deleting it is harmless and not needed.
    GfxObject nullPen() override { return GetStockObject(NULL_PEN); }
    GfxObject currentObject(ObjectKind kind) override
    {
        switch (kind)
        {
        case ObjectKind::Pen:
            return GetCurrentObject(dc, OBJ_PEN);
        case ObjectKind::Brush:
            return GetCurrentObject(dc, OBJ_BRUSH);
        case ObjectKind::Font:
            return GetCurrentObject(dc, OBJ_FONT);
        case ObjectKind::Bitmap:
            return GetCurrentObject(dc, OBJ_BITMAP);
        }
        // Reached only for a value outside ObjectKind's listed members.
        return nullptr;
    }
    // Returns the object it displaced; select that object back before calling deleteObject on the
    // new one, because GDI will not delete an object that is still selected into a context.
    GfxObject select(GfxObject object) override { return SelectObject(dc, gdi(object)); }
    void deleteObject(GfxObject object) override { DeleteObject(gdi(object)); }

    ColorRef setBackgroundColor(ColorRef color) override { return SetBkColor(dc, color); }
    ColorRef setTextColor(ColorRef color) override { return SetTextColor(dc, color); }
    void setBackgroundOpaque(bool isOpaque) override { SetBkMode(dc, isOpaque ? OPAQUE : TRANSPARENT); }
    bool isBackgroundOpaque() override { return GetBkMode(dc) == OPAQUE; }
    void setLineMix(LineMix mix) override
    {
        // Copy is the fallback for every other mix value.
        int rop = R2_COPYPEN;
        if (mix == LineMix::Merge)
        {
            rop = R2_MERGEPEN;
        }
        else if (mix == LineMix::NotXor)
        {
            rop = R2_NOTXORPEN;
        }
        SetROP2(dc, rop);
    }
    void setClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override
    {
        HRGN region = CreateRectRgn(left, top, right, bottom);
        // SelectClipRgn copies the region, so it can be deleted at once; the right and bottom
        // edges lie outside the clip.
        SelectClipRgn(dc, region);
        DeleteObject(region);
    }

    void moveTo(std::int32_t x, std::int32_t y) override { MoveToEx(dc, x, y, nullptr); }
    void lineTo(std::int32_t x, std::int32_t y) override { LineTo(dc, x, y); }
    void polyline(const SurfacePoint* points, int count) override
    {
        Polyline(dc, reinterpret_cast<const POINT*>(points), count);
    }
    void polygon(const SurfacePoint* points, int count) override
    {
        Polygon(dc, reinterpret_cast<const POINT*>(points), count);
    }
    void fillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                  GfxObject brush) override
    {
        const RECT r{left, top, right, bottom};
        // GDI fills up to but not including right and bottom: 0,0,10,10 paints ten by ten pixels.
        FillRect(dc, &r, static_cast<HBRUSH>(brush));
    }
    void ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override
    {
        Ellipse(dc, left, top, right, bottom);
    }
    void arc(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, SurfacePoint start,
             SurfacePoint end) override
    {
        Arc(dc, left, top, right, bottom, start.x, start.y, end.x, end.y);
    }
    void pie(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, SurfacePoint start,
             SurfacePoint end) override
    {
        Pie(dc, left, top, right, bottom, start.x, start.y, end.x, end.y);
    }
    void setPixel(std::int32_t x, std::int32_t y, ColorRef color) override { SetPixel(dc, x, y, color); }
    ColorRef getPixel(std::int32_t x, std::int32_t y) override { return GetPixel(dc, x, y); }
    void floodFill(std::int32_t x, std::int32_t y, ColorRef color) override
    {
        // Fills outward from x,y across every pixel of exactly this colour and stops where the
        // colour changes.
        ExtFloodFill(dc, x, y, color, FLOODFILLSURFACE);
    }

    std::int32_t textWidth(const char* text, int length) override
    {
        SIZE size{};
        if (!GetTextExtentPoint32A(dc, text, length, &size))
        {
            // A failed measurement counts as zero width.
            return 0;
        }
        return size.cx;
    }
    void drawText(const char* text, int length, std::int32_t left, std::int32_t top, std::int32_t right,
                  std::int32_t bottom, unsigned format) override
    {
        RECT r{left, top, right, bottom};
        // The text is always one line, centred vertically in the rectangle, and & is drawn as
        // itself.
        UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        // Centre wins when both bits are set; neither bit gives left alignment.
        if (format & kTextCenter)
        {
            flags |= DT_CENTER;
        }
        else if (format & kTextRight)
        {
            flags |= DT_RIGHT;
        }
        DrawTextA(dc, text, length, &r, flags);
    }

    void bitBlt(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, Surface& source,
                std::int32_t sourceX, std::int32_t sourceY, BlitOp op) override
    {
        DWORD rop = SRCCOPY;
        if (op == BlitOp::Invert)
        {
            rop = SRCINVERT;
        }
        else if (op == BlitOp::And)
        {
            rop = SRCAND;
        }
        // The source must be a GdiSurface too, because the cast is unchecked.
        BitBlt(dc, x, y, width, height, static_cast<GdiSurface&>(source).dc, sourceX, sourceY, rop);
    }

private:
    HDC dc;
};

HDC dcOf(Surface& surface)
{
    // Holds only for GdiSurface objects, because the cast is unchecked.
    return static_cast<GdiSurface&>(surface).getDc();
}

using TransparentBltProc = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);
using AlphaBlendProc = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);

// Entry points of the system's optional drawing library, looked up by loadOptionalBlits.
TransparentBltProc gTransparentBltProc = nullptr;
AlphaBlendProc gAlphaBlendProc = nullptr;

bool gdiTransparentBlit(Surface& destination, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height, Surface& source, std::int32_t sourceX, std::int32_t sourceY,
                        ColorRef key)
{
    // Returns false and draws nothing when the entry point was not found or was cleared; source
    // and destination share width and height, so the copy never stretches.
    return gTransparentBltProc != nullptr &&
           gTransparentBltProc(dcOf(destination), x, y, width, height, dcOf(source), sourceX, sourceY, width,
                               height, key);
}

bool gdiAlphaBlend(Surface& destination, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height, Surface& source, std::int32_t sourceX, std::int32_t sourceY,
                   int alpha)
{
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    blend.BlendFlags = 0;
    // One opacity for the whole source: 255 copies it, 0 leaves the destination as it was, and 128
    // mixes about half of each; an AlphaFormat of 0 ignores per-pixel alpha.
    blend.SourceConstantAlpha = static_cast<BYTE>(alpha);
    blend.AlphaFormat = 0;
    return gAlphaBlendProc != nullptr && gAlphaBlendProc(dcOf(destination), x, y, width, height, dcOf(source),
                                                         sourceX, sourceY, width, height, blend);
}

template <typename Proc>
Proc lookUp(HMODULE library, const char* name)
{
    // GetProcAddress gives a generic function pointer, and the cast through void* turns it into
    // the exact signature; the result is null when the library lacks the name.
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

} // namespace

HINSTANCE thisModule()
{
    HMODULE module = nullptr;
    // Looked up by the address of this function, so the answer is the module containing this code;
    // the reference count is left unchanged, so nothing has to be freed. The result is null if the
    // lookup fails.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&thisModule), &module);
    return module;
}

Surface* createDcSurface(HDC dc)
{
    // Null when allocation fails; the context stays the caller's.
    return new (std::nothrow) GdiSurface(dc);
}

void deleteDcSurface(Surface* surface)
{
    delete surface;
}

HDC deviceContextOf(Surface& surface)
{
    return dcOf(surface);
}

Surface* createMemorySurface(Surface* like)
{
    // A null model makes the memory context compatible with the screen.
    HDC dc = CreateCompatibleDC(like != nullptr ? dcOf(*like) : nullptr);
    if (dc == nullptr)
    {
        return nullptr;
    }
    return new (std::nothrow) GdiSurface(dc);
}

void deleteMemorySurface(Surface* surface)
{
    if (surface != nullptr)
    {
        // A memory surface owns its context, so the context goes with the surface.
        DeleteDC(dcOf(*surface));
        delete surface;
    }
}

Surface* acquireScreenSurface()
{
    HDC dc = GetDC(nullptr);
    if (dc == nullptr)
    {
        return nullptr;
    }
    return new (std::nothrow) GdiSurface(dc);
}

void releaseScreenSurface(Surface* surface)
{
    if (surface != nullptr)
    {
        // The screen context from GetDC(nullptr) must go back through ReleaseDC, not DeleteDC.
        ReleaseDC(nullptr, dcOf(*surface));
        delete surface;
    }
}

GfxObject createMonochromeBitmap(std::int32_t width, std::int32_t height)
{
    // One plane and one bit per pixel; the contents start undefined.
    return CreateBitmap(width, height, 1, 1, nullptr);
}

GfxObject loadBitmapResource(int resourceId)
{
    // Searches this module's resources, so it finds bitmaps built into this library or test
    // program; the result is null when the id is absent.
    return LoadBitmapA(thisModule(), MAKEINTRESOURCEA(resourceId));
}

bool getBitmapSize(GfxObject bitmap, std::int32_t& width, std::int32_t& height)
{
    BITMAP description{};
    if (GetObjectA(gdi(bitmap), sizeof description, &description) == 0)
    {
        // Width and height are left untouched when GetObject fails.
        return false;
    }
    width = description.bmWidth;
    height = description.bmHeight;
    return true;
}

void deleteObject(GfxObject object)
{
    DeleteObject(gdi(object));
}

OptionalBlits optionalBlitsFrom(HMODULE drawingLibrary)
{
    // Cleared first, so a null library, or one lacking a name, leaves that transfer off. The
    // pointers are shared by every caller, and each call replaces what the last one set.
    gTransparentBltProc = nullptr;
    gAlphaBlendProc = nullptr;
    if (drawingLibrary != nullptr)
    {
        gAlphaBlendProc = lookUp<AlphaBlendProc>(drawingLibrary, "AlphaBlend");
        // The extended record (156 bytes) is accepted by every version that has the call.
        OSVERSIONINFOEXA version{};
        version.dwOSVersionInfoSize = sizeof version;
        // A failed version query also leaves the transparent transfer off.
        if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version)) &&
            version.dwPlatformId >= VER_PLATFORM_WIN32_NT)
        {
            gTransparentBltProc = lookUp<TransparentBltProc>(drawingLibrary, "TransparentBlt");
        }
    }
    // Each wrapper is offered only when its entry point was found, so callers test the pair for
    // null instead of calling and failing.
    return {gTransparentBltProc != nullptr ? gdiTransparentBlit : nullptr,
            gAlphaBlendProc != nullptr ? gdiAlphaBlend : nullptr};
}

// For drawing outside any frame (tests, pictures): the library stays loaded for the life
// of the process.
OptionalBlits loadOptionalBlits()
{
    // Loaded on the first call only; when loading fails, the null handle turns both transfers off.
    // Each call reruns optionalBlitsFrom, which overwrites the pointers a frame set from its own
    // copy of the library.
    static HMODULE library = LoadLibraryA("msimg32.dll");
    return optionalBlitsFrom(library);
}

} // namespace platform
