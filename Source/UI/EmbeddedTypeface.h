#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace marivolute::ui
{
/** A typeface read straight from font file bytes with FreeType, glyph by
    glyph on first use: unhinted outlines in em units, horizontal advances and
    the face's pair kerning, the ascent as the share of ascender over the
    ascender-to-descender span.

    JUCE's own typeface from memory builds the process's list of installed
    fonts the first time it is used (reading the font configuration and every
    font folder), which costs a good part of a second's CPU on the message
    thread and cannot be moved to a worker. Our faces travel inside the
    plug-in and never need that list, so they are made here instead, with the
    same outlines and spacing, so text looks the same pixel for pixel.

    Returns null from create() when the bytes are not a font FreeType reads. */
class EmbeddedTypeface final : public juce::CustomTypeface
{
public:
    static juce::Typeface::Ptr create (const void* data, size_t size);

    ~EmbeddedTypeface() override;

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    struct Face;
    explicit EmbeddedTypeface (std::unique_ptr<Face>);

    std::unique_ptr<Face> face;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedTypeface)
};
} // namespace marivolute::ui
