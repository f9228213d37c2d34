// The standalone application's audio settings. JUCE's wrapper draws them
// with the default look-and-feel, which the editor of a standalone instance
// provides: with no audio device the settings say so, and a silent input
// meter reads empty.

#include "Editor/PluginEditor.h"
#include "Processor/PluginProcessor.h"
#include "TestSupport.h"
#include "UI/SkinFixture.h"
#include "UI/StandaloneLookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
/** A device type that finds nothing, as on a machine without sound hardware. */
struct NoDevices : juce::AudioIODeviceType
{
    // OneDevice inherits this name, which is why both tests select the type as "Nothing".
    NoDevices() : juce::AudioIODeviceType ("Nothing") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return {}; }
    int getDefaultDeviceIndex (bool) const override { return -1; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    // Separate inputs and outputs make the selector build one box for each direction, which is
    // where the two boxes expected below come from.
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return nullptr; }
};

/** One device, never opened: the boxes list it. */
struct OneDevice : NoDevices
{
    // The flag that tells inputs from outputs is ignored, so the same name is listed on both
    // sides.
    juce::StringArray getDeviceNames (bool) const override { return { "Studio Interface" }; }
};

// Mean over all pixels of red plus green plus blue, weighted by alpha. Opaque white gives 765 and
// a fully transparent pixel gives 0. The image must not be empty, since the sum is divided by its
// pixel count.
float brightness (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += (c.getRed() + c.getGreen() + c.getBlue()) * c.getFloatAlpha();
        }
    return (float) (sum / (image.getWidth() * image.getHeight()));
}

// The image starts out transparent, so its brightness comes only from what the look-and-feel
// draws. The software image type keeps the pixels in ordinary memory on every platform.
juce::Image meter (juce::LookAndFeel& look, float level)
{
    juce::Image image (juce::Image::ARGB, 60, 12, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    look.drawLevelMeter (g, image.getWidth(), image.getHeight(), level);
    return image;
}

// Draws the label through the given look instead of its own, so one label can be compared under
// two looks. The image takes the label's size, so the label must have been laid out first.
juce::Image labelPicture (juce::Label& label, juce::LookAndFeel& look)
{
    juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    look.drawLabel (g, label);
    return image;
}

// Encoding gives bytes that compare by content; juce::Image's own equality only tells whether two
// images share the same pixel data.
juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** The device boxes of a selector: every combo box whose last item is
    JUCE's "none" entry (id -1). */
std::vector<juce::ComboBox*> deviceBoxes (juce::Component& root)
{
    std::vector<juce::ComboBox*> boxes;
    // A std::function captured by reference lets the lambda call itself. A parent is visited
    // before its children, at any depth.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        // The item count is tested first because an empty box has no last item to ask for.
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c); box != nullptr && box->getNumItems() > 0
                                                            && box->getItemId (box->getNumItems() - 1) == -1)
            boxes.push_back (box);
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    return boxes;
}

// A combo box shows its text in a child label. Only direct children are searched, and the result
// is null when there is none.
juce::Label* labelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

class StandaloneSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The AudioProcessor constructor picks up this setting, so it must be in place before the
        // processor is made. It is put back straight afterwards so that processors a test makes
        // later do not count as standalone.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<MarivoluteAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    void TearDown() override
    {
        // The editor refers to its processor, so it has to be destroyed first.
        editor.reset();
        processor.reset();
    }

    testsupport::ScopedUserFolders folders;
    uitest::ScopedSkinImages skins { [] (const juce::String&) { return uitest::ScopedSkinImages::tagged (1); } };
    std::unique_ptr<MarivoluteAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F (StandaloneSettings, WithNoAudioDeviceTheDeviceBoxesSaySoAndTheSilentMeterReadsEmpty)
{
    // The editor must exist before the default look-and-feel is fetched, because it is the editor
    // that installs it. The reference is used only while the editor lives.
    editor.reset (processor->createEditor());
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();

    // The factor asks for a clear difference: if the full meter measured 200, the silent one would
    // have to stay below 150.
    EXPECT_LT (brightness (meter (look, 0.0f)), 0.75f * brightness (meter (look, 1.0f)))
        << "a silent input must not look like a full one";
    EXPECT_LT (brightness (meter (look, 0.0f)), brightness (meter (look, 0.5f)));

    juce::AudioDeviceManager manager;
    // The manager creates the platform's own device types only while its list is empty. Adding
    // this one first keeps the machine's real hardware out of the test.
    manager.addAudioDeviceType (std::make_unique<NoDevices>());
    manager.setCurrentAudioDeviceType ("Nothing", true);
    juce::AudioDeviceSelectorComponent settings (manager, 0, 2, 0, 2, false, false, true, false);
    // Setting the size lays out the child components, which gives the labels the width asserted
    // below.
    settings.setSize (500, 300);

    const auto boxes = deviceBoxes (settings);
    ASSERT_EQ (boxes.size(), 2u) << "output and input";
    // A stock look-and-feel serves as the reference for how JUCE itself would draw the label.
    juce::LookAndFeel_V4 plain;
    for (auto* box : boxes)
    {
        EXPECT_EQ (marivolute::ui::StandaloneLookAndFeel::deviceBoxText (*box), "No audio device found");
        auto* label = labelOf (*box);
        ASSERT_NE (label, nullptr);
        ASSERT_GT (label->getWidth(), 0);
        EXPECT_NE (pngOf (labelPicture (*label, look)), pngOf (labelPicture (*label, plain)))
            << "the box draws something other than JUCE's \"" << label->getText() << "\"";
    }
}

TEST_F (StandaloneSettings, ListedDevicesKeepJucesTextsAndOtherWrappersKeepJucesLook)
{
    editor.reset (processor->createEditor());
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<OneDevice>());
    manager.setCurrentAudioDeviceType ("Nothing", true);
    juce::AudioDeviceSelectorComponent settings (manager, 0, 2, 0, 2, false, false, true, false);
    settings.setSize (500, 300);
    for (auto* box : deviceBoxes (settings))
        EXPECT_EQ (marivolute::ui::StandaloneLookAndFeel::deviceBoxText (*box), box->getText()) << box->getText();

    // Closing the editor gives the default back; a plug-in in a host never takes it.
    editor.reset();
    // The cast yields null when the default look-and-feel is of another type.
    EXPECT_EQ (dynamic_cast<marivolute::ui::StandaloneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // SetUp has already reset the wrapper type, so this processor is built as a non-standalone
    // one.
    auto hosted = std::make_unique<MarivoluteAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> hostedEditor (hosted->createEditor());
    EXPECT_EQ (dynamic_cast<marivolute::ui::StandaloneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
