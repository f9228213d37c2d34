#include "InspectorPanelFixture.h"

#include "Create/Dock/CreateAppearancePanel.h"
#include "Engines/AssetSets.h"
#include "Engines/EngineAssetRef.h"
#include "Assets/AssetLibraryModel.h"
#include "Assets/UserAssetStore.h"
#include "Assets/HeldDecodeWorkers.h"
#include "Assets/PackFixture.h"
#include "Assets/PreviewFrames.h"
#include "Create/Workspace/HeldImportJobs.h"

#include <optional>
#include <vector>

using namespace marivolute::create;

namespace
{
/** Answers "Replace PNG" in place of the dialog: keeps the chooser's
    callback until the test delivers a file or a cancel. */
struct ChooserAnswer
{
    // Empty while no chooser is waiting for an answer; deliver clears it before passing the answer
    // on.
    std::function<void (const juce::File&)> done;
    int launches = 0;

    // The returned function keeps a pointer to this object, so the panel must not launch a chooser
    // once the object is gone. Launching only stores the callback, which lets a test change the
    // selection or the draft before it answers.
    CreateAppearancePanel::ChooserLauncher launcher()
    {
        return [this] (juce::FileChooser&, std::function<void (const juce::File&)> callback)
        {
            ++launches;
            done = std::move (callback);
        };
    }

    // A default-constructed juce::File stands for a cancelled dialog. The assertion leaves this
    // method alone, so the calling test carries on after a failure here.
    void deliver (const juce::File& file)
    {
        ASSERT_TRUE (done != nullptr);
        // The callback is taken out before it runs, so a chooser launched from inside it could
        // store its own callback without losing it. A moved-from std::function has no specified
        // state, hence the explicit nullptr.
        auto callback = std::move (done);
        done = nullptr;
        callback (file);
    }
};

const marivolute::EngineAssetRef* art (const std::vector<marivolute::EngineAssetRef>& refs, const juce::String& role)
{
    return marivolute::findAssetRefByRole (refs, role);
}

// Answers "none" when the role has no entry, so a comparison with "factory" or "user" fails
// cleanly instead of reading through a null pointer.
juce::String sourceOf (const std::vector<marivolute::EngineAssetRef>& refs, const juce::String& role)
{
    const auto* r = art (refs, role);
    return r != nullptr ? r->source : juce::String ("none");
}
} // namespace

class AppearancePanelTest : public InspectorPanelTest<CreateAppearancePanel>
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the panel used on the next line must exist by
        // then.
        InspectorPanelTest::SetUp();
        panel->setChooserLauncher (chooser.launcher());
    }

    /** Delivers the chosen file and waits for the import's answer. */
    void deliverAndWait (const juce::File& file)
    {
        chooser.deliver (file);
        // The 20000 ms are an upper limit for a slow machine; the wait ends as soon as the panel
        // reports that the import is over.
        ASSERT_TRUE (uitest::pumpUntil ([this] { return ! panel->isImportRunning(); }, 20000));
    }

    /** The draft's art for role: its key, or "none". */
    juce::String artKey (const juce::String& role)
    {
        // draft() is reached only when a draft is active, so this also answers after the drafts
        // have been closed.
        const auto* ref = session->getActiveDraft() != nullptr ? art (draft().assets, role) : nullptr;
        return ref != nullptr ? marivolute::getAssetKey (*ref) : juce::String ("none");
    }

    ChooserAnswer chooser;
};

