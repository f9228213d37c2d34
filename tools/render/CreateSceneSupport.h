#pragma once

// What the Create scenes share: the element --select names, the
// factory-engine draft they draw on, a second of the processor's analysed
// output, and a catalogue module as the sound chain lists it.

#include "RenderSupport.h"

#include "Create/Model/CreateSession.h"

#include <optional>

namespace marivolute::render
{
/** The topology element --select names: -1 without --select, nullopt (with
    a message) for a name that is no element. */
std::optional<int> parseSelectedElement (const Options& options);

/** The inspector tab --tab names (asset, layout, text, sound, behavior or
    0..4); -1 for none. */
int inspectorTabIndex (const juce::String& tab);

/** A factory-engine draft on the session; false (with a message) when none
    could be started. */
bool startFactoryDraft (CreateSession& session);

/** Paints a panel and its children into a new image of that size (over the
    underlay, when given) until every art preview it shows has arrived. */
juce::Image paintPanelWithArt (juce::Component& panel, int width, int height,
                               const std::function<void (juce::Graphics&)>& underlay = {});

/** Half a second of a two-tone signal (the right channel at rightGain)
    through the processor at 48 kHz with the session's live analysis on, and
    one analysis pass over it on this thread. The analysis stays on for the
    caller to read; the caller turns it off. */
void playTwoToneAnalysed (MarivoluteAudioProcessor& processor, CreateSession& session, float rightGain);
} // namespace marivolute::render
