#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace marivolute::create
{
/** The five views of the sound chain panel, in tab order. */
enum class SoundChainView : int
{
    lane = 0,
    chain = 1,
    module = 2,
    visual = 3,
    tune = 4
};

constexpr int numSoundChainViews = 5;

/** Regions of the sound chain panel. */
struct SoundChainLayout
{
    juce::Rectangle<int> title;
    /** Empty unless the core row was asked for (the Lane view). */
    juce::Rectangle<int> coreRow;
    juce::Rectangle<int> tabs;
    juce::Rectangle<int> content;
    std::array<juce::Rectangle<int>, numSoundChainViews> tabRects;
    /** Narrower than 500 px: smaller paddings and core buttons. */
    bool compact = false;
};

/** Below this panel width every size of the panel takes its narrow form. */
constexpr int soundChainWideFrom = 620;

/** From this inspector width the Tune view takes the Module view's wide layout. */
constexpr int soundChainWideModuleFrom = 760;

/** Height of the lane heading band at the top of the content. */
int soundChainHeadingBand (int contentHeight, int panelWidth) noexcept;

/** Title, tabs, optional core row and content of a panel of these bounds. */
SoundChainLayout computeSoundChainLayout (juce::Rectangle<int> bounds, bool withCoreRow) noexcept;

/** The area of the views: the content below its heading band. */
juce::Rectangle<int> soundChainViewArea (juce::Rectangle<int> bounds, bool withCoreRow) noexcept;

struct ChainCardGrid
{
    static constexpr int maxCards = 8;
    std::array<juce::Rectangle<int>, maxCards> cards;
    int count = 0;
    juce::Rectangle<int> grid;
};

/** Up to eight module cards, one centred row or (narrow areas with more
    than three modules) rows of three. */
ChainCardGrid computeChainCardGrid (juce::Rectangle<int> area, int moduleCount) noexcept;

struct ModuleLayout
{
    juce::Rectangle<int> head;
    juce::Rectangle<int> body;
    juce::Rectangle<int> side;
    bool narrow = false;
};

/** The Module view of an area at least 760 px wide: body with a side column. */
ModuleLayout computeModuleViewLayout (juce::Rectangle<int> area) noexcept;

/** The Tune view (and the narrow Module view): the wide form from 760 px,
    else a head row with a small side cell above the body. */
ModuleLayout computeModuleTuneLayout (juce::Rectangle<int> area) noexcept;

struct TuneViewLayout
{
    juce::Rectangle<int> header;
    juce::Rectangle<int> paramBlock;
    juce::Rectangle<int> labelRow;
    juce::Rectangle<int> visual;
};

TuneViewLayout computeTuneViewLayout (juce::Rectangle<int> rect, int paramCount, bool showVisual, bool narrow) noexcept;

struct VisualViewLayout
{
    juce::Rectangle<int> title;
    juce::Rectangle<int> visual;
    juce::Rectangle<int> info;
    /** The info card stands beside the picture rather than below it. */
    bool side = false;
};

/** minimumVisualHeight: the picture's least useful height; a picture that
    would be lower is left out and the info card takes the room. */
VisualViewLayout computeVisualViewLayout (juce::Rectangle<int> rect, bool enabled, int minimumVisualHeight = 0) noexcept;

/** The inspector area of the Module and Tune views inside the view area:
    at most 1060 px wide and centred; the Module view is also held to
    520 px (below 760 px of width) or 420 px of height. */
juce::Rectangle<int> soundChainInspectorArea (juce::Rectangle<int> viewArea, SoundChainView view) noexcept;

} // namespace marivolute::create
