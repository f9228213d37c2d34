// Our FreeType typeface against JUCE's own typeface made from the same font
// bytes: the faces must be interchangeable to the pixel, outline by outline,
// advance by advance and pair by pair, or every text of the interface moves.

#include "UI/EmbeddedTypeface.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using marivolute::ui::EmbeddedTypeface;

namespace
{
// The parameters of the comparison suite: each entry is a BinaryData resource name and becomes its
// own run of the test. A name that BinaryData lacks comes back from resource() as an empty block
// and stops that run at the size assertion.
const char* const embeddedFonts[] = {
    "IBMPlexSansRegular_ttf",          "IBMPlexSansMedium_ttf",         "IBMPlexSansSemiBold_ttf",
    "IBMPlexSansBold_ttf",             "IBMPlexSansCondensedRegular_ttf", "IBMPlexSansCondensedMedium_ttf",
    "IBMPlexSansCondensedSemiBold_ttf", "IBMPlexSansCondensedBold_ttf",  "JetBrainsMonoRegular_ttf",
    "JetBrainsMonoSemiBold_ttf",       "JetBrainsMonoExtraBold_ttf",     "JetBrainsMonoNLThin_ttf",
    "JetBrainsMonoThinItalic_ttf",
};

// Copies the resource into a block of its own, so a test may overwrite the bytes without touching
// BinaryData. An unknown name or a zero size gives an empty block, which callers assert against
// before using it.
juce::MemoryBlock resource (const char* name)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (name, size);
    return data != nullptr && size > 0 ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

/** Printable ASCII and Latin-1, the punctuation and signs the interface
    writes, and a character none of the faces has (its missing-glyph box). */
juce::String sampleCharacters()
{
    juce::String s;
    for (juce::juce_wchar c = 32; c < 127; ++c)
        s += juce::String::charToString (c);
    // Starting at 0xa0 leaves out the control codes 0x80 to 0x9f, as stopping before 127 leaves
    // out DEL.
    for (juce::juce_wchar c = 0xa0; c <= 0xff; ++c)
        s += juce::String::charToString (c);
    for (juce::juce_wchar c : { 0x2013, 0x2014, 0x2026, 0x2022, 0x2191, 0x2193, 0x2192, 0x2212, 0x266f, 0x4e00 })
        s += juce::String::charToString (c);
    return s;
}

juce::Image drawText (const juce::Typeface::Ptr& face, const juce::String& text, float height)
{
    juce::Image image (juce::Image::ARGB, 900, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (face).withHeight (height));
    // The shift of 0.3 starts the text off the pixel grid, so the antialiased edges take part in
    // the comparison. The final false cuts text that is too wide without adding an ellipsis.
    g.drawText (text, image.getBounds().toFloat().translated (0.3f, 0.0f), juce::Justification::centredLeft, false);
    return image;
}

// Needs two images of equal size and format, as drawText makes them: width and pixel stride are
// taken from a alone. Rows are compared one by one because a line may be padded beyond its pixels.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

class EmbeddedTypefaceMatchesJuce : public ::testing::TestWithParam<const char*>
{
};

TEST_P (EmbeddedTypefaceMatchesJuce, SameNameMetricsOutlinesSpacingAndPixels)
{
    const auto bytes = resource (GetParam());
    ASSERT_GT (bytes.getSize(), 0u);
    auto ours = EmbeddedTypeface::create (bytes.getData(), bytes.getSize());
    auto juces = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
    ASSERT_NE (ours, nullptr);
    ASSERT_NE (juces, nullptr);

    EXPECT_EQ (ours->getName(), juces->getName());
    EXPECT_EQ (ours->getStyle(), juces->getStyle());
    EXPECT_EQ (ours->getAscent(), juces->getAscent());
    EXPECT_EQ (ours->getDescent(), juces->getDescent());

    const auto chars = sampleCharacters();
    for (auto c : chars)
    {
        juce::Path a, b;
        // The character code serves as the glyph number. Return values are compared too, so a
        // glyph that one face fails to give must fail in the other.
        EXPECT_EQ (ours->getOutlineForGlyph ((int) c, a), juces->getOutlineForGlyph ((int) c, b)) << (int) c;
        EXPECT_TRUE (a == b) << "outline of U+" << juce::String::toHexString ((int) c);
        EXPECT_EQ (ours->getStringWidth (juce::String::charToString (c)), juces->getStringWidth (juce::String::charToString (c)))
            << (int) c;
    }

    // Whole runs, where pair kerning and the glyph positions add up.
    for (const juce::String text : { juce::String ("AVATAR To Wa Yo LT Ty P. r, f. \"A\" 1/4"), chars,
                                     juce::String (juce::CharPointer_UTF8 ("R\xc3\xa4te \xe2\x80\x94 0.25 Hz \xe2\x80\xa6")) })
    {
        // Advances can match for A and V alone while the kerning of the pair AV differs; only a
        // run shows that.
        EXPECT_EQ (ours->getStringWidth (text), juces->getStringWidth (text));
        juce::Array<int> glyphsA, glyphsB;
        juce::Array<float> xA, xB;
        ours->getGlyphPositions (text, glyphsA, xA);
        juces->getGlyphPositions (text, glyphsB, xB);
        EXPECT_EQ (glyphsA, glyphsB);
        EXPECT_EQ (xA, xB);

        // At most 60 characters are drawn, so from the full sample only the space up to [ reaches
        // the pixel check; the rest is covered by outlines and positions.
        for (float height : { 9.5f, 11.5f, 14.0f, 23.7f })
            EXPECT_TRUE (samePixels (drawText (ours, text.substring (0, 60), height), drawText (juces, text.substring (0, 60), height)))
                << "at height " << height;
    }
}

INSTANTIATE_TEST_SUITE_P (EveryEmbeddedFont, EmbeddedTypefaceMatchesJuce, ::testing::ValuesIn (embeddedFonts));

TEST (EmbeddedTypeface, BytesThatAreNoFontGiveNoFace)
{
    const auto font = resource ("IBMPlexSansRegular_ttf");
    // Without this, a missing resource would let the refusals below pass for the wrong reason.
    ASSERT_GT (font.getSize(), 1000u);

    juce::MemoryBlock noise (4096);
    // The fixed seed gives the same noise on every run.
    juce::Random random (7);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    EXPECT_EQ (EmbeddedTypeface::create (nullptr, 0), nullptr);
    EXPECT_EQ (EmbeddedTypeface::create (font.getData(), 0), nullptr);
    EXPECT_EQ (EmbeddedTypeface::create (font.getData(), 12), nullptr);
    EXPECT_EQ (EmbeddedTypeface::create (noise.getData(), noise.getSize()), nullptr);
}

TEST (EmbeddedTypeface, KeepsItsOwnCopyOfTheBytes)
{
    auto bytes = resource ("JetBrainsMonoRegular_ttf");
    auto face = EmbeddedTypeface::create (bytes.getData(), bytes.getSize());
    ASSERT_NE (face, nullptr);
    // Zeroed before it is freed, since released memory can keep its old contents and a face still
    // pointing there might seem to work.
    bytes.fillWith (0);
    bytes.reset();

    // Glyphs load on first use, long after the caller's buffer is gone.
    juce::Path outline;
    ASSERT_TRUE (face->getOutlineForGlyph ('g', outline));
    EXPECT_FALSE (outline.isEmpty());
    EXPECT_GT (face->getStringWidth ("mono"), 1.0f);
}
} // namespace
