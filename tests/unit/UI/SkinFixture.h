#pragma once

// Serves factory skin art from memory instead of the asset pack, and clears
// the process-wide art store around each test that uses it.

#include "Assets/ArtStore.h"
#include "UI/SkinPacks.h"
#include "Util/ThemePreloadOwner.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace uitest
{
class ScopedSkinImages
{
public:
    /** makeImage answers a path (a null image: missing art); every answer is
        a new image, so two loads of one path are told apart. */
    explicit ScopedSkinImages (std::function<juce::Image (const juce::String&)> makeImage = {})
    {
        state().calls = 0;
        {
            const std::lock_guard<std::mutex> lock (state().mutex);
            state().make = std::move (makeImage);
            state().requested.clear();
        }
        previous = marivolute::ui::setSkinImageLoader (&load);
        clearThemeCache();
    }

    ~ScopedSkinImages()
    {
        marivolute::ui::setSkinImageLoader (previous);
        // The decode workers it woke end here, so the next test starts with
        // none (the plug-in joins them when its last processor goes).
        marivolute::ThemePreloadOwner::getInstance().cancelAndJoinAll();
        clearThemeCache();
        const std::lock_guard<std::mutex> lock (state().mutex);
        state().make = {};
        state().hook = {};
        state().served.clear();
    }

    /** Blocks inside every load until released (to hold builders in the
        middle of decoding). */
    static void setHook (std::function<void (const juce::String&)> hook)
    {
        // Loaders on worker threads read it: set under the lock.
        const std::lock_guard<std::mutex> lock (state().mutex);
        state().hook = std::move (hook);
    }

    static int calls() { return state().calls.load(); }

    /** The last image handed out for a path (null when none). */
    static juce::Image servedFor (const juce::String& path)
    {
        const std::lock_guard<std::mutex> lock (state().mutex);
        auto it = state().served.find (path);
        return it != state().served.end() ? it->second : juce::Image();
    }

    static std::vector<juce::String> requested()
    {
        const std::lock_guard<std::mutex> lock (state().mutex);
        return state().requested;
    }

    /** Forgets every piece of art the process keeps (they were made from
        another test's images). */
    static void clearThemeCache() { marivolute::ArtStore::getInstance().clear(); }

    /** A small image whose top-left pixel encodes a number. */
    static juce::Image tagged (int tag)
    {
        juce::Image image (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
        image.setPixelAt (0, 0, juce::Colour ((juce::uint8) (tag & 0xff), (juce::uint8) ((tag >> 8) & 0xff), 7, (juce::uint8) 255));
        return image;
    }

private:
    struct State
    {
        std::function<juce::Image (const juce::String&)> make;
        std::function<void (const juce::String&)> hook;
        std::atomic<int> calls { 0 };
        std::mutex mutex;
        std::vector<juce::String> requested;
        std::map<juce::String, juce::Image> served;
    };

    static State& state()
    {
        static State s;
        return s;
    }

    static juce::Image load (const juce::String& path)
    {
        ++state().calls;
        std::function<void (const juce::String&)> hook;
        std::function<juce::Image (const juce::String&)> make;
        {
            const std::lock_guard<std::mutex> lock (state().mutex);
            state().requested.push_back (path);
            hook = state().hook;
            make = state().make;
        }
        if (hook)
            hook (path);

        auto image = make ? make (path) : juce::Image();
        const std::lock_guard<std::mutex> lock (state().mutex);
        state().served[path] = image;
        return image;
    }

    marivolute::ui::SkinImageLoader previous = nullptr;
};
} // namespace uitest