TEST_F (AppearancePanelTest, EachRoleShowsItsRuleButtonsAndVariants)
{
    struct Case
    {
        juce::String id;
        bool core2;
        juce::String role, hint;
        bool coreButtons, applyAll;
        int variants;
    };
    // Where the two cores have separate art, core2 picks the role: "background" gives
    // background_off for Core 1 and background_on for Core 2. The mix and color elements have one
    // role for both, so their core buttons stay hidden. The last row is an empty selection, which
    // offers no variants and disables the box.
    const std::vector<Case> cases {
        { "rate", false, "rate_knob_off", "PNG sheet 3132 x 3132", true, true, 24 },
        { "depth", true, "depth_knob_on", "PNG sheet 3132 x 3132", true, true, 24 },
        { "offset", false, "offset_knob_off", "PNG sheet 3132 x 3132", true, true, 24 },
        { "width", true, "width_knob_on", "PNG sheet 3132 x 3132", true, true, 24 },
        { "mix", false, "mix_knob", "PNG sheet 1632 x 1632", false, false, 6 },
        { "hq", false, "hq_switch_off", "PNG asset", true, false, 1 },
        { "color", false, "slider_thumb", "PNG asset", false, false, 5 },
        { "background", false, "background_off", "PNG 1400 x 725", true, false, 6 },
        { "background", true, "background_on", "PNG 1400 x 725", true, false, 6 },
        { "", false, "", "PNG asset", false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id + (c.core2 ? " C2" : " C1"));
        select (c.id, c.core2);
        // Stops the test on a wrong role, since the hint, buttons and variant names checked below
        // all depend on it.
        ASSERT_EQ (session->getSelectedAssetRole(), c.role);

        EXPECT_EQ (panel->getHintLabel().getText(), c.hint);
        EXPECT_EQ (panel->getCore1Button().isVisible(), c.coreButtons);
        EXPECT_EQ (panel->getCore2Button().isVisible(), c.coreButtons);
        EXPECT_EQ (panel->getVisualStateLabel().isVisible(), c.coreButtons);
        EXPECT_EQ (panel->getApplyAllButton().isVisible(), c.applyAll);
        EXPECT_TRUE (panel->getReplaceButton().isVisible());
        EXPECT_TRUE (panel->getResetButton().isVisible());
        if (c.coreButtons)
        {
            EXPECT_EQ (panel->getCore1Button().getToggleState(), ! c.core2);
            EXPECT_EQ (panel->getCore2Button().getToggleState(), c.core2);
        }

        auto& box = panel->getVariantBox();
        ASSERT_EQ (box.getNumItems(), c.variants);
        EXPECT_EQ (box.isEnabled(), c.variants > 0);
        for (int i = 0; i < c.variants; ++i)
        {
            // Item ids are the variant index plus one, because a JUCE combo box keeps id 0 for
            // "nothing selected".
            EXPECT_EQ (box.getItemId (i), i + 1);
            EXPECT_EQ (box.getItemText (i), marivolute::factoryAssetNameForRole (c.role, i));
        }
        // The stored variant; a role whose one variant has no index (the
        // core switch) names that variant rather than showing a blank box.
        const int index = session->getSelectedSpriteIndex();
        // Index 7 selects id 8. An index below zero selects id 1 when the role has exactly one
        // variant, and otherwise 0, an empty selection.
        EXPECT_EQ (box.getSelectedId(), index >= 0 ? index + 1 : c.variants == 1 ? 1 : 0);
    }
}

TEST_F (AppearancePanelTest, CoreButtonsAndVariantsReachTheSession)
{
    followSession();
    select ("depth");
    const auto before = draftText();

    // Calling onClick directly runs the handler without a mouse event, so the toggle states
    // checked below come from the panel's refresh and not from the button switching itself.
    panel->getCore2Button().onClick();
    EXPECT_TRUE (session->getHqAudition());
    EXPECT_GT (param ("hq"), 0.5f);
    EXPECT_EQ (session->getSelectedAssetRole(), "depth_knob_on");
    // The refresh that follows the notice shows Core 2 without calling back.
    EXPECT_EQ (notices, 1);
    EXPECT_TRUE (panel->getCore2Button().getToggleState());
    EXPECT_FALSE (panel->getCore1Button().getToggleState());

    panel->getCore1Button().onClick();
    EXPECT_FALSE (session->getHqAudition());
    EXPECT_LT (param ("hq"), 0.5f);
    // Switching cores changes what is heard and shown, not the draft: its text is the same after
    // going to Core 2 and back.
    EXPECT_EQ (draftText(), before);

    resetCounts();
    // The id is set silently and onChange then called by hand, so the handler runs once and at
    // once. Id 8 must be stored as sprite index 7.
    panel->getVariantBox().setSelectedId (8, juce::dontSendNotification);
    panel->getVariantBox().onChange();
    EXPECT_EQ (draft().visual.depth_knob_sprite, 7);
    EXPECT_EQ (session->getSelectedSpriteIndex(), 7);
    EXPECT_EQ (visuals, 1);
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (panel->getVariantBox().getSelectedId(), 8);
}

