#include "PlayHeadPosition.h"

HostPosition hostPositionFrom (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept
{
    HostPosition p;
    if (! position.hasValue())
        return p;
    p.playing = position->getIsPlaying();
    if (const auto samples = position->getTimeInSamples())
    {
        p.hasSample = true;
        p.sample = *samples;
    }
    if (const auto beats = position->getPpqPosition())
    {
        p.hasBeat = true;
        p.beat = *beats;
    }
    if (const auto bpm = position->getBpm())
        p.bpm = *bpm;
    // The clock checks the ranges: a host's numbers are taken as it gives them.
    return p;
}
