/*
 * Tells a picture job whether to go on, from the asker's function or a stop flag named per thread,
 * and counts running decodes in one atomic. A test hook, kept under a mutex, runs before the
 * asker's function is consulted.
 */
#include "PictureWork.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace marivolute
{
namespace
{
std::atomic<int> decodesRunning { 0 };
std::atomic<bool> hookSet { false };
std::mutex hookMutex;
std::function<void (PicturePiece)> pieceHook;
// A plain pointer: nothing to destroy when the thread ends.
thread_local const std::atomic<bool>* workerFlag = nullptr;

void callHook (PicturePiece piece)
{
    // Untested builds pay one atomic load a piece.
    if (! hookSet.load (std::memory_order_acquire))
        return;
    // Called from a copy, outside the lock, so a slow hook holds up no other thread and a hook may
    // replace itself.
    std::function<void (PicturePiece)> hook;
    {
        const std::lock_guard<std::mutex> lock (hookMutex);
        hook = pieceHook;
    }
    if (hook)
        hook (piece);
}
} // namespace

bool isStillWanted (const StillWanted& stillWanted)
{
    return stillWanted == nullptr || stillWanted();
}

bool isPieceWanted (const StillWanted& stillWanted, PicturePiece piece)
{
    callHook (piece);
    return isStillWanted (stillWanted);
}

void setPicturePieceHookForTesting (std::function<void (PicturePiece)> hook)
{
    const std::lock_guard<std::mutex> lock (hookMutex);
    // Tested before the move below takes the function out of hook.
    hookSet.store (hook != nullptr, std::memory_order_release);
    pieceHook = std::move (hook);
}

bool isCurrentWorkerStopped() noexcept
{
    const auto* flag = workerFlag;
    return flag != nullptr && flag->load();
}

StillWanted whileWorkerWanted()
{
    // Captures nothing: the answer is for the thread that asks, not the one that made the
    // function.
    return [] { return ! isCurrentWorkerStopped(); };
}

ScopedWorkerFlag::ScopedWorkerFlag (const std::atomic<bool>* flag) noexcept : previous (workerFlag)
{
    // Only the pointer is kept, so the flag must outlive this scope.
    workerFlag = flag;
}

ScopedWorkerFlag::~ScopedWorkerFlag()
{
    workerFlag = previous;
}

int getPictureDecodesRunning() noexcept
{
    return decodesRunning.load();
}

ScopedPictureDecode::ScopedPictureDecode() noexcept
{
    ++decodesRunning;
}

ScopedPictureDecode::~ScopedPictureDecode()
{
    --decodesRunning;
}
} // namespace marivolute