// Showing a selection fills the same controls a user edits. Were a refresh to trigger their
// handlers, it would write to the draft or report a change, so repeated setTarget calls must leave
// the counts, the audition state and the draft text alone.
TEST_F (AppearancePanelTest, RefreshingNeverCallsBack)
{
    for (const char* id : { "rate", "mix", "hq", "color", "background", "" })
        for (bool core2 : { false, true })
        {
            select (id, core2);
            const auto before = draftText();
            const bool hq = session->getHqAudition();
            for (int i = 0; i < 3; ++i)
                panel->setTarget (session->getSelection());
            EXPECT_EQ (notices, 0) << id;
            EXPECT_EQ (visuals, 0) << id;
            EXPECT_EQ (session->getHqAudition(), hq) << id;
            EXPECT_EQ (draftText(), before) << id;
        }
}

TEST_F (AppearancePanelTest, AChosenPngReachesTheDraftThroughTheStore)
{
    std::vector<marivolute::CustomEngineVisual> shown;
    // Keeps a copy of each reported visual, so the test can check that the report already carries
    // the new art and not just that one was sent.
    session->onVisualChanged = [&] (const marivolute::CustomEngineVisual& v) { shown.push_back (v); };
    select ("background", true);
    panel->getReplaceButton().onClick();
    ASSERT_EQ (chooser.launches, 1);
    // The launcher receives the chooser by reference only, so the panel has to keep it alive while
    // the answer is outstanding.
    ASSERT_NE (panel->getFileChooser(), nullptr);

    deliverAndWait (put ("panel.png", imagefixtures::png (1400, 725)));
    const auto* imported = art (draft().assets, "background_on");
    ASSERT_NE (imported, nullptr);
    EXPECT_EQ (imported->source, "user");
    EXPECT_EQ (imported->width, 1400);
    EXPECT_TRUE (marivolute::getUserAssetFile (*imported).existsAsFile());
    // The import was made with Core 2 selected, so the Core 1 background keeps its factory art.
    EXPECT_EQ (sourceOf (draft().assets, "background_off"), "factory");
    EXPECT_EQ (panel->getHintLabel().getText(), "Imported panel.png");
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_NE (art (shown[0].assets, "background_on"), nullptr);

    // A second "Replace PNG" replaces the chooser.
    panel->getReplaceButton().onClick();
    EXPECT_EQ (chooser.launches, 2);
    chooser.deliver (juce::File());
}

TEST_F (AppearancePanelTest, ACancelledOrRefusedPngChangesNothing)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const char text[] = "not a picture at all";
    // The last case holds the data of a 2 x 2 picture under a declared size of 60000 x 60000. At
    // four bytes a pixel that size would need about 14.4 GB, so the refusal has to come without
    // allocating the picture.
    const std::vector<Case> cases {
        { "wrong size", imagefixtures::png (800, 1000) },
        { "not a PNG", juce::MemoryBlock (text, sizeof (text)) },
        { "huge declared size", imagefixtures::withPngSize (imagefixtures::png (2, 2), 60000, 60000) },
    };

    select ("background");
    const auto before = draftText();

    panel->getReplaceButton().onClick();
    chooser.deliver (juce::File());
    EXPECT_EQ (panel->getHintLabel().getText(), "PNG 1400 x 725");
    EXPECT_EQ (draftText(), before);
    // Neither count goes below zero, so a sum of 0 means that both are 0.
    EXPECT_EQ (notices + visuals, 0);

    for (const auto& c : cases)
    {
        const auto file = put (juce::String (c.what).replaceCharacter (' ', '-') + ".png", c.bytes);
        panel->getReplaceButton().onClick();
        deliverAndWait (file);
        const auto hint = panel->getHintLabel().getText();
        EXPECT_FALSE (hint.startsWith ("Imported")) << c.what;
        // Importing the same file directly through the session must give the message the panel
        // shows. This call is a second attempt at the refused import, so the draft and the counts
        // are compared after it.
        EXPECT_EQ (hint, session->importAssetForSelectedRole (file)) << c.what;
        EXPECT_EQ (draftText(), before) << c.what;
        EXPECT_EQ (notices + visuals, 0) << c.what;
    }

    // Without a draft the session's own message shows.
    session->closeAllDrafts();
    // Shows the panel the session without a draft. The counts are reset afterwards so that closing
    // the drafts does not weigh on the checks below.
    panel->setTarget (session->getSelection());
    resetCounts();
    panel->getReplaceButton().onClick();
    // No pumping follows: without a draft the message must be there by the time deliver returns.
    chooser.deliver (put ("panel.png", imagefixtures::png (1400, 725)));
    EXPECT_EQ (panel->getHintLabel().getText(), "Open or create an engine before importing assets.");
    EXPECT_EQ (notices + visuals, 0);
}

