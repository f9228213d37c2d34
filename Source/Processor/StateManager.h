#pragma once

#include <atomic>
#include <cstdint>

/** What the processor keeps of its restores, lock-free (parameterChanged
    asks it on any thread):

    - the modes in which the processor writes many values at once (a state,
      program or preset being applied; an engine switch or a recalled
      profile being written): meanwhile a parameter change only keeps track
      of the engine, nothing settles, and the writer publishes once at its
      end;
    - the program whose values are in place, as the host reads it.

    Every state, program and preset decodes into one StateSnapshot
    (StateSnapshot.h), which the processor applies by one route
    (MarivoluteAudioProcessor::applyState). */
class StateManager
{
public:
    enum class Mode : uint8_t
    {
        restoring = 1,      ///< a state, program or preset is being applied
        switchingEngine = 2 ///< an engine switch or a recalled profile is being written
    };

    /** Holds a mode while it lives; a mode held before stays held after. */
    class Busy
    {
    public:
        Busy (StateManager& owner, Mode mode) noexcept;
        ~Busy();
        Busy (const Busy&) = delete;
        Busy& operator= (const Busy&) = delete;

    private:
        StateManager& owner;
        const uint8_t bit;
        const bool heldBefore;
    };

    bool isBusy() const noexcept { return modes.load() != 0; }
    bool isRestoring() const noexcept { return (modes.load() & (uint8_t) Mode::restoring) != 0; }

    /** The program as the host reads it: the one chosen or named by the
        last state restored, or -1 once a value moved since, so that a host's
        program list (which passes on only a choice that differs from this)
        reloads it when it is chosen again. A restored state always names a
        program, whatever values it holds: the host reads a value inside
        0..1, and writing back what it read changes nothing. */
    int getCurrentProgram() const noexcept { return moved.load() ? -1 : program.load(); }
    /** The program a saved state names. */
    int getProgram() const noexcept { return program.load(); }
    /** A program was chosen (the host's list, the preset menu) or a state
        restored that names it. */
    void chooseProgram (int index) noexcept;
    /** A value a program carries moved. */
    void noteValueMoved() noexcept { moved.store (true); }

private:
    std::atomic<uint8_t> modes { 0 };
    std::atomic<int> program { 0 };
    std::atomic<bool> moved { false };
};
