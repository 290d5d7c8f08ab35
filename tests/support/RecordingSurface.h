/*
 * A drawing surface for tests that forwards every call to a memory surface over a 32 by 32 bitmap
 * and tallies what a drawing context asks of it. Pen, brush and font creation, deletions and
 * line-mix changes are counted. Font requests, deleted objects and background colours are kept in
 * order, as are the format and left edge of each text drawing. Setting isBrushRefused makes brush
 * creation return null.
 */
#pragma once

#include "platform/Surface.h"

#include <string>
#include <vector>

// Passes every call to a real memory surface and records what the drawing context asked
// for: the objects it made, selected and deleted, the fonts it requested and the modes it
// set. It can also refuse brushes, as a system out of resources would.
class RecordingSurface : public platform::Surface
{
public:
    RecordingSurface()
        : inner(platform::createMemorySurface(nullptr))
    {
        platform::Surface* screen = platform::acquireScreenSurface();
        // The bitmap is made from the screen surface, which is released right away; this call does
        // not pass through the recorder's overrides, so it adds to no counter.
        bitmap = screen->createCompatibleBitmap(32, 32);
        platform::releaseScreenSurface(screen);
        previousBitmap = inner->select(bitmap);
    }
    ~RecordingSurface() override
    {
        // The old selection goes back before the surface and bitmap are freed, so the bitmap is
        // not selected when deleted. It is freed with platform::deleteObject, not this class's
        // override, so deletions never includes it.
        inner->select(previousBitmap);
        platform::deleteMemorySurface(inner);
        platform::deleteObject(bitmap);
    }

    int pensCreated = 0;
    int brushesCreated = 0;
    int fontsCreated = 0;
    int deletions = 0;
    int lineMixCalls = 0;
    bool isBrushRefused = false;
    std::vector<platform::FontRequest> fontRequests;
    // Handles are kept in deletion order; both this vector and deletions change only in
    // deleteObject, so deleted.size() equals deletions.
    std::vector<platform::GfxObject> deleted;
    std::vector<platform::ColorRef> backgroundColors;
    // textFormats and textLefts are filled together, one entry per drawText call, so equal indices
    // describe the same call.
    std::vector<unsigned> textFormats;
    std::vector<int> textLefts;

    platform::GfxObject createPen(platform::PenStyle style, std::int32_t width,
                                  platform::ColorRef color) override
    {
        ++pensCreated;
        return inner->createPen(style, width, color);
    }
    platform::GfxObject createSolidBrush(platform::ColorRef color) override
    {
        // While refused, no brush reaches the inner surface and brushesCreated stays unchanged.
        if (isBrushRefused)
        {
            return nullptr;
        }
        ++brushesCreated;
        return inner->createSolidBrush(color);
    }
    platform::GfxObject createFont(const platform::FontRequest& request) override
    {
        ++fontsCreated;
        // fontRequests gets one copy per call, in order, so its size matches fontsCreated.
        fontRequests.push_back(request);
        return inner->createFont(request);
    }
    platform::GfxObject createCompatibleBitmap(std::int32_t w, std::int32_t h) override
    {
        return inner->createCompatibleBitmap(w, h);
    }
    platform::GfxObject nullPen() override { return inner->nullPen(); }
    platform::GfxObject currentObject(platform::ObjectKind kind) override
    {
        return inner->currentObject(kind);
    }
    // Selection is passed through unrecorded, as are the colour, clipping and shape calls below
    // that are not tallied.
    platform::GfxObject select(platform::GfxObject object) override { return inner->select(object); }
    void deleteObject(platform::GfxObject object) override
    {
        ++deletions;
        deleted.push_back(object);
        inner->deleteObject(object);
    }
    platform::ColorRef setBackgroundColor(platform::ColorRef color) override
    {
        backgroundColors.push_back(color);
        // Each call is logged, even when the colour repeats.
        return inner->setBackgroundColor(color);
    }
    platform::ColorRef setTextColor(platform::ColorRef color) override { return inner->setTextColor(color); }
    void setBackgroundOpaque(bool isOpaque) override { inner->setBackgroundOpaque(isOpaque); }
    bool isBackgroundOpaque() override { return inner->isBackgroundOpaque(); }
    void setLineMix(platform::LineMix mix) override
    {
        ++lineMixCalls;
        inner->setLineMix(mix);
    }
    void setClipRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        inner->setClipRect(l, t, r, b);
    }
    void moveTo(std::int32_t x, std::int32_t y) override { inner->moveTo(x, y); }
    void lineTo(std::int32_t x, std::int32_t y) override { inner->lineTo(x, y); }
    void polyline(const platform::SurfacePoint* p, int n) override { inner->polyline(p, n); }
    void polygon(const platform::SurfacePoint* p, int n) override { inner->polygon(p, n); }
    void fillRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                  platform::GfxObject brush) override
    {
        inner->fillRect(l, t, r, b, brush);
    }
    void ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        inner->ellipse(l, t, r, b);
    }
    void arc(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, platform::SurfacePoint s,
             platform::SurfacePoint e) override
    {
        inner->arc(l, t, r, b, s, e);
    }
    void pie(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, platform::SurfacePoint s,
             platform::SurfacePoint e) override
    {
        inner->pie(l, t, r, b, s, e);
    }
    void setPixel(std::int32_t x, std::int32_t y, platform::ColorRef c) override { inner->setPixel(x, y, c); }
    platform::ColorRef getPixel(std::int32_t x, std::int32_t y) override { return inner->getPixel(x, y); }
    void floodFill(std::int32_t x, std::int32_t y, platform::ColorRef c) override
    {
        inner->floodFill(x, y, c);
    }
    std::int32_t textWidth(const char* text, int length) override { return inner->textWidth(text, length); }
    void drawText(const char* text, int length, std::int32_t l, std::int32_t t, std::int32_t r,
                  std::int32_t b, unsigned format) override
    {
        textFormats.push_back(format);
        textLefts.push_back(l);
        inner->drawText(text, length, l, t, r, b, format);
    }
    void bitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, platform::Surface& source,
                std::int32_t sx, std::int32_t sy, platform::BlitOp op) override
    {
        inner->bitBlt(x, y, w, h, source, sx, sy, op);
    }

private:
    platform::Surface* inner;
    platform::GfxObject bitmap;
    platform::GfxObject previousBitmap;
};
