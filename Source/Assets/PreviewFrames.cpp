#include "PreviewFrames.h"

#include "../Util/ImageHeader.h"
#include "../Util/PngImage.h"
#include "../Util/PngRegion.h"
#include "../Util/PictureWork.h"
#include "../Util/ThemePreloadOwner.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>

namespace marivolute
{
namespace
{
struct Answer
{
    juce::Image image;
    /** Nobody made it (the workers gave up their queue, or it waited too
        long): whoever waits for it asks again. */
    bool givenUp = false;
};

/** The pixels of rect of a decoded picture, copied so the picture may go;
    an empty rect means all of it. */
juce::Image cutFrom (const juce::Image& picture, juce::Rectangle<int> rect)
{
    if (rect.isEmpty())
        rect = picture.getBounds();
    if (! picture.getBounds().contains (rect))
        return {};
    return picture.getClippedImage (rect).createCopy();
}

juce::Image scaledToSide (const juce::Image& picture, int side)
{
    const int longest = juce::jmax (picture.getWidth(), picture.getHeight());
    if (! picture.isValid() || side <= 0 || longest <= side)
        return picture;
    const double k = (double) side / (double) longest;
    return picture.rescaled (juce::jmax (1, juce::roundToInt (picture.getWidth() * k)),
                             juce::jmax (1, juce::roundToInt (picture.getHeight() * k)),
                             juce::Graphics::highResamplingQuality);
}

/** What a look at a user's file tells of its contents without reading it:
    its modification time (to the nanosecond where the file system keeps it)
    and size. Empty when the path is not an existing file. */
juce::String fileStampOf (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return {};
    std::error_code error;
    const std::filesystem::path file (path.toStdString());
    const auto size = std::filesystem::file_size (file, error); // fails for anything but a regular file
    if (error)
        return {};
    const auto time = std::filesystem::last_write_time (file, error);
    if (error)
        return {};
    return juce::String ((juce::int64) time.time_since_epoch().count()) + ":" + juce::String ((juce::int64) size);
}

/** The cut of a user's PNG file: only PNG whose header shows a size within
    the decode limits is decoded; anything else gives nothing. */
juce::Image decodeUserFile (const PreviewFrames::Request& request)
{
    juce::MemoryBlock bytes;
    if (! juce::File (request.path).loadFileAsData (bytes) || bytes.isEmpty())
        return {};
    int w = 0, h = 0;
    if (! readPngDimensions (bytes.getData(), bytes.getSize(), w, h) || ! isDecodableImageSize (w, h))
        return {};
    const auto rect = request.cut != nullptr ? request.cut (w, h) : juce::Rectangle<int>();
    return decodePngRegion (bytes.getData(), bytes.getSize(), rect, maxDecodedImageSide);
}

size_t bytesOf (const juce::Image& image)
{
    // A remembered miss costs a little too, so misses are forgotten in time.
    return image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() * 4u : 64u;
}
} // namespace

struct PreviewFrames::State : std::enable_shared_from_this<State>
{
    struct Slot
    {
        std::shared_future<Answer> future;
        /** Set while nobody has finished it; whoever takes the job fulfils it. */
        std::shared_ptr<std::promise<Answer>> promise;
        bool ready = false;
        juce::Image image;
        size_t bytes = 0;
        juce::uint64 lastUse = 0;
    };

    struct Job
    {
        juce::String key;
        int side = 0;
        Request request;
        std::shared_ptr<std::promise<Answer>> promise;
    };

    State (AssetRepository& r, size_t budget) : repository (r), byteBudget (budget) {}

    AssetRepository& repository;
    const size_t byteBudget;

    mutable std::mutex mutex;
    std::condition_variable idle;
    std::map<juce::String, std::map<int, Slot>> slots; // "path|cut" -> side -> slot
    std::deque<Job> waiting;                            // the newest at the back
    int running = 0;
    size_t bytesHeld = 0;
    juce::uint64 clock = 0;
    std::atomic<int> makes { 0 };
    std::atomic<bool> notifyPosted { false };
    juce::ListenerList<Listener> listeners; // message thread

    /** The identity of a request's previews; empty for a user's file that
        does not exist (nothing to make). */
    static juce::String keyOf (const Request& r)
    {
        if (! r.fromFile)
            return r.path + "|" + r.cutName;
        const auto stamp = fileStampOf (r.path);
        return stamp.isEmpty() ? juce::String() : "file:" + r.path + "|" + r.cutName + "|" + stamp;
    }

    /** A new slot for a preview nobody has asked for; its promise is the job's. */
    std::shared_ptr<std::promise<Answer>> claimLocked (const juce::String& key, int side)
    {
        auto promise = std::make_shared<std::promise<Answer>>();
        auto& slot = slots[key][side];
        slot = {};
        slot.promise = promise;
        slot.future = promise->get_future().share();
        return promise;
    }

