#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <functional>

namespace marivolute
{
/** Replaces target with text (UTF-8, no byte-order mark, line ends as they
    are) so that a reader sees either the old or the new file, never a part
    of one. The text goes into a temporary sibling; every byte written and
    flushed to the medium is checked, and only a complete temporary file is
    renamed over target. On any failure (a full or read-only volume, a
    missing folder, a folder standing where target should be) it returns
    false, removes the temporary file and leaves target untouched. */
bool writeTextFileAtomically (const juce::File& target, const juce::String& text);

namespace atomicfile
{
/** How many of bytesToWrite bytes the medium takes in one write to the
    temporary file; fewer than asked fails the write as a full volume does. */
using WriteFault = std::function<size_t (const juce::File& temporary, size_t bytesToWrite)>;

/** Test seam for machines where a small full volume cannot be mounted:
    every later write asks fault first. An empty function (the default)
    writes normally. */
void setWriteFaultForTesting (WriteFault fault);
} // namespace atomicfile
} // namespace marivolute
