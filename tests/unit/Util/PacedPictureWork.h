#pragma once

// Picture jobs slowed down piece by piece, so that a test can stop a decode
// or an encode part-way and know which one it stopped.

#include "Util/PictureWork.h"

#include <juce_core/juce_core.h>
#include <atomic>

namespace testsupport
{
/** While alive, every piece of every picture job that asks whether it is
    still wanted first sleeps msPerPiece; counts the pieces of each kind and
    the most decodes seen running at once. */
struct PacedPictureWork
{
    std::atomic<int> decodePieces { 0 }, encodePieces { 0 }, peakDecodes { 0 };

    explicit PacedPictureWork (int msPerPiece)
    {
        marivolute::setPicturePieceHookForTesting ([this, msPerPiece] (marivolute::PicturePiece piece) {
            (piece == marivolute::PicturePiece::decode ? decodePieces : encodePieces)++;
            for (int seen = marivolute::getPictureDecodesRunning(), peak = peakDecodes.load(); seen > peak;)
                if (peakDecodes.compare_exchange_weak (peak, seen))
                    break;
            juce::Thread::sleep (msPerPiece);
        });
    }

    ~PacedPictureWork() { marivolute::setPicturePieceHookForTesting ({}); }

    std::atomic<int>& piecesOf (marivolute::PicturePiece piece)
    {
        return piece == marivolute::PicturePiece::decode ? decodePieces : encodePieces;
    }

    /** Waits (without the message loop) until that many pieces of the kind ran. */
    bool waitForPieces (marivolute::PicturePiece piece, int count, int timeoutMs = 20000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 2)
        {
            if (piecesOf (piece).load() >= count)
                return true;
            juce::Thread::sleep (2);
        }
        return false;
    }

    PacedPictureWork (const PacedPictureWork&) = delete;
    PacedPictureWork& operator= (const PacedPictureWork&) = delete;
};
} // namespace testsupport
