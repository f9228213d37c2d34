#pragma once

// What text a component paints, and where: a software renderer that notes
// each glyph it draws (its typeface, glyph number and the device-space
// bounds of its outline) while drawing as usual.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace uitest
{
struct DrawnGlyph
{
    int glyph = 0;
    juce::Typeface::Ptr typeface;
    juce::Rectangle<float> bounds;
};

class GlyphRecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecordingContext (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        if (stack->clip != nullptr)
        {
            const auto& font = getFont();
            if (auto typeface = font.getTypefacePtr())
            {
                juce::Path outline;
                typeface->getOutlineForGlyph (glyphNumber, outline);
                const float h = font.getHeight();
                const auto full = stack->transform.getTransformWith (
                    juce::AffineTransform::scale (h * font.getHorizontalScale(), h).followedBy (t));
                const auto b = outline.getBoundsTransformed (full);
                // Only what the clip lets through is drawn.
                if (! b.isEmpty() && stack->clip->getClipBounds().toFloat().intersects (b))
                    glyphs.push_back ({ glyphNumber, typeface, b });
            }
        }
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    std::vector<DrawnGlyph> glyphs;
};

/** Paints the component and its children into a new image and returns the
    glyphs drawn, in drawing order (coordinates local to the component). */
inline std::vector<DrawnGlyph> paintAndRecordGlyphs (juce::Component& component, juce::Image* paintedImage = nullptr)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true, juce::SoftwareImageType());
    std::vector<DrawnGlyph> glyphs;
    {
        GlyphRecordingContext context (image);
        juce::Graphics g (context);
        component.paintEntireComponent (g, false);
        glyphs = std::move (context.glyphs);
    }
    if (paintedImage != nullptr)
        *paintedImage = image;
    return glyphs;
}

/** True when the glyphs, in order, hold the text's glyphs (spaces left out:
    they draw nothing) as one unbroken run in one typeface. */
inline bool glyphsSpell (const std::vector<DrawnGlyph>& glyphs, const juce::String& text)
{
    const auto wanted = text.removeCharacters (" ");
    if (wanted.isEmpty())
        return true;
    for (size_t start = 0; start < glyphs.size(); ++start)
    {
        juce::Array<int> numbers;
        juce::Array<float> offsets;
        glyphs[start].typeface->getGlyphPositions (wanted, numbers, offsets);
        if (numbers.isEmpty() || start + (size_t) numbers.size() > glyphs.size())
            continue;
        bool match = true;
        for (int k = 0; k < numbers.size() && match; ++k)
        {
            const auto& g = glyphs[start + (size_t) k];
            match = g.typeface == glyphs[start].typeface && g.glyph == numbers[k];
        }
        if (match)
            return true;
    }
    return false;
}
} // namespace uitest
