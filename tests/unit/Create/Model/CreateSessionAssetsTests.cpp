/*
 * Tests how artwork reaches an engine through the session: onto the open draft, onto a draft
 * parked while the user is elsewhere, and onto an engine already saved in the library. Each test
 * starts with a new engine draft, selects an element or parks the draft, makes the call and then
 * compares the asset refs, the sprite fields and the returned message, where an empty message
 * means success. Refusals are checked by comparing the draft's JSON text before and after. The
 * fixture's counters notices and visuals tell which calls announce a change, so they must be reset
 * just before the step being measured.
 */
#include "CreateSessionFixture.h"

#include "Engines/AssetSets.h"
#include "Assets/UserAssetStore.h"
#include "Util/ImageHeader.h"
#include "Create/Model/EngineDraftJson.h"
#include "ImageFixtures.h"

using marivolute::EngineAssetRef;
using marivolute::create::CreateElementKind;
using marivolute::create::CreateSelectedTarget;

namespace
{
// Builds a selection from an id alone, with the id doubling as label and parameter. The background
// has no parameter, and an id without a case of its own, even "engine", gets the rotary kind.
CreateSelectedTarget target (const juce::String& id)
{
    const auto kind = id == "background" ? CreateElementKind::background
                    : id == "color"      ? CreateElementKind::linearControl
                    : id == "hq"         ? CreateElementKind::toggleControl
                                         : CreateElementKind::rotaryControl;
    return { kind, id, id, id == "background" ? juce::String() : id };
}
} // namespace

class CreateSessionArt : public CreateSessionTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because the session used on the next line comes from it.
        CreateSessionTest::SetUp();
        session->startDraft ((int) EngineDraftOrigin::newEngine, {});
    }

    // Dereferences without a check, so it may only be used while a draft is active. Tests that
    // park the draft go through getSuspendedDraft instead.
    EngineDraft& draft() { return *session->getActiveDraft(); }

    // Selects an element and the core being auditioned, then resets the counters last, so that the
    // notices of selecting itself are not counted in the test.
    void select (const juce::String& id, bool core2 = false)
    {
        session->setSelectedTarget (target (id));
        session->setHqAudition (core2);
        resetCounts();
    }

    juce::File put (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        return imagefixtures::write (folders.home().getChildFile ("Art/" + name), bytes);
    }

    /** A user asset in the store, under role. */
    EngineAssetRef storedArt (const juce::String& role, juce::Colour colour = juce::Colours::orange)
    {
        EngineAssetRef ref;
        ref.role = role;
        // The import fills in ref. The check is EXPECT because ASSERT cannot be used in a function
        // that returns a value, so after a failed import the test goes on with the ref as it is.
        // The colour is part of the file name, which keeps two pictures for one role apart.
        EXPECT_TRUE (marivolute::importUserAsset (put (role + colour.toString() + ".png", imagefixtures::png (16, 16, colour)), ref).wasOk());
        return ref;
    }

    static const EngineAssetRef* art (const std::vector<EngineAssetRef>& refs, const juce::String& role)
    {
        return marivolute::findAssetRefByRole (refs, role);
    }

    // Gives "none" when the list has no ref for the role, so a missing ref fails a comparison
    // instead of being read through a null pointer.
    static juce::String sourceOf (const std::vector<EngineAssetRef>& refs, const juce::String& role)
    {
        const auto* r = art (refs, role);
        return r != nullptr ? r->source : juce::String ("none");
    }

    // Sets only role and index and leaves source at its default; a test that needs another source
    // sets it afterwards.
    static EngineAssetRef factoryRef (const juce::String& role, int index)
    {
        EngineAssetRef ref;
        ref.role = role;
        ref.index = index;
        return ref;
    }
};

