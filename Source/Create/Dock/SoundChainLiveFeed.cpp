/*
 * Ties the session's live analysis to two conditions, the dock's request and the panel's
 * visibility, and holds the last picture and the animation phase. setRequested, showingChanged and
 * tick all go through setActive, which passes only changes on to the session.
 */
#include "SoundChainLiveFeed.h"

#include "Create/Model/CreateSession.h"

namespace marivolute::create
{
SoundChainLiveFeed::SoundChainLiveFeed (CreateSession& s) : session (s) {}

SoundChainLiveFeed::~SoundChainLiveFeed()
{
    setActive (false);
}

void SoundChainLiveFeed::setActive (bool on)
{
    if (on == active)
        return;
    active = on;
    session.setLiveAnalysisEnabled (on);
}

bool SoundChainLiveFeed::setRequested (bool on, bool showing)
{
    if (on == requested)
        return false;

    requested = on;
    const bool nowActive = on && showing;
    if (! nowActive)
        picture = CreateLiveAnalysis {};
    setActive (nowActive);
    return true;
}

void SoundChainLiveFeed::showingChanged (bool showing)
{
    const bool nowActive = requested && showing;
    if (! nowActive)
        picture = CreateLiveAnalysis {};
    setActive (nowActive);
}

bool SoundChainLiveFeed::tick (bool showing)
{
    // The phase moves on even while inactive. One subtraction is enough to wrap it, as a step is
    // far below a full turn.
    phase += phaseStep;
    if (phase > juce::MathConstants<float>::twoPi)
        phase -= juce::MathConstants<float>::twoPi;

    setActive (requested && showing);
    if (! active)
        return false;

    session.getAnalyzerSnapshot (picture);
    return true;
}
} // namespace marivolute::create
