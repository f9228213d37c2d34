/*
 * These tests pin what validateCustomPng answers for a picture file: whether it passes, the exact
 * message, the measured size and the frame geometry its role implies. The fixture writes generated
 * bytes to a file, and the test hands that file over with a role and the width and height a
 * background has to match. Where several rules could refuse one file, the message compared shows
 * which rule answered first. The last test needs no files: it checks how applyFactoryArtIndex
 * stores an index in the field that belongs to a role.
 */
#include "Engines/AssetSets.h"
#include "Assets/PngCheck.h"
#include "ImageFixtures.h"
#include "PictureFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace marivolute;

namespace
{
// GoogleTest builds a new fixture object for each test, so file names may repeat between tests
// without one test using another's folders object.
class PngCheck : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;

    // Tables that reuse one name, such as huge.png, depend on the new bytes replacing the previous
    // case's, so each file has to be validated before the next put under that name.
    juce::File put (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        return imagefixtures::write (folders.home().getChildFile (name), bytes);
    }

    /** Signature and IHDR of a PNG declaring w x h, then body bytes. */
    static juce::MemoryBlock headerOnly (juce::uint32 w, juce::uint32 h, const juce::MemoryBlock& body = {})
    {
        // The first 33 bytes of a PNG are its 8-byte signature and the 25-byte IHDR chunk (length
        // 4, type 4, data 13, CRC 4). Cutting there drops the pixel data of the 1 x 1 source,
        // leaving only the declared size and whatever body the caller appends.
        auto head = imagefixtures::withPngSize (imagefixtures::png (1, 1), w, h);
        head.setSize (33);
        head.append (body.getData(), body.getSize());
        return head;
    }
};

const char* const rateSheetMessage =
    "Rate NQ PNG must be 3132 x 3132: 100 frames, 300 px frame width, 300 px frame height, 12 px padding.";
} // namespace

TEST_F (PngCheck, ExactSheetSizesPassWithTheRoleGeometry)
{
    // One number serves for width and height because these sheets and their frames are square. The
    // size follows from the grid: 100 frames are 10 x 10, so 12 + 10 * (300 + 12) = 3132 and 12 +
    // 10 * (150 + 12) = 1632, while 25 unpadded frames are 5 x 5, so 5 * 512 = 2560.
    struct Case { const char* role; int size, frames, frame, padding; };
    const Case cases[] = {
        { "rate_knob_off", 3132, 100, 300, 12 },
        { "width_knob", 3132, 100, 300, 12 },
        { "mix_knob", 1632, 100, 150, 12 },
        { "hq_switch_on", 2560, 25, 512, 0 },
    };
    for (const auto& c : cases)
    {
        const auto file = put (juce::String (c.role) + ".png", imagefixtures::png (c.size, c.size));
        const auto r = validateCustomPng (c.role, file, 1400, 725);
        ASSERT_TRUE (r.ok) << c.role << ": " << r.message;
        EXPECT_EQ (r.message, "");
        EXPECT_EQ (r.width, c.size);
        EXPECT_EQ (r.height, c.size);
        EXPECT_EQ (r.frames, c.frames) << c.role;
        EXPECT_EQ (r.frame_width, c.frame) << c.role;
        EXPECT_EQ (r.frame_height, c.frame) << c.role;
        EXPECT_EQ (r.padding, c.padding) << c.role;
    }

    // A thumbnail is a single picture, not a sheet, so it passes with its frame geometry left at
    // zero.
    const auto thumb = validateCustomPng ("engine_thumbnail", put ("t.png", imagefixtures::png (512, 512)), 1400, 725);
    ASSERT_TRUE (thumb.ok);
    EXPECT_EQ (thumb.frames, 0);
    EXPECT_EQ (thumb.frame_width, 0);
    EXPECT_EQ (thumb.padding, 0);
}