TEST_F (AppearancePanelTest, ALateChooserResultImportsNothing)
{
    // The chooser does not block the editor: whatever changed while it was
    // open, its file was meant for the element and draft shown at launch.
    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
    };
    const std::vector<Case> cases {
        { "another element selected", [this] { select ("rate"); } },
        { "the other core's art shown", [this] { select ("background", true); } },
        { "selection cleared", [this] { select (""); } },
        { "another draft opened, same element",
          [this]
          {
              session->startDraft ((int) EngineDraftOrigin::newEngine, {});
              select ("background");
          } },
    };

    const auto file = put ("panel.png", imagefixtures::png (1400, 725));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case begins with a new factory draft and the same element, so what one case
        // changed does not reach the next.
        session->startDraft ((int) EngineDraftOrigin::factoryEngine, {});
        select ("background");
        panel->getReplaceButton().onClick();
        // Runs between launch and answer, the moment at which the target of the chosen file goes
        // out of date.
        c.meanwhile();

        // Taken after the change, which may itself alter the draft and the hint; from here on only
        // the late answer could change them.
        const auto before = draftText();
        const auto hint = panel->getHintLabel().getText();
        chooser.deliver (file);
        EXPECT_EQ (draftText(), before);
        EXPECT_EQ (notices + visuals, 0);
        EXPECT_EQ (panel->getHintLabel().getText(), hint);
    }

    // The same answer in time lands.
    session->startDraft ((int) EngineDraftOrigin::factoryEngine, {});
    select ("background");
    panel->getReplaceButton().onClick();
    panel->setTarget (session->getSelection()); // refreshes alone change nothing
    deliverAndWait (file);
    EXPECT_EQ (sourceOf (draft().assets, "background_off"), "user");
}

// The chooser's callback outlives the panel here, so it has to find out that the panel is gone
// before using it. The draft belongs to the session and can still be compared.
TEST_F (AppearancePanelTest, AResultAfterThePanelIsGoneDoesNothing)
{
    select ("background");
    panel->getReplaceButton().onClick();
    const auto before = draftText();
    panel.reset();
    chooser.deliver (put ("panel.png", imagefixtures::png (1400, 725)));
    EXPECT_EQ (draftText(), before);
}

TEST_F (AppearancePanelTest, AChosenPngIsReadOffTheMessageThreadAndBoundWhenItArrives)
{
    followSession();
    select ("background");
    const auto file = put ("panel.png", imagefixtures::png (1400, 725));
    {
        testsupport::HeldImportJobs jobs;
        panel->getReplaceButton().onClick();
        chooser.deliver (file);
        // Once the job is held the import cannot finish on its own accord, so the checks below see
        // a pending import and not one that was simply quick.
        ASSERT_TRUE (jobs.waitUntilHeld());
        EXPECT_FALSE (jobs.heldOnMessageThread.load());

        // Pending: the hint says so, nothing is stored or bound, and a
        // second import waits for the first.
        EXPECT_TRUE (panel->isImportRunning());
        EXPECT_EQ (panel->getHintLabel().getText(), "Importing panel.png...");
        EXPECT_FALSE (panel->getReplaceButton().isEnabled());
        EXPECT_EQ (sourceOf (draft().assets, "background_off"), "factory");
        EXPECT_TRUE (marivolute::listUserAssets().empty());
        EXPECT_EQ (notices + visuals, 0);
        select ("background"); // a refresh meanwhile keeps the pending state
        EXPECT_EQ (panel->getHintLabel().getText(), "Importing panel.png...");

        // The job has to be released before pumping starts, as the panel stays in its importing
        // state until the job's answer arrives.
        jobs.release.signal();
        ASSERT_TRUE (uitest::pumpUntil ([this] { return ! panel->isImportRunning(); }, 20000));
    }
    EXPECT_EQ (sourceOf (draft().assets, "background_off"), "user");
    EXPECT_EQ (panel->getHintLabel().getText(), "Imported panel.png");
    EXPECT_TRUE (panel->getReplaceButton().isEnabled());

    // The draft replaced while its picture was read takes nothing; the new one neither.
    {
        testsupport::HeldImportJobs jobs;
        panel->getReplaceButton().onClick();
        chooser.deliver (put ("other.png", imagefixtures::png (1400, 725)));
        ASSERT_TRUE (jobs.waitUntilHeld());
        // The new draft has the same origin and the same element selected, so only the draft's own
        // identity can tell the panel that the answer is out of date.
        session->startDraft ((int) EngineDraftOrigin::factoryEngine, {});
        select ("background");
        const auto before = draftText();
        // Clears what starting and selecting the new draft reported, leaving the counts to show
        // the effect of the late answer alone.
        resetCounts();
        jobs.release.signal();
        ASSERT_TRUE (uitest::pumpUntil ([this] { return ! panel->isImportRunning(); }, 20000));
        EXPECT_EQ (draftText(), before);
        EXPECT_EQ (notices + visuals, 0);
        // The hint returns to the role's rule, so the panel does not stay at "Importing" after
        // dropping a result.
        EXPECT_EQ (panel->getHintLabel().getText(), "PNG 1400 x 725");
    }
}

