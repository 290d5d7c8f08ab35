#include "platform/raster/RasterObjects.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// Text of the software surface: fontconfig picks the installed face that best matches the
// request (a metric-compatible sans-serif for "Arial" where Arial itself is absent), and
// FreeType renders its glyphs without anti-aliasing. 8-bit text is read as Latin-1.
namespace platform::raster
{

// One 8-bit character of a face, as FreeType gave it the first time it was asked for: the
// advance measured without rendering, and the rendered glyph's set pixels and placement.
struct CachedGlyph
{
    bool isFilled = false;
    bool isMeasured = false; // the glyph loaded for measuring
    bool isRendered = false; // the glyph loaded and rendered
    bool isStored = false;   // its pixels are in the face's glyph store (not too big for a cell)
    std::int32_t measuredAdvance = 0;
    std::int32_t advance = 0; // of the rendered glyph
    std::int32_t left = 0;    // the bitmap's left edge from the pen position
    std::int32_t top = 0;     // its top row above the baseline
    std::int32_t width = 0;
    std::int32_t rows = 0;
};

// A face at one pixel size with the glyphs drawn from it so far. Text is 8-bit, so a face
// caches at most 256 glyphs, each in a cell of the store sized for the largest glyph of
// the face's bounding box: the store is made once with the face and never grows, and a
// glyph that would not fit (hinting can reach past the box) is rendered on every use instead.
struct RasterFontFace
{
    FT_Face face = nullptr;
    TextMetrics metrics{0, 0};
    CachedGlyph glyphs[256];
    std::vector<std::uint8_t> store; // one bit a pixel, rows of cellPitch bytes
    std::int32_t cellWidth = 0;
    std::int32_t cellRows = 0;
    std::int32_t cellPitch = 0;

    const std::uint8_t* cell(unsigned char c) const
    {
        return store.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(cellPitch) * cellRows;
    }
    std::uint8_t* cell(unsigned char c)
    {
        return store.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(cellPitch) * cellRows;
    }
};

namespace
{

// Guards every FreeType call and the faces kept for reuse. The library and the faces are
// shared by all surfaces, and editors open at once may draw on different threads; a FreeType
// face holds its one glyph slot, and faces are made and freed through the shared library, so
// neither may be used by two threads at a time.
std::mutex gFreeTypeMutex;

// What picks a face and its size; two requests alike in these share one face.
struct FaceKey
{
    char faceName[sizeof FontRequest::faceName];
    bool isBold;
    bool isItalic;
    bool isDecorative;
    std::int32_t heightPx;

    bool operator==(const FaceKey& other) const
    {
        return std::strncmp(faceName, other.faceName, sizeof faceName) == 0 && isBold == other.isBold &&
               isItalic == other.isItalic && isDecorative == other.isDecorative && heightPx == other.heightPx;
    }
};

FaceKey keyOf(const FontRequest& request)
{
    FaceKey key{};
    std::strncpy(key.faceName, request.faceName, sizeof key.faceName);
    key.isBold = request.weight >= 600;
    key.isItalic = request.isItalic;
    key.isDecorative = request.isDecorative;
    key.heightPx = request.heightPx > 0 ? request.heightPx : 12;
    return key;
}

void closeFace(RasterFontFace* face)
{
    if (face != nullptr)
    {
        FT_Done_Face(face->face);
        delete face;
    }
}

// The FreeType library and the faces kept for reuse, made with the first font and released
// when the program ends or the plug-in library holding this code is unloaded, so that a host
// loading and unloading the plug-in does not lose one library each time. Every font makes it
// before itself (see the RasterFont constructor): statics end in the reverse order of their
// making, so the stock font lets go of its face before the library goes.
//
// A drawing context makes a font for each setFont and deletes it when it ends; finding the
// installed face and opening it each time would cost far more than the text. So a face stays
// here, with the glyphs rendered from it, while fonts use it and after: up to kKeptFaces
// faces for the whole process, of 20 to 50 KB each at the toolkit's sizes. When all places
// hold faces in use, a new face belongs to its one font and closes with it.
class FreeTypeLibrary
{
public:
    static constexpr int kKeptFaces = 8;

