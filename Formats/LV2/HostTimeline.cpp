/*
 * Tracks the transport as a frame count and, beside it, as bar and beat. An update overwrites just
 * the fields it carries, advance() moves both forms on, and getPosition() leaves out what is not
 * yet known. Since advance() steps past the frames given, the position at a block's start must be
 * read before it.
 */
#include "HostTimeline.h"

#include <cmath>

namespace marivolute::lv2
{
void HostTimeline::apply (const PositionUpdate& u) noexcept
{
    known = true;
    if (u.frame)
        frame = (double) *u.frame;
    if (u.speed && std::isfinite (*u.speed))
    {
        speed = *u.speed;
        hasSpeed = true;
    }
    if (u.bar)
    {
        bar = *u.bar;
        hasBar = true;
    }
    if (u.barBeat && std::isfinite (*u.barBeat))
    {
        barBeat = *u.barBeat;
        hasBeat = true;
    }
    if (u.beatUnit && *u.beatUnit > 0)
        beatUnit = *u.beatUnit;
    if (u.beatsPerBar && std::isfinite (*u.beatsPerBar) && *u.beatsPerBar > 0.0)
        beatsPerBar = *u.beatsPerBar;
    if (u.beatsPerMinute && std::isfinite (*u.beatsPerMinute) && *u.beatsPerMinute > 0.0)
        beatsPerMinute = *u.beatsPerMinute;
}

void HostTimeline::advance (uint32_t frames) noexcept
{
    if (! known || ! hasSpeed || speed == 0.0 || frames == 0)
        return;
    const double played = (double) frames * speed;
    frame += played;
    if (hasBeat && beatsPerMinute > 0.0)
    {
        // At 120 beats per minute and a rate of 48000, 48000 frames at speed 1 add 2 beats.
        barBeat += played * beatsPerMinute / (60.0 * rate);
        if (beatsPerBar > 0.0)
        {
            // With 4 beats per bar, beat 4.5 becomes 0.5 one bar later. Rounding down also covers
            // reverse play: -0.5 becomes 3.5 one bar earlier.
            const double whole = std::floor (barBeat / beatsPerBar);
            barBeat -= whole * beatsPerBar;
            if (hasBar)
                bar += (int64_t) whole;
        }
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostTimeline::getPosition() const
{
    if (! known)
        return {};
    PositionInfo info;
    info.setTimeInSamples ((int64_t) std::floor (frame));
    info.setTimeInSeconds (frame / rate);
    if (hasSpeed)
        info.setIsPlaying (speed != 0.0);
    if (beatsPerMinute > 0.0)
        info.setBpm (beatsPerMinute);
    if (beatsPerBar > 0.0 && beatUnit > 0)
        info.setTimeSignature (TimeSignature { (int) std::lround (beatsPerBar), beatUnit });
    if (hasBar && hasBeat && beatsPerBar > 0.0 && beatUnit > 0)
    {
        // Bars and beats in the host's beat unit; positions in quarter notes.
        const double quartersPerBeat = 4.0 / beatUnit;
        // In 6/8 a beat is half a quarter note: bar 2 starts at 6, and beat 3 in it is at 7.5.
        const double barStart = (double) bar * beatsPerBar * quartersPerBeat;
        info.setPpqPositionOfLastBarStart (barStart);
        info.setPpqPosition (barStart + barBeat * quartersPerBeat);
        info.setBarCount (bar);
    }
    return info;
}
} // namespace marivolute::lv2