    void giveUpLocked (Job& job)
    {
        if (auto k = slots.find (job.key); k != slots.end())
        {
            if (auto s = k->second.find (job.side); s != k->second.end() && s->second.promise == job.promise)
                k->second.erase (s);
            if (k->second.empty())
                slots.erase (k);
        }
        Answer gaveUp;
        gaveUp.givenUp = true;
        job.promise->set_value (gaveUp);
    }

    void giveUpNewest()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (waiting.empty())
            return;
        auto job = std::move (waiting.back());
        waiting.pop_back();
        giveUpLocked (job);
        idle.notify_all();
    }

    Answer make (const Request& request, int side)
    {
        Answer answer;
        try
        {
            if (request.fromFile)
                answer.image = decodeUserFile (request);
            // A sheet someone keeps decoded anyway is cut, not read again.
            else if (auto full = repository.findDecodedImage (request.path); full.has_value() && full->isValid())
            {
                const auto rect = request.cut != nullptr ? request.cut (full->getWidth(), full->getHeight()) : juce::Rectangle<int>();
                answer.image = cutFrom (*full, rect);
            }
            else
            {
                const auto file = repository.loadAsset (request.path);
                int w = 0, h = 0;
                if (! file.data.isEmpty() && readPngDimensions (file.data.getData(), file.data.getSize(), w, h))
                {
                    const auto rect = request.cut != nullptr ? request.cut (w, h) : juce::Rectangle<int>();
                    answer.image = decodePngRegion (file.data.getData(), file.data.getSize(), rect, maxAssetPackImageSide);
                }
            }
            answer.image = scaledToSide (answer.image, side);
        }
        catch (...)
        {
            answer.image = {};
        }
        ++makes;
        return answer;
    }

    void finish (const Job& job, const Answer& answer)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (auto k = slots.find (job.key); k != slots.end())
                if (auto s = k->second.find (job.side); s != k->second.end() && s->second.promise == job.promise)
                {
                    auto& slot = s->second;
                    slot.ready = true;
                    slot.image = answer.image;
                    slot.bytes = bytesOf (answer.image);
                    slot.lastUse = ++clock;
                    slot.promise = nullptr;
                    bytesHeld += slot.bytes;
                    evictLocked (&slot);
                }
            job.promise->set_value (answer);
            --running;
            idle.notify_all();
        }
        postArrival();
    }

    /** Drops the least recently used finished previews while over budget. */
    void evictLocked (const Slot* keep)
    {
        while (bytesHeld > byteBudget)
        {
            std::map<juce::String, std::map<int, Slot>>::iterator oldestKey;
            std::map<int, Slot>::iterator oldest;
            bool found = false;
            for (auto k = slots.begin(); k != slots.end(); ++k)
                for (auto s = k->second.begin(); s != k->second.end(); ++s)
                    if (s->second.ready && &s->second != keep && (! found || s->second.lastUse < oldest->second.lastUse))
                    {
                        oldestKey = k;
                        oldest = s;
                        found = true;
                    }
            if (! found)
                return;
            bytesHeld -= oldest->second.bytes;
            oldestKey->second.erase (oldest);
            if (oldestKey->second.empty())
                slots.erase (oldestKey);
        }
    }

    void runNewest()
    {
        Job job;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (waiting.empty())
                return; // taken by an asker, or given up
            job = std::move (waiting.back());
            waiting.pop_back();
            ++running;
        }
        finish (job, make (job.request, job.side));
    }

    void postArrival()
    {
        if (notifyPosted.exchange (true))
            return;
        // Through the process's one poster, as every worker posts: a worker
        // told to stop (the last processor has gone, and the framework may
        // be ending and deleting its message queue) posts nothing, and a
        // post under way is waited for by that ending before the queue goes.
        bool posted = false;
        ThemePreloadOwner::getInstance().postUnlessCancelled (nullptr, [this, &posted]
        {
            // Read after the poster has counted this post in.
            if (isCurrentWorkerStopped() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
                return;
            std::weak_ptr<State> weak = shared_from_this();
            posted = juce::MessageManager::callAsync ([weak] {
                if (auto s = weak.lock())
                {
                    s->notifyPosted = false;
                    s->listeners.call ([] (Listener& l) { l.previewFramesArrived(); });
                }
            });
        });
        if (! posted)
            notifyPosted = false;
    }
};

//==============================================================================
PreviewFrames& PreviewFrames::getInstance()
{
    static PreviewFrames instance (AssetRepository::getInstance());
    return instance;
}

