/*
 * Checks reviewEngineDraft, which turns a draft into a list of rows, each with a status of ready,
 * polish or blocker, plus the counts and the flag that allow saving. The first test starts each
 * case from a draft that passes throughout, makes one edit and reads one row by its key. The
 * second varies the canvas and the user's picture to see which panel the review reports. The last
 * covers how rows are sorted, what counts as completed and what a null draft gives.
 */
#include "Create/Model/DraftReview.h"
#include "Engines/AssetSets.h"

#include <gtest/gtest.h>
#include <functional>

using marivolute::EngineAssetRef;

namespace
{
// Sets only the role and source. Width and height keep their defaults, which the review reads as a
// picture that fits the canvas, so a case about a wrong size must set them itself.
EngineAssetRef ref (const char* role, const char* source = "factory")
{
    EngineAssetRef r;
    r.role = role;
    r.source = source;
    return r;
}

/** A draft every row accepts. */
std::unique_ptr<EngineDraft> readyDraft()
{
    // Cores, canvas and readout style are not set here; the cases rely on the constructor's values
    // for them, such as the 1400 x 725 canvas.
    auto d = std::make_unique<EngineDraft>();
    d->name = "Glass Choir";
    d->description = "Shimmering.";
    d->tags = { "Lush" };
    // The order matters to the edits below: they reach the two panels as assets[0] and assets[1],
    // and drop the thumbnail with pop_back().
    d->assets = { ref ("background_off", "user"), ref ("background_on", "user"), ref ("engine_thumbnail", "user") };
    return d;
}

// Finds a row by key because its position changes with its status. The result is a reference into
// s.items, not a copy. A missing key throws, so a renamed row fails the test with its key in the
// message.
const ReviewItem& row (const ReviewSummary& s, const char* key)
{
    for (const auto& i : s.items)
        if (i.key == key)
            return i;
    throw std::runtime_error (std::string ("no row ") + key);
}
} // namespace