TEST_F (CreateSessionArt, SelectedRoleFollowsTheAuditionedCore)
{
    struct Case { const char* id; const char* core1; const char* core2; bool panelStates; int spriteIndex; };
    // Knobs, background and switch have one role per core, while the slider thumb and the mix knob
    // share one role between both. A spriteIndex of -1 means the element has no variants to choose
    // from.
    const Case cases[] = {
        { "rate", "rate_knob_off", "rate_knob_on", true, 7 },
        { "width", "width_knob_off", "width_knob_on", true, 3 },
        { "background", "background_off", "background_on", true, 4 },
        { "hq", "hq_switch_off", "hq_switch_on", true, -1 },
        { "color", "slider_thumb", "slider_thumb", false, 1 },
        { "mix", "mix_knob", "mix_knob", false, 2 },
        { "engine", "", "", false, -1 },
    };
    // The switch row expects roles for both cores, so the draft must start with its switch
    // visible.
    ASSERT_FALSE (draft().visual.hq_control_hidden);
    auto& v = draft().visual;
    // Five different numbers, so reading the wrong field gives a wrong index instead of passing by
    // chance.
    v.rate_knob_sprite = 7;
    v.width_knob_sprite = 3;
    v.background_set = 4;
    v.slider_thumb_sprite = 1;
    v.mix_knob_sprite = 2;
    for (const auto& c : cases)
    {
        select (c.id, false);
        EXPECT_EQ (session->getSelectedAssetRole(), c.core1) << c.id;
        EXPECT_EQ (session->selectedRoleHasPanelStates(), c.panelStates) << c.id;
        EXPECT_EQ (session->getSelectedSpriteIndex(), c.spriteIndex) << c.id;
        select (c.id, true);
        EXPECT_EQ (session->getSelectedAssetRole(), c.core2) << c.id;
    }

    session->closeAllDrafts();
    // Without a draft there is no sprite to report, even though "engine" was the last selection.
    EXPECT_EQ (session->getSelectedSpriteIndex(), -1);
}

TEST_F (CreateSessionArt, SpriteIndexIsLimitedToTheRolesVariants)
{
    using V = marivolute::CustomEngineVisual;
    // The pointer to member lets a row name the field its selection must write, and last is the
    // highest index allowed for that role.
    struct Case { const char* id; int V::* field; int last; };
    const Case cases[] = {
        { "rate", &V::rate_knob_sprite, 23 }, { "depth", &V::depth_knob_sprite, 23 },
        { "offset", &V::offset_knob_sprite, 23 }, { "width", &V::width_knob_sprite, 23 },
        { "mix", &V::mix_knob_sprite, 5 }, { "color", &V::slider_thumb_sprite, 4 }, { "background", &V::background_set, 5 },
    };
    for (const auto& c : cases)
    {
        select (c.id);
        // Covers both ends and the middle: for "mix" 40 is cut to 5, -1 is raised to 0 and 2 is
        // kept.
        for (auto [asked, stored] : { std::pair { 40, c.last }, std::pair { -1, 0 }, std::pair { 2, 2 } })
        {
            session->setSelectedSpriteIndex (asked);
            EXPECT_EQ (draft().visual.*c.field, stored) << c.id << " " << asked;
            EXPECT_EQ (session->getSelectedSpriteIndex(), stored) << c.id;
        }
        // One notice and one visual update for each of the three calls, including the two whose
        // index was limited.
        EXPECT_EQ (notices, 3) << c.id;
        EXPECT_EQ (visuals, 3) << c.id;
    }

    select ("hq");
    const auto before = draftJsonText (draft());
    // The switch has no variants, so the call must neither change the draft nor announce anything.
    session->setSelectedSpriteIndex (0);
    EXPECT_EQ (draftJsonText (draft()), before);
    EXPECT_EQ (notices + visuals, 0);
}

