#pragma once

#include "Util/PictureWork.h"
#include "Util/ThemePreloadOwner.h"

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

namespace marivolute::create
{
/** Runs the picture work of an import (a sheet decoded for its grid preview,
    a picture stored into My Assets or bound to a role of the draft) off the
    message thread, so that the message thread never waits for a decode. A
    job is refused while another of this worker is pending; its answer runs
    on the message thread only while this object still exists.

    Jobs of every worker wait in the process's one picture queue (held by
    the worker owner), which runs one at a time: however many panels import
    at once, one picture is decoded. Going away never waits and never stops
    a thread: it tells the job it is no longer wanted and drops its answer.
    A job still queued then never starts; a running one stops at its next
    question (a decode and an encode ask between pieces of tens of
    milliseconds), and the owner waits for it only when the last processor
    goes. Message thread only, but for the jobs themselves. */
class AssetImportWorker
{
public:
    /** Asked by a job between the pieces of its work and before it writes;
        false once its owner is going away. */
    using StillWanted = marivolute::StillWanted;
    /** Runs on the worker and gives what is to run on the message thread. */
    using Job = std::function<std::function<void()> (const StillWanted&)>;

    explicit AssetImportWorker (ThemePreloadOwner& threads = ThemePreloadOwner::getInstance());
    /** Returns at once, whatever the job is doing. */
    ~AssetImportWorker();

    /** Queues job with status as the text the page shows meanwhile (queued
        or running); false, and nothing runs, while a job is pending or when
        no thread can be started. */
    bool start (const juce::String& status, Job job);

    /** True from start until the job's answer has arrived. */
    bool isRunning() const noexcept { return running; }
    /** The status of the pending job, else empty. */
    const juce::String& getStatus() const noexcept { return status; }

    /** Called on the message thread whenever isRunning changes. */
    std::function<void()> onRunningChanged;

    /** Test seam: called on the worker before each job with the job's
        StillWanted (a test blocks there to see the pending state, or to
        stand for a decode that never asks); an empty function (the
        default) does nothing. */
    static void setHoldForTesting (std::function<void (const StillWanted&)> hold);

    /** Jobs of every worker not done with yet (queued or running), the ones
        whose owner went away included. */
    static int getJobsInFlight() noexcept;

private:
    void finish();

    ThemePreloadOwner& threads;
    /** Cleared by the destructor; read and written on the message thread
        only: an answer that finds it false is dropped. */
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    /** The pending job's flag; raised when nobody wants its answer. */
    ThemePreloadOwner::CancelFlag cancel;
    bool running = false;
    juce::String status;

    JUCE_DECLARE_NON_COPYABLE (AssetImportWorker)
};
} // namespace marivolute::create
