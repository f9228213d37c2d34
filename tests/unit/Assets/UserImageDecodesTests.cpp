/*
 * Checks how decodeUserPicture treats PNG files on disk: unreadable ones give an invalid image,
 * and a sheet whose size matches a grid comes back with its frames reduced to the side asked for.
 * The tests write their files into a temporary folder, then read them back through the decoder.
 * For a reduced sheet the reference is the same file decoded whole and passed through
 * makeCompactFrameSheet, so both routes must agree pixel for pixel.
 */
#include "Assets/UserImageDecodes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using marivolute::FrameGrid;
using marivolute::decodeUserPicture;

namespace
{
class UserImageDecodesTest : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("user-decodes");

    void SetUp() override { dir.createDirectory(); }

    static juce::Image picture (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        image.clear (image.getBounds(), colour);
        return image;
    }

    juce::File writePng (const juce::String& name, const juce::Image& image)
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        auto file = dir.getChildFile (name);
        // Overwrites whatever a file of that name held, so a repeated run starts from the same
        // bytes.
        file.replaceWithData (png.getData(), png.getDataSize());
        return file;
    }
};

TEST_F (UserImageDecodesTest, BadFilesAnswerWithNothing)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture (64, 64, juce::Colours::green), png);

    const juce::File missing = dir.getChildFile ("missing.png");
    const auto truncated = dir.getChildFile ("cut.png");
    // Half the bytes still begin with a valid PNG signature, so this file fails later in decoding
    // than the text file does.
    truncated.replaceWithData (png.getData(), png.getDataSize() / 2);
    const auto foreign = dir.getChildFile ("text.png");
    foreign.replaceWithText ("not a picture at all");
    const auto empty = dir.getChildFile ("empty.png");
    empty.create();

    // Accepts whatever size it is given, so an invalid result must come from the file and not from
    // a refused grid.
    auto gridFor = [] (int, int) { return std::optional<FrameGrid> (FrameGrid { 2, 4, 32, 32, 0, 0, 32 }); };
    for (const auto& file : { missing, truncated, foreign, empty, dir })
    {
        EXPECT_FALSE (decodeUserPicture (file).isValid()) << file.getFileName();
        EXPECT_FALSE (decodeUserPicture (file, gridFor, 16).isValid()) << file.getFileName() << " as a sheet";
    }
}

TEST_F (UserImageDecodesTest, SheetsAreKeptWithTheirFramesAtTheSideAsked)
{
    // Four 100 x 100 frames in a 2 x 2 grid, each its own colour.
    const FrameGrid grid { 2, 4, 100, 100, 0, 0, 100 };
    auto sheet = picture (200, 200, juce::Colours::red);
    sheet.clear ({ 100, 0, 100, 100 }, juce::Colours::green);
    sheet.clear ({ 0, 100, 100, 100 }, juce::Colours::blue);
    const auto file = writePng ("sheet.png", sheet);
    auto gridFor = [&] (int w, int h) -> std::optional<FrameGrid>
    { return w == 200 && h == 200 ? std::optional<FrameGrid> (grid) : std::nullopt; };

    const auto compact = decodeUserPicture (file, gridFor, 40);
    ASSERT_EQ (marivolute::compactFrameSide (compact), 40);
    const auto expected = marivolute::makeCompactFrameSheet (decodeUserPicture (file), grid, 40);
    ASSERT_TRUE (expected.isValid());
    // Equal bounds are asserted first because the loop below reads both images at the same
    // coordinates.
    ASSERT_EQ (compact.getBounds(), expected.getBounds());
    for (int y = 0; y < compact.getHeight(); ++y)
        for (int x = 0; x < compact.getWidth(); ++x)
            ASSERT_EQ (compact.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y;

    // Frames no larger than the side, or a picture without the grid: whole.
    EXPECT_EQ (decodeUserPicture (file, gridFor, 100).getWidth(), 200);
    // A side of 0 marks an image that is not a compact sheet: frames of 100 need no reduction to
    // 100.
    EXPECT_EQ (marivolute::compactFrameSide (decodeUserPicture (file, gridFor, 100)), 0);
    const auto other = writePng ("other.png", picture (90, 30, juce::Colours::white));
    EXPECT_EQ (decodeUserPicture (other, gridFor, 40).getWidth(), 90);
}
} // namespace