TEST_F (CreateSessionArt, AFactoryVariantReplacesUserArtInBothLightStates)
{
    auto off = storedArt ("rate_knob_off", juce::Colours::red);
    auto on = storedArt ("rate_knob_on", juce::Colours::blue);
    marivolute::upsertAssetRef (draft().assets, off);
    marivolute::upsertAssetRef (draft().assets, on);
    draft().syncAssetRefs();
    // Shows that syncing keeps the user art, so the factory refs found below can only come from
    // choosing the variant.
    ASSERT_EQ (sourceOf (draft().assets, "rate_knob_on"), "user");

    select ("rate", true);
    session->setSelectedSpriteIndex (9);
    // Core 2 is the one auditioned, yet the plain role and both light states must all go to
    // factory variant 9. If only the lit state changed, the user's red picture would remain on
    // Core 1.
    for (const char* role : { "rate_knob", "rate_knob_off", "rate_knob_on" })
    {
        const auto* r = art (draft().assets, role);
        ASSERT_NE (r, nullptr) << role;
        EXPECT_EQ (r->source, "factory") << role;
        EXPECT_EQ (r->index, 9) << role;
    }
    // The draft and its visual each hold a list of refs, and choosing a variant must leave them
    // with the same number of entries.
    EXPECT_EQ (draft().visual.assets.size(), draft().assets.size());
}

// Follows the preview through its whole life on a parked draft. The first preview keeps a backup,
// later ones start again from it, and ending, committing or resuming each settle what becomes of
// it.
TEST_F (CreateSessionArt, PreviewsAndCommitsOnTheParkedDraft)
{
    const auto thumb = storedArt ("library_asset");
    const auto panel = storedArt ("background_on", juce::Colours::green);
    session->suspendActiveDraft();
    auto& parked = *session->getSuspendedDraft();
    const auto original = draftJsonText (parked);
    resetCounts();

    // Two previews, then the end of the preview: the parked draft is back as it was.
    EXPECT_EQ (session->previewAssetOnSuspendedDraft (thumb, {}), "");
    const auto afterFirst = draftJsonText (*session->getSuspendedDraft());
    EXPECT_NE (afterFirst, original);
    EXPECT_EQ (session->previewAssetOnSuspendedDraft (panel, {}), "");
    // The first preview bound a user thumbnail. Finding a factory one here proves that the second
    // preview removed the first before adding its own panel.
    const auto* shownThumb = art (session->getSuspendedDraft()->assets, "engine_thumbnail");
    ASSERT_NE (shownThumb, nullptr);
    EXPECT_EQ (shownThumb->source, "factory") << "each preview starts from the draft before the first";
    EXPECT_EQ (sourceOf (session->getSuspendedDraft()->assets, "background_on"), "user");
    session->endAssetPreview();
    EXPECT_EQ (draftJsonText (*session->getSuspendedDraft()), original);
    EXPECT_EQ (session->getPreviewBackup(), nullptr);
    // Two previews and one end make three visual updates. None of them sends a notice, since
    // nothing has been decided yet.
    EXPECT_EQ (visuals, 3);
    EXPECT_EQ (notices, 0);

    // With no backup left, a second end has nothing to restore and must not redraw.
    session->endAssetPreview();
    EXPECT_EQ (visuals, 3);

    // A preview that is committed stays; ending afterwards changes nothing.
    EXPECT_EQ (session->previewAssetOnSuspendedDraft (panel, {}), "");
    // The committed thumbnail is not the asset being previewed. The panel from the preview stays
    // as well, as the check on background_on below shows, and the backup is dropped, so a later
    // end cannot undo either.
    EXPECT_EQ (session->commitAssetToSuspendedDraft (thumb, {}), "");
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (session->getPreviewBackup(), nullptr);
    const auto committed = draftJsonText (*session->getSuspendedDraft());
    session->endAssetPreview();
    EXPECT_EQ (draftJsonText (*session->getSuspendedDraft()), committed);
    const auto* bound = art (session->getSuspendedDraft()->assets, "engine_thumbnail");
    ASSERT_NE (bound, nullptr);
    EXPECT_EQ (bound->id, thumb.id) << "a library asset is bound as the engine's thumbnail";
    EXPECT_EQ (sourceOf (session->getSuspendedDraft()->assets, "background_on"), "user");

    // Resuming during a preview brings back the draft from before it.
    EXPECT_EQ (session->previewAssetOnSuspendedDraft (factoryRef ("mix_knob", 4), {}), "");
    session->resumeSuspendedDraft();
    EXPECT_EQ (draftJsonText (*session->getActiveDraft()), committed);
}

