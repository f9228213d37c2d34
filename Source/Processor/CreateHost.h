#pragma once

#include "../Exchange/ExchangeHost.h"

#include <optional>

struct AnalyzerSnapshot;
class EngineInternals;
class SessionLog;

namespace marivolute
{
/** What the engine designer's model uses of the plug-in: beside what export
    and import use, the engine that plays, the audition of drafts, the core
    assignments and tuning records of the engine slots, the analyzer and the
    session log. The processor hands one out; the model never sees the
    processor class, so it can be driven, and read, against any host.

    Engines are addressed by index 0..4 and quality 0 (NQ) or 1 (HQ), as
    the processor addresses them. Message thread only, except where a
    function says otherwise. */
class CreateHost : public ExchangeHost
{
public:
    //==============================================================================
    // The engine that plays
    /** The factory engine slot that plays, 0..4 (a custom engine plays on one). */
    virtual int getActiveEngineIndex() const = 0;
    /** The custom engine that plays, or null while a factory engine does. */
    virtual juce::Uuid getCustomEngineId() const = 0;
    /** Makes factory engine engineIndex the one that plays. */
    virtual void setActiveEngine (int engineIndex) = 0;

    /** The parameter's value in its own units as the host state holds it
        (before any snapping of a value the host never set); nothing for an
        unknown id. */
    virtual std::optional<float> getRawParameterValue (const juce::String& id) const = 0;

    //==============================================================================
    // The audition of a draft. Edits play on the slots they target through
    // tuning records of their own; ending the audition gives back the cores,
    // the modular flag and the tuning that played before it began.
    /** Adds an engine slot to the audition, starting it when none runs. */
    virtual void beginCreateAudition (int engineIndex) = 0;
    /** Marks an auditioned slot as playing a one-core draft or a two-core one. */
    virtual void setCreateAuditionOneCore (int engineIndex, bool oneCore) = 0;
    virtual void endCreateAudition() = 0;

    //==============================================================================
    // Cores and tuning
    virtual void setModularCoresEnabled (bool enabled) = 0;
    /** False when the core id is out of range. */
    virtual bool setCoreAssignment (int engineIndex, bool hq, int coreId) = 0;
    /** Publishes the tuning records to the audio thread. */
    virtual void refreshEngineInternals() = 0;
    /** The tuning record of a slot's lane (the audition's own while the slot
        is auditioned); it stays valid as long as the host. Null when there
        is none. */
    virtual EngineInternals* getEngineInternals (int engineIndex, int quality) = 0;

    //==============================================================================
    // Analyzer
    /** Which analyzer views are shown; the analyzer works while any is. */
    virtual void setAnalyzerViewsVisible (bool modulation, bool spectrum, bool transfer, bool levels) = 0;
    /** Copies the newest picture; false when none is ready. Allocates
        nothing, so a view may call it on its timer. */
    virtual bool copyAnalyzerSnapshot (AnalyzerSnapshot& destination) const = 0;

    //==============================================================================
    /** The session's event log, or null when it has none. */
    virtual SessionLog* getSessionLog() = 0;
};
} // namespace marivolute
