#pragma once

#include <juce_core/juce_core.h>

/** Reading the documents that live in the user's folders (engines, user
    cores, presets, defaults, picture sidecars). Any of them may be damaged,
    huge, or not a file at all: a FIFO, a device or a link to one. Each is
    read only when it is a regular file no larger than its limit, the size
    taken before a byte is read, and each file skipped is logged once. */
namespace marivolute::userdocs
{
/** The most any document of the user's folders may hold. The largest this
    product writes is an engine document with both lanes in full, every
    picture slot filled and long names: about 60 KiB. Names and descriptions
    have no length limit, so the margin is wide; still, a document at the
    limit parses in a fraction of a second and a few MiB of memory, where a
    20 MB one held plug-in load for seconds. */
constexpr juce::int64 maxDocumentBytes = 1024 * 1024;

struct TextRead
{
    juce::String text;
    /** Empty when read; otherwise why not, as the log line gives it. */
    juce::String problem;

    bool ok() const noexcept { return problem.isEmpty(); }
};

/** The document's text (UTF-8, or UTF-16 with its byte-order mark, as
    juce::File::loadFileAsString decodes it), or the reason it was not read:
    missing, not a regular file, larger than maxBytes, unreadable. */
TextRead readText (const juce::File& file, juce::int64 maxBytes = maxDocumentBytes);

/** Logs "<reader>: <path> -> skipped (<reason>)" through juce::Logger, once
    per process for each file and reason: libraries scan on every refresh,
    and one damaged file must not fill the log. */
void logSkippedOnce (const juce::String& reader, const juce::File& file, const juce::String& reason);
} // namespace marivolute::userdocs
