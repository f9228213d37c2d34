#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
/** Two small volumes prepared by tests/run_on_small_volumes.sh in a private
    mount namespace: full, a writable tmpfs of about a megabyte that tests
    fill up, and readOnly, a tmpfs mounted read-only that holds
    "present.json" and a config folder "config/Marivolute" with a user
    defaults document. Absent elsewhere: tests then skip. */
struct SmallVolumes
{
    juce::File full, readOnly;

    static SmallVolumes fromEnvironment();
    bool available() const { return full.isDirectory() && readOnly.isDirectory(); }

    /** Fills full until only about bytesLeft bytes stay free. */
    void fillLeaving (juce::int64 bytesLeft) const;
    void releaseFill() const;
};
} // namespace testsupport
