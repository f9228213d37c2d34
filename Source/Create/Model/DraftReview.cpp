/*
 * Turns a draft into a save checklist. reviewEngineDraft calls one row builder for each subject,
 * sorts the returned rows by severity and derives the counts and the save permission from their
 * statuses. The builders only read the draft and share no state, so their order matters only
 * between rows of equal severity. The panel row takes two passes: panelsPresence decides whether
 * the art is there, then namePanel rewrites the wording of a row that is not a blocker.
 */
#include "DraftReview.h"

#include "Engines/AssetSets.h"
#include "Engines/EngineDocument.h"
#include "DSP/ChorusCoreRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
// Both limits are inclusive in readoutsRow. A NaN scale fails both comparisons there, so it ends
// as a blocker too.
constexpr float minReadoutScale = 0.65f, maxReadoutScale = 1.6f;

// Judges the trimmed name, so a name of spaces alone blocks saving. The generic names are compared
// without case: "new engine " is advice only, and the draft can still be saved under it.
ReviewItem nameRow (const EngineDraft& draft)
{
    const auto name = draft.name.trim();
    if (name.isEmpty())
        return { "name", "Engine name", "Name the engine before saving.", ReviewStatus::blocker };
    if (name.equalsIgnoreCase ("Untitled Engine") || name.equalsIgnoreCase ("New Engine"))
        return { "name", "Engine name", "Draft name is still generic.", ReviewStatus::polish };
    return { "name", "Engine name", name, ReviewStatus::ready };
}

// Declared ahead because panelsRow calls it before its definition.
ReviewItem panelsPresence (const EngineDraft& draft);

ReviewItem canvasRow (const EngineDraft& draft)
{
    const int w = draft.visual.canvas_width;
    const int h = draft.visual.canvas_height;
    if (marivolute::isSupportedCanvasSize (w, h))
        return { "canvas", "Canvas", draft.visual.canvas_shape_label + " / " + juce::String (w) + " x " + juce::String (h), ReviewStatus::ready };
    // The decision comes from isSupportedCanvasSize, while the limits in this text are typed by
    // hand. A change to the supported range has to be repeated here, or the row will advise sizes
    // by the old rule.
    return { "canvas", "Canvas", "Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1.", ReviewStatus::blocker };
}

// Gives null both for a missing role and for a reference whose source is not "user", so namePanel
// can treat supplied art and absent art alike.
const marivolute::EngineAssetRef* userPanel (const EngineDraft& draft, const char* role)
{
    const auto* ref = marivolute::findAssetRefByRole (draft.assets, role);
    return ref != nullptr && ref->source == "user" ? ref : nullptr;
}

juce::String sizeText (int w, int h)
{
    return juce::String (w) + " x " + juce::String (h);
}

/** Names the panel the faceplate shows, as its backgrounds resolve: a
    picture of the user's own (light off, else the base one) for Core 1 and
    for Core 2 (its own, else Core 1's), each fitted to the canvas or, of
    another shape, stretched over it; without one, the supplied panel on the
    canvas it is made for, or else a panel the faceplate draws for the
    canvas. The row keeps its status and, where the panel is the supplied
    one as made, its detail. */