    struct KeptFace
    {
        FaceKey key;
        RasterFontFace* face; // null where no installed face matched
        int users;
        std::uint64_t lastUse;
    };

    FreeTypeLibrary()
    {
        if (FT_Init_FreeType(&library) != 0)
        {
            library = nullptr;
        }
    }
    ~FreeTypeLibrary()
    {
        std::lock_guard<std::mutex> lock(gFreeTypeMutex);
        for (int i = 0; i < keptCount; ++i)
        {
            closeFace(kept[i].face);
        }
        keptCount = 0;
        if (library != nullptr)
        {
            FT_Done_FreeType(library);
        }
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    FT_Library library = nullptr;
    KeptFace kept[kKeptFaces] = {};
    int keptCount = 0;
    std::uint64_t uses = 0;
};

FreeTypeLibrary& freeTypeHolder()
{
    static FreeTypeLibrary holder;
    return holder;
}

FT_Library freeType()
{
    return freeTypeHolder().library;
}

// File and face index of the installed font that fontconfig matches to the request.
bool findFontFile(const FontRequest& request, std::string& path, int& index)
{
    if (!FcInit())
    {
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
    {
        return false;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.faceName));
    // The family is the fallback where the face is missing, as with the system's matching.
    FcPatternAddString(
        pattern, FC_FAMILY,
        reinterpret_cast<const FcChar8*>(request.isDecorative ? "Standard Symbols PS" : "sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.isItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
    {
        return false;
    }
    FcChar8* file = nullptr;
    bool isFound = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (isFound)
    {
        path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
        {
            index = 0;
        }
    }
    FcPatternDestroy(match);
    return isFound;
}

// Finds and opens the installed face for a request, with a glyph store sized from the face's
// bounding box at the requested size.
RasterFontFace* openFace(const FontRequest& request)
{
    std::string path;
    int index = 0;
    FT_Face face = nullptr;
    if (freeType() == nullptr || !findFontFile(request, path, index) ||
        FT_New_Face(freeType(), path.c_str(), index, &face) != 0)
    {
        return nullptr;
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
    {
        FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    }
    const int heightPx = request.heightPx > 0 ? request.heightPx : 12;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(heightPx));
    auto* made = new (std::nothrow) RasterFontFace;
    if (made == nullptr)
    {
        FT_Done_Face(face);
        return nullptr;
    }
    made->face = face;
    made->metrics.ascent = static_cast<std::int32_t>((face->size->metrics.ascender + 63) >> 6);
    made->metrics.descent = static_cast<std::int32_t>((-face->size->metrics.descender + 63) >> 6);
    if (FT_IS_SCALABLE(face))
    {
        // The box in pixels, with room for hinting to move an edge by a pixel or two.
        constexpr std::int32_t kHintingRoom = 4;
        const FT_Long boxWidth = FT_MulFix(face->bbox.xMax - face->bbox.xMin, face->size->metrics.x_scale);
        const FT_Long boxHeight = FT_MulFix(face->bbox.yMax - face->bbox.yMin, face->size->metrics.y_scale);
        made->cellWidth = static_cast<std::int32_t>((boxWidth + 63) >> 6) + kHintingRoom;
        made->cellRows = static_cast<std::int32_t>((boxHeight + 63) >> 6) + kHintingRoom;
        // A face whose box is absurd for its size caches no pixels rather than megabytes.
        constexpr std::int32_t kLargestCell = 128;
        if (made->cellWidth > kLargestCell || made->cellRows > kLargestCell)
        {
            made->cellWidth = 0;
            made->cellRows = 0;
        }
        made->cellPitch = (made->cellWidth + 7) / 8;
        made->store.assign(static_cast<std::size_t>(256) * static_cast<std::size_t>(made->cellPitch) *
                               static_cast<std::size_t>(made->cellRows),
                           0);
    }
    return made;
}

// The face for a font, found on its first use among the kept faces or opened and kept.
// Called with gFreeTypeMutex held.
RasterFontFace* faceOf(RasterFont* font)
{
    if (font == nullptr)
    {
        return nullptr;
    }
    if (font->isLoadAttempted)
    {
        return font->face;
    }
    font->isLoadAttempted = true;
    FreeTypeLibrary& holder = freeTypeHolder();
    const FaceKey key = keyOf(font->request);
    ++holder.uses;
    for (int i = 0; i < holder.keptCount; ++i)
    {
        FreeTypeLibrary::KeptFace& kept = holder.kept[i];
        if (kept.key == key)
        {
            ++kept.users;
            kept.lastUse = holder.uses;
            font->face = kept.face;
            font->isFaceShared = true;
            return font->face;
        }
    }
    RasterFontFace* opened = openFace(font->request);
    // A free place, or else the place of the face left unused longest.
    int place = -1;
    if (holder.keptCount < FreeTypeLibrary::kKeptFaces)
    {
        place = holder.keptCount++;
    }
    else
    {
        for (int i = 0; i < holder.keptCount; ++i)
        {
            if (holder.kept[i].users == 0 &&
                (place < 0 || holder.kept[i].lastUse < holder.kept[place].lastUse))
            {
                place = i;
            }
        }
        if (place >= 0)
        {
            closeFace(holder.kept[place].face);
        }
    }
    font->face = opened;
    if (place >= 0)
    {
        holder.kept[place] = {key, opened, 1, holder.uses};
        font->isFaceShared = true;
    }
    return font->face;
}

FT_UInt glyphIndex(FT_Face face, unsigned char c)
{
    FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0 && face->charmap != nullptr && face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
    {
        // Symbol fonts put their glyphs at 0xF000 plus the 8-bit code.
        index = FT_Get_Char_Index(face, 0xF000u + c);
    }
    return index;
}

// Whether the pixel at col of a rendered row is set: a one-bit bitmap, or, from a face that
// renders grey levels anyway, the darker half.
bool isSetIn(const FT_Bitmap& bits, const unsigned char* line, unsigned col)
{
    return bits.pixel_mode == FT_PIXEL_MODE_MONO ? (line[col / 8] & (0x80 >> (col % 8))) != 0
                                                 : line[col] >= 128;
}

// Loads and renders a glyph into the face's slot; false when FreeType cannot.
bool renderIntoSlot(RasterFontFace* f, unsigned char c)
{
    return FT_Load_Glyph(f->face, glyphIndex(f->face, c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0;
}

// The glyph of an 8-bit character, asked of FreeType the first time and kept with the face.
// Called with gFreeTypeMutex held.
const CachedGlyph& glyphOf(RasterFontFace* f, unsigned char c)
{
    CachedGlyph& g = f->glyphs[c];
    if (g.isFilled)
    {
        return g;
    }
    g.isFilled = true;
    if (FT_Load_Glyph(f->face, glyphIndex(f->face, c), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
    {
        g.isMeasured = true;
        g.measuredAdvance = static_cast<std::int32_t>((f->face->glyph->advance.x + 32) >> 6);
    }
    if (!renderIntoSlot(f, c))
    {
        return g;
    }
    const FT_GlyphSlot slot = f->face->glyph;
    const FT_Bitmap& bits = slot->bitmap;
    g.isRendered = true;
    g.advance = static_cast<std::int32_t>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<std::int32_t>(bits.width);
    g.rows = static_cast<std::int32_t>(bits.rows);
    if (g.width > f->cellWidth || g.rows > f->cellRows)
    {
        return g;
    }
    g.isStored = true;
    std::uint8_t* cell = f->cell(c);
    for (std::int32_t row = 0; row < g.rows; ++row)
    {
        const unsigned char* line = bits.buffer + static_cast<long>(row) * bits.pitch;
        std::uint8_t* stored = cell + static_cast<std::size_t>(row) * f->cellPitch;
        for (std::int32_t col = 0; col < g.width; ++col)
        {
            if (isSetIn(bits, line, static_cast<unsigned>(col)))
            {
                stored[col / 8] |= static_cast<std::uint8_t>(0x80 >> (col % 8));
            }
        }
    }
    return g;
}

} // namespace

RasterFont::RasterFont(const FontRequest& newRequest)
    : RasterObject(ObjectKind::Font)
    , request(newRequest)
{
    // The library outlives every font made after it, the static stock font among them.
    freeType();
}

RasterFont::~RasterFont()
{
    std::lock_guard<std::mutex> lock(gFreeTypeMutex);
    if (!isLoadAttempted)
    {
        return;
    }
    if (!isFaceShared)
    {
        closeFace(face);
        return;
    }
    FreeTypeLibrary& holder = freeTypeHolder();
    const FaceKey key = keyOf(request);
    for (int i = 0; i < holder.keptCount; ++i)
    {
        if (holder.kept[i].key == key)
        {
            --holder.kept[i].users;
            return;
        }
    }
}

std::int32_t measureText(RasterFont* font, const char* text, int length)
{
    std::lock_guard<std::mutex> lock(gFreeTypeMutex);
    RasterFontFace* f = faceOf(font);
    if (f == nullptr || text == nullptr)
    {
        return 0;
    }
    std::int32_t width = 0;
    for (int i = 0; i < length; ++i)
    {
        const CachedGlyph& g = glyphOf(f, static_cast<unsigned char>(text[i]));
        if (g.isMeasured)
        {
            width += g.measuredAdvance;
        }
    }
    return width;
}

TextMetrics fontMetrics(RasterFont* font)
{
    std::lock_guard<std::mutex> lock(gFreeTypeMutex);
    RasterFontFace* f = faceOf(font);
    return f != nullptr ? f->metrics : TextMetrics{0, 0};
}

void renderText(RasterFont* font, const char* text, int length, std::int32_t x, std::int32_t baseline,
                PlotFn plot, void* target)
{
    std::lock_guard<std::mutex> lock(gFreeTypeMutex);
    RasterFontFace* f = faceOf(font);
    if (f == nullptr || text == nullptr)
    {
        return;
    }
    const std::int32_t startX = x;
    for (int i = 0; i < length; ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        const CachedGlyph& g = glyphOf(f, c);
        if (!g.isRendered)
        {
            continue;
        }
        const std::int32_t left = x + g.left;
        const std::int32_t top = baseline - g.top;
        if (g.isStored)
        {
            const std::uint8_t* cell = f->cell(c);
            for (std::int32_t row = 0; row < g.rows; ++row)
            {
                const std::uint8_t* stored = cell + static_cast<std::size_t>(row) * f->cellPitch;
                for (std::int32_t col = 0; col < g.width; ++col)
                {
                    if ((stored[col / 8] & (0x80 >> (col % 8))) != 0)
                    {
                        plot(target, left + col, top + row);
                    }
                }
            }
        }
        else if (renderIntoSlot(f, c))
        {
            const FT_Bitmap& bits = f->face->glyph->bitmap;
            for (unsigned row = 0; row < bits.rows; ++row)
            {
                const unsigned char* line = bits.buffer + static_cast<long>(row) * bits.pitch;
                for (unsigned col = 0; col < bits.width; ++col)
                {
                    if (isSetIn(bits, line, col))
                    {
                        plot(target, left + static_cast<std::int32_t>(col),
                             top + static_cast<std::int32_t>(row));
                    }
                }
            }
        }
        x += g.advance;
    }
    if (font->request.isUnderlined)
    {
        for (std::int32_t px = startX; px < x; ++px)
        {
            plot(target, px, baseline + 1);
        }
    }
}

} // namespace platform::raster