TEST_F (CreateSessionArt, AssigningToTheParkedDraft)
{
    // The draft is still active here and none is parked, so all three calls are refused, each with
    // its message.
    EXPECT_EQ (session->assignAssetToSuspendedDraft (factoryRef ("mix_knob", 1), {}),
               "Return to an engine draft before assigning assets.");
    EXPECT_EQ (session->previewAssetOnSuspendedDraft (factoryRef ("mix_knob", 1), {}),
               "Return to an engine draft before previewing assets.");
    resetCounts();
    EXPECT_EQ (session->commitAssetToSuspendedDraft (factoryRef ("mix_knob", 1), {}),
               "Return to an engine draft before assigning assets.");
    // The commit sends its notice even when the assignment was refused.
    EXPECT_EQ (notices, 1);

    session->suspendActiveDraft();
    auto& parked = *session->getSuspendedDraft();
    const auto before = draftJsonText (parked);
    // With neither a role in the ref nor an override there is nowhere to put the art, and the
    // parked draft stays as it was.
    EXPECT_EQ (session->assignAssetToSuspendedDraft (factoryRef ("", 1), ""), "Choose an asset role before assigning this PNG.");
    EXPECT_EQ (draftJsonText (parked), before);

    struct Case { const char* role; const char* override; int index; int marivolute::CustomEngineVisual::* field; int stored; };
    using V = marivolute::CustomEngineVisual;
    // A non-empty override beats the ref's own role, so the first row lands on the background
    // although the ref says mix_knob. Indexes are limited by the target role: 9 becomes 5 for the
    // background and 30 becomes 23 for a knob. The order matters for the last row, where
    // background_set is 5 from the first row and has to change to 2.
    const Case cases[] = {
        { "mix_knob", "background_on", 9, &V::background_set, 5 },
        { "rate_knob_off", "", 30, &V::rate_knob_sprite, 23 },
        { "anything", "slider_thumb", 3, &V::slider_thumb_sprite, 3 },
        { "library_asset", "", 2, &V::background_set, 2 },
    };
    resetCounts();
    for (const auto& c : cases)
    {
        auto ref = factoryRef (c.role, c.index);
        ref.source = "pack";
        EXPECT_EQ (session->assignAssetToSuspendedDraft (ref, c.override), "") << c.role;
        EXPECT_EQ (parked.visual.*c.field, c.stored) << c.role;
    }
    EXPECT_EQ (sourceOf (parked.assets, "engine_thumbnail"), "factory");
    // A plain assignment is silent; the notice belongs to the commit.
    EXPECT_EQ (notices + visuals, 0);
}

