#include "Assets/UserImageDecodes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using marivolute::FrameGrid;
using marivolute::UserImageDecodes;

namespace
{
class UserImageDecodesTest : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;
    UserImageDecodes decodes;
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
        file.replaceWithData (png.getData(), png.getDataSize());
        return file;
    }
};

TEST_F (UserImageDecodesTest, ManyAskersAtOnceShareOneDecode)
{
    const auto file = writePng ("a.png", picture (300, 200, juce::Colours::red));
    std::vector<juce::Image> got (8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back ([&, i] { got[i] = decodes.get (file); });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (decodes.getDecodeCount(), 1);
    for (const auto& image : got)
    {
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image, got[0]) << "one shared image, not copies";
    }
    EXPECT_EQ (got[0].getPixelAt (10, 10), juce::Colours::red);
    ASSERT_TRUE (decodes.find (file).has_value());
    EXPECT_EQ (*decodes.find (file), got[0]);
}

TEST_F (UserImageDecodesTest, AFileReplacedUnderItsPathIsDecodedAgain)
{
    const auto file = writePng ("b.png", picture (40, 40, juce::Colours::red));
    EXPECT_EQ (decodes.get (file).getPixelAt (0, 0), juce::Colours::red);

    writePng ("b.png", picture (41, 40, juce::Colours::blue));
    file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (5));
    EXPECT_FALSE (decodes.find (file).has_value()) << "a new stamp is not decoded yet";
    const auto again = decodes.get (file);
    EXPECT_EQ (again.getWidth(), 41);
    EXPECT_EQ (again.getPixelAt (0, 0), juce::Colours::blue);
    EXPECT_EQ (decodes.getDecodeCount(), 2);
    EXPECT_EQ (decodes.getAnswerCount(), 1u) << "the old contents' answer is dropped, not kept beside the new one";
}

TEST_F (UserImageDecodesTest, BadFilesAnswerWithNothing)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture (64, 64, juce::Colours::green), png);

    const juce::File missing = dir.getChildFile ("missing.png");
    const auto truncated = dir.getChildFile ("cut.png");
    truncated.replaceWithData (png.getData(), png.getDataSize() / 2);
    const auto foreign = dir.getChildFile ("text.png");
    foreign.replaceWithText ("not a picture at all");
    const auto empty = dir.getChildFile ("empty.png");
    empty.create();

    for (const auto& file : { missing, truncated, foreign, empty })
    {
        EXPECT_FALSE (decodes.get (file).isValid()) << file.getFileName();
        const auto known = decodes.find (file);
        ASSERT_TRUE (known.has_value()) << file.getFileName() << ": answered, never waited on again";
        EXPECT_FALSE (known->isValid()) << file.getFileName();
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

    const auto compact = decodes.get (file, gridFor, 40);
    ASSERT_EQ (marivolute::compactFrameSide (compact), 40);
    const auto expected = marivolute::makeCompactFrameSheet (decodes.get (file), grid, 40);
    ASSERT_TRUE (expected.isValid());
    ASSERT_EQ (compact.getBounds(), expected.getBounds());
    for (int y = 0; y < compact.getHeight(); ++y)
        for (int x = 0; x < compact.getWidth(); ++x)
            ASSERT_EQ (compact.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y;

    // Frames no larger than the side, or a picture without the grid: whole.
    EXPECT_EQ (decodes.get (file, gridFor, 100).getWidth(), 200);
    EXPECT_EQ (marivolute::compactFrameSide (decodes.get (file, gridFor, 100)), 0);
    const auto other = writePng ("other.png", picture (90, 30, juce::Colours::white));
    EXPECT_EQ (decodes.get (other, gridFor, 40).getWidth(), 90);
}
// The knobs only grow: a larger side replaces the smaller compact sheets,
// while the whole picture (asked by stills) stays.
TEST_F (UserImageDecodesTest, ALargerSideDropsTheSmallerSheets)
{
    const FrameGrid grid { 2, 4, 100, 100, 0, 0, 100 };
    const auto file = writePng ("grow.png", picture (200, 200, juce::Colours::orange));
    auto gridFor = [&] (int, int) { return std::optional<FrameGrid> (grid); };

    ASSERT_TRUE (decodes.get (file).isValid());
    EXPECT_EQ (marivolute::compactFrameSide (decodes.get (file, gridFor, 30)), 30);
    EXPECT_EQ (marivolute::compactFrameSide (decodes.get (file, gridFor, 50)), 50);
    EXPECT_EQ (decodes.getAnswerCount(), 2u);
    EXPECT_FALSE (decodes.find (file, 30).has_value());
    EXPECT_TRUE (decodes.find (file, 50).has_value());
    EXPECT_TRUE (decodes.find (file, 0).has_value());
    EXPECT_EQ (decodes.getDecodeCount(), 3);
}
} // namespace
