#include "CustomLookAndFeel.h"

#include <limits>

namespace marivolute::ui
{
namespace
{
int clampEngine (int engineIndex)
{
    return juce::jlimit (0, numFactoryEngines - 1, engineIndex);
}
} // namespace

CustomLookAndFeel::CustomLookAndFeel() = default;

juce::Colour CustomLookAndFeel::engineAccentColour (int engineIndex)
{
    static const juce::uint32 accents[numFactoryEngines] = { 0xff9dbd78, 0xff7fb8ff, 0xffff8d8b, 0xffb88dd8, 0xffd4d4d4 };
    return juce::Colour (accents[clampEngine (engineIndex)]);
}

CustomLookAndFeel::ThemeAssetPack CustomLookAndFeel::loadThemeAssetPack (int engineIndex, const std::atomic<bool>* cancel)
{
    const int engine = clampEngine (engineIndex);
    auto& cache = getThemeAssetCache();

    {
        const juce::ScopedLock sl (cache.lock);
        if (cache.loaded[(size_t) engine] && isThemePackCurrent (cache.packs[(size_t) engine]))
            return cache.packs[(size_t) engine];
    }

    // Decoding runs without the lock, so several colours can build at once;
    // when two threads build the same colour, the first to store wins.
    auto built = buildFactoryThemePack (engine, cancel);
    if (! built.complete)
        return built;

    const juce::ScopedLock sl (cache.lock);
    if (! cache.loaded[(size_t) engine] || ! isThemePackCurrent (cache.packs[(size_t) engine]))
    {
        cache.packs[(size_t) engine] = std::move (built);
        cache.loaded[(size_t) engine] = true;
    }
    return cache.packs[(size_t) engine];
}

void CustomLookAndFeel::installThemeAssetPack (int engineIndex, ThemeAssetPack pack)
{
    const auto engine = (size_t) clampEngine (engineIndex);
    // A pack made at a smaller size (a loader that started before the knobs
    // grew) never replaces a larger one.
    auto detail = [] (const ThemeAssetPack& p) { return p.frameSide == 0 ? std::numeric_limits<int>::max() : p.frameSide; };
    if (! enginePackLoaded[engine] || detail (pack) >= detail (enginePacks[engine]))
        enginePacks[engine] = std::move (pack);
    enginePackLoaded[engine] = true;

    {
        auto& cache = getThemeAssetCache();
        const juce::ScopedLock sl (cache.lock);
        if (! cache.loaded[engine] || detail (enginePacks[engine]) >= detail (cache.packs[engine]))
            cache.packs[engine] = enginePacks[engine];
        cache.loaded[engine] = true;
    }

    if ((int) engine == activeEngine)
        applyThemeAssetPack (enginePacks[engine]);
}

void CustomLookAndFeel::setActiveEngine (int engineIndex)
{
    const int engine = clampEngine (engineIndex);

    const bool current = enginePackLoaded[(size_t) engine] && isThemePackCurrent (enginePacks[(size_t) engine]);
    if (engine == activeEngine && current)
        return;

    activeEngine = engine;
    accentColour = engineAccentColour (engine);

    if (! current)
    {
        if (auto cached = findCachedThemeAssetPack (engine))
        {
            enginePacks[(size_t) engine] = std::move (*cached);
        }
        else if (packRequester != nullptr)
        {
            // The art arrives through installThemeAssetPack; until then the
            // faceplate keeps a pack made smaller, or draws without one.
            applyThemeAssetPack (enginePackLoaded[(size_t) engine] ? enginePacks[(size_t) engine] : ThemeAssetPack());
            packRequester (engine);
            return;
        }
        else
        {
            enginePacks[(size_t) engine] = loadThemeAssetPack (engine);
        }
        enginePackLoaded[(size_t) engine] = true;
    }

    applyThemeAssetPack (enginePacks[(size_t) engine]);
}

std::optional<CustomLookAndFeel::ThemeAssetPack> CustomLookAndFeel::findCachedThemeAssetPack (int engineIndex)
{
    const auto engine = (size_t) clampEngine (engineIndex);
    auto& cache = getThemeAssetCache();
    const juce::ScopedLock sl (cache.lock);
    if (! cache.loaded[engine] || ! isThemePackCurrent (cache.packs[engine]))
        return std::nullopt;
    return cache.packs[engine];
}

void CustomLookAndFeel::applyCustomEngineSkin (const CustomEngineVisual& visual)
{
    applyCustomEngineSkin (visual, buildCustomVisualPack (visual));
}

void CustomLookAndFeel::applyCustomEngineSkin (const CustomEngineVisual& visual, const ThemeAssetPack& pack)
{
    applyThemeAssetPack (pack);
    accentColour = visual.accent_colour;
    activeEngine = -1;
}

void CustomLookAndFeel::applyThemeAssetPack (const ThemeAssetPack& pack)
{
    skinImages = pack.images;
}

bool CustomLookAndFeel::isEnginePackLoaded (int engineIndex) const
{
    return enginePackLoaded[(size_t) clampEngine (engineIndex)];
}

void CustomLookAndFeel::setHqSwitchState (float onAmount, bool animating, bool on)
{
    hqSwitchOnAmount = juce::jlimit (0.0f, 1.0f, onAmount);
    hqSwitchAnimating = animating;
    hqSwitchOn = on;
}

void CustomLookAndFeel::setTypefaces (juce::Typeface::Ptr regular, juce::Typeface::Ptr bold)
{
    regularTypeface = regular;
    boldTypeface = bold != nullptr ? bold : regular;
}

juce::Colour CustomLookAndFeel::getAccentColour() const
{
    return activeEngine >= 0 ? engineAccentColour (activeEngine) : accentColour;
}

juce::Colour CustomLookAndFeel::getPanelColour() const
{
    return juce::Colour (0xff121417).interpolatedWith (getAccentColour(), 0.12f);
}

juce::Colour CustomLookAndFeel::getSoftAccentColour() const
{
    return getAccentColour().withAlpha (0.82f);
}
} // namespace marivolute::ui
