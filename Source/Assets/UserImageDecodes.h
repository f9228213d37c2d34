#pragma once

#include "../Util/FrameGrid.h"

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <optional>

namespace marivolute
{
/** Which grid of frames a sheet of this size holds, if any. */
using PictureGridChooser = std::function<std::optional<FrameGrid> (int width, int height)>;

/** A user's stored picture, decoded on the calling thread (a worker) and
    kept by nobody but the caller. With gridFor and a side above 0, a sheet
    whose grid fits and whose frames are larger than side comes back with
    each frame resampled to side x side (as factory sheets are kept), read a
    band of frame rows at a time when it is a PNG, so the whole picture is
    never held. Missing, unknown, oversized or damaged files give a null
    image. */
juce::Image decodeUserPicture (const juce::File& file, const PictureGridChooser& gridFor = nullptr, int side = 0);
} // namespace marivolute
