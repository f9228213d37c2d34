#pragma once

#include "AssetRepository.h"

#include <juce_events/juce_events.h>
#include <functional>
#include <memory>

namespace marivolute
{
/** Small pictures of pack art at the size they are shown: one frame of a
    sprite sheet (or a whole picture) decoded on its own, on the asset
    repository's decode workers, then resampled to the side asked for. The
    whole sheet is never decoded or kept for a preview; a sheet the
    repository holds decoded already is cut instead of read again.

    Each preview has one shared answer that every asker waits on or finds,
    so it is made once however many ask. Finished previews are kept within a
    byte budget, least recently used first out. The message thread asks with
    findOrRequest, which never waits, and its listeners hear (on the message
    thread) when previews have arrived. Safe to call from any thread.

    A user's own pictures come the same way, read from their files: a file's
    modification time and size are part of its previews' identity, so a
    file edited or replaced under the same path is made again. Only PNG
    within the decode limits is shown; anything else (a missing, truncated
    or foreign file) answers with nothing. */
class PreviewFrames
{
public:
    /** Which rectangle of a picture of width x height the preview shows;
        an empty rectangle means the whole picture. */
    using Cut = std::function<juce::Rectangle<int> (int width, int height)>;

    struct Request
    {
        juce::String path;
        /** Names the cut in the preview's identity: one name, one cut. */
        juce::String cutName;
        Cut cut;
        /** Longest side of the preview in pixels; 0 or anything at least
            the cut's own size keeps the cut's pixels as they are. */
        int side = 0;
        /** path is a file on disk (a user's picture), not a pack path. */
        bool fromFile = false;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** One or more previews asked for with findOrRequest are ready. */
        virtual void previewFramesArrived() = 0;
    };

    static constexpr size_t defaultByteBudget = 24u * 1024u * 1024u;
    /** Previews asked for and not started yet beyond this many are given up,
        oldest first (pages paged past long ago). */
    static constexpr int maxWaiting = 64;

    /** The process's previews, over AssetRepository::getInstance. */
    static PreviewFrames& getInstance();

    explicit PreviewFrames (AssetRepository& repository, size_t byteBudget = defaultByteBudget);
    ~PreviewFrames();

    /** The preview when it is ready. Otherwise the largest ready preview of
        the same cut at another side, if any, stands in while this one is
        made, else a null image; either way the preview is started on a
        worker when nobody has asked for it yet, and a request asked again
        moves ahead of older ones. Never waits. answered, when given, tells
        whether the preview's own answer is known (false while it is made,
        stand-in or not); a file that does not exist is answered at once
        with nothing. */
    juce::Image findOrRequest (const Request& request, bool* answered = nullptr);

    /** The preview, waiting for it: made on this thread when nobody has
        started it (also when it only waits in the workers' queue). */
    juce::Image get (const Request& request);

    /** Waits until no preview is waiting or being made, at most timeoutMs;
        true when idle. */
    bool waitUntilIdle (int timeoutMs);

    /** Message thread only. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** How many previews this object has made (each made once). */
    int getMakeCount() const noexcept;

    struct MemoryUse
    {
        size_t pixelBytes = 0;
        int ready = 0;
        int waiting = 0;
    };
    MemoryUse getMemoryUse() const;

    /** Forgets every finished preview (tests). */
    void clear();

private:
    struct State;
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (PreviewFrames)
};
} // namespace marivolute
