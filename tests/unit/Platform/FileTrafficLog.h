#pragma once

#include "Platform/FileTraffic.h"

#include <juce_events/juce_events.h>
#include <mutex>
#include <vector>

/** Records the file work done while it lives (every thread), so a test can
    hold an action to the reads, listings and writes it should cost. */
class FileTrafficLog
{
public:
    using Kind = marivolute::filetraffic::Kind;

    FileTrafficLog()
    {
        marivolute::filetraffic::setObserverForTesting ([this] (Kind kind, const juce::File& file) {
            const std::lock_guard<std::mutex> held (lock);
            seen.push_back ({ kind, file, juce::MessageManager::existsAndIsCurrentThread() });
        });
    }

    ~FileTrafficLog() { marivolute::filetraffic::setObserverForTesting ({}); }

    /** How often file was touched so (on the message thread only, when asked). */
    int count (Kind kind, const juce::File& file, bool onMessageThreadOnly = false) const
    {
        return countWhere ([&] (const Entry& e) { return e.kind == kind && e.file == file && (e.onMessageThread || ! onMessageThreadOnly); });
    }

    /** How often anything directly in folder was touched so. */
    int countIn (Kind kind, const juce::File& folder) const
    {
        return countWhere ([&] (const Entry& e) { return e.kind == kind && e.file.getParentDirectory() == folder; });
    }

private:
    struct Entry
    {
        Kind kind;
        juce::File file;
        bool onMessageThread;
    };

    template <typename Match>
    int countWhere (Match&& match) const
    {
        const std::lock_guard<std::mutex> held (lock);
        int n = 0;
        for (const auto& e : seen)
            n += match (e) ? 1 : 0;
        return n;
    }

    mutable std::mutex lock;
    std::vector<Entry> seen;

    JUCE_DECLARE_NON_COPYABLE (FileTrafficLog)
};