TEST_F (PngCheck, FileSizeLimitHoldsAtItsBoundary)
{
    // Bytes after IEND are ignored by the decoder, so padding makes a valid
    // PNG of any size.
    auto bytes = imagefixtures::png (40, 30);
    // Works on a copy, so both calls start from the same picture. The total must be at least the
    // picture's own size, since a smaller one would cut it; the added bytes are zeroed.
    const auto padTo = [&bytes] (juce::int64 total) {
        juce::MemoryBlock padded (bytes);
        padded.setSize ((size_t) total, true);
        return padded;
    };

    const auto atLimit = put ("limit.png", padTo (maxUserAssetPngBytes));
    // The literal, 24 * 1024 * 1024, pins the constant itself: changing maxUserAssetPngBytes fails
    // here even though the files are sized from it.
    ASSERT_EQ (atLimit.getSize(), 25165824);
    EXPECT_TRUE (validateCustomPng ("library_asset", atLimit, 1400, 725).ok);

    // The same picture with one more byte, so only the file size can be the reason it is refused.
    const auto overLimit = put ("over.png", padTo (maxUserAssetPngBytes + 1));
    EXPECT_EQ (validateCustomPng ("library_asset", overLimit, 1400, 725).message,
               "PNG is too large for a real-time plugin asset.");

    // An empty file gets its own message, not the one for bytes that cannot be decoded.
    const auto empty = put ("x.png", {});
    EXPECT_EQ (validateCustomPng ("library_asset", empty, 1400, 725).message, "That file is empty: it holds no picture.");
}

TEST_F (PngCheck, ExtensionAndDecodeMessages)
{
    // The extension is matched without regard to case.
    const auto upper = put ("art.PNG", imagefixtures::png (8, 8));
    EXPECT_TRUE (validateCustomPng ("library_asset", upper, 0, 0).ok);

    const auto text = put ("art.png", juce::MemoryBlock ("not an image at all", 19));
    EXPECT_EQ (validateCustomPng ("library_asset", text, 0, 0).message, "PNG could not be decoded.");

    const auto failed = failedPngCheck ("Nope.");
    EXPECT_FALSE (failed.ok);
    EXPECT_EQ (failed.message, "Nope.");
    EXPECT_EQ (failed.width + failed.height + failed.frames + failed.frame_width + failed.frame_height + failed.padding, 0);
}

TEST_F (PngCheck, TheBytesDecideTheFormatUnderAPngName)
{
    // A JPEG under a PNG name passes (the store converts it); a GIF is named
    // as what it is, before any size rule could measure it.
    struct Case { const char* role; juce::MemoryBlock bytes; const char* message; };
    // The message doubles as the expected verdict: an empty one means the file must pass. A 1 x 1
    // GIF also breaks the 200 x 400 rule of slider_thumb, so that row shows the format is judged
    // before the size.
    const Case cases[] = {
        { "engine_thumbnail", imagefixtures::jpeg (64, 64), "" },
        { "slider_thumb", imagefixtures::libjpeg (200, 400, { true }), "" },
        { "engine_thumbnail", imagefixtures::gif1x1(), "Custom assets must be PNG or JPEG files. This file holds a GIF image." },
        { "slider_thumb", imagefixtures::gif1x1(), "Custom assets must be PNG or JPEG files. This file holds a GIF image." },
    };
    for (const auto& c : cases)
    {
        const auto r = validateCustomPng (c.role, put ("art.png", c.bytes), 1400, 725);
        EXPECT_EQ (r.message, c.message) << c.role;
        EXPECT_EQ (r.ok, juce::String (c.message).isEmpty()) << c.role;
    }

    // The name is still the first gate: a picture under a name no chooser
    // offers is refused, and told what to do; .png, .jpg and .jpeg all pass.
    EXPECT_EQ (validateCustomPng ("library_asset", put ("art.gif", imagefixtures::png (8, 8)), 0, 0).message,
               "This file holds a PNG image named .gif: rename it to .png.");
    for (const char* name : { "art.jpg", "art.JPEG", "art.png" })
        EXPECT_TRUE (validateCustomPng ("engine_thumbnail", put (name, imagefixtures::jpeg (64, 64)), 1400, 725).ok) << name;
}

