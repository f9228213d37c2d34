#pragma once

#include "../Util/FrameGrid.h"

#include <juce_graphics/juce_graphics.h>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>

namespace marivolute
{
/** A user's own pictures decoded away from the message thread: one shared
    answer per file and size, which every asker waits on or finds, so a
    picture is decoded once however many editors ask for it at once.

    A file's modification time and size are part of the answer's identity:
    a file replaced under the same path is decoded again, and the answers
    for its old contents are dropped. A sheet asked for at a side is kept
    with each frame of its grid resampled to side x side (as factory sheets
    are kept, and read a band of frame rows at a time when it is a PNG, so
    the whole picture is never held); asking for a larger side drops the
    smaller ones, as the knobs only grow. Missing, unknown, oversized or
    damaged files answer with a null image. Safe to call from any thread. */
class UserImageDecodes
{
public:
    static UserImageDecodes& getInstance();
    UserImageDecodes() = default;

    /** Which grid of frames a sheet of this size holds, if any. */
    using GridChooser = std::function<std::optional<FrameGrid> (int width, int height)>;

    /** The picture, waiting for it: decoded on this thread when nobody has
        started it. With gridFor and a side above 0, the compact sheet when
        the grid fits the picture and its frames are larger than side, else
        the whole picture. */
    juce::Image get (const juce::File& file, const GridChooser& gridFor = nullptr, int side = 0);

    /** The answer when it is known already, else nothing; never waits. */
    std::optional<juce::Image> find (const juce::File& file, int side = 0) const;

    /** How many files this object has decoded. */
    int getDecodeCount() const noexcept { return decodeCount.load(); }

    /** Forgets every answer (tests). */
    void clear();

    /** How many answers are held, made or under way. */
    size_t getAnswerCount() const;

private:
    /** What one path holds: the answers for its current contents, by side. */
    struct PathAnswers
    {
        juce::String stamp;
        std::map<int, std::shared_future<juce::Image>> bySide;
    };

    static juce::String stampOf (const juce::File& file);

    mutable std::mutex mutex;
    std::map<juce::String, PathAnswers> answers;
    std::atomic<int> decodeCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (UserImageDecodes)
};
} // namespace marivolute
