#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

namespace marivolute::create
{
/** Runs the picture work of the Assets page (a sheet decoded for its grid
    preview, a picture stored into My Assets) on its own thread, one job at a
    time, so that the message thread never waits for a decode. A job is
    refused while another is pending; its answer runs on the message thread
    only while this object still exists. Going away asks a running job to
    stop before it writes anything, waits for it and drops its answer.
    Message thread only, but for the jobs themselves. */
class AssetImportWorker
{
public:
    /** Asked by a job before it writes; false once its owner is going away. */
    using StillWanted = std::function<bool()>;
    /** Runs on the worker and gives what is to run on the message thread. */
    using Job = std::function<std::function<void()> (const StillWanted&)>;

    AssetImportWorker();
    ~AssetImportWorker();

    /** Starts job with status as the text the page shows meanwhile; false,
        and nothing runs, while a job is pending. */
    bool start (const juce::String& status, Job job);

    /** True from start until the job's answer has arrived. */
    bool isRunning() const noexcept { return running; }
    /** The status of the pending job, else empty. */
    const juce::String& getStatus() const noexcept { return status; }

    /** Called on the message thread whenever isRunning changes. */
    std::function<void()> onRunningChanged;

    /** Test seam: called on the worker before each job (a test blocks there
        to see the pending state); an empty function (the default) does nothing. */
    static void setHoldForTesting (std::function<void()> hold);

private:
    void finish();

    juce::ThreadPool pool { 1 };
    /** Cleared by the destructor; an answer that finds it false is dropped. */
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    bool running = false;
    juce::String status;

    JUCE_DECLARE_NON_COPYABLE (AssetImportWorker)
};
} // namespace marivolute::create