// For the panel rows, what counts is whether the first ref of each role comes from the user. With
// both from the user the row is ready; with one it is polish, unless hq_control_hidden removes the
// second core, and then the light-off picture alone is enough. A role with no ref blocks saving,
// except light-on when the second core is hidden.
TEST (DraftReview, RowsOfOneDraft)
{
    // An edit given as {} is an empty function and leaves the ready draft as it is.
    struct Case { const char* what; std::function<void (EngineDraft&)> edit; const char* key; ReviewStatus status; const char* title; const char* detail; };
    // Limits are tested on both sides. 2400 / 1200 is exactly 2 and passes, while 2400 / 1199 is
    // just over and blocks; 801 / 1068 is exactly 0.75 and passes, while 800 / 1067 is about
    // 0.7498 and blocks. 799 x 600 has a valid height and aspect, so only its width can block it.
    // Zero height must block without upsetting the aspect calculation. Readout scales 0.65 and 1.6
    // are themselves allowed. A core number past the registry, such as 40, reads as Lagrange 3rd
    // and does not block.
    const Case cases[] = {
        { "ready name", {}, "name", ReviewStatus::ready, "Engine name", "Glass Choir" },
        { "name trimmed", [] (EngineDraft& d) { d.name = "  Glass  "; }, "name", ReviewStatus::ready, "Engine name", "Glass" },
        { "blank name", [] (EngineDraft& d) { d.name = "   "; }, "name", ReviewStatus::blocker, "Engine name", "Name the engine before saving." },
        { "generic name", [] (EngineDraft& d) { d.name = "untitled ENGINE"; }, "name", ReviewStatus::polish, "Engine name", "Draft name is still generic." },
        { "new engine", [] (EngineDraft& d) { d.name = " New Engine "; }, "name", ReviewStatus::polish, "Engine name", "Draft name is still generic." },

        { "canvas", {}, "canvas", ReviewStatus::ready, "Canvas", "Marivolute Standard / 1400 x 725" },
        { "aspect exactly 2", [] (EngineDraft& d) { d.visual.canvas_width = 2400; d.visual.canvas_height = 1200; }, "canvas", ReviewStatus::ready, "Canvas", "Marivolute Standard / 2400 x 1200" },
        { "aspect above 2", [] (EngineDraft& d) { d.visual.canvas_width = 2400; d.visual.canvas_height = 1199; }, "canvas", ReviewStatus::blocker, "Canvas", "Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1." },
        { "aspect exactly 0.75", [] (EngineDraft& d) { d.visual.canvas_width = 801; d.visual.canvas_height = 1068; }, "canvas", ReviewStatus::ready, "Canvas", "Marivolute Standard / 801 x 1068" },
        { "aspect below 0.75", [] (EngineDraft& d) { d.visual.canvas_width = 800; d.visual.canvas_height = 1067; }, "canvas", ReviewStatus::blocker, "Canvas", "Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1." },
        { "too narrow", [] (EngineDraft& d) { d.visual.canvas_width = 799; d.visual.canvas_height = 600; }, "canvas", ReviewStatus::blocker, "Canvas", "Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1." },
        { "zero height", [] (EngineDraft& d) { d.visual.canvas_height = 0; }, "canvas", ReviewStatus::blocker, "Canvas", "Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1." },

        // The row names the panel the faceplate shows: the user's pictures
        // (a size not known counts as the canvas's), the supplied panel or
        // the panel drawn for a canvas it does not fit.
        { "both custom panels", {}, "backpanels", ReviewStatus::ready, "Core panels", "Your pictures, fitted to 1400 x 725, for Core 1 and Core 2." },
        { "factory panels", [] (EngineDraft& d) { d.assets = { ref ("background_off"), ref ("background_on") }; }, "backpanels", ReviewStatus::polish, "Core panels", "Factory base is valid; custom one-core or two-core art can be added." },
        { "two cores, one custom", [] (EngineDraft& d) { d.assets = { ref ("background_off", "user"), ref ("background_on") }; }, "backpanels", ReviewStatus::polish, "Core panels", "Your picture, fitted to 1400 x 725, shows for both cores." },
        { "one core, one custom", [] (EngineDraft& d) { d.visual.hq_control_hidden = true; d.assets = { ref ("background_off", "user"), ref ("background_on") }; }, "backpanels", ReviewStatus::ready, "Core panel", "Your picture, fitted to 1400 x 725; second core switch hidden." },
        { "one core, no light-on", [] (EngineDraft& d) { d.visual.hq_control_hidden = true; d.assets = { ref ("background_off", "user") }; }, "backpanels", ReviewStatus::ready, "Core panel", "Your picture, fitted to 1400 x 725; second core switch hidden." },
        { "no light-on", [] (EngineDraft& d) { d.assets = { ref ("background_off") }; }, "backpanels", ReviewStatus::blocker, "Core panels", "Missing core 2 light-on panel PNG." },
        { "no light-off", [] (EngineDraft& d) { d.assets = { ref ("background_on", "user") }; }, "backpanels", ReviewStatus::blocker, "Core panels", "Missing core 1 light-off panel PNG." },
        { "no panels", [] (EngineDraft& d) { d.assets.clear(); }, "backpanels", ReviewStatus::blocker, "Core panels", "Missing core 1 light-off and core 2 light-on panel PNG." },
        { "factory panels on 4:3", [] (EngineDraft& d) { d.visual.canvas_shape_id = "classic_4_3"; d.visual.canvas_width = 1200; d.visual.canvas_height = 900; d.assets = { ref ("background_off"), ref ("background_on") }; }, "backpanels", ReviewStatus::polish, "Core panels", "Panel drawn to fit 1200 x 900. You can add your own later." },
        { "user panel too tall", [] (EngineDraft& d) { d.visual.canvas_width = 1600; d.visual.canvas_height = 800; d.assets[0].width = 1600; d.assets[0].height = 1200; d.assets[1].width = 1600; d.assets[1].height = 800; }, "backpanels", ReviewStatus::polish, "Core panels", "Your 1600 x 1200 picture, stretched on 1600 x 800. Import to fit." },
        { "user panels of the canvas", [] (EngineDraft& d) { d.visual.canvas_width = 1200; d.visual.canvas_height = 900; for (int i : { 0, 1 }) { d.assets[(size_t) i].width = 1200; d.assets[(size_t) i].height = 900; } }, "backpanels", ReviewStatus::ready, "Core panels", "Your pictures, fitted to 1200 x 900, for Core 1 and Core 2." },
        { "first ref of a role counts", [] (EngineDraft& d) { d.assets = { ref ("background_off"), ref ("background_off", "user"), ref ("background_on", "user") }; }, "backpanels", ReviewStatus::polish, "Core panels", "Your picture, fitted to 1400 x 725, shows for Core 2 only." },

        { "two cores", [] (EngineDraft& d) { d.nqCore = 3; d.hqCore = 9; }, "lanes", ReviewStatus::ready, "Sound cores", "Core 1 Thiran Allpass / Core 2 Linear Ensemble" },
        { "one core", [] (EngineDraft& d) { d.nqCore = 16; d.visual.hq_control_hidden = true; }, "lanes", ReviewStatus::ready, "Sound cores", "Core Phase Vocoder" },
        { "core past the registry", [] (EngineDraft& d) { d.nqCore = 40; d.hqCore = 4; }, "lanes", ReviewStatus::ready, "Sound cores", "Core 1 Lagrange 3rd / Core 2 BBD" },

        { "readout scale 0.65", [] (EngineDraft& d) { d.visual.value_text_size_scale = 0.65f; }, "readouts", ReviewStatus::ready, "Value readouts", "Global readout style is defined." },
        { "readout scale 1.6", [] (EngineDraft& d) { d.visual.value_text_size_scale = 1.6f; }, "readouts", ReviewStatus::ready, "Value readouts", "Global readout style is defined." },
        { "readout scale 0.64", [] (EngineDraft& d) { d.visual.value_text_size_scale = 0.64f; }, "readouts", ReviewStatus::blocker, "Value readouts", "Global readout typography is invalid." },
        { "readout scale 1.61", [] (EngineDraft& d) { d.visual.value_text_size_scale = 1.61f; }, "readouts", ReviewStatus::blocker, "Value readouts", "Global readout typography is invalid." },
        { "no readout font", [] (EngineDraft& d) { d.visual.value_text_font_id = {}; }, "readouts", ReviewStatus::blocker, "Value readouts", "Global readout typography is invalid." },

        { "full profile", {}, "profile", ReviewStatus::ready, "Profile metadata", "Bio, tags, and profile thumbnail are attached." },
        { "bio only", [] (EngineDraft& d) { d.tags.clear(); d.assets.pop_back(); }, "profile", ReviewStatus::polish, "Profile metadata", "Missing tags / thumbnail; profile can be polished later." },
        { "blank bio", [] (EngineDraft& d) { d.description = " \n "; }, "profile", ReviewStatus::polish, "Profile metadata", "Missing bio; profile can be polished later." },
        { "nothing", [] (EngineDraft& d) { d.description = {}; d.tags.clear(); d.assets.pop_back(); }, "profile", ReviewStatus::polish, "Profile metadata", "Missing bio / tags / thumbnail; profile can be polished later." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh draft for each case keeps one edit from leaking into the next.
        auto draft = readyDraft();
        // Calling an empty std::function throws, so the cases without an edit must skip the call.
        if (c.edit)
            c.edit (*draft);
        const auto summary = reviewEngineDraft (draft.get());
        const auto& r = row (summary, c.key);
        EXPECT_EQ (r.status, c.status);
        EXPECT_EQ (r.title, c.title);
        EXPECT_EQ (r.detail, c.detail);
    }
}

TEST (DraftReview, ThePanelRowSaysWhatTheFaceplateShows)
{
    // The canvases Create offers with the supplied panels, a fitted picture
    // and one of another shape: supplied only where the panel is made for
    // the canvas, drawn elsewhere, never "stretched" for what fits.
    struct Case { const char* what; const char* shape; int w, h; bool custom; int userWidth, userHeight; PanelShown shown; };
    // A user size of 0 x 0 means no picture of the user's own. The custom row has the same 1400 x
    // 725 as the standard one yet expects a drawn panel, so the size alone does not decide that
    // the supplied panel fits. In the last row a 1400 x 725 picture meets a 1000 x 1000 canvas,
    // which is the one stretched case.
    const Case cases[] = {
        { "supplied, standard", "marivolute_standard", 1400, 725, false, 0, 0, PanelShown::supplied },
        { "supplied, pedal", "pedal_3_4", 900, 1200, false, 0, 0, PanelShown::drawn },
        { "supplied, square", "square_1_1", 1000, 1000, false, 0, 0, PanelShown::drawn },
        { "supplied, 16:9", "wide_16_9", 1600, 900, false, 0, 0, PanelShown::drawn },
        { "supplied, custom of the standard size", "custom", 1400, 725, true, 0, 0, PanelShown::drawn },
        { "photo fitted to 4:3", "classic_4_3", 1200, 900, false, 1200, 900, PanelShown::fitted },
        { "photo fitted to square", "square_1_1", 1000, 1000, false, 1000, 1000, PanelShown::fitted },
        { "picture made for another canvas", "square_1_1", 1000, 1000, false, 1400, 725, PanelShown::stretched },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EngineDraft draft;
        draft.visual.canvas_shape_id = c.shape;
        draft.visual.canvas_custom = c.custom;
        draft.visual.canvas_width = c.w;
        draft.visual.canvas_height = c.h;
        // Gives the draft factory refs for both panels before the photo goes in, so background_on
        // still has one when only background_off is the user's.
        draft.syncAssetRefs();
        if (c.userWidth > 0)
        {
            // The photo for Core 1 only: Core 2 shows it too.
            auto photo = ref ("background_off", "user");
            photo.width = c.userWidth;
            photo.height = c.userHeight;
            marivolute::upsertAssetRef (draft.assets, photo);
        }
        const auto& r = row (reviewEngineDraft (&draft), "backpanels");
        EXPECT_EQ (r.panel, c.shown);
        // Each case is polish: both roles have a ref, so nothing blocks, but at most one panel is
        // the user's while the second core is still shown, so nothing is ready.
        EXPECT_EQ (r.status, ReviewStatus::polish);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        // Comparing contains() with the expected state tests both directions: the phrase must
        // appear for its own state and be absent for the others. A supplied panel must therefore
        // show none of the three phrases.
        EXPECT_EQ (r.detail.contains ("stretched"), c.shown == PanelShown::stretched) << r.detail;
        EXPECT_EQ (r.detail.contains ("drawn to fit " + size), c.shown == PanelShown::drawn) << r.detail;
        EXPECT_EQ (r.detail.contains ("fitted to " + size + ", shows for both cores"), c.shown == PanelShown::fitted) << r.detail;
    }
}

// Takes one draft from fully ready to blocked, then looks at the null draft and at a new one with
// factory art.
TEST (DraftReview, OrderCountsAndSaving)
{
    auto draft = readyDraft();
    auto summary = reviewEngineDraft (draft.get());
    ASSERT_EQ (summary.items.size(), 6u);
    juce::StringArray keys;
    for (const auto& i : summary.items)
        keys.add (i.key);
    // With all rows ready the sort has nothing to move, so this is the plain checklist order that
    // ties fall back to.
    EXPECT_EQ (keys, juce::StringArray ({ "name", "canvas", "backpanels", "lanes", "readouts", "profile" }));
    EXPECT_EQ (summary.completedCount, 6);
    EXPECT_EQ (summary.totalCount, 6);
    EXPECT_TRUE (summary.canSave);

    // Blockers first, then polish rows, each in checklist order.
    draft->name = "";
    draft->visual.value_text_font_id = {};
    draft->tags.clear();
    // Replacing the list also removes the thumbnail, so the profile now lacks both tags and
    // thumbnail while the panels fall back to factory art.
    draft->assets = { ref ("background_off"), ref ("background_on") };
    summary = reviewEngineDraft (draft.get());
    keys.clear();
    for (const auto& i : summary.items)
        keys.add (i.key);
    // The empty name and the missing font are blockers, panels and profile are polish, and canvas
    // and cores stay ready. Within each group the checklist order holds, so name still comes
    // before readouts.
    EXPECT_EQ (keys, juce::StringArray ({ "name", "readouts", "backpanels", "profile", "canvas", "lanes" }));
    // Polish rows count as completed and only blockers do not: 6 rows less 2 blockers gives 4.
    EXPECT_EQ (summary.completedCount, 4);
    EXPECT_EQ (summary.totalCount, 6);
    EXPECT_FALSE (summary.canSave);

    // With no draft there are no blockers either, yet saving is still refused, so canSave cannot
    // rest on the absence of blockers alone.
    const auto none = reviewEngineDraft (nullptr);
    EXPECT_TRUE (none.items.empty());
    EXPECT_EQ (none.completedCount, 0);
    EXPECT_EQ (none.totalCount, 0);
    EXPECT_FALSE (none.canSave);

    // A synced factory-art draft: generic name and factory panels are only polish.
    EngineDraft synced;
    synced.syncAssetRefs();
    EXPECT_TRUE (reviewEngineDraft (&synced).canSave);
    EXPECT_EQ (row (reviewEngineDraft (&synced), "backpanels").status, ReviewStatus::polish);
}
