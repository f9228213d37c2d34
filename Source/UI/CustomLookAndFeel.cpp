/*
 * Keeps the state behind the faceplate's skin: which factory engine is active, whose pictures are
 * on show, and the accent that goes with them. A change of engine takes two steps. setActiveEngine
 * switches the accent at once, and the pictures follow when installThemeAssetPack accepts a
 * complete pack for the engine that is still active. A custom look sets both engine indices to -1,
 * so a factory pack arriving late is dropped.
 */
#include "CustomLookAndFeel.h"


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

void CustomLookAndFeel::installThemeAssetPack (int engineIndex, ThemeAssetPack pack)
{
    const int engine = clampEngine (engineIndex);
    // Only the colour shown keeps its pixels here; the others wait packed
    // in the art store.
    if (engine != activeEngine || ! pack.complete)
        return;
    applyThemeAssetPack (pack);
    shownEngine = engine;
}

void CustomLookAndFeel::setActiveEngine (int engineIndex)
{
    const int engine = clampEngine (engineIndex);
    // Both must match: an engine that is active but still waits for its pictures asks for them
    // again.
    if (engine == activeEngine && shownEngine == engine)
        return;

    activeEngine = engine;
    accentColour = engineAccentColour (engine);
    // Going back to the engine still on show needs no pack; one requested in between is refused on
    // arrival.
    if (shownEngine == engine)
        return;

    if (packRequester != nullptr)
    {
        packRequester (engine);
        return;
    }
    // activeEngine must be set by now, or the pack built here would be refused.
    installThemeAssetPack (engine, buildFactoryThemePack (engine, {}));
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
    shownEngine = -1;
}

void CustomLookAndFeel::applyThemeAssetPack (const ThemeAssetPack& pack)
{
    skinImages = pack.images;
    shownSizes = pack.sizes;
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
    // The bold face stays null only when the regular one is null too.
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
