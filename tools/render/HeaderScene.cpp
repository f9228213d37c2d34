// "header": the header bar over a real processor and preset manager, with
// a plain combo box standing in as engine selector, in one of its three
// modes, with the level meter fed a tone at the given peak level.

#include "RenderCommands.h"
#include "RenderSupport.h"

#include "Processor/Analyzer/Analyzer.h"
#include "Processor/PluginProcessor.h"
#include "UI/HeaderLookAndFeel.h"
#include "UI/TopHeaderBar.h"


namespace marivolute::render
{
namespace
{
using namespace marivolute::ui;

/** Feeds the analyzer a sine whose peak is levelDb and runs one pass. */
void feedLevel (MarivoluteAudioProcessor& processor, float levelDb)
{
    auto& analyzer = processor.getAnalyzer();
    constexpr int block = 512;
    // Must come before the captures, with the same block size that they pass.
    analyzer.prepare (block);
    juce::AudioBuffer<float> buffer (2, block);
    // The floor of -200 dB replaces JUCE's default of -100 dB, at or below which the gain would be
    // zero. So -100 still gives a faint tone of 0.00001, and -6 gives about 0.501.
    const float peak = juce::Decibels::decibelsToGain (levelDb, -200.0f);
    int n = 0;
    // Enough blocks for two analysis windows. The count n runs on across blocks, so the sine has
    // no jump where one block meets the next.
    for (int pass = 0; pass < 2 * MarivoluteAnalyzer::windowSize / block; ++pass)
    {
        for (int i = 0; i < block; ++i, ++n)
        {
            // 441 Hz at 44100 samples per second repeats every 100 samples, so n = 25 lands on the
            // crest and the samples do reach the peak asked for.
            const float v = peak * std::sin (juce::MathConstants<float>::twoPi * 441.0f * (float) n / 44100.0f);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        analyzer.captureInput (buffer, block);
        analyzer.captureOutput (buffer, block);
    }
    analyzer.runAnalysisPass();
}
} // namespace

// Returns 2 for arguments it turns down, 0 once the PNG is written and 1 if writing fails. The
// comma in the early returns discards the value of fail() in favour of 2.
int runHeader (const juce::StringArray& args)
{
    Options options;
    if (! options.parse (args, { "png", "width", "mode", "level" }))
        return 2;
    if (options.get ("png").isEmpty())
        return fail ("--png needs a file name"), 2;

    const auto mode = options.has ("mode") ? options.get ("mode") : juce::String ("faceplate");
    if (mode != "faceplate" && mode != "docked" && mode != "detached")
        return fail ("--mode is faceplate, docked or detached"), 2;

    // Docked is the faceplate width plus the 460 of the detached bar, 1098 in all.
    const int defaultWidth = mode == "faceplate" ? 638 : mode == "docked" ? 638 + 460 : 460;
    const auto width = options.has ("width") ? options.getInt ("width", 1, 4000) : std::optional<int> (defaultWidth);
    if (! width)
        return 2;

    float level = -100.0f;
    if (options.has ("level"))
    {
        const auto text = options.get ("level").trim();
        // containsOnly() is true for an empty string, hence the separate test.
        if (! text.containsOnly ("+-.0123456789") || text.isEmpty())
            return fail ("--level needs a number of decibels"), 2;
        level = text.getFloatValue();
    }

    // Outlives the processor, which is created and destroyed inside the block below.
    TemporaryUserFolders folders ("marivolute-render-header");
    int result = 1;
    {
        MarivoluteAudioProcessor processor;
        auto* presets = processor.getPresetManager();
        if (presets == nullptr)
            return fail ("the processor has no preset manager");

        juce::ComboBox selector;
        // Ids run from 1 for Green to 5 for Black, because a combo box keeps 0 for "nothing
        // selected".
        for (auto* name : { "Green", "Blue", "Red", "Purple", "Black" })
            selector.addItem (name, selector.getNumItems() + 1);
        selector.setSelectedId (1, juce::dontSendNotification);

        {
            TopHeaderBar header (processor, *presets);
            header.attachEngineSelector (&selector);
            header.setSize (*width, header.getHeaderHeight());
            if (mode == "docked")
            {
                // Capped so that a --width of 500 passes 500, not 638.
                header.setCreateModeActive (true, juce::jmin (638, *width));
                header.setBreadcrumb ("Create", "Home / ", false, false);
            }
            else if (mode == "detached")
            {
                header.setCreateModeActive (true, 0);
                header.setHostedInDetachedWindow (true);
            }
            header.stopTimer();
            header.waitForWordmark (60000);

            if (options.has ("level"))
                feedLevel (processor, level);

            juce::Image image (juce::Image::ARGB, header.getWidth(), header.getHeight(), true, juce::SoftwareImageType());
            {
                // The inner scope ends the Graphics context before the image is written out.
                juce::Graphics g (image);
                paintComponent (g, header);
            }
            result = writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("png"))) ? 0 : 1;
            // The selector outlives the header, so it is detached while both still exist.
            header.attachEngineSelector (nullptr);
        }
        selector.setLookAndFeel (nullptr);
    }
    return result;
}
} // namespace marivolute::render
