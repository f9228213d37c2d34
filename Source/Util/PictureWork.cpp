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

void callHook (PicturePiece piece)
{
    // Untested builds pay one atomic load a piece.
    if (! hookSet.load (std::memory_order_acquire))
        return;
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
    hookSet.store (hook != nullptr, std::memory_order_release);
    pieceHook = std::move (hook);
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
