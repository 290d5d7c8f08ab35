/*
 * Wraps one FreeType library handle and one face at a fixed pixel size behind an opaque Impl, so
 * the header needs no FreeType includes. The constructor opens both or throws, and the destructor
 * releases them. measure and render walk the same steps: UTF-8 decode, glyph lookup, kerning with
 * the previous glyph, then advance. Only render draws bitmaps and adds tracking after the last
 * glyph as well. FreeType distances are 26.6 fixed point, hence every division by 64.
 */
#include "tools/artwork/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>
#include <vector>

namespace artwork
{

struct Font::Impl
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace
{

// The code points of a UTF-8 string; a malformed byte stands for itself.
std::vector<unsigned long> decodeUtf8(const std::string& s)
{
    std::vector<unsigned long> out;
    for (std::size_t i = 0; i < s.size();)
    {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the count of continuation bytes: 0xF0 and up take 3, 0xE0 take 2,
        // 0xC0 take 1. ASCII and stray continuation bytes take 0 and are emitted as their own
        // value.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For example, C2 B7
        // gives (0xC2 & 0x1F) << 6 | (0xB7 & 0x3F) = 0xB7.
        unsigned long cp = extra == 0 ? c : c & (0x3F >> extra);
        // A sequence cut off by the end of the string falls back to its lead byte alone.
        // Continuation bytes are not checked beyond taking their low six bits.
        if (extra > 0 && i + extra >= s.size())
        {
            extra = 0;
            cp = c;
        }
        for (int k = 1; k <= extra; ++k)
        {
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// Light hinting adjusts outlines vertically only.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;

} // namespace

Font::Font(const std::string& path, int sizePx)
    : impl(new Impl)
{
    // An exception leaves the constructor before the destructor could run, so the partly built
    // Impl is torn down here. The face is opened only after the library succeeded.
    if (FT_Init_FreeType(&impl->library) != 0 ||
        FT_New_Face(impl->library, path.c_str(), 0, &impl->face) != 0)
    {
        if (impl->library != nullptr)
        {
            FT_Done_FreeType(impl->library);
        }
        delete impl;
        throw std::runtime_error("cannot load the font " + path);
    }
    // A width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(sizePx));
}

Font::~Font()
{
    // The face belongs to the library, so it goes first.
    FT_Done_Face(impl->face);
    FT_Done_FreeType(impl->library);
    delete impl;
}

double Font::measure(const std::string& s, double tracking) const
{
    double width = 0.0;
    FT_UInt previous = 0;
    const std::vector<unsigned long> codes = decodeUtf8(s);
    for (std::size_t i = 0; i < codes.size(); ++i)
    {
        const FT_UInt glyph = FT_Get_Char_Index(impl->face, codes[i]);
        // A glyph that fails to load adds neither advance nor kerning, and it does not become the
        // previous glyph.
        if (FT_Load_Glyph(impl->face, glyph, kLoadFlags) != 0)
        {
            continue;
        }
        if (previous != 0 && FT_HAS_KERNING(impl->face))
        {
            FT_Vector kern{0, 0};
            FT_Get_Kerning(impl->face, previous, glyph, FT_KERNING_DEFAULT, &kern);
            width += kern.x / 64.0;
        }
        width += impl->face->glyph->advance.x / 64.0;
        // Tracking goes only between characters: "AB" with tracking 1 measures as the advance of
        // A, plus 1, plus the advance of B.
        if (i + 1 < codes.size())
        {
            width += tracking;
        }
        previous = glyph;
    }
    return width;
}

void Font::render(double x, int baseline, const std::string& s, double tracking,
                  const std::function<void(int, int, double)>& draw) const
{
    // An empty callback draws nothing.
    if (!draw)
    {
        return;
    }
    double pen = x;
    FT_UInt previous = 0;
    for (const unsigned long code : decodeUtf8(s))
    {
        const FT_UInt glyph = FT_Get_Char_Index(impl->face, code);
        // FT_LOAD_RENDER leaves an 8-bit anti-aliased bitmap in the glyph slot.
        if (FT_Load_Glyph(impl->face, glyph, kLoadFlags | FT_LOAD_RENDER) != 0)
        {
            continue;
        }
        if (previous != 0 && FT_HAS_KERNING(impl->face))
        {
            FT_Vector kern{0, 0};
            FT_Get_Kerning(impl->face, previous, glyph, FT_KERNING_DEFAULT, &kern);
            pen += kern.x / 64.0;
        }
        const FT_GlyphSlot slot = impl->face->glyph;
        const FT_Bitmap& bits = slot->bitmap;
        // Glyphs sit on whole pixels, where the hinting put their stems.
        const int left = static_cast<int>(std::floor(pen + 0.5)) + slot->bitmap_left;
        // bitmap_top is the height of the top row above the baseline and y grows downward.
        // Baseline 35 with bitmap_top 22 starts the glyph at row 13.
        const int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bits.rows; ++row)
        {
            // pitch is the byte length of a row, which can exceed the bitmap's width.
            const unsigned char* line = bits.buffer + static_cast<long>(row) * bits.pitch;
            for (unsigned col = 0; col < bits.width; ++col)
            {
                if (line[col] != 0)
                {
                    // Coverage is the byte scaled to 0 to 1, so 255 gives full ink.
                    draw(left + static_cast<int>(col), top + static_cast<int>(row), line[col] / 255.0);
                }
            }
        }
        // The pen keeps its fractional part, so rounding happens only when each glyph is placed.
        pen += slot->advance.x / 64.0 + tracking;
        previous = glyph;
    }
}

} // namespace artwork
