/*
 * Builds the one-time notice about a crash and cut-short saves, and runs the sweep behind it.
 * recordStartOfProcess starts sweepLeftovers on a worker, and the resulting report becomes text
 * through describe. That text waits in keptNotice until takeStartupNotice hands it over.
 * keptNotice and sweepRunning are shared between threads, so both are touched only under
 * noticeLock.
 */
#include "StartupRecovery.h"

#include "../../Assets/UserAssetStore.h"
#include "../../Platform/Platform.h"
#include "../../Util/AtomicFiles.h"
#include "../../Util/ThemePreloadOwner.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>

namespace marivolute::recovery
{
namespace
{
std::mutex noticeLock;
juce::String keptNotice;
bool sweepRunning = false;

constexpr int namesShown = 4;
} // namespace

juce::String StartupReport::describe() const
{
    juce::StringArray lines;
    if (previousSessionCrashed)
        lines.add ("Marivolute did not shut down cleanly last time. Its session log was kept in "
                   "crash_report_pending.txt in the Marivolute settings folder.");
    if (! removed.isEmpty())
    {
        juce::StringArray shown;
        for (int i = 0; i < juce::jmin (namesShown, removed.size()); ++i)
            shown.add (removed[i]);
        auto line = juce::String ("Removed ") + juce::String (removed.size())
                  + (removed.size() == 1 ? " unfinished file" : " unfinished files")
                  + " left by a save that was cut short: " + shown.joinIntoString (", ");
        // With 6 removed files the first 4 are named and the line goes on with "and 2 more"; with
        // 4 or fewer nothing is added.
        if (removed.size() > namesShown)
            line << " and " << (removed.size() - namesShown) << " more";
        lines.add (line + ". Everything saved before is as it was.");
    }
    return lines.joinIntoString ("\n\n");
}

StartupReport sweepLeftovers (juce::Time cutoff, const StillWanted& stillWanted)
{
    StartupReport report;
    const auto library = platform::getLibraryDirectory();
    const std::pair<juce::File, juce::String> folders[] = {
        { platform::getConfigDirectory(), "Settings" },
        { library.getChildFile ("Presets"), "Presets" },
        { library.getChildFile ("Engines"), "Engines" },
        { library.getChildFile ("UserCores"), "UserCores" },
        { library.getChildFile ("UserAssets"), "UserAssets" },
    };
    for (const auto& [folder, label] : folders)
        for (const auto& name : atomicfile::sweepTemporaryFiles (folder, cutoff, stillWanted))
            report.removed.add (label + "/" + name);

    // Asked again here so that a stop during the loops above does not start another folder walk.
    if (library.getChildFile ("UserAssets").isDirectory() && isStillWanted (stillWanted))
        for (const auto& name : sweepOrphanSidecars (cutoff, stillWanted))
            report.removed.add ("UserAssets/" + name);
    return report;
}

void recordStartOfProcess (bool previousSessionCrashed)
{
    static std::once_flag once;
    std::call_once (once, [previousSessionCrashed]
    {
        // Taken before the worker starts, so files saved while it waits its turn are newer than
        // the cutoff and stay.
        const auto cutoff = juce::Time::getCurrentTime();
        auto sweep = [previousSessionCrashed, cutoff] (const StillWanted& stillWanted)
        {
            auto report = sweepLeftovers (cutoff, stillWanted);
            report.previousSessionCrashed = previousSessionCrashed;
            const std::lock_guard<std::mutex> lock (noticeLock);
            // A notice set through keepStartupNotice during the sweep is kept, and the sweep's own
            // text is dropped.
            if (keptNotice.isEmpty())
                keptNotice = report.describe();
            sweepRunning = false;
        };
        {
            // Raised before the worker can run, or a sweep that finished first would have its
            // false overwritten. The scope releases the lock before the fallback below, which
            // takes the same non-recursive mutex on this thread.
            const std::lock_guard<std::mutex> lock (noticeLock);
            sweepRunning = true;
        }
        try
        {
            auto stop = std::make_shared<std::atomic<bool>> (false);
            ThemePreloadOwner::getInstance().startInTurn (stop, [sweep, stop] { sweep ([stop] { return ! stop->load(); }); });
        }
        catch (const std::system_error&)
        {
            sweep ({}); // no thread to be had: swept here
        }
    });
}

void keepStartupNotice (const StartupReport& report)
{
    const std::lock_guard<std::mutex> lock (noticeLock);
    keptNotice = report.describe();
}

bool isStartupNoticePending()
{
    const std::lock_guard<std::mutex> lock (noticeLock);
    return sweepRunning;
}

juce::String takeStartupNotice()
{
    const std::lock_guard<std::mutex> lock (noticeLock);
    // Leaves keptNotice untouched, so a caller that came too early can ask again once
    // isStartupNoticePending turns false.
    if (sweepRunning)
        return {};
    auto notice = keptNotice;
    keptNotice.clear();
    return notice;
}
} // namespace marivolute::recovery
