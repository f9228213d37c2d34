#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::Image decode (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}
} // namespace

// The loading screen lifts its wordmark out of the difference of the two
// pictures within x 62 .. 197, y 28 .. 151; anything that differs elsewhere
// would be lost, and a wordmark reaching outside would be cut.
TEST (LoadingPictures, DifferOnlyInTheWordmarkInsideItsArea)
{
    const auto with = decode ("loading_with_wordmark_png");
    const auto without = decode ("loading_without_wordmark_png");
    ASSERT_TRUE (with.isValid());
    ASSERT_TRUE (without.isValid());
    ASSERT_EQ (with.getBounds(), without.getBounds());

    const juce::Rectangle<int> area (62, 28, 198 - 62, 152 - 28);
    int outsideDiffering = 0, insideWordmark = 0;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
        {
            const int d = largestChannelDifference (with.getPixelAt (x, y), without.getPixelAt (x, y));
            if (area.contains (x, y))
                insideWordmark += d > 7 ? 1 : 0;
            else
                outsideDiffering += d > 0 ? 1 : 0;
        }

    EXPECT_EQ (outsideDiffering, 0);
    EXPECT_GT (insideWordmark, 1000); // a legible wordmark, not a few stray pixels
}
