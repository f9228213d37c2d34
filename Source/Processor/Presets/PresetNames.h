#pragma once

#include <juce_core/juce_core.h>

// A user preset's name and the name of its file. A name is shown as typed;
// its file name writes each character that a file name on some system cannot
// hold (or that would hide the file or name a folder) as "%" and two hex
// digits, so "Verse: wide" is kept in "Verse%3A wide.xml".

namespace marivolute::presetnames
{
/** The file name (without ".xml") a preset name is saved under. */
juce::String fileStemForName (const juce::String& name);

/** The preset name a file name (without ".xml") shows: the escapes
    fileStemForName writes are read back; any other text stays as it is, so
    files named before keep their names. */
juce::String nameForFileStem (const juce::String& stem);

/** Longest preset name, in characters. */
inline constexpr int maxNameLength = 128;

/** Longest file stem, in UTF-8 bytes: with ".xml" and the hidden temporary
    sibling a save writes first ("." stem "_temp" and 16 hex digits), it
    stays inside the 255 bytes a file name may have. */
inline constexpr size_t maxStemBytes = 200;

/** Whether a name (already trimmed) can be saved: not empty, at most
    maxNameLength characters, and a file stem of at most maxStemBytes. */
bool isSavableName (const juce::String& name);
} // namespace marivolute::presetnames
