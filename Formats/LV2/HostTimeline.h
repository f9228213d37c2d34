#pragma once

// The host's transport as the processor reads it: what the host's last
// time:Position said, carried forward through each block it covers, handed
// to the processor as its play head. Nothing is known until the host has
// sent a position (a host that does not connect the port sends none).

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

namespace marivolute::lv2
{
/** The fields of one time:Position object; each may be missing. */
struct PositionUpdate
{
    std::optional<int64_t> frame;
    std::optional<double> speed;
    std::optional<int64_t> bar;
    std::optional<double> barBeat;
    std::optional<int32_t> beatUnit;
    std::optional<double> beatsPerBar;
    std::optional<double> beatsPerMinute;
};

/** Audio thread only (getPosition is called from the processor's block). */
class HostTimeline : public juce::AudioPlayHead
{
public:
    explicit HostTimeline (double sampleRate) noexcept : rate (sampleRate) {}

    /** Takes what the host says; values that make no sense (not finite, a
        beat unit or bar length of 0 or less, a tempo of 0 or less) are
        left as they were. */
    void apply (const PositionUpdate& update) noexcept;

    /** Moves the position on by frames played at the host's speed. */
    void advance (uint32_t frames) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double rate;
    bool known = false;
    double frame = 0.0, speed = 0.0;
    int64_t bar = 0;
    double barBeat = 0.0, beatsPerBar = 0.0, beatsPerMinute = 0.0;
    int32_t beatUnit = 0;
    bool hasSpeed = false, hasBar = false, hasBeat = false;
};
} // namespace marivolute::lv2