TEST_F (PngCheck, AJpegIsMeasuredUpright)
{
    // Stored 400 x 200 and tagged as turned a quarter: upright it is the
    // 200 x 400 a slider thumb takes, and only upright is it a thumbnail of
    // the right size for the role either way round.
    imagefixtures::JpegRecipe recipe;
    recipe.width = 400;
    recipe.height = 200;
    const auto turned = picturefixtures::withExifOrientation (imagefixtures::encodeJpeg (recipe), 6);
    const auto upright = validateCustomPng ("slider_thumb", put ("thumb.png", turned), 1400, 725);
    EXPECT_TRUE (upright.ok) << upright.message;
    EXPECT_EQ (upright.width, 200);
    EXPECT_EQ (upright.height, 400);

    // The same recipe without the tag stays 400 x 200 and is refused, so the tag alone made the
    // first file fit.
    const auto asStored = imagefixtures::encodeJpeg (recipe);
    EXPECT_EQ (validateCustomPng ("slider_thumb", put ("flat.png", asStored), 1400, 725).message,
               "Slider thumb PNG must be 200 x 400.");
}

TEST_F (PngCheck, WrongSizeGivesTheRoleMessage)
{
    const auto big = put ("big.png", imagefixtures::png (3000, 3000));
    const auto wide = put ("wide.png", imagefixtures::png (300, 200));
    const auto panel = put ("panel.png", imagefixtures::png (1400, 725));

    // The last two numbers before the message are the size a background must have; the knob and
    // switch rows are held to their fixed sheet sizes. The panel is 1400 x 725, so asking for 1400
    // x 726 misses by one row, and the same file passes below when 725 is asked for.
    struct Case { const char* role; juce::File file; int cw, ch; const char* message; };
    const Case cases[] = {
        { "mix_knob", big, 1400, 725,
          "Mix knob PNG must be 1632 x 1632: 100 frames, 150 px frame width, 150 px frame height, 12 px padding." },
        { "rate_knob_off", big, 1400, 725, rateSheetMessage },
        { "depth_knob_on", wide, 1400, 725,
          "Depth HQ PNG must be 3132 x 3132: 100 frames, 300 px frame width, 300 px frame height, 12 px padding." },
        { "hq_switch", wide, 1400, 725,
          "Switch pair PNG must be 2560 x 2560: 25 frames, 512 px frame width, 512 px frame height." },
        { "background_on", panel, 1400, 726, "Background PNG must be exactly 1400 x 726 for the selected body profile." },
    };
    for (const auto& c : cases)
    {
        const auto r = validateCustomPng (c.role, c.file, c.cw, c.ch);
        EXPECT_FALSE (r.ok) << c.role;
        EXPECT_EQ (r.message, c.message) << c.role;
    }
    EXPECT_TRUE (validateCustomPng ("background_off", panel, 1400, 725).ok);
    // A library asset has no required dimensions, so the 300 x 200 picture that failed as a knob
    // and as a switch passes here.
    EXPECT_TRUE (validateCustomPng ("library_asset", wide, 1400, 725).ok);
}

TEST_F (PngCheck, HugeDeclaredSizesAreRefusedFromTheHeader)
{
    // Each file is a few dozen bytes whose header claims far more pixels
    // than memory holds; the body is garbage, so a message other than the
    // decode message shows the header alone decided.
    const juce::MemoryBlock garbage ("IDAT-less garbage body", 22);
    struct Case { const char* role; juce::uint32 w, h; const char* message; };
    // The rows also fix the order of the rules. Roles with an exact size answer with their own
    // message even at 60000 x 60000, and a thumbnail must be square before its size counts: 40000
    // x 30 gets the square message, 40000 x 40000 the size one. 8193 x 1 holds few pixels, so it
    // is refused for its long side. The product of two 0x7fffffff sides does not fit in 32 bits.
    const Case cases[] = {
        { "library_asset", 50000, 50000, "PNG is too large for a real-time plugin asset." },
        { "library_asset", 8193, 1, "PNG is too large for a real-time plugin asset." },
        { "library_asset", 0, 4, "PNG holds no pixels: it declares 0 x 4." },
        { "engine_thumbnail", 0, 0, "PNG holds no pixels: it declares 0 x 0." },
        { "library_asset", 0x7fffffff, 0x7fffffff, "PNG is too large for a real-time plugin asset." },
        { "engine_thumbnail", 40000, 40000, "PNG is too large for a real-time plugin asset." },
        { "engine_thumbnail", 40000, 30, "Engine thumbnail must be square." },
        { "rate_knob_off", 60000, 60000, rateSheetMessage },
        { "slider_thumb", 200, 40000, "Slider thumb PNG must be 200 x 400." },
        { "background_on", 30000, 20000, "Background PNG must be exactly 1400 x 725 for the selected body profile." },
    };
    for (const auto& c : cases)
    {
        const auto file = put ("huge.png", headerOnly (c.w, c.h, garbage));
        const auto r = validateCustomPng (c.role, file, 1400, 725);
        EXPECT_FALSE (r.ok);
        EXPECT_EQ (r.message, c.message) << c.role << " " << (juce::int64) c.w << " x " << (juce::int64) c.h;
    }
}