TEST_F (AppearancePanelTest, APanelClosedDuringADecodeThatNeverAsksReturnsAtOnce)
{
    select ("background");
    // The key is compared instead of a panel state because the draft is still there once the panel
    // has been destroyed.
    const auto before = artKey ("background_off");
    // On its own, the held job ends after 3 s: waiting for it shows as a slow close.
    testsupport::HeldImportJobs jobs (3000);
    panel->getReplaceButton().onClick();
    chooser.deliver (put ("panel.png", imagefixtures::png (1400, 725)));
    ASSERT_TRUE (jobs.waitUntilHeld());

    // The limit of 100 ms lies far below the 3000 ms the job can be held, so a destructor that
    // waited for the job would fail here.
    EXPECT_LT (testsupport::millisecondsToRun ([this] { panel.reset(); }), 100.0);

    // The job runs to its end on its own thread; nothing is stored or bound.
    jobs.release.signal();
    // The threads must end before the messages are pumped. In the other order an answer posted
    // late would still be queued when the draft is checked.
    ASSERT_TRUE (testsupport::waitForImportThreads());
    uitest::pumpPending();
    EXPECT_EQ (artKey ("background_off"), before);
    EXPECT_TRUE (marivolute::listUserAssets().empty());
    EXPECT_EQ (notices + visuals, 0);
}

TEST_F (AppearancePanelTest, ResetAndApplyAllGoThroughTheSession)
{
    followSession();
    select ("offset", true);
    marivolute::EngineAssetRef knob;
    knob.role = "offset_knob_on";
    ASSERT_TRUE (marivolute::importUserAsset (put ("knob.png", imagefixtures::png (16, 16)), knob).wasOk());
    // Puts the picture into the draft directly, without the chooser or the panel, so the counts
    // below belong to Apply All and Reset alone.
    marivolute::upsertAssetRef (draft().assets, knob);

    panel->getApplyAllButton().onClick();
    for (const char* role : { "rate_knob_on", "depth_knob_on", "offset_knob_on", "width_knob_on" })
    {
        ASSERT_NE (art (draft().assets, role), nullptr) << role;
        EXPECT_EQ (art (draft().assets, role)->id, knob.id) << role;
    }
    // Apply All stays within the core shown: the offset knob's Core 2 art goes to the other Core 2
    // knobs, while the Core 1 roles keep theirs.
    EXPECT_EQ (sourceOf (draft().assets, "rate_knob_off"), "factory");
    EXPECT_EQ (visuals, 1);

    panel->getResetButton().onClick();
    EXPECT_EQ (sourceOf (draft().assets, "offset_knob_on"), "factory");
    // Reset takes back the selected role alone; the knobs that received a copy from Apply All keep
    // it.
    EXPECT_EQ (art (draft().assets, "rate_knob_on")->id, knob.id);
    EXPECT_EQ (visuals, 2);
    EXPECT_EQ (notices, 2);
}

