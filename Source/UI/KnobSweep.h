#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace marivolute::ui
{
/** Hands a knob the sweep of its sprite sheet that the look-and-feel reads
    when drawing it: the arc in degrees and the frame count. */
inline void setKnobSweepProperties (juce::Component& knob, int sweepStartDeg, int sweepEndDeg, int frameCount)
{
    auto& properties = knob.getProperties();
    properties.set ("knobSweepStartDeg", sweepStartDeg);
    properties.set ("knobSweepEndDeg", sweepEndDeg);
    properties.set ("knobFrameCount", frameCount);
}

/** The layout's knobSweepStartDeg, knobSweepEndDeg and knobFrameCount onto
    the knob (any layout record with those members). */
template <typename Layout>
void applyKnobSweepProperties (const Layout& layout, juce::Component& knob)
{
    setKnobSweepProperties (knob, layout.knobSweepStartDeg, layout.knobSweepEndDeg, layout.knobFrameCount);
}
} // namespace marivolute::ui