TEST_F (CreateSessionArt, BackpanelImportChecksTheCanvasAndTheDeclaredSize)
{
    const auto standard = put ("standard.png", imagefixtures::png (1400, 725));
    const auto tall = put ("tall.png", imagefixtures::png (800, 1000));
    // Only the declared size is altered; the picture data is still that of a 2 x 2 image. One file
    // claims far too many pixels, the other claims the right panel size but cannot be decoded to
    // it.
    const auto huge = put ("huge.png", imagefixtures::withPngSize (imagefixtures::png (2, 2), 60000, 60000));
    const auto broken = put ("broken.png", imagefixtures::withPngSize (imagefixtures::png (2, 2), 1400, 725));
    const auto cutBytes = imagefixtures::png (800, 1000);
    const auto cut = put ("cut.png", juce::MemoryBlock (cutBytes.getData(), cutBytes.getSize() / 2)); // a download cut short

    session->closeAllDrafts();
    EXPECT_EQ (session->importBackpanelPng (false, standard), "Open or create an engine before importing backpanels.");
    session->startDraft ((int) EngineDraftOrigin::newEngine, {});
    const auto before = draftJsonText (draft());
    resetCounts();

    struct Case { int w, h; juce::File file; juce::String message; };
    const juce::String unsupported = "Choose a supported panel size before importing backpanels. "
                                     "Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1.";
    // Each row sets the canvas and then imports. 2400 x 1000 fails on its aspect alone, and 799 x
    // 600 on its width alone, since its aspect of about 1.33 and its height are in range.
    const Case cases[] = {
        { 1400, 725, folders.home().getChildFile ("none.png"), "PNG could not be decoded." },
        { 2400, 1000, tall, unsupported },   // aspect 2.4, checked before the image size
        { 799, 600, standard, unsupported },
        { 1400, 725, tall, "Backpanel PNG must match the selected panel size: 1400 x 725. "
                           "Choose the matching canvas profile or apply Custom size before importing." },
        // A picture no canvas would take says why, not that its size differs.
        { 1400, 725, huge, "PNG is too large for a real-time plugin asset." },
        { 1400, 725, broken, "PNG could not be decoded." },
        { 1400, 725, cut, "That image could not be read." },
    };
    for (const auto& c : cases)
    {
        draft().visual.canvas_width = c.w;
        draft().visual.canvas_height = c.h;
        EXPECT_EQ (session->importBackpanelPng (false, c.file), c.message) << c.file.getFileName() << " " << c.w;
    }
    // The loop changed the canvas itself, so it is put back before the text is compared; otherwise
    // those changes could be taken for an effect of a refused import.
    draft().visual.canvas_width = 1400;
    draft().visual.canvas_height = 725;
    EXPECT_EQ (draftJsonText (draft()), before);
    EXPECT_EQ (notices + visuals, 0);

    // The tall picture refused above is accepted once the canvas has its size, and 800 / 1000 =
    // 0.8 is within the 3:4 limit.
    draft().visual.canvas_width = 800;
    draft().visual.canvas_height = 1000;
    EXPECT_EQ (session->importBackpanelPng (false, tall), "");
    EXPECT_EQ (sourceOf (draft().assets, "background_off"), "user");
    EXPECT_EQ (session->getSelection().label, "Core 1 Backpanel");
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (visuals, 1);
}

TEST_F (CreateSessionArt, ACore2BackpanelMakesAOneCoreEngineTwoCore)
{
    // Going to one core hides the switch and also takes the default, the audition and the live
    // parameter back to Core 1, so that nothing is left on a core the user cannot reach.
    session->setTwoCoreEngine (false);
    ASSERT_TRUE (draft().visual.hq_control_hidden);
    EXPECT_FALSE (draft().defaults.hq);
    EXPECT_FALSE (session->getHqAudition());
    EXPECT_EQ (param ("hq"), 0.0f);

    const auto panel = put ("panel.png", imagefixtures::png (1400, 725));
    // Sets the default against the hidden switch on purpose. Importing a Core 1 panel must bring
    // it back to false and not take it as a wish for a second core.
    draft().defaults.hq = true;
    EXPECT_EQ (session->importBackpanelPng (false, panel), "");
    EXPECT_FALSE (draft().defaults.hq) << "a one-core engine without a Core 2 panel stays one-core";
    EXPECT_TRUE (draft().visual.hq_control_hidden);

    resetCounts();
    // The first argument picks Core 2. This import shows the switch again, selects the background
    // and moves both the audition and the hq parameter to Core 2, so the new panel is the one in
    // view.
    EXPECT_EQ (session->importBackpanelPng (true, panel), "");
    EXPECT_FALSE (draft().visual.hq_control_hidden);
    EXPECT_EQ (session->getSelection().kind, CreateElementKind::background);
    EXPECT_EQ (session->getSelection().id, "background");
    EXPECT_EQ (session->getSelection().label, "Core 2 Backpanel");
    EXPECT_TRUE (session->getHqAudition());
    EXPECT_EQ (param ("hq"), 1.0f);
    EXPECT_EQ (sourceOf (draft().assets, "background_on"), "user");
    EXPECT_EQ (notices, 1);
}