TEST_F (PngCheck, AFittingHeaderOverATinyBodyFailsToDecode)
{
    for (const char* role : { "rate_knob_off", "library_asset" })
    {
        // 3132 x 3132 satisfies the rate knob's size rule and the library's limit, so the header
        // raises no objection and the absent pixel data has to be what fails.
        const auto tiny = put ("tiny.png", headerOnly (3132, 3132));
        EXPECT_EQ (validateCustomPng (role, tiny, 1400, 725).message, "PNG could not be decoded.") << role;
    }

    // Twenty bytes end inside IHDR, right after the width (8 signature, 4 length, 4 type, 4
    // width), so the height cannot be read. The block copies the bytes before the temporary
    // picture is destroyed.
    const auto cut = put ("cut.png", juce::MemoryBlock (imagefixtures::png (4, 4).getData(), 20));
    EXPECT_EQ (validateCustomPng ("library_asset", cut, 0, 0).message, "PNG could not be decoded.");
}

TEST (FactoryArtIndex, EachRoleWritesItsFieldWithinItsRange)
{
    using V = CustomEngineVisual;
    // The member pointer names the field a role must write, so one loop can check different
    // fields. Several roles share a field: both background roles and engine_thumbnail write
    // background_set.
    struct Case { const char* role; int index; int V::* field; int stored; };
    // Indices outside a field's range are clamped to its nearest end: 40 becomes 23 for a depth
    // knob, -3 becomes 0, and 9 becomes 5 for the mix knob but 4 for the slider thumb.
    const Case cases[] = {
        { "rate_knob", 9, &V::rate_knob_sprite, 9 },
        { "depth_knob_on", 40, &V::depth_knob_sprite, 23 },
        { "offset_knob_off", -3, &V::offset_knob_sprite, 0 },
        { "width_knob", 23, &V::width_knob_sprite, 23 },
        { "mix_knob", 9, &V::mix_knob_sprite, 5 },
        { "slider_thumb", 9, &V::slider_thumb_sprite, 4 },
        { "background_on", 9, &V::background_set, 5 },
        { "background", 2, &V::background_set, 2 },
        { "engine_thumbnail", 4, &V::background_set, 4 },
    };
    for (const auto& c : cases)
    {
        V visual;
        // No row expects 1, so a field that was never written cannot pass by chance.
        visual.*c.field = 1;
        EngineAssetRef ref;
        ref.role = c.role;
        ref.index = c.index;
        applyFactoryArtIndex (visual, ref);
        EXPECT_EQ (visual.*c.field, c.stored) << c.role;
    }

    // Roles with no factory art index must leave the visual as it was built, and looking up their
    // field gives a null member pointer, which has to be tested before it is used.
    for (const char* role : { "hq_switch_on", "library_asset", "" })
    {
        const V before;
        V visual;
        EngineAssetRef ref;
        ref.role = role;
        ref.index = 3;
        applyFactoryArtIndex (visual, ref);
        EXPECT_EQ (visual.rate_knob_sprite, before.rate_knob_sprite) << role;
        EXPECT_EQ (visual.mix_knob_sprite, before.mix_knob_sprite) << role;
        EXPECT_EQ (visual.slider_thumb_sprite, before.slider_thumb_sprite) << role;
        EXPECT_EQ (visual.background_set, before.background_set) << role;
        EXPECT_EQ (factoryArtIndexField (role).field, nullptr) << role;
    }
}
