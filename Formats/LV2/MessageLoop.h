#pragma once

// Who runs JUCE's messages (timers, async updates, the editor's painting)
// inside an LV2 host. While no editor is open, a thread of the plug-in's own
// does, shared by every instance in the process; while an editor is open,
// the host's UI thread does, each time it calls the UI's idle function, and
// the plug-in's thread rests. Hosts call an LV2 UI only from that thread.

#include <memory>

namespace marivolute::lv2
{
/** Held by each plug-in instance: JUCE is initialised, and its messages run
    on the plug-in's thread unless an editor holds the loop. */
class MessageLoopHold
{
public:
    MessageLoopHold();
    ~MessageLoopHold();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

/** Held by each open editor, made on the host's UI thread: that thread is
    JUCE's message thread until the last editor goes. */
class HostUiLoopHold
{
public:
    HostUiLoopHold();
    ~HostUiLoopHold();

    /** Runs the messages waiting (the host's idle call). */
    void dispatchPending();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace marivolute::lv2
