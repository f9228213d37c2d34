#pragma once

#include <juce_graphics/juce_graphics.h>

namespace marivolute
{
/** A cleared premultiplied ARGB software image whose pixels live in whole
    pages of their own, handed back to the system the moment the last copy
    of the image goes. Large pictures made on worker threads belong here:
    from the allocator they would stay resident in the worker's arena after
    they are freed, for the life of the host. Null when the system refuses
    the pages. */
juce::Image makePageImage (int width, int height);
} // namespace marivolute