void namePanel (const EngineDraft& draft, ReviewItem& row)
{
    const auto& v = draft.visual;
    const int w = v.canvas_width, h = v.canvas_height;
    const auto* base = userPanel (draft, "background");
    const auto* core1 = userPanel (draft, "background_off");
    const auto* core2 = userPanel (draft, "background_on");
    // For Core 1 a light-off picture wins over the plain "background" one, which only steps in
    // when there is no light-off picture.
    const auto* shownCore1 = core1 != nullptr ? core1 : base;
    const bool twoCores = ! v.hq_control_hidden;

    // No picture of the user's own is involved here, so only the canvas shape decides between the
    // supplied panel and a drawn one. The supplied case returns early to keep the detail that
    // panelsPresence wrote.
    if (shownCore1 == nullptr && core2 == nullptr)
    {
        if (marivolute::usesStandardCanvasShape (v))
        {
            row.panel = PanelShown::supplied;
            return;
        }
        row.panel = PanelShown::drawn;
        row.detail = "Panel drawn to fit " + sizeText (w, h) + ". You can add your own later.";
        return;
    }

    // A picture whose size is not known is taken as made for the canvas.
    for (const auto* ref : { shownCore1, twoCores ? core2 : nullptr })
    {
        // Passes over a missing picture, Core 2's picture while its switch is hidden, and unknown
        // sizes. The size tests also keep the divisions below away from zero.
        if (ref == nullptr || ref->width <= 0 || ref->height <= 0 || w <= 0 || h <= 0)
            continue;
        // Compares shapes, not sizes, with half a percent of tolerance for rounding. On a 1000 x
        // 1000 canvas a 2006 x 2000 picture gives 1.003 and counts as fitting, while a 1600 x 1200
        // one gives 1.333 and is reported as stretched.
        const double ratio = ((double) ref->width / ref->height) / ((double) w / h);
        if (std::abs (ratio - 1.0) < 0.005)
            continue;
        // The first picture of another shape settles the row. Core 1 is tested first, so when both
        // are stretched the detail gives the size of Core 1's picture.
        row.panel = PanelShown::stretched;
        row.status = ReviewStatus::polish; // advice, never a blocker
        row.detail = "Your " + sizeText (ref->width, ref->height) + " picture, stretched on " + sizeText (w, h)
                     + ". Import to fit.";
        return;
    }

    // Reached when no picture was found to be stretched. The status from panelsPresence stays;
    // only the panel kind and the wording change.
    row.panel = PanelShown::fitted;
    const auto fitted = "fitted to " + sizeText (w, h);
    if (! twoCores)
        row.detail = "Your picture, " + fitted + "; second core switch hidden.";
    else if (shownCore1 != nullptr && core2 != nullptr)
        row.detail = "Your pictures, " + fitted + ", for Core 1 and Core 2.";
    else if (shownCore1 != nullptr)
        row.detail = "Your picture, " + fitted + ", shows for both cores.";
    else
        row.detail = "Your picture, " + fitted + ", shows for Core 2 only.";
}

ReviewItem panelsRow (const EngineDraft& draft)
{
    auto row = panelsPresence (draft);
    // A blocker keeps its "Missing ..." text and PanelShown::none, since naming a shown panel
    // would hide what has to be added.
    if (row.status != ReviewStatus::blocker)
        namePanel (draft, row);
    return row;
}

ReviewItem panelsPresence (const EngineDraft& draft)
{
    const auto* off = marivolute::findAssetRefByRole (draft.assets, "background_off");
    const auto* on = marivolute::findAssetRefByRole (draft.assets, "background_on");
    const auto isUser = [] (const marivolute::EngineAssetRef* r) { return r != nullptr && r->source == "user"; };
    // With the second core switch hidden, one light-off picture of the user's own is enough. This
    // exception makes the row ready even when the light-on role is absent or holds supplied art,
    // which would otherwise give a blocker or a polish row.
    const bool oneCustomPanel = isUser (off) && draft.visual.hq_control_hidden && ! isUser (on);

    if (off != nullptr && on != nullptr && ! oneCustomPanel)
    {
        if (isUser (off) && isUser (on))
            return { "backpanels", "Core panels", "Custom light-off and light-on panels attached.", ReviewStatus::ready };
        return { "backpanels", "Core panels", "Factory base is valid; custom one-core or two-core art can be added.", ReviewStatus::polish };
    }
    if (off != nullptr && oneCustomPanel)
        return { "backpanels", "Core panel", "One custom panel attached; second core switch hidden.", ReviewStatus::ready };

    // At least one role is absent by now, so the list cannot be empty. With both absent the detail
    // reads "Missing core 1 light-off and core 2 light-on panel PNG."
    juce::StringArray missing;
    if (off == nullptr)
        missing.add ("core 1 light-off");
    if (on == nullptr)
        missing.add ("core 2 light-on");
    return { "backpanels", "Core panels", "Missing " + missing.joinIntoString (" and ") + " panel PNG.", ReviewStatus::blocker };
}