PreviewFrames::PreviewFrames (AssetRepository& repository, size_t byteBudget)
    : state (std::make_shared<State> (repository, byteBudget))
{
}

PreviewFrames::~PreviewFrames() = default;

juce::Image PreviewFrames::findOrRequest (const Request& request, bool* answered)
{
    const int side = juce::jmax (0, request.side);
    const auto key = State::keyOf (request);
    if (answered != nullptr)
        *answered = key.isEmpty();
    if (key.isEmpty())
        return {};
    juce::Image standIn;
    bool start = false;
    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        auto& sides = state->slots[key];
        if (auto it = sides.find (side); it != sides.end())
        {
            if (it->second.ready)
            {
                it->second.lastUse = ++state->clock;
                if (answered != nullptr)
                    *answered = true;
                return it->second.image;
            }
            // Asked again while it waits: the newest asks go first.
            auto& w = state->waiting;
            if (auto j = std::find_if (w.begin(), w.end(), [&] (const State::Job& job) { return job.key == key && job.side == side; });
                j != w.end() && std::next (j) != w.end())
            {
                auto job = std::move (*j);
                w.erase (j);
                w.push_back (std::move (job));
            }
        }
        else
        {
            auto promise = state->claimLocked (key, side);
            state->waiting.push_back ({ key, side, request, promise });
            while ((int) state->waiting.size() > maxWaiting)
            {
                auto oldest = std::move (state->waiting.front());
                state->waiting.pop_front();
                state->giveUpLocked (oldest);
            }
            start = true;
        }

        for (auto& [s, slot] : state->slots[key])
            if (slot.ready && slot.image.isValid() && (! standIn.isValid() || s > juce::jmax (standIn.getWidth(), standIn.getHeight())))
            {
                standIn = slot.image;
                slot.lastUse = ++state->clock;
            }
    }

    if (start)
    {
        auto s = state;
        s->repository.runOnDecodeWorker ([s] { s->runNewest(); }, [s] { s->giveUpNewest(); });
    }
    return standIn;
}

juce::Image PreviewFrames::get (const Request& request)
{
    const int side = juce::jmax (0, request.side);
    const auto key = State::keyOf (request);
    if (key.isEmpty())
        return {};
    for (;;)
    {
        State::Job job;
        std::shared_future<Answer> future;
        {
            const std::lock_guard<std::mutex> lock (state->mutex);
            auto& sides = state->slots[key];
            if (auto it = sides.find (side); it == sides.end())
            {
                job = { key, side, request, state->claimLocked (key, side) };
                ++state->running;
            }
            else if (it->second.ready)
            {
                it->second.lastUse = ++state->clock;
                return it->second.image;
            }
            else
            {
                // Still in the workers' queue: make it here rather than wait.
                auto& w = state->waiting;
                if (auto j = std::find_if (w.begin(), w.end(), [&] (const State::Job& q) { return q.key == key && q.side == side; });
                    j != w.end())
                {
                    job = std::move (*j);
                    w.erase (j);
                    ++state->running;
                }
                else
                    future = it->second.future;
            }
        }

        if (job.promise != nullptr)
        {
            const auto answer = state->make (job.request, job.side);
            state->finish (job, answer);
            return answer.image;
        }

        const auto answer = future.get();
        if (! answer.givenUp)
            return answer.image;
    }
}

bool PreviewFrames::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (state->mutex);
    return state->idle.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMs)),
                                 [this] { return state->waiting.empty() && state->running == 0; });
}

void PreviewFrames::addListener (Listener* listener)
{
    state->listeners.add (listener);
}

void PreviewFrames::removeListener (Listener* listener)
{
    state->listeners.remove (listener);
}

int PreviewFrames::getMakeCount() const noexcept
{
    return state->makes.load();
}

PreviewFrames::MemoryUse PreviewFrames::getMemoryUse() const
{
    const std::lock_guard<std::mutex> lock (state->mutex);
    MemoryUse use;
    for (const auto& [key, sides] : state->slots)
        for (const auto& [side, slot] : sides)
            if (slot.ready && slot.image.isValid())
            {
                use.pixelBytes += slot.bytes;
                ++use.ready;
            }
    use.waiting = (int) state->waiting.size();
    return use;
}

void PreviewFrames::clear()
{
    const std::lock_guard<std::mutex> lock (state->mutex);
    for (auto k = state->slots.begin(); k != state->slots.end();)
    {
        for (auto s = k->second.begin(); s != k->second.end();)
        {
            if (s->second.ready)
            {
                state->bytesHeld -= s->second.bytes;
                s = k->second.erase (s);
            }
            else
                ++s;
        }
        k = k->second.empty() ? state->slots.erase (k) : std::next (k);
    }
}
} // namespace marivolute
