#pragma once

// The start-up screen's two pictures and the wordmark mask drawn from them,
// decoded once per process on a worker thread so that opening an editor
// never waits for them: the screen shows black until they arrive (a few
// tens of milliseconds on a quiet machine) and asks again on its next tick.

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace marivolute::loading
{
struct LoadingPictures
{
    juce::Image withWordmark, withoutWordmark, wordmarkMask;
};

using LoadingPicturesPtr = std::shared_ptr<const LoadingPictures>;

/** Decodes the embedded pictures (what the worker runs; any thread). */
LoadingPicturesPtr decodeLoadingPictures();

/** The pictures when they are decoded, else null; a call that finds them
    neither decoded nor on their way starts their decode on a worker. Any
    thread; never waits. The pictures stay shared while someone holds them. */
LoadingPicturesPtr tryGetLoadingPictures();

/** As tryGetLoadingPictures, waiting up to timeoutMs for the decode (tools
    and tests that paint the screen at once); null when it did not finish. */
LoadingPicturesPtr waitForLoadingPictures (int timeoutMs);
} // namespace marivolute::loading
