#pragma once

// Proof that the loop running the plug-in's messages has gone round. In a
// plug-in on Linux that loop is the host's: it polls the plug-in's file
// descriptors with its own and calls the plug-in for each that is ready.
// The plug-in's own messages are no such proof: the host hands them over in
// one call per turn, and that call keeps taking messages for as long as
// more arrive, so a timer's ticks can come many to one turn while the
// host's own work waits. An ask here makes a descriptor ready that the loop
// answers in a later turn, one ask per turn. Linux; elsewhere (or if the
// descriptor cannot be made) it never answers and says so.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace marivolute::platform
{
/** Message thread only. Share one through juce::SharedResourcePointer: it
    joins the message loop as it is made, which is best done outside the
    loop's own calls (as an editor is made), since the plug-in's wrapper
    then hands all its descriptors to the host again. */
class LoopTurns
{
public:
    LoopTurns();
    ~LoopTurns();

    /** Whether asks are answered; false where there is no such loop. */
    bool isAnswering() const noexcept { return fd >= 0; }

    /** Asks for a turn; the returned ticket is answered once the loop has
        gone round after this ask (and after every ask before it). */
    std::uint64_t ask();
    /** Whether the loop has answered the ask that gave ticket. */
    bool answered (std::uint64_t ticket) const noexcept { return answers >= ticket; }

private:
    void answer();

    int fd = -1;
    std::uint64_t answers = 0, pending = 0;

    JUCE_DECLARE_NON_COPYABLE (LoopTurns)
};
} // namespace marivolute::platform
