#pragma once

#include "Create/Model/CreateLibraryItems.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <initializer_list>
#include <limits>

/** The painters of the Engines and Assets library pages that need no panel:
    the frame behind every library page, its header text row and the asset
    cards. Stateless; message thread, inside paint. A negative sheen
    progress means no hover effect runs on the card. */
namespace marivolute::create
{
/** Where a page header's title and blurb must stop so that no other text
    or control of the page is drawn over them: the x where the action bar or
    Back begins, and the y where something is drawn below the title (a group
    or family header, filter chips, a profile). */
struct PageHeaderLimits
{
    int right = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::max();
    /** The y of the line under the header when the grid starts right below
        the header's rows; 0 for the standard place. */
    int separator = 0;
};

/** The frame of a library page: body, grid well, title, blurb (tall pages
    only, as many lines as fit above limits.bottom) and the header
    separator. An empty gridBounds puts the well at the default place under
    the header. */
void paintLibraryPageFrame (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title,
                            const juce::String& blurb, bool emphasised, juce::Rectangle<int> gridBounds,
                            PageHeaderLimits limits = {});

/** The title and blurb rows paintLibraryPageFrame uses for a page of those
    bounds and limits (the blurb row empty when no blurb line fits). */
juce::Rectangle<int> getPageTitleRow (juce::Rectangle<int> bounds, PageHeaderLimits limits = {});
juce::Rectangle<int> getPageBlurbRow (juce::Rectangle<int> bounds, PageHeaderLimits limits = {});

/** The 24 px text row of a page header (filters, counts, the group title). */
juce::Rectangle<int> getPageHeaderTextBounds (juce::Rectangle<int> bounds);

/** An open family's two lines (name and blurb), in place of the page's
    blurb, under the title row and the action bar. */
juce::Rectangle<int> getPageSubHeaderBounds (juce::Rectangle<int> bounds);

/** The owner filters' own row, under the 24 px text row, where they do not
    fit beside the page arrows. */
juce::Rectangle<int> getPageFilterRowBounds (juce::Rectangle<int> bounds);

/** What a library page's header draws under its title: its blurb, the blurb
    and the 24 px row, that row and the filters' own row under it, or an
    open family's two lines (name and blurb). */
enum class PageHeaderRow
{
    none,
    single,
    singleAndFilters,
    twoLines
};

/** Where the rows a page header draws end, from the bounds' top: the blurb's
    lines (the title without a blurb) or the row below them; 0 on panels too
    small for the header row, which keep the standard header. */
int getPageHeaderRowsBottom (juce::Rectangle<int> bounds, PageHeaderRow row);

/** The union of the non-empty bounds of the components, grown for a tab group. */
juce::Rectangle<int> tabGroupBounds (std::initializer_list<const juce::Component*> components);

/** Visible with non-empty bounds. */
bool isShown (const juce::Component& c);

/** The face of a library action button (a transparent hit area), when shown. */
void paintTab (juce::Graphics& g, const juce::Button& b, const juce::String& caption, bool primary,
               const juce::Drawable* icon = nullptr);

/** A user asset: the danger colour and "Missing source file" when its PNG is gone. */
void paintUserAssetCard (juce::Graphics& g, juce::Rectangle<int> r, const CreateAssetListItem& item, bool selected,
                         bool underPointer, float sheenProgress);

void paintFactoryAssetCard (juce::Graphics& g, juce::Rectangle<int> r, const marivolute::EngineAssetRef& ref,
                            bool selected, bool underPointer, float sheenProgress);

/** The card shown in an asset group with no items under the owner filter. */
void paintEmptyAssetGroup (juce::Graphics& g, juce::Rectangle<int> cardArea, int ownerFilter, const juce::String& groupTitle);
} // namespace marivolute::create
