#pragma once

#include "../DSP/InternalsSnapshot.h"
#include "../DSP/SnapshotMailbox.h"

#include <array>

/** The tuning each of the ten engine and quality slots plays with, as the
    holder of the control would select it now, and the engines that play one
    core whatever the HQ switch says. */
struct SlotTuningTable
{
    std::array<InternalsSnapshot, 10> slots {};
    std::array<bool, 5> oneCore {};
    bool valid = false;

    /** The quality an engine plays for an HQ state. */
    bool playsHq (int engine, bool hq) const noexcept { return hq && ! oneCore[(size_t) clampEngine (engine)]; }
    const InternalsSnapshot& slot (int engine, bool playedHq) const noexcept { return slots[(size_t) (2 * clampEngine (engine) + (playedHq ? 1 : 0))]; }

    static int clampEngine (int e) noexcept { return e < 0 ? 0 : (e > 4 ? 4 : e); }
};

/** The engine and quality the audio thread plays. The host's engine or
    quality changes play from the block they were made for, also while the
    host plays in real time: the audio thread switches at once with the
    tuning the table holds for the new slot. The holder of the control
    settles the change later (profiles, the log) and publishes it; until its
    snapshot names the same selection, the audio thread keeps to the host's
    and leaves the settled tuning aside. Lock-free. */
class HostSelection
{
public:
    /** The holder of the control, whenever a slot's tuning may have changed. */
    void publish (const SlotTuningTable& table) noexcept { tables.publish (table); }

    struct Step
    {
        int engine = 0;
        bool hq = false;                           // the quality played
        const InternalsSnapshot* tuning = nullptr; // to apply before this block, or none
        bool ahead = false;                        // the host's selection, not settled yet
        bool moved = false;                        // another selection than the last block's
    };

    /** Audio thread, every block: hostEngine and hostHq as the parameters
        hold them now, settledEngine and settledHq as the last published
        snapshot names them, settledTuning the mailbox of the settled tuning. */
    Step follow (int hostEngine, bool hostHq, int settledEngine, bool settledHq, SnapshotMailbox<InternalsSnapshot>& settledTuning) noexcept;

    /** Audio thread: the engine was restarted at the settled selection and tuning. */
    void restartAt (int engine, bool hq) noexcept;

private:
    SnapshotMailbox<SlotTuningTable> tables;
    int playingEngine = 0;
    bool playingHq = false, wasAhead = false;
};