TEST_F (CreateSessionArt, ImportResetAndCopyOfTheSelectedElementsArt)
{
    session->closeAllDrafts();
    EXPECT_EQ (session->importAssetForSelectedRole (put ("t.png", imagefixtures::png (200, 400))),
               "Open or create an engine before importing assets.");
    session->startDraft ((int) EngineDraftOrigin::newEngine, {});

    select ("color");
    const auto before = draftJsonText (draft());
    // 20 x 40 has the same proportions as 200 x 400, so this shows that the exact size is required
    // and not just the shape.
    EXPECT_EQ (session->importAssetForSelectedRole (put ("wrong.png", imagefixtures::png (20, 40))),
               "Slider thumb PNG must be 200 x 400.");
    EXPECT_EQ (draftJsonText (draft()), before);
    EXPECT_EQ (session->importAssetForSelectedRole (put ("thumb.png", imagefixtures::png (200, 400))), "");
    const auto* thumb = art (draft().assets, "slider_thumb");
    ASSERT_NE (thumb, nullptr);
    EXPECT_EQ (thumb->source, "user");
    EXPECT_EQ (thumb->width, 200);

    // Copying knob art needs user art on the selected knob.
    select ("depth", true);
    session->applySelectedKnobArtToAllKnobs();
    // The selected knob still has factory art, so there is nothing to copy and no notice is sent.
    EXPECT_EQ (notices, 0);
    auto knob = storedArt ("depth_knob_on");
    marivolute::upsertAssetRef (draft().assets, knob);
    session->applySelectedKnobArtToAllKnobs();
    // Only the light state being auditioned is copied: the four lit roles share the asset id,
    // while rate_knob_off below remains factory art.
    for (const char* role : { "rate_knob_on", "depth_knob_on", "offset_knob_on", "width_knob_on" })
    {
        ASSERT_NE (art (draft().assets, role), nullptr) << role;
        EXPECT_EQ (art (draft().assets, role)->id, knob.id) << role;
    }
    EXPECT_EQ (sourceOf (draft().assets, "rate_knob_off"), "factory");
    EXPECT_EQ (notices, 1);

    // Background art is not copied onto knobs.
    auto panel = storedArt ("background_on");
    marivolute::upsertAssetRef (draft().assets, panel);
    select ("background", true);
    session->applySelectedKnobArtToAllKnobs();
    EXPECT_EQ (art (draft().assets, "rate_knob_on")->id, knob.id);

    // Resetting a knob clears its art in both light states, and always notifies.
    marivolute::upsertAssetRef (draft().assets, storedArt ("depth_knob_off", juce::Colours::red));
    select ("depth", false);
    // The unlit state is selected, but the lit art stored earlier must go too. The rate knob keeps
    // its copy, because a reset reaches the selected knob alone.
    session->resetSelectedRoleAsset();
    for (const char* role : { "depth_knob", "depth_knob_off", "depth_knob_on" })
        EXPECT_EQ (sourceOf (draft().assets, role), "factory") << role;
    EXPECT_EQ (art (draft().assets, "rate_knob_on")->id, knob.id);
    // Nothing is left to clear this time, yet the count still rises to 2 for both counters.
    session->resetSelectedRoleAsset();
    EXPECT_EQ (notices, 2);
    EXPECT_EQ (visuals, 2);
}

