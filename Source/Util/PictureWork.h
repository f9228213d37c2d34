#pragma once

// What the long picture jobs (a decode, a PNG encode) share: the question
// they ask between their pieces, so that whoever stops wanting one waits
// tens of milliseconds rather than seconds, and a gauge of the decodes
// running in the process.

#include <atomic>
#include <functional>

namespace marivolute
{
/** Asked between the pieces of a long picture job (the rows of a decode,
    the bands of an encode): false stops the job there. An empty function
    means always wanted. Any thread. */
using StillWanted = std::function<bool()>;

enum class PicturePiece
{
    decode,
    encode
};

/** The question a job asks before each piece: the test hook first (when one
    is set), then stillWanted. */
bool isPieceWanted (const StillWanted& stillWanted, PicturePiece piece);

/** stillWanted's answer alone, without the hook: for a job that has stopped
    and needs to know whether it was told to. */
bool isStillWanted (const StillWanted& stillWanted);

/** Test seam: called on the job's thread before every piece is asked for
    (a test slows a decode down with it, or learns which piece runs). An
    empty function (the default) does nothing. */
void setPicturePieceHookForTesting (std::function<void (PicturePiece)> hook);

/** Whether the worker job running on this thread was told to stop: the
    stop flag a worker owner (ThemePreloadOwner, the picture queue) set for
    it with ScopedWorkerFlag. False on any other thread. A job deep down
    (a decode inside a maker shared by several askers) asks this when it
    has no flag of its own; a thread's flag is raised only when nobody can
    want its work any more (the last processor going). */
bool isCurrentWorkerStopped() noexcept;

/** A StillWanted that says no once this thread's worker is told to stop. */
StillWanted whileWorkerWanted();

/** Names the stop flag of the job this thread runs, for its lifetime (the
    previous one comes back after). */
class ScopedWorkerFlag
{
public:
    explicit ScopedWorkerFlag (const std::atomic<bool>* flag) noexcept;
    ~ScopedWorkerFlag();
    ScopedWorkerFlag (const ScopedWorkerFlag&) = delete;
    ScopedWorkerFlag& operator= (const ScopedWorkerFlag&) = delete;

private:
    const std::atomic<bool>* previous;
};

/** Picture decodes running in the process now. */
int getPictureDecodesRunning() noexcept;

/** Counts one decode in for its lifetime. */
class ScopedPictureDecode
{
public:
    ScopedPictureDecode() noexcept;
    ~ScopedPictureDecode();
    ScopedPictureDecode (const ScopedPictureDecode&) = delete;
    ScopedPictureDecode& operator= (const ScopedPictureDecode&) = delete;
};
} // namespace marivolute
