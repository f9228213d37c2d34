#pragma once

// A value made once per process on a worker thread (a picture decode, say)
// that the message thread asks for without ever waiting: an asker finds it
// ready or starts its making and asks again later. The value is shared while
// someone holds it; a finished value nobody has taken yet is kept for the
// first asker. Workers run under ThemePreloadOwner, so none outlives the
// last processor.

#include "ThemePreloadOwner.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace marivolute
{
template <typename T>
class SharedWorkerResult
{
public:
    using Ptr = std::shared_ptr<const T>;

    /** make runs on a worker; a null result counts as not made (asked again later). */
    explicit SharedWorkerResult (std::function<Ptr()> make) : state (std::make_shared<State> (std::move (make))) {}

    /** The value when made, else null after starting its making. Any thread; never waits. */
    Ptr tryGet()
    {
        std::unique_lock<std::mutex> lock (state->mutex);
        return takeOrStart (state, lock);
    }

    /** As tryGet, waiting up to timeoutMs for the making under way (or the
        one it starts) to end; null when that making failed or took longer. */
    Ptr waitFor (int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        std::unique_lock<std::mutex> lock (state->mutex);
        // Counted before a making starts: takeOrStart lets go of the lock
        // while it starts one, and a quick making may end in that moment.
        const auto ended = state->endedMakings;
        if (auto value = takeOrStart (state, lock))
            return value;
        state->arrived.wait_until (lock, deadline, [this, ended] { return state->endedMakings != ended; });
        if (state->untaken != nullptr)
            return std::exchange (state->untaken, nullptr);
        return state->shared.lock();
    }

    /** Makings started so far (a test's count). */
    int getNumStarts() const
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        return state->starts;
    }

private:
    struct State
    {
        explicit State (std::function<Ptr()> m) : make (std::move (m)) {}

        std::function<Ptr()> make;
        std::mutex mutex;
        std::condition_variable arrived;
        std::weak_ptr<const T> shared;
        Ptr untaken;
        bool making = false;
        int starts = 0;
        int endedMakings = 0;
    };

    /** Under the lock (released while a worker starts). */
    static Ptr takeOrStart (const std::shared_ptr<State>& s, std::unique_lock<std::mutex>& lock)
    {
        if (s->untaken != nullptr)
            return std::exchange (s->untaken, nullptr);
        if (auto live = s->shared.lock())
            return live;
        if (! s->making)
        {
            s->making = true;
            ++s->starts;
            lock.unlock();
            start (s);
            lock.lock();
        }
        return nullptr;
    }

    static void start (std::shared_ptr<State> s)
    {
        auto cancelled = std::make_shared<std::atomic<bool>> (false);
        try
        {
            ThemePreloadOwner::getInstance().start (cancelled, [s, cancelled]
            {
                Ptr value = cancelled->load() ? nullptr : s->make();
                const std::lock_guard<std::mutex> lock (s->mutex);
                s->making = false;
                ++s->endedMakings;
                if (value != nullptr)
                {
                    s->shared = value;
                    s->untaken = std::move (value);
                }
                s->arrived.notify_all();
            });
        }
        catch (const std::system_error&)
        {
            // No thread to be had now: the next asker tries again.
            const std::lock_guard<std::mutex> lock (s->mutex);
            s->making = false;
            ++s->endedMakings;
            s->arrived.notify_all();
        }
    }

    std::shared_ptr<State> state;
};
} // namespace marivolute