// Purely informative: the row has no failing case. A hidden core switch leaves Core 2 out of the
// text, although the draft still holds its core.
ReviewItem lanesRow (const EngineDraft& draft)
{
    const auto coreName = [] (uint8_t core) { return juce::String (getChorusCoreInfo (core).displayName); };
    const auto detail = draft.visual.hq_control_hidden
                            ? "Core " + coreName (draft.nqCore)
                            : "Core 1 " + coreName (draft.nqCore) + " / Core 2 " + coreName (draft.hqCore);
    return { "lanes", "Sound cores", detail, ReviewStatus::ready };
}

ReviewItem readoutsRow (const EngineDraft& draft)
{
    const float scale = draft.visual.value_text_size_scale;
    if (draft.visual.value_text_font_id.isNotEmpty() && scale >= minReadoutScale && scale <= maxReadoutScale)
        return { "readouts", "Value readouts", "Global readout style is defined.", ReviewStatus::ready };
    return { "readouts", "Value readouts", "Global readout typography is invalid.", ReviewStatus::blocker };
}

// Gaps in the profile give a polish row at worst, so they cannot stop a save. Without tags and
// thumbnail the detail starts "Missing tags / thumbnail".
ReviewItem profileRow (const EngineDraft& draft)
{
    juce::StringArray missing;
    if (draft.description.trim().isEmpty())
        missing.add ("bio");
    if (draft.tags.empty())
        missing.add ("tags");
    if (marivolute::findAssetRefByRole (draft.assets, "engine_thumbnail") == nullptr)
        missing.add ("thumbnail");

    if (missing.isEmpty())
        return { "profile", "Profile metadata", "Bio, tags, and profile thumbnail are attached.", ReviewStatus::ready };
    return { "profile", "Profile metadata", "Missing " + missing.joinIntoString (" / ") + "; profile can be polished later.", ReviewStatus::polish };
}

// Sort key for the checklist, lowest first. It runs opposite to the enum's own values, so sorting
// by the raw status would put blockers last. A value outside the enum would sort after the ready
// rows.
int severityRank (ReviewStatus status)
{
    switch (status)
    {
        case ReviewStatus::blocker: return 0;
        case ReviewStatus::polish:  return 1;
        case ReviewStatus::ready:   return 2;
    }
    return 3;
}
} // namespace

ReviewSummary reviewEngineDraft (const EngineDraft* draft)
{
    ReviewSummary summary;
    if (draft == nullptr)
        return summary;

    // The order of this list is the checklist order that the sort keeps within each severity.
    summary.items = { nameRow (*draft), canvasRow (*draft), panelsRow (*draft),
                      lanesRow (*draft), readoutsRow (*draft), profileRow (*draft) };
    // The sort must be stable to keep that order. If canvas is a blocker, panels and profile are
    // polish and the rest ready, the result is canvas, backpanels, profile, name, lanes, readouts.
    std::stable_sort (summary.items.begin(), summary.items.end(),
                      [] (const ReviewItem& a, const ReviewItem& b) { return severityRank (a.status) < severityRank (b.status); });

    summary.totalCount = (int) summary.items.size();
    // Polish rows count as completed, so one blocker among the six rows gives 5 of 6 and canSave
    // stays false, while a list of polish rows alone can be saved.
    summary.completedCount = (int) std::count_if (summary.items.begin(), summary.items.end(),
                                                  [] (const ReviewItem& i) { return i.status != ReviewStatus::blocker; });
    summary.canSave = summary.completedCount == summary.totalCount;
    return summary;
}
