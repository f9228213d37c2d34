#include "UI/InfoDialogs.h"
#include "UI/LabelWithContainer.h"
#include "UI/TopBarDrawer.h"
#include "UI/UiFonts.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

// The information cards decode the 2500 x 1400 card picture and the logo
// every time one is made: the time to build a card and the resident memory
// it holds while it lives (gone with the card). Then the paint time of one
// frame of the tool drawer (open, an icon highlighted) and of a value
// readout in the middle of a flip with its default effects.

namespace
{
using benchsupport::residentBytes;

template <typename Card, typename... Args>
void buildCard (benchmark::State& state, Args... args)
{
    double heldMiB = 0.0;
    for (auto _ : state)
    {
        const long before = residentBytes();
        auto card = std::make_unique<Card> (args...);
        heldMiB = (double) (residentBytes() - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize (card.get());
    }
    state.counters["held_MiB"] = heldMiB;
}

void BM_HelpCardBuild (benchmark::State& state)
{
    buildCard<marivolute::ui::HelpDialog> (state);
}
BENCHMARK (BM_HelpCardBuild)->Unit (benchmark::kMillisecond);

void BM_BugReportCardBuild (benchmark::State& state)
{
    buildCard<marivolute::ui::BugReportDialog> (state, juce::String ("engine: Violet"));
}
BENCHMARK (BM_BugReportCardBuild)->Unit (benchmark::kMillisecond);

void BM_DrawerPaintFrame (benchmark::State& state)
{
    marivolute::ui::TopBarDrawer drawer;
    juce::Point<int> mouse (46, 27);
    drawer.mouseScreenPosition = [&mouse] { return mouse; };
    drawer.mouseButtonDownOnDrawer = [] { return false; };
    drawer.setBounds (0, 0, 638, 56);
    drawer.resetAccentColour();
    drawer.setUiScale (1.0f);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 51.0f, 27.0f }, {}, 1.0f, 0.0f,
                                  0.0f, 0.0f, 0.0f, &drawer, &drawer, now, { 51.0f, 27.0f }, now, 1, false);
    drawer.mouseDown (press); // opens it
    for (int i = 0; i < 200 && drawer.isAnimating(); ++i)
        drawer.timerCallback();
    mouse = drawer.helpButton.getBounds().getCentre();
    drawer.mouseMove (press);
    for (int i = 0; i < 200 && drawer.isAnimating(); ++i)
        drawer.timerCallback();

    juce::Image frame (juce::Image::ARGB, 638, 56, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (frame);
        drawer.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_DrawerPaintFrame)->Unit (benchmark::kMicrosecond);

void BM_ReadoutPaintFrame (benchmark::State& state)
{
    const auto faces = marivolute::ui::ProductTypefaceResources::getShared();
    marivolute::ui::LabelWithContainer readout;
    double clock = 0.0;
    readout.nowMs = [&clock] { return clock; };
    readout.setEditingLocked (true);
    readout.setFont (marivolute::ui::makeValueTextFont (faces.get(), 15.3f, "mono", true));
    readout.setJustificationType (juce::Justification::centredRight);
    readout.setColour (juce::Label::textColourId, juce::Colour (0xff9dbd78));
    readout.setBounds (0, 0, 90, 22);
    readout.setText ("12.50 Hz", juce::dontSendNotification);
    readout.setTextAnimated ("13.05 Hz");
    clock = 70.0; // the middle of the flip: three digits rolling
    readout.timerCallback();

    juce::Image frame (juce::Image::ARGB, 90, 22, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (frame);
        readout.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_ReadoutPaintFrame)->Unit (benchmark::kMicrosecond);
} // namespace
