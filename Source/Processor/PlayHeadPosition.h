#pragma once

#include "../DSP/Stages/TimelineClock.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** What the engine follows of a play head's position for one block: whether
    the host plays, its time in samples and in quarter notes, and its tempo.
    No position (a host without a play head, or one that gives none) is a
    stopped host. */
HostPosition hostPositionFrom (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept;
