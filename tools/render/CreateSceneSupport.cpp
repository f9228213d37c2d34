/*
 * Helpers that set up state for the Create scenes and paint the result. The two parsers turn
 * option text into indices, and a scene can then start a draft or feed the processor a test signal
 * before it paints. The session and processor passed in are changed and left that way, so the
 * order of calls is the caller's to keep.
 */
#include "CreateSceneSupport.h"

#include "Create/Dock/CreateTopologyPanel.h"
#include "Processor/Analyzer/Analyzer.h"
#include "Processor/PluginProcessor.h"

#include <cmath>

namespace marivolute::render
{
std::optional<int> parseSelectedElement (const Options& options)
{
    if (! options.has ("select"))
        return -1;
    for (int i = 0; i < create::topologyElementCount; ++i)
        if (options.get ("select") == create::topologyElements()[(size_t) i].id)
            return i;
    fail ("--select names one of background, rate, depth, offset, width, color, mix, hq");
    return std::nullopt;
}

int inspectorTabIndex (const juce::String& tab)
{
    const juce::StringArray names { "asset", "layout", "text", "sound", "behavior" };
    // The position in the list is the tab's number, so the order matters: "Text" is lowered to
    // "text" and gives 2.
    if (const int i = names.indexOf (tab.toLowerCase()); i >= 0)
        return i;
    // The length test also turns away empty text, for which containsOnly holds, and longer digit
    // strings such as "12".
    return tab.containsOnly ("01234") && tab.length() == 1 ? tab.getIntValue() : -1;
}

bool startFactoryDraft (CreateSession& session)
{
    session.startDraft ((int) EngineDraftOrigin::factoryEngine, {});
    if (session.getActiveDraft() != nullptr)
        return true;
    fail ("no factory-engine draft could be started");
    return false;
}

juce::Image paintPanelWithArt (juce::Component& panel, int width, int height,
                               const std::function<void (juce::Graphics&)>& underlay)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    paintWithArtPreviews (image, [&] (juce::Graphics& g) {
        if (underlay != nullptr)
            underlay (g);
        panel.paintEntireComponent (g, true);
    });
    return image;
}

void playTwoToneAnalysed (MarivoluteAudioProcessor& processor, CreateSession& session, float rightGain)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    session.setLiveAnalysisEnabled (true);
    // With the worker stopped, the one pass at the end sees the whole signal, whatever the thread
    // timing.
    processor.getAnalyzer().stopWorker();

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // 48 blocks of 512 samples are 24576 samples, or 0.512 s at 48 kHz. n runs on across the
    // blocks, so the sines have no jump at a block's edge.
    for (int b = 0, n = 0; b < 48; ++b)
    {
        for (int i = 0; i < block; ++i, ++n)
        {
            const float t = (float) n / (float) rate;
            const float x = 0.3f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * t)
                          + 0.2f * std::sin (juce::MathConstants<float>::twoPi * 3100.0f * t);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, rightGain * x);
        }
        processor.processBlock (buffer, midi);
    }
    processor.getAnalyzer().runAnalysisPass();
}
} // namespace marivolute::render