TEST_F (AppearancePanelTest, PaintsAtAnySizeWithAndWithoutADraft)
{
    for (const char* id : { "rate", "background", "" })
        for (bool withDraft : { true, false })
            for (auto size : { juce::Point<int> (360, 620), juce::Point<int> (252, 244), juce::Point<int> (120, 90),
                               juce::Point<int> (0, 0) })
            {
                if (withDraft)
                    session->startDraft ((int) EngineDraftOrigin::factoryEngine, {});
                else
                    session->closeAllDrafts();
                select (id);
                panel->setSize (size.x, size.y);
                // At 0 x 0 there is no image to render, so this size checks only that selecting
                // and resizing cope with an empty panel.
                if (size.x == 0)
                    continue;
                const auto image = uitest::render (*panel);
                EXPECT_FALSE (uitest::isBlank (image)) << id << " " << size.toString();
            }
}

TEST (AppearanceNamePlate, SitsAtTheFootOfTheCardLeavingTheArtUncovered)
{
    using Rect = juce::Rectangle<int>;
    // With enough room the plate is inset by 14 on both sides and ends 10 above the card's foot.
    // The second card is 340 wide and ends at 586, giving a width of 340 - 28 = 312 and a bottom
    // of 576, or 556 plus a height of 20. A card 20 wide would leave -8, which is held at 0.
    const std::vector<std::pair<Rect, Rect>> cases {
        { { 16, 60, 108, 546 }, { 30, 580, 80, 16 } },
        { { 16, 60, 340, 526 }, { 30, 556, 312, 20 } },
        { { 16, 60, 219, 150 }, { 30, 180, 191, 20 } },
        { { 16, 60, 20, 12 }, { 30, 60, 0, 2 } },
        { { 16, 14, 0, 0 }, { 30, 14, 0, 0 } },
    };
    for (const auto& [card, plate] : cases)
    {
        const auto got = CreateAppearancePanel::namePlateArea (card);
        EXPECT_EQ (got, plate) << card.toString();
        // The centre stands for the art. In the second case it lies at y 323, well above the
        // plate's top at 556; cards up to 60 high are left out.
        if (card.getHeight() > 60)
            EXPECT_FALSE (got.contains (card.getCentre())) << card.toString();
    }
}

#ifdef MARIVOLUTE_GENERATED_ASSET_PACK_DIR
TEST_F (AppearancePanelTest, AKnobsPreviewPaintsAtOnceAndItsFrameWhenItArrives)
{
    // The generated pack, a fresh repository and no previews yet; the decode
    // workers held so the first paint cannot have waited for the art.
    testsupport::ScopedPackDir pack (juce::File (MARIVOLUTE_GENERATED_ASSET_PACK_DIR));
    auto& repository = AssetRepository::getInstance();
    auto& previews = marivolute::PreviewFrames::getInstance();
    // Earlier previews must finish before the cache is cleared, or one still on its way could
    // arrive afterwards and be there for the first paint.
    previews.waitUntilIdle (120000);
    previews.clear();
    repository.resetForTests();
    // Held in an optional so that the workers can be ended at a chosen point, before the
    // repository is reset at the end of the test.
    std::optional<testsupport::DecodeWorkers> workers;
    workers.emplace (repository, testsupport::DecodeWorkers::Mode::hold);

    // Wide enough for the miniature faceplate the knob is shown on.
    panel->setSize (700, 620);
    // Read before the selection, so that a whole-sheet decode started by selecting the knob would
    // count as well.
    const int decodesBefore = repository.getDecodeCount();
    select ("rate");
    const auto first = uitest::render (*panel);
    EXPECT_GE (previews.getMemoryUse().waiting, 2) << "the knob's frame and the miniature faceplate's panel";
    EXPECT_EQ (repository.getDecodeCount(), decodesBefore);

    // Releasing lets the held decodes go on; joining before they are released would wait on work
    // that cannot proceed. Only after that can the previews become idle.
    workers->release();
    workers->join();
    ASSERT_TRUE (previews.waitUntilIdle (120000));
    const auto second = uitest::render (*panel);
    int changed = 0;
    // Both renders have the same size because the panel is not resized between them, so one pair
    // of loops covers both images.
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            changed += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 2000) << "the knob and the panel it sits on arrived";
    EXPECT_EQ (repository.getDecodeCount(), decodesBefore) << "the knob's sheet was never decoded whole";

    // The previews and the repository are shared by the whole process. Ending the workers first
    // and then emptying both keeps this test's pack out of later tests.
    workers.reset();
    previews.clear();
    repository.resetForTests();
}
#endif
