#pragma once

#include <juce_core/juce_core.h>

/** Whole-file replacement that skips files already holding the text: for
    files rewritten by every refresh whose content rarely changes. */
namespace marivolute
{
/** Writes text to target with writeTextFileAtomically unless target already
    holds exactly that text (as UTF-8 bytes). What this process last wrote or
    read there is remembered with the file's stamp (device, inode, size and
    times), so an unchanged file is recognised without reading it; a file
    replaced, edited or deleted since is compared again, and written when it
    differs. True when target holds text afterwards. Any thread. */
bool writeTextFileAtomicallyIfChanged (const juce::File& target, const juce::String& text);
} // namespace marivolute
