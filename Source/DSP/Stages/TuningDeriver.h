#pragma once

#include "../CoreContext.h"
#include "../EngineInternals.h"
#include "../InternalsSnapshot.h"
#include "../SnapshotMailbox.h"

#include <array>

class ModulationSource;
class OutputStage;
class PreEmphasis;
class RampedBiquad;

/** The engine's tuning: the live record the message thread edits, the
    mailbox that carries checked snapshots of it to the audio thread, and
    what the audio thread runs with: the derived fields (each under its
    clamp) and the faceless cores' fields. Deriving or applying a snapshot
    sets the smoothing times and the filter designs of the stages that read
    the tuning, each only when its fields changed (every one the first time
    after a prepare). */
class TuningDeriver
{
public:
    /** The stages whose smoothing times and filters follow the tuning. */
    struct Targets
    {
        ModulationSource* modulation = nullptr;
        OutputStage* output = nullptr;
        RampedBiquad* inputHighPass = nullptr;
        PreEmphasis* preEmphasis = nullptr;
    };

    explicit TuningDeriver (const Targets& targets) noexcept;

    TuningDeriver (const TuningDeriver&) = delete;
    TuningDeriver& operator= (const TuningDeriver&) = delete;

    /** Once the targets are prepared: every group is derived again from the
        live record at the new sample rate. */
    void prepare (double sampleRate) noexcept;

    //==============================================================================
    // Message thread
    EngineInternals& getLive() noexcept { return live; }
    const EngineInternals& getLive() const noexcept { return live; }
    SnapshotMailbox<InternalsSnapshot>& getMailbox() noexcept { return mailbox; }

    /** The live tuning as it stands, one value per field. */
    std::array<float, EngineInternals::numFields> copyLive() const noexcept;

    /** A checked snapshot of the live record at the prepared sample rate,
        with the filter designs and the newest published fade times; the
        default snapshot before the first prepare. */
    InternalsSnapshot makeSnapshot();
    /** The same of another record (an engine and quality not playing now). */
    InternalsSnapshot makeSnapshotOf (const EngineInternals& record);

    //==============================================================================
    // Audio thread
    /** Takes a snapshot's values (a value that is not finite keeps the one
        running) and passes what changed on to the targets. atOnce: the
        filters take their designs without a ramp from what they played. */
    void applySnapshot (const InternalsSnapshot& snapshot, bool atOnce = false) noexcept;

    /** Derives from the live record directly (prepare). */
    void deriveFromLive() noexcept;

    /** Derived field 0..102 the audio thread runs with. */
    float getDerived (int field) const noexcept { return derived[(size_t) field]; }
    const float* derivedValues() const noexcept { return derived.data(); }
    /** Faceless fields 103..133 as the last snapshot held them, clamped. */
    const float* facelessValues() const noexcept { return faceless.data(); }

private:
    void applyGroups (bool firstTime) noexcept;
    bool changedSinceApplied (int field, bool firstTime) const noexcept
    {
        return firstTime || derived[(size_t) field] != lastApplied[(size_t) field];
    }

    Targets targets;
    double sampleRate = 0.0;

    EngineInternals live;
    SnapshotMailbox<InternalsSnapshot> mailbox;

    std::array<float, InternalsSnapshot::numValues> derived {};
    std::array<float, numFacelessTuningFields> faceless {};
    std::array<float, InternalsSnapshot::numValues> lastApplied {};
    bool applied = false;
};