TEST_F (CreateSessionArt, RoleImportsStoreARealPngWhateverTheNameSays)
{
    // The stored file is what the faceplate and the exchange read as a PNG.
    const auto expectStoredPng = [] (const EngineAssetRef* ref, int w, int h) {
        ASSERT_NE (ref, nullptr);
        juce::MemoryBlock held;
        ASSERT_TRUE (marivolute::getUserAssetFile (*ref).loadFileAsData (held));
        // At least eight bytes are needed before the PNG signature can be compared.
        ASSERT_GE (held.getSize(), 8u);
        EXPECT_EQ (std::memcmp (held.getData(), "\x89PNG\r\n\x1a\n", 8), 0);
        const auto image = marivolute::loadImageWithinLimits (held.getData(), held.getSize());
        EXPECT_EQ (image.getWidth(), w);
        EXPECT_EQ (image.getHeight(), h);
        // The recorded hash must be that of the stored PNG, not of the JPEG it was made from,
        // although kind still names the JPEG source.
        EXPECT_EQ (marivolute::hashAssetFile (marivolute::getUserAssetFile (*ref)), marivolute::getAssetContentHash (*ref));
        EXPECT_EQ (ref->kind, "image/jpeg");
    };

    select ("color");
    EXPECT_EQ (session->importAssetForSelectedRole (put ("thumb.png", imagefixtures::jpeg (200, 400))), "");
    expectStoredPng (art (draft().assets, "slider_thumb"), 200, 400);

    EXPECT_EQ (session->importBackpanelPng (true, put ("panel.png", imagefixtures::libjpeg (1400, 725, { true }))), "");
    expectStoredPng (art (draft().assets, "background_on"), 1400, 725);

    // A GIF is refused as a GIF, by both imports, before its size is measured.
    const auto before = draftJsonText (draft());
    // The picture is 1 x 1, so it would fail both size checks as well. Getting the format message
    // shows which check comes first.
    const auto gif = put ("anim.png", imagefixtures::gif1x1());
    const juce::String gifMessage = "Custom assets must be PNG or JPEG files. This file holds a GIF image.";
    select ("color");
    EXPECT_EQ (session->importAssetForSelectedRole (gif), gifMessage);
    EXPECT_EQ (session->importBackpanelPng (false, gif), gifMessage);
    EXPECT_EQ (draftJsonText (draft()), before);
}

