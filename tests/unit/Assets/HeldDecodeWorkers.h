#pragma once

// Decode workers that a test starts itself, in place of the asset
// repository's own threads: run at once, or held until the test releases
// them (so it can see what a paint does before any art arrives).

#include "Assets/AssetRepository.h"

#include <mutex>
#include <thread>
#include <vector>

namespace testsupport
{
/** Worker threads the test starts itself (run now, or held until it says),
    joined before the repository goes. */
struct DecodeWorkers
{
    enum class Mode { run, hold };

    explicit DecodeWorkers (AssetRepository& repo, Mode m) : repository (repo), mode (m)
    {
        repo.setWorkerStarter ([this] (std::shared_ptr<std::atomic<bool>> cancel, std::function<void()> job) {
            const std::lock_guard<std::mutex> lock (mutex);
            if (mode == Mode::run)
                threads.emplace_back (std::move (job));
            else
                held.emplace_back (std::move (cancel), std::move (job));
        });
    }
    /** Held jobs must run (given up) before the repository goes: it waits
        for every worker it started. */
    ~DecodeWorkers()
    {
        repository.setWorkerStarter (nullptr);
        release (true);
        join();
    }

    /** Runs the held jobs on threads, with their flags raised first when
        cancelled (the plug-in going away). */
    void release (bool cancelled = false)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (auto& [flag, job] : held)
        {
            flag->store (cancelled);
            threads.emplace_back (std::move (job));
        }
        held.clear();
    }

    void join()
    {
        std::vector<std::thread> running;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            running.swap (threads);
        }
        for (auto& t : running)
            t.join();
    }

    AssetRepository& repository;
    Mode mode;
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::vector<std::pair<std::shared_ptr<std::atomic<bool>>, std::function<void()>>> held;
};
} // namespace testsupport
