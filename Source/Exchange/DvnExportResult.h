#pragma once

#include <juce_core/juce_core.h>

namespace marivolute
{
/** Outcome of a signed export step: ok, or one user-facing sentence. */
struct DvnExportResult
{
    bool ok = false;
    juce::String message;

    static DvnExportResult success() { return { true, {} }; }
    static DvnExportResult failure (const juce::String& sentence) { return { false, sentence }; }
};
} // namespace marivolute