TEST_F (CreateSessionArt, AJpegNamedJpgIsTakenByBothImportsAndOtherNamesAreToldToBeRenamed)
{
    // A JPEG is taken wherever a JPEG is taken elsewhere: named .jpg or
    // .jpeg as a camera names it, by the role and the panel imports alike.
    const auto& visual = draft().visual;
    // The panel pictures are made to the draft's own canvas size, so the size check cannot be what
    // refuses them.
    const int w = visual.canvas_width, h = visual.canvas_height;
    for (const char* name : { "photo.jpg", "photo.JPEG" })
    {
        SCOPED_TRACE (name);
        select ("color");
        // The same name is written twice with different pictures, so each file has to be written
        // right before its own import.
        EXPECT_EQ (session->importAssetForSelectedRole (put (name, imagefixtures::jpeg (200, 400))), "");
        EXPECT_EQ (sourceOf (draft().assets, "slider_thumb"), "user");
        EXPECT_EQ (session->importBackpanelPng (false, put (name, imagefixtures::jpeg (w, h))), "");
        EXPECT_EQ (sourceOf (draft().assets, "background_off"), "user");
    }

    // A picture under a name no chooser offers is told what it holds and
    // what to call it; nothing changes.
    const auto before = draftJsonText (draft());
    struct Case
    {
        const char* name;
        // Two pictures per row, because the thumb and the panel need different sizes. Both are
        // correct in size and format, which leaves the name as the only reason to refuse.
        juce::MemoryBlock thumb, panel;
        const char* message;
    };
    const Case cases[] = {
        { "art.bmp", imagefixtures::png (200, 400), imagefixtures::png (w, h), "This file holds a PNG image named .bmp: rename it to .png." },
        { "art", imagefixtures::png (200, 400), imagefixtures::png (w, h), "This file holds a PNG image named without an extension: rename it to art.png." },
        { "photo.tif", imagefixtures::jpeg (200, 400), imagefixtures::jpeg (w, h), "This file holds a JPEG image named .tif: rename it to .jpg." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        select ("color");
        EXPECT_EQ (session->importAssetForSelectedRole (put (c.name, c.thumb)), c.message);
        EXPECT_EQ (session->importBackpanelPng (false, put (c.name, c.panel)), c.message);
    }
    EXPECT_EQ (draftJsonText (draft()), before);
}

TEST_F (CreateSessionArt, AssigningArtToASavedEngine)
{
    const auto mine = makeUserEngine ("Mine");
    const auto green = library().getFactoryEngine (0)->id;
    const auto art1 = storedArt ("library_asset");

    struct Case { juce::Uuid id; EngineAssetRef ref; const char* role; const char* message; };
    // A default juce::Uuid is a new random id, so the second row stands for an engine that has
    // been deleted. The last row has a valid engine but no role from either the ref or the
    // override.
    const Case failures[] = {
        { juce::Uuid::null(), art1, "", "Choose an engine before assigning assets." },
        { juce::Uuid(), art1, "", "That engine is no longer in the library." },
        { green, art1, "", "Factory engines are locked. Duplicate the engine before assigning assets." },
        { mine, factoryRef ("", 0), "", "Choose an asset role before assigning this PNG." },
    };
    resetCounts();
    for (const auto& c : failures)
        EXPECT_EQ (session->assignAssetToEngine (c.id, c.ref, c.role), c.message);
    EXPECT_EQ (notices + visuals, 0);

    EXPECT_EQ (session->assignAssetToEngine (mine, art1, ""), "");
    EXPECT_EQ (session->assignAssetToEngine (mine, factoryRef ("background", 0), "mix_knob"), "");
    // The record is looked up once and read again after the next assignment, so the assignment has
    // to change the engine in place.
    auto* record = library().findEngine (mine);
    const auto* thumb = art (record->visual.assets, "engine_thumbnail");
    ASSERT_NE (thumb, nullptr);
    EXPECT_EQ (thumb->id, art1.id);
    EXPECT_EQ (record->visual.mix_knob_sprite, 0);
    // Index 9 is cut to 5, the last variant of the mix knob, by the same limit as for drafts.
    EXPECT_EQ (session->assignAssetToEngine (mine, factoryRef ("mix_knob", 9), ""), "");
    EXPECT_EQ (record->visual.mix_knob_sprite, 5);
    EXPECT_NE (art (record->visual.assets, "hq_switch_on"), nullptr) << "the record holds the whole role set";
    // Unlike an assignment to a parked draft, each of the three successful ones here sends a
    // notice and a visual update.
    EXPECT_EQ (notices, 3);
    EXPECT_EQ (visuals, 3);

    // Saved: a fresh library reads the assignment back.
    CustomEngineManager reread ({});
    reread.reload();
    ASSERT_NE (reread.findEngine (mine), nullptr);
    const auto* savedThumb = art (reread.findEngine (mine)->visual.assets, "engine_thumbnail");
    ASSERT_NE (savedThumb, nullptr);
    EXPECT_EQ (savedThumb->id, art1.id);
    EXPECT_EQ (reread.findEngine (mine)->visual.mix_knob_sprite, 5);
}

TEST_F (CreateSessionArt, TheRunningEngineIsReappliedAndAFailedSaveIsReported)
{
    const auto mine = makeUserEngine ("Mine");
    processor->activateCustomEngine (mine);
    // Moves depth away from the engine's default of 0.6, so that its return shows the engine was
    // applied again after the assignment.
    setParam ("depth", 0.1f);
    EXPECT_EQ (session->assignAssetToEngine (mine, factoryRef ("slider_thumb", 2), ""), "");
    EXPECT_NEAR (param ("depth"), 0.6f, 1.0e-3f) << "the engine's defaults were applied again";
    EXPECT_EQ (processor->getCustomEngineId(), mine);

    // Another instance rewrote the file: the save is refused, the record keeps the change.
    library().getEngineFile (mine).appendText ("\n", false, false, "\n");
    resetCounts();
    EXPECT_EQ (session->assignAssetToEngine (mine, factoryRef ("slider_thumb", 4), ""),
               "This artwork assignment remains unsaved. Another plugin instance may have changed or deleted the engine, "
               "or the library could not be written. Reopening the plugin would discard the unsaved assignment.");
    // The change survives in memory although it was not saved, which is why the message speaks of
    // an unsaved assignment. No counter moves on this path.
    EXPECT_EQ (library().findEngine (mine)->visual.slider_thumb_sprite, 4);
    EXPECT_EQ (notices + visuals, 0);
}
