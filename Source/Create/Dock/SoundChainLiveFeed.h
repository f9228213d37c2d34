#pragma once

#include "Create/Model/CreateLiveAnalysis.h"

class CreateSession;

namespace marivolute::create
{
/** The sound chain's live picture: what the dock asked for, whether the
    session's analyzer request is on, the last picture copied from the
    session and the animation phase. The request is on exactly while live
    analysis is asked for and the panel shows; the session is told only of
    changes. Message thread only; a tick allocates nothing. */
class SoundChainLiveFeed
{
public:
    explicit SoundChainLiveFeed (CreateSession& session);
    /** Withdraws the session request when it is on. */
    ~SoundChainLiveFeed();

    SoundChainLiveFeed (const SoundChainLiveFeed&) = delete;
    SoundChainLiveFeed& operator= (const SoundChainLiveFeed&) = delete;

    /** What the dock asks for. False when nothing changed. Switching off,
        or on while not showing, drops the picture. */
    bool setRequested (bool on, bool showing);
    /** The panel was shown or hidden. */
    void showingChanged (bool showing);
    /** One timer tick: advances the phase, follows showing, and copies the
        newest picture while active. True when a new picture was copied. */
    bool tick (bool showing);

    bool isRequested() const noexcept { return requested; }
    bool isActive() const noexcept { return active; }
    float getPhase() const noexcept { return phase; }
    const CreateLiveAnalysis& getPicture() const noexcept { return picture; }

    static constexpr float phaseStep = 0.085f;

private:
    void setActive (bool on);

    CreateSession& session;
    bool requested = true;
    bool active = false;
    float phase = 0.0f;
    CreateLiveAnalysis picture;
};
} // namespace marivolute::create
