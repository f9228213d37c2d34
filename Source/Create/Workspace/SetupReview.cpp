/*
 * Computes where the review page's parts go and which rows, titles and details they show.
 * computeReviewLayout yields the rows area, getOrderedReviewItems the items, and layoutReviewRows
 * one slot per item, so the same index must be used for item and slot. The fix button is then
 * placed inside that slot. Nothing is stored between calls.
 */
#include "SetupReview.h"

#include <algorithm>

namespace marivolute::create
{
ReviewPageLayout computeReviewLayout (juce::Rectangle<int>& area)
{
    ReviewPageLayout l;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    l.wide = w >= 640;
    const int f = std::min (h, 52);
    // In an 800 x 600 area the button is 164 wide and the footer keeps 636; below 328 px the
    // button takes half the width.
    const int s = std::min ({ w / 2, 164, w });
    l.footer = { x, y + h - f, std::max (w - s, 0), f };
    l.saveButton = { x + w - s, y + h - f + 6, s, std::max (f - 12, 0) };

    auto rest = area;
    rest.removeFromBottom (f);
    rest.removeFromBottom (std::min (h - f, 16));
    if (l.wide)
    {
        l.art = rest.removeFromLeft (std::min (w, w * 42 / 100));
        rest.removeFromLeft (std::min (w - l.art.getWidth(), 26));
    }
    l.rows = rest;
    // Cleared only after every part is cut, which tells the caller that no room is left.
    area = {};
    return l;
}

std::vector<const ReviewItem*> getOrderedReviewItems (const ReviewSummary& review, bool wide)
{
    std::vector<const ReviewItem*> ordered;
    // One pass per status keeps the review's own order within each group. The pointers lead into
    // review.items, so the review must outlive the result unchanged.
    for (auto status : { ReviewStatus::blocker, ReviewStatus::polish, ReviewStatus::ready })
        for (const auto& item : review.items)
            if (item.status == status && ! (wide && item.key == "name" && status == ReviewStatus::ready))
                ordered.push_back (&item);
    return ordered;
}

std::vector<juce::Rectangle<int>> layoutReviewRows (juce::Rectangle<int> rows, int count)
{
    std::vector<juce::Rectangle<int>> slots;
    // Eight rows in 432 px get 50 each. Five in 122 px would get 18 and are raised to 30, so three
    // fit and the last two slots are empty, though still returned. The max avoids dividing by
    // zero.
    const int rowH = std::clamp ((rows.getHeight() - 32) / std::max (count, 1), 30, 60);
    rows.removeFromTop (std::min (rows.getHeight(), 32));
    for (int i = 0; i < count; ++i)
        slots.push_back (rows.removeFromTop (std::min (rows.getHeight(), rowH)));
    return slots;
}

juce::String reviewRowTitle (const ReviewItem& item)
{
    juce::String title = item.key == "backpanels" ? "Panel artwork"
                       : item.key == "canvas"     ? "Panel size"
                       : item.key == "profile"    ? "Description and tags"
                                                  : item.title;
    if (item.status == ReviewStatus::blocker)
        title << " / Required";
    else if (item.status == ReviewStatus::polish)
        title << " / Optional";
    return title;
}

juce::String reviewRowDetail (const ReviewItem& item)
{
    if (item.key == "backpanels" && item.status == ReviewStatus::polish && item.panel == PanelShown::supplied)
        return "Supplied artwork selected. You can add your own later.";
    if (item.key == "readouts" && item.status != ReviewStatus::blocker)
        return "Number style is ready.";
    if (item.key == "profile" && item.status == ReviewStatus::ready)
        return "Description, tags and thumbnail added.";
    return item.detail;
}

juce::Rectangle<int> reviewFixButtonBounds (juce::Rectangle<int> row)
{
    const auto slot = row.removeFromRight (std::min (row.getWidth(), 52));
    // The size is fixed, so the lowest full row of 30 px leaves one pixel above and below the
    // button.
    return slot.withSizeKeepingCentre (48, 28);
}

bool isDefaultEngineName (const juce::String& name)
{
    const auto trimmed = name.trim();
    return trimmed.isEmpty() || trimmed.equalsIgnoreCase ("Untitled Engine");
}
} // namespace marivolute::create
