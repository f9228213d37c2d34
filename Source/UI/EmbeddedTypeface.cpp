#include "EmbeddedTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <limits>
#include <memory>
#include <mutex>

namespace marivolute::ui
{
/** One FreeType library per face: FreeType allows a library to be used by
    one thread at a time, and faces are made and read from any thread. */
struct EmbeddedTypeface::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    juce::MemoryBlock bytes; // FreeType reads the file from here for the face's life
    std::mutex lock;

    ~Face()
    {
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    bool open (const void* data, size_t size)
    {
        if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<FT_Long>::max())
            return false;

        bytes.replaceAll (data, size);

        if (FT_Init_FreeType (&library) != 0)
        {
            library = nullptr;
            return false;
        }

        if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (bytes.getData()), (FT_Long) bytes.getSize(), 0, &face) != 0)
        {
            face = nullptr;
            return false;
        }

        // Unicode where the file has it, else whatever map comes first.
        if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
            FT_Set_Charmap (face, face->charmaps[0]);

        return face->ascender - face->descender > 0;
    }

    /** Font units to em units: the ascender-to-descender span is one. */
    float unitScale() const { return 1.0f / (float) (face->ascender - face->descender); }
};

namespace
{
int curveTag (char tag) { return FT_CURVE_TAG (tag); }

/** The glyph's outline as a path, y pointing down. Quadratic runs are split
    at the midpoints between consecutive off-curve points, as TrueType
    implies. False for an outline whose cubic segments are malformed. */
bool outlineToPath (const FT_Outline& outline, float scale, juce::Path& path)
{
    const auto point = [&outline, scale] (int i) {
        return juce::Point<float> (scale * (float) outline.points[i].x, -scale * (float) outline.points[i].y);
    };
    const auto tag = [&outline] (int i) { return curveTag (outline.tags[i]); };
    const auto midpoint = [] (juce::Point<float> a, juce::Point<float> b) {
        return juce::Point<float> ((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    };

    int first = 0;

    for (int contour = 0; contour < outline.n_contours; ++contour)
    {
        const int last = outline.contours[contour];

        // A contour that opens off the curve starts at its last point when
        // that one is on the curve, else halfway between the two.
        if (tag (first) == FT_CURVE_TAG_CONIC)
        {
            const auto end = point (last);
            const auto start = tag (last) == FT_CURVE_TAG_ON ? end : midpoint (point (first), end);
            path.startNewSubPath (start);
        }
        else
        {
            path.startNewSubPath (point (first));
        }

        for (int i = first; i <= last; ++i)
        {
            const int kind = tag (i);

            if (kind == FT_CURVE_TAG_ON)
            {
                if (i != first)
                    path.lineTo (point (i));
            }
            else if (kind == FT_CURVE_TAG_CONIC)
            {
                const auto control = point (i);
                const int next = i == last ? first : i + 1;
                auto end = point (next);

                if (tag (next) == FT_CURVE_TAG_CONIC)
                    end = midpoint (control, end);
                else
                    ++i; // the next point ends this curve and is used up

                path.quadraticTo (control, end);
            }
            else // cubic: two control points, then a point on the curve
            {
                const int control2 = i + 1;
                const int end = i == last - 1 ? first : i + 2;

                if (i >= last || tag (control2) != FT_CURVE_TAG_CUBIC || tag (end) != FT_CURVE_TAG_ON)
                    return false;

                path.cubicTo (point (i), point (control2), point (end));
                i += 2;
            }
        }

        path.closeSubPath();
        first = last + 1;
    }

    return true;
}
} // namespace

juce::Typeface::Ptr EmbeddedTypeface::create (const void* data, size_t size)
{
    auto face = std::make_unique<Face>();

    if (! face->open (data, size))
        return nullptr;

    return juce::Typeface::Ptr (new EmbeddedTypeface (std::move (face)));
}

EmbeddedTypeface::EmbeddedTypeface (std::unique_ptr<Face> f) : face (std::move (f))
{
    const auto* ft = face->face;
    setCharacteristics (juce::String (juce::CharPointer_UTF8 (ft->family_name != nullptr ? ft->family_name : "")),
                        juce::String (juce::CharPointer_UTF8 (ft->style_name != nullptr ? ft->style_name : "")),
                        (float) ft->ascender / (float) (ft->ascender - ft->descender), L' ');
}

EmbeddedTypeface::~EmbeddedTypeface() = default;

bool EmbeddedTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    const std::lock_guard<std::mutex> hold (face->lock);
    auto* ft = face->face;
    const auto glyphIndex = FT_Get_Char_Index (ft, (FT_ULong) character);

    if (FT_Load_Glyph (ft, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
        || ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    const float scale = face->unitScale();
    juce::Path shape;

    if (! outlineToPath (ft->glyph->outline, scale, shape))
        return false;

    addGlyph (character, shape, (float) ft->glyph->metrics.horiAdvance * scale);

    if (FT_HAS_KERNING (ft))
    {
        // Kerning against every character the face maps, in em units.
        const auto span = (float) (ft->ascender - ft->descender);
        FT_UInt rightGlyph = 0;

        for (auto right = FT_Get_First_Char (ft, &rightGlyph); rightGlyph != 0; right = FT_Get_Next_Char (ft, right, &rightGlyph))
        {
            FT_Vector kerning {};

            if (FT_Get_Kerning (ft, glyphIndex, rightGlyph, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                addKerningPair (character, (juce::juce_wchar) right, (float) kerning.x / span);
        }
    }

    return true;
}
} // namespace marivolute::ui
