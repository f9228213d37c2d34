/*
 * Drives the engine panel's dialogs, file choosers and background picture jobs, then checks what
 * the session, the library and the disk hold. A typical test asks a page to open a chooser, which
 * is recorded in `requests`, hands over a file with `answer`, waits for the job, and reads the
 * outcome from `currentBox()`, the page state and the asset list. An empty file passed to `answer`
 * stands for a cancelled chooser. Several tests hold a worker or a signing reply in mid-flight to
 * look at the pending state or to close the panel; the hold has to be released before the job's
 * end is awaited.
 */
#include "WorkspacePanelFixture.h"
#include "Create/Stages/CoreDetailView.h"
#include "Create/Workspace/AssetImportForms.h"
#include "Create/Workspace/WorkspaceDialogs.h"
#include "Create/Workspace/WorkspaceMessageBoxes.h"
#include "Exchange/FakeSigningService.h"
#include "Exchange/TestSigningKey.h"
#include "Engines/AssetSets.h"
#include "DamagedPictures.h"
#include "Util/ImageHeader.h"
#include "Create/Workspace/HeldImportJobs.h"
#include "Platform/FileTrafficLog.h"
#include "Util/PacedPictureWork.h"
#include "Util/ThemePreloadOwner.h"

using namespace marivolute::create;

namespace
{
juce::File desktop() { return juce::File::getSpecialLocation (juce::File::userDesktopDirectory); }

// Joins the names of the folder's direct children, files and folders alike, sorted so that the
// result does not depend on directory order. An empty folder gives "", and so does one that does
// not exist, so a comparison with "" proves that nothing was written but not that the folder is
// there.
juce::String fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    names.sort (true);
    return names.joinIntoString (",");
}
} // namespace

//==============================================================================
// Panel art of the guided setup
TEST (WorkspaceBoxes, ABoxSitsOverTheShownPartOfATallPanelAndInsideItsWindow)
{
    using R = juce::Rectangle<int>;
    // As the dock: a 520 px panel scrolled in a 310 px view, in a window of 998 x 386.
    juce::Component window, panel;
    juce::Viewport view;
    window.setBounds (100, 50, 998, 386);
    view.setBounds (646, 66, 332, 310);
    window.addAndMakeVisible (view);
    panel.setSize (332, 520);
    // The false leaves ownership here: the panel is a local, so a viewport that deleted its
    // content would free an object on the stack.
    view.setViewedComponent (&panel, false);

    // The middle of what the view shows (its scroll bars left out), in the window.
    const int cx = 100 + 646 + view.getViewWidth() / 2, cy = 50 + 66 + view.getViewHeight() / 2;
    // With no horizontal scroll bar cy is 50 + 66 + 155 = 271, just under the bound of 272. The
    // middle of the whole 520 px panel would be 50 + 66 + 260 = 376 and fail, so the cases below
    // cannot pass with a box centred on the hidden part.
    ASSERT_LT (cy, 50 + 66 + 310 / 2 + 1) << "not the panel's middle, 105 px lower";
    struct Case { int w, h; R expected; };
    // The window spans x 100 to 1098 and y 50 to 436, and the margin is 8. The 430 x 360 box
    // centred on the view would run past the right and bottom edges, so it is pushed back to x =
    // 660, y = 68. The 500 px high box exceeds the 370 px that fit between the margins, so it is
    // cut to 370 and starts at y = 58.
    const Case cases[] = {
        { 300, 186, R (cx - 150, cy - 93, 300, 186) },
        // Wider and taller than the view: moved to stay in the window, a
        // margin from its edges.
        { 430, 360, R (100 + 998 - 8 - 430, 50 + 386 - 8 - 360, 430, 360) },
        // Taller or wider than the window: made to fit inside it.
        { 300, 500, R (cx - 150, 50 + 8, 300, 386 - 16) },
        { 1200, 186, R (100 + 8, cy - 93, 998 - 16, 186) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (getBoxBoundsOver (panel, c.w, c.h), c.expected) << c.w << " x " << c.h;

    view.setViewedComponent (nullptr, false);
}

// Follows one panel picture through the chooser, the size check, the offer to fit and the step
// that comes next. Each outcome is checked both in the draft's background_off reference and in the
// setup step, because a cancelled or refused picture must leave the two unchanged together.
TEST_F (WorkspacePanelTest, PanelArtChooserMovesTheSetupOn)
{
    UITEST_REQUIRE_DISPLAY();
    // The accessors of s return references to the page's own state, so the assignment to
    // setupSubStep() further down moves the real walk and not a copy.
    auto s = state();
    panel->getSetupPage().choosePanelImage (0);
    EXPECT_TRUE (requests.empty()) << "no draft: no chooser";

    session->newEngineDraft();
    session->setTwoCoreEngine (true);
    panel->getSetupPage().choosePanelImage (0);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Import core panel (PNG or JPEG)");
    EXPECT_EQ (requests[0].patterns, "*.png;*.jpg;*.jpeg") << "the chooser shows every picture the import takes";
    EXPECT_FALSE (requests[0].save);
    EXPECT_EQ (session->getSelection().id, "background") << "the faceplate shows the core's panel while the user picks";

    answer ({});
    EXPECT_EQ (session->getSelection().id, "") << "a cancelled chooser gives the walk back";
    EXPECT_EQ (s.setupSubStep(), 0);

    // A picture of another size is offered a fit, previewed; Cancel leaves
    // the draft and the walk as they were.
    const auto before = session->getActiveDraft()->assets.size();
    // Taken as a copy, not a pointer: the draft's asset list may be changed by the import, and a
    // pointer into it could then dangle or show the new value.
    const auto beforeRef = *marivolute::findAssetRefByRole (session->getActiveDraft()->assets, "background_off");
    panel->getSetupPage().choosePanelImage (0);
    answer (imagefixtures::write (folders.home().getChildFile ("small.png"), imagefixtures::png (40, 30)));
    ASSERT_TRUE (waitForAssetWork());
    EXPECT_TRUE (currentBox().startsWith ("Fit Picture to Panel. small.png is 40 x 30; the panel is ")) << currentBox();
    auto* box = panel->getContext().boxes.getCurrentBox();
    ASSERT_NE (box, nullptr);
    ASSERT_NE (findAlertButton (*box, "Fit"), nullptr);
    bool previewShown = false;
    // Looks for the preview by type, since it is an ordinary child of the box. Should the box hold
    // several image components, the last one decides the flag.
    for (auto* child : box->getChildren())
        if (auto* image = dynamic_cast<juce::ImageComponent*> (child))
            previewShown = image->getImage().isValid() && image->getImage().getWidth() == 320;
    EXPECT_TRUE (previewShown);
    EXPECT_EQ (session->getSelection().id, "") << "the walk shows under the offer";
    // Buttons are answered by number: 0 is Cancel and 1 is the confirming button, here Fit. The
    // other dialogs in these tests are answered the same way.
    dismiss (box, 0);
    EXPECT_EQ (session->getActiveDraft()->assets.size(), before);
    EXPECT_EQ (marivolute::findAssetRefByRole (session->getActiveDraft()->assets, "background_off")->source, beforeRef.source);
    EXPECT_EQ (s.setupSubStep(), 0);

    // Fit stores the picture at the canvas's size.
    panel->getSetupPage().choosePanelImage (0);
    // The file written for the cancelled round is still in the folder and is picked again, so the
    // two rounds differ in the answer to the offer alone.
    answer (folders.home().getChildFile ("small.png"));
    ASSERT_TRUE (waitForAssetWork());
    box = panel->getContext().boxes.getCurrentBox();
    ASSERT_NE (box, nullptr);
    dismiss (box, 1);
    // Fit needs a second wait. The first one covered reading the picture and making the offer;
    // storing the fitted picture starts when the offer is accepted.
    ASSERT_TRUE (waitForAssetWork());
    const auto* fitted = marivolute::findAssetRefByRole (session->getActiveDraft()->assets, "background_off");
    ASSERT_NE (fitted, nullptr);
    EXPECT_EQ (fitted->source, "user");
    EXPECT_EQ (fitted->width, session->getActiveDraft()->visual.canvas_width);
    EXPECT_EQ (fitted->height, session->getActiveDraft()->visual.canvas_height);
    EXPECT_EQ (s.setupSubStep(), 3) << "two cores: the second core's art comes next";
    // Winds the walk back by hand. The next import is expected to reach sub-step 3 as well, and
    // without the reset that check would pass even if the import did nothing.
    s.setupSubStep() = 0;

    const auto& visual = session->getActiveDraft()->visual;
    // Written at exactly the canvas's size, so no offer to fit comes up and a single wait is
    // enough before the walk is checked.
    const auto fitting = imagefixtures::write (folders.home().getChildFile ("panel.png"),
                                               imagefixtures::png (visual.canvas_width, visual.canvas_height));
    panel->getSetupPage().choosePanelImage (0);
    answer (fitting);
    ASSERT_TRUE (waitForAssetWork());
    EXPECT_EQ (s.setupStep(), 0);
    EXPECT_EQ (s.setupSubStep(), 3) << "two cores: the second core's art comes next";
    EXPECT_EQ (session->getSelection().id, "") << "the selection is cleared";
    EXPECT_EQ (s.importCore1Button().getButtonText(), "Replace Base");

    panel->getSetupPage().choosePanelImage (1);
    EXPECT_EQ (requests.back().title, "Import core 2 light-on panel (PNG or JPEG)");
    answer (fitting);
    ASSERT_TRUE (waitForAssetWork());
    EXPECT_EQ (s.setupStep(), 1);

    // One core: straight on to "2 Visuals".
    session->newEngineDraft();
    // The core count decides where the walk goes after the first picture: with two cores it stays
    // in step 0 and moves to sub-step 3, with one core it goes straight to step 1.
    session->setTwoCoreEngine (false);
    panel->getSetupPage().choosePanelImage (0);
    answer (fitting);
    ASSERT_TRUE (waitForAssetWork());
    EXPECT_EQ (s.setupStep(), 1);
}

//==============================================================================
// Signed export and import
TEST_F (WorkspacePanelTest, ChoosersOfAKindOpenWhereTheLastOneChoseAFile)
{
    using marivolute::create::FileChooserRequest;
    const auto home = folders.home(), shots = home.getChildFile ("Shots"), out = home.getChildFile ("Out");
    ASSERT_TRUE (shots.createDirectory() && out.createDirectory());
    std::unique_ptr<juce::FileChooser> slot;
    // Launches a chooser and returns the location it was really opened with, as recorded in
    // `requests`. That can differ from r.initialLocation, which is the suggestion made by the
    // caller, and the difference is what this test measures.
    const auto ask = [&] (const FileChooserRequest& r)
    {
        marivolute::create::launchFileChooser (r, slot, {});
        return requests.back().initialLocation;
    };
    // The last field names the kind under which a chosen folder is remembered. The two requests
    // use different kinds, so a folder picked for pictures must not turn up in the export chooser.
    FileChooserRequest open { "Import", home, "*.png", false, false, "pictures" };
    FileChooserRequest save { "Export", home.getChildFile ("Lush.dvn"), "*.dvn", true, true, "engines" };

    EXPECT_EQ (ask (open), home);
    answer (juce::File()); // cancelled: nothing to remember
    EXPECT_EQ (ask (open), home);
    // The picture is never created. Remembering needs the folder of the answer, not the file, and
    // Shots itself does exist.
    answer (shots.getChildFile ("a.png"));
    EXPECT_EQ (ask (open), shots);
    answer (juce::File());
    EXPECT_EQ (ask (save), home.getChildFile ("Lush.dvn")) << "each kind keeps its own folder";
    answer (out.getChildFile ("Other.dvn"));
    // The remembered folder and the suggested name are combined: Out comes from the last answer
    // and Lush.dvn from the request, while the name Other.dvn that was typed last time is dropped.
    EXPECT_EQ (ask (save), out.getChildFile ("Lush.dvn")) << "a save keeps its suggested name";
    answer (juce::File());
    // The folder is removed after it was remembered, so the next launch has to look at the disk
    // again and fall back to the caller's own location.
    ASSERT_TRUE (out.deleteRecursively());
    EXPECT_EQ (ask (save), home.getChildFile ("Lush.dvn")) << "a folder gone is not offered";
    answer (juce::File());
}

// Uses the plain fixture and sets up no signing service of its own, unlike the tests of the class
// below. The check on `requests` matters as much as the message: the refusal has to come before
// the chooser, or the user would pick a file for nothing.
TEST_F (WorkspacePanelTest, ABuildThatCannotSignSaysSoBeforeAnyFileIsPicked)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    const auto id = makeUserEngine ("Lush");
    panel->refreshFromSession();
    s.selectedEngineId() = id;
    panel->getEnginesPage().chooseExportFile();
    EXPECT_TRUE (requests.empty()) << "no chooser opens for an export that cannot run";
    EXPECT_EQ (currentBox(), "Signed Export Unavailable. Signed DVN export is not configured in this build. Nothing was exported.");
}

// Adds a signing key and a fake signing service to the panel fixture, so that exports run to their
// end without a real service. The fake can also hold its reply, which gives a test a fixed moment
// in the middle of an export.
class WorkspaceSignedExchange : public WorkspacePanelTest
{
protected:
    /** Exports a new user engine of that name into a new folder "Out" with
        the service holding its sign reply; gives the folder. */
    juce::File startHeldExport (const juce::String& name, bool pastExit)
    {
        auto s = state();
        const auto id = makeUserEngine (name);
        panel->refreshFromSession();
        s.selectedEngineId() = id;
        const auto folder = folders.home().getChildFile ("Out");
        EXPECT_TRUE (folder.createDirectory());

        // The hold is set before the chooser is answered, because the answer starts the export and
        // an early reply could slip through. In the first mode a cancel ends the held request; in
        // the second the request stays held even after the cancel was sent, until release() is
        // called.
        if (pastExit)
            service.holdSignRepliesPastExit();
        else
            service.holdSignReplies();
        panel->getEnginesPage().chooseExportFile();
        answer (folder.getChildFile (name + ".dvn"));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this helper returns a
        // folder. A failure here therefore does not stop the caller, which is why two of the
        // callers assert isHoldingARequest() again.
        EXPECT_TRUE (uitest::pumpUntil ([&] { return service.isHoldingARequest(); }, 20000));
        return folder;
    }

    testsupport::ScopedTestSigningKey trustedKey;
    testsupport::FakeSigningService service;
    // Declared after the service it refers to. Members are destroyed in reverse order, so the
    // override is gone before the service is; swapping the two would leave it pointing at a
    // destroyed object for a moment.
    testsupport::ScopedSigningServiceOverride signing { service };
};

TEST_F (WorkspaceSignedExchange, ExportSuggestsALegalNameInsideTheDesktopForTheUsersOwnEngines)
{
    auto s = state();
    // The two ids are different cases: null() means that nothing is selected, while a
    // default-constructed juce::Uuid is a random one and so belongs to no engine in the list.
    s.selectedEngineId() = juce::Uuid::null();
    panel->getEnginesPage().chooseExportFile();
    s.selectedEngineId() = juce::Uuid();
    panel->getEnginesPage().chooseExportFile();
    EXPECT_TRUE (requests.empty()) << "no engine, or an id the list lacks: nothing opens";
    // The page's list is expected to start with a factory engine. The assertion below guards that,
    // so that a change of order fails there and not as a confusing export result.
    const auto* factory = panel->getEnginesPage().getItems().empty() ? nullptr : &panel->getEnginesPage().getItems().front();
    ASSERT_TRUE (factory != nullptr && factory->isFactory);
    s.selectedEngineId() = factory->id;
    panel->getEnginesPage().chooseExportFile();
    EXPECT_TRUE (requests.empty()) << "a factory engine ships with every copy: it is not exported";

    // Slashes are dropped and the rest is kept: "../x" becomes "..x" and "a/b" becomes "ab".
    // Neither can lead out of the folder, since no separator is left. "///" loses all its
    // characters, so the fallback name Engine is used.
    const struct
    {
        const char* name;
        const char* file;
    } names[] = { { "Lush", "Lush.dvn" }, { "../x", "..x.dvn" }, { "a/b", "ab.dvn" }, { "~x", "~x.dvn" },
                  { "///", "Engine.dvn" } };
    for (const auto& n : names)
    {
        const auto id = makeUserEngine (n.name);
        panel->refreshFromSession();
        s.selectedEngineId() = id;
        panel->getEnginesPage().chooseExportFile();
        // This guards the first round alone, as `requests` keeps growing and is never empty
        // afterwards. In later rounds a chooser that failed to open shows in the file name, which
        // differs from row to row.
        ASSERT_FALSE (requests.empty());
        const auto& r = requests.back();
        EXPECT_EQ (r.initialLocation.getParentDirectory(), desktop()) << n.name;
        EXPECT_EQ (r.initialLocation.getFileName(), n.file) << n.name;
        EXPECT_EQ (r.title, "Export Engine");
        EXPECT_EQ (r.patterns, "*.dvn;*.dvn.zip");
        EXPECT_TRUE (r.save && r.warnAboutOverwriting) << "an existing file is never replaced unasked";
    }

    // With the user's own art the export is a bundle.
    const auto id = makeUserEngine ("Arty");
    // The library's own record is changed in place, then saved, and the page is refreshed from the
    // session. The page has to see the engine with its art, since the art is what turns the
    // suggested name from .dvn into .dvn.zip.
    auto* record = library().findEngine (id);
    marivolute::upsertAssetRef (record->visual.assets, storeArt ("engine_thumbnail", juce::Colours::red));
    library().saveEngine (id);
    panel->refreshFromSession();
    s.selectedEngineId() = id;
    panel->getEnginesPage().chooseExportFile();
    EXPECT_EQ (requests.back().initialLocation.getFileName(), "Arty.dvn.zip");
}

// Makes the whole round trip: export through the panel, throw away everything stored, rebuild the
// objects and import the same file. The middle part checks the lock that keeps a second export or
// import from starting while the first is still running.
TEST_F (WorkspaceSignedExchange, ExportedThroughThePanelImportsThroughItOnAnotherMachine)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    const auto id = makeUserEngine ("Lush");
    panel->refreshFromSession();
    s.selectedEngineId() = id;

    const auto out = folders.home().getChildFile ("Out/Lush.dvn");
    ASSERT_TRUE (out.getParentDirectory().createDirectory());
    panel->getEnginesPage().chooseExportFile();
    answer (out);
    EXPECT_TRUE (panel->getEnginesPage().isExportRunning());
    EXPECT_FALSE (panel->isEnabled()) << "the panel takes no input while the export runs";

    // The chooser count is compared instead of a box text, because a refused request is silent
    // here: both calls return without opening anything.
    const auto asked = requests.size();
    panel->getEnginesPage().chooseExportFile();
    panel->getEnginesPage().chooseSignedEngineToImport();
    EXPECT_EQ (requests.size(), asked) << "no second export or import while one runs";

    ASSERT_TRUE (uitest::pumpUntil ([&] { return ! panel->getEnginesPage().isExportRunning(); }, 20000));
    EXPECT_TRUE (panel->isEnabled());
    EXPECT_EQ (currentBox(), "Signed Engine Exported. Created Lush.dvn. It can now be shared with another Marivolute user.");
    ASSERT_TRUE (out.existsAsFile());

    // Another machine: empty library and store, the file carried over.
    uitest::closeModals<juce::AlertWindow>();
    // The copy goes to the root folder because the home folder, which holds the exported file, and
    // the config folder are both deleted below.
    const auto carried = folders.root().getChildFile ("carried.dvn");
    ASSERT_TRUE (out.copyFileTo (carried));
    // Taken down from the user to the used: the panel works on the session, and the session was
    // built on the processor's host. The folders are cleared once all three are gone, and the new
    // processor is made after that, so it starts with nothing from the old ones.
    dropPanel();
    session.reset();
    processor.reset();
    folders.configHome().deleteRecursively();
    folders.home().deleteRecursively();
    processor = std::make_unique<MarivoluteAudioProcessor>();
    session = std::make_unique<CreateSession> (processor->getCreateHost());
    makePanel();
    // Counted on the new library and not assumed to be zero, since a fresh library can already
    // contain engines.
    const auto before = library().engines.size();

    const auto inbox = folders.home().getChildFile ("Lush.dvn");
    ASSERT_TRUE (inbox.getParentDirectory().createDirectory() && carried.copyFileTo (inbox));
    panel->getEnginesPage().chooseSignedEngineToImport();
    EXPECT_EQ (requests.back().title, "Import Signed Marivolute Engine");
    EXPECT_EQ (requests.back().patterns, "*.dvn;*.dvn.zip;*.zip");
    answer (inbox);
    // Read straight after the answer, with no wait in between: unlike the export, the import has
    // finished by the time the chooser's answer returns.
    EXPECT_EQ (currentBox(), "Signed Engine Imported. Lush is now available in My Engines.");
    ASSERT_EQ (library().engines.size(), before + 1);
    EXPECT_TRUE (std::any_of (library().engines.begin(), library().engines.end(),
                              [] (const auto& e) { return e.name == "Lush"; }));
}

// Covers the ordinary cancel, where the held request ends by itself once the panel is gone. The
// folder was made for this export, so any name found in it comes from the export.
TEST_F (WorkspaceSignedExchange, ClosingThePanelMidExportWritesNothingAndTellsNoOne)
{
    const auto folder = startHeldExport ("Held", false);
    ASSERT_TRUE (service.isHoldingARequest());

    // The dock goes away while the service still holds its reply; the
    // request is cancelled in the background.
    dropPanel();
    // The wait comes before release() on purpose: it shows that the cancel ended the request. With
    // the two swapped, the release alone would end it and a missing cancel would go unnoticed.
    ASSERT_TRUE (uitest::pumpUntil ([this] { return ! service.isHoldingARequest(); }, 20000));
    service.release();
    uitest::pumpPending();
    EXPECT_EQ (fileNames (folder), "") << "neither the file nor a temporary sibling";
}

// The harder case of the one above: the cancel itself blocks. The panel must therefore leave both
// the request and the sending of its cancel to other threads, and the result must still be dropped
// when they finish.
TEST_F (WorkspaceSignedExchange, ClosingThePanelNeverWaitsForAnExportThatCannotStopAtOnce)
{
    // The request is stuck in a name lookup: its cancel waits for the
    // lookup on whichever thread sends it, and the request ends only after.
    const auto folder = startHeldExport ("Stuck", true);
    ASSERT_TRUE (service.isHoldingARequest());

    // The lookup never ends by itself here: a close that waited would hang.
    EXPECT_LT (testsupport::millisecondsToRun ([this] { dropPanel(); }), 2000.0);

    // The job ends on its own once the lookup and the cancel waiting for it
    // end; nothing is written and nobody is told.
    ASSERT_TRUE (uitest::pumpUntil ([this] { return service.wasCancelSent(); }, 20000));
    service.release();
    // release() merely lets the request go on. Joining the owner's threads makes the checks below
    // final, as otherwise they could run while the job is still unwinding; the pump after it
    // delivers a message that the job may have posted.
    marivolute::ThemePreloadOwner::getInstance().cancelAndJoinAll();
    uitest::pumpPending();
    EXPECT_FALSE (service.isHoldingARequest());
    EXPECT_EQ (fileNames (folder), "") << "neither the file nor a temporary sibling";
    EXPECT_EQ (uitest::modalCount(), 0);
}

// Goes one step further than closing the panel: the processor goes away too while the request is
// stuck. The test first waits for the cancel to be sent, so the release is timed with both the
// request and its cancel still blocked.
TEST_F (WorkspaceSignedExchange, TheLastProcessorsReleaseAbandonsAnExportStuckInANameLookup)
{
    const auto folder = startHeldExport ("Stuck", true);
    dropPanel();
    ASSERT_TRUE (uitest::pumpUntil ([this] { return service.wasCancelSent(); }, 20000));

    // The host closes the plug-in while the request still waits for its
    // lookup: the release tells it to stop and goes on without it.
    session.reset();
    // The request is held until the test lets it go, so a release that
    // waited for it would never return by itself; the bound only has to
    // tell "waited" from "went on", also under a sanitizer on a busy
    // machine. The time itself is recorded (about 60 ms in a release build).
    const auto releaseMs = testsupport::millisecondsToRun ([this] { processor.reset(); });
    EXPECT_LE (releaseMs, 2000.0);
    RecordProperty ("releaseMs", juce::String (releaseMs, 1).toStdString());
    EXPECT_TRUE (service.isHoldingARequest()) << "the request was left running, not waited for";

    // Once the lookup ends the job finds itself stopped: nothing is written.
    service.release();
    // An explicit wait is needed here, because the processor's release went on without the job and
    // nothing else has waited for the request to end.
    ASSERT_TRUE (uitest::pumpUntil ([this] { return ! service.isHoldingARequest(); }, 20000));
    marivolute::ThemePreloadOwner::getInstance().cancelAndJoinAll();
    uitest::pumpPending();
    EXPECT_EQ (fileNames (folder), "") << "neither the file nor a temporary sibling";
    EXPECT_EQ (uitest::modalCount(), 0);
    processor = std::make_unique<MarivoluteAudioProcessor>(); // for the fixture's tear-down
    session = std::make_unique<CreateSession> (processor->getCreateHost());
}

// The same text is tried under both names. As .dvn it is valid JSON that describes no engine, and
// as .dvn.zip it is not an archive at all. Only the start of the message is compared, since the
// reason after it may differ between the two, and the library's size shows that neither file got
// in.
TEST_F (WorkspaceSignedExchange, AHostileFileIsRefusedWithTheSessionsWords)
{
    UITEST_REQUIRE_DISPLAY();
    const auto before = library().engines.size();
    for (const auto* name : { "junk.dvn", "junk.dvn.zip" })
    {
        const auto file = folders.home().getChildFile (name);
        ASSERT_TRUE (file.replaceWithText ("{\"not\": \"an engine\"}"));
        panel->getEnginesPage().chooseSignedEngineToImport();
        answer (file);
        EXPECT_TRUE (currentBox().startsWith ("Signed Import Failed. ")) << currentBox();
        EXPECT_EQ (library().engines.size(), before);
    }
    panel->getEnginesPage().chooseSignedEngineToImport();
    answer ({});
    EXPECT_EQ (library().engines.size(), before);
}

//==============================================================================
// Move, rename and delete
TEST_F (WorkspacePanelTest, AssetActionsRefuseMissingAndLinkedArtInTheirOwnOrder)
{
    UITEST_REQUIRE_DISPLAY();
    const auto ref = storeArt ("mix_knob", juce::Colours::red);
    const auto stored = marivolute::getUserAssetFile (ref);
    ASSERT_TRUE (stored.existsAsFile());

    // Sets up both obstacles at once: the asset is linked by an engine and its file is gone. The
    // message then reveals which check comes first: Move and Rename report the missing file, while
    // Delete reports the link.
    const auto engine = makeUserEngine ("Linker");
    ASSERT_EQ (session->assignAssetToEngine (engine, ref, {}), "");
    ASSERT_TRUE (stored.deleteFile());
    selectAsset (2, ref);
    ASSERT_NE (panel->getAssetsPage().getSelectedAsset(), nullptr);

    const struct
    {
        // A pointer to the page's method, so that one loop can open all three actions and compare
        // each with its own message.
        void (AssetsPage::*open)();
        const char* box;
    } both[] = {
        { &AssetsPage::showMoveAssetDialog,
          "Move Blocked. The source image is missing from disk. Restore it before moving the asset." },
        { &AssetsPage::showRenameAssetDialog,
          "Rename Blocked. The source image is missing from disk. Restore it before renaming." },
        { &AssetsPage::confirmDeleteAsset,
          "Delete Blocked. This asset is linked by an engine. Remove those links before deleting it." },
    };
    for (const auto& c : both)
    {
        (panel->getAssetsPage().*c.open)();
        EXPECT_EQ (currentBox(), c.box);
        EXPECT_EQ (uitest::topModal<juce::AlertWindow>(), panel->getContext().boxes.getCurrentBox ()) << "no dialog behind the refusal";
    }

    // A factory asset selected: nothing at all.
    panel->getAssetsPage().closeAssetCategory();
    panel->getAssetsPage().openAssetCategory (2);
    // Closes the last refusal by its serial number. Without this the final check for an empty box
    // text would see the old message.
    panel->getContext().boxes.messageBoxDismissed (panel->getContext().boxes.getCurrentBoxSerial (), 0);
    const auto items = panel->getAssetsPage().getCategoryAssetIndices();
    // The last row of the group is taken as a factory asset. The assertion that follows confirms
    // it: the key is set, yet getSelectedAsset() gives null, and the three actions below have to
    // cope with that.
    state().selectedAssetKey() = panel->getAssetsPage().getAssetKeyAt (items.back());
    ASSERT_EQ (panel->getAssetsPage().getSelectedAsset(), nullptr);
    panel->getAssetsPage().showMoveAssetDialog();
    panel->getAssetsPage().showRenameAssetDialog();
    panel->getAssetsPage().confirmDeleteAsset();
    EXPECT_EQ (currentBox(), "");
    EXPECT_EQ (uitest::modalCount(), 0);
}

// Takes one asset through rename, move and delete, each with a refusal or a cancel as well as a
// success. The steps build on each other: the renamed asset is the one moved, and the moved one is
// deleted.
TEST_F (WorkspacePanelTest, RenameMoveAndDeleteAnswer)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    const auto ref = storeArt ("mix_knob", juce::Colours::red);
    selectAsset (2, ref);

    // Rename: blanks are refused without a refresh; a name is stored.
    panel->getAssetsPage().showRenameAssetDialog();
    auto* rename = s.renameDialog();
    ASSERT_NE (rename, nullptr);
    EXPECT_EQ (rename->getName(), "Rename Asset");
    EXPECT_EQ (rename->getTextEditorContents ("name"), ref.name);
    rename->getTextEditor ("name")->setText ("   ");
    // The notice count is what tells a refusal from a change: a refused rename must not send the
    // panel a refresh, so the number has to stay the same.
    const int before = notices;
    dismiss (rename, 1);
    EXPECT_EQ (currentBox(), "Rename Failed. Asset name cannot be empty.");
    EXPECT_EQ (notices, before);
    EXPECT_EQ (s.renameDialog(), nullptr);
    panel->getContext().boxes.messageBoxDismissed (panel->getContext().boxes.getCurrentBoxSerial (), 0);

    panel->getAssetsPage().showRenameAssetDialog();
    // The blanks around the name are deliberate. "Fresh Name" is stored without them, while the
    // blank inside it stays.
    s.renameDialog()->getTextEditor ("name")->setText ("  Fresh Name ");
    dismiss (s.renameDialog(), 1);
    EXPECT_EQ (currentBox(), "");
    ASSERT_NE (panel->getAssetsPage().getSelectedAsset(), nullptr);
    EXPECT_EQ (panel->getAssetsPage().getSelectedAsset()->asset.name, "Fresh Name");
    const auto renamed = panel->getAssetsPage().getSelectedAsset()->asset;

    // Cancel changes nothing and drops the window.
    panel->getAssetsPage().showMoveAssetDialog();
    ASSERT_NE (s.moveDialog(), nullptr);
    EXPECT_EQ (s.moveDialog()->getComboBoxComponent ("destination")->getSelectedItemIndex(), 18);
    dismiss (s.moveDialog(), 0);
    EXPECT_EQ (s.moveDialog(), nullptr);
    EXPECT_EQ (panel->getAssetsPage().getSelectedAsset()->asset.role, "mix_knob");

    // Move to a thumbnail: its group opens with the asset selected, Factory becomes All.
    s.assetOwnerFilter() = 2;
    panel->getAssetsPage().showMoveAssetDialog();
    // Index 18 was the present role, mix_knob, and index 20 is library_asset. No notification is
    // sent, so the dialog has to read the choice from the box when it is confirmed.
    s.moveDialog()->getComboBoxComponent ("destination")->setSelectedItemIndex (20, juce::dontSendNotification);
    dismiss (s.moveDialog(), 1);
    EXPECT_EQ (currentBox(), "");
    EXPECT_EQ (s.assetCategory(), 5);
    EXPECT_EQ (s.assetOwnerFilter(), 0);
    // An asset's key depends on its role, so a move changes the key. The expected one is built
    // from the renamed asset with the new role; a page that kept the old key would have nothing
    // selected after the move.
    auto moved = renamed;
    moved.role = "library_asset";
    EXPECT_EQ (s.selectedAssetKey(), marivolute::getAssetKey (moved));
    ASSERT_NE (panel->getAssetsPage().getSelectedAsset(), nullptr);
    EXPECT_EQ (panel->getAssetsPage().getSelectedAsset()->asset.role, "library_asset");

    // Delete: Cancel keeps it; Delete removes the file's record and the selection.
    panel->getAssetsPage().confirmDeleteAsset();
    ASSERT_NE (s.deleteDialog(), nullptr);
    dismiss (s.deleteDialog(), 0);
    EXPECT_NE (panel->getAssetsPage().getSelectedAsset(), nullptr);
    panel->getAssetsPage().confirmDeleteAsset();
    EXPECT_EQ (s.deleteDialog()->getName(), "Delete Asset");
    dismiss (s.deleteDialog(), 1);
    EXPECT_EQ (s.deleteDialog(), nullptr);
    EXPECT_TRUE (session->listAssets().empty());
    EXPECT_NE (s.selectedAssetKey(), marivolute::getAssetKey (moved));
}

// The page checks for links when the dialog opens, and the session checks again when the delete is
// carried out. Here the link is made between the two, so the first check passes and the second
// must refuse. The title shows which one spoke: "Delete Failed" and not "Delete Blocked".
TEST_F (WorkspacePanelTest, AnAssetLinkedWhileTheDialogIsOpenIsRefusedBySession)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    const auto ref = storeArt ("mix_knob", juce::Colours::red);
    selectAsset (2, ref);
    panel->getAssetsPage().confirmDeleteAsset();
    ASSERT_NE (s.deleteDialog(), nullptr);
    const auto engine = makeUserEngine ("Late Linker");
    ASSERT_EQ (session->assignAssetToEngine (engine, ref, {}), "");
    dismiss (s.deleteDialog(), 1);
    EXPECT_TRUE (currentBox().startsWith ("Delete Failed. ")) << currentBox();
    EXPECT_EQ (session->listAssets().size(), 1u);
    EXPECT_TRUE (marivolute::getUserAssetFile (ref).existsAsFile());
}

// Opening the dialog a second time replaces the first window, whose answer still arrives later
// through the message loop. That answer must be matched to its own window; if it simply cleared
// the stored pointer, the second dialog would be lost while still on screen.
TEST_F (WorkspacePanelTest, AWindowReplacedWhileOpenNeverClosesItsSuccessor)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    selectAsset (2, storeArt ("mix_knob", juce::Colours::red));
    panel->getAssetsPage().showRenameAssetDialog();
    panel->getAssetsPage().showRenameAssetDialog();
    auto* second = s.renameDialog();
    uitest::pumpPending(); // the first window's late answer (0) arrives
    EXPECT_EQ (s.renameDialog(), second);
    dismiss (second, 0);
    EXPECT_EQ (s.renameDialog(), nullptr);
}

//==============================================================================
// The import chain
TEST_F (WorkspacePanelTest, ImportFormPreselectsTheSelectedAssetsRole)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    selectAsset (2, storeArt ("mix_knob", juce::Colours::red));
    panel->getAssetsPage().showImportAssetDialog();
    // The state keeps one slot for the form of the current import step, and it can hold either the
    // import form or the grid form. The cast therefore also checks which step is showing.
    auto* form = dynamic_cast<AssetImportForm*> (s.importForm());
    ASSERT_NE (form, nullptr);
    EXPECT_EQ (s.importWindow()->getName(), "Import Asset");
    EXPECT_EQ (form->getRoleBox().getSelectedItemIndex(), 18);
    EXPECT_EQ (form->getTypeBox().getText(), "Spritesheet grid");

    // Cancel: no chooser.
    dismiss (s.importWindow(), 0);
    EXPECT_EQ (s.importWindow(), nullptr);
    EXPECT_EQ (s.importForm(), nullptr);
    EXPECT_TRUE (requests.empty());

    // Group open, nothing selected: the first choice.
    s.selectedAssetKey().clear();
    panel->getAssetsPage().showImportAssetDialog();
    form = dynamic_cast<AssetImportForm*> (s.importForm());
    ASSERT_NE (form, nullptr);
    EXPECT_EQ (form->getRoleBox().getSelectedItemIndex(), 0);
    EXPECT_EQ (form->getTypeBox().getText(), "Single image PNG/JPG");
    dismiss (s.importWindow(), 1);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Import image into My Assets");
    EXPECT_EQ (requests[0].patterns, "*.png;*.jpg;*.jpeg");
    answer ({});
    EXPECT_TRUE (session->listAssets().size() == 1u) << "a cancelled chooser imports nothing";
}

TEST_F (WorkspacePanelTest, ASheetGoesThroughTheGridAndIsSelectedAfterImport)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    panel->showAssetsPage();
    panel->getAssetsPage().showImportAssetDialog();
    auto* form = dynamic_cast<AssetImportForm*> (s.importForm());
    ASSERT_NE (form, nullptr);
    // The role is set first and with a synchronous notification, so whatever the form does about a
    // new role is over before the type is picked by hand. In the other order a type preset for the
    // role could undo the choice.
    form->getRoleBox().setSelectedItemIndex (20, juce::sendNotificationSync); // Thumbnails / Library asset
    form->getTypeBox().setSelectedItemIndex (1, juce::dontSendNotification);  // Spritesheet grid
    dismiss (s.importWindow(), 1);

    const auto sheetFile = imagefixtures::write (folders.home().getChildFile ("sheet.png"), imagefixtures::png (64, 32));
    answer (sheetFile);
    ASSERT_TRUE (waitForAssetWork());
    // The same slot now holds the second dialog, which appears once the sheet has been read. The
    // old form pointer must not be used from here on.
    auto* grid = dynamic_cast<AssetSheetGridPreviewForm*> (s.importForm());
    ASSERT_NE (grid, nullptr);
    EXPECT_EQ (s.importWindow()->getName(), "Spritesheet Grid");
    EXPECT_EQ (grid->getEditor (AssetSheetGridPreviewForm::frameWidthField).getText(), "32");
    dismiss (s.importWindow(), 1);
    ASSERT_TRUE (waitForAssetWork());

    EXPECT_EQ (currentBox(), "");
    const auto assets = session->listAssets();
    ASSERT_EQ (assets.size(), 1u);
    EXPECT_EQ (assets[0].asset.layout, "spritesheet");
    // The suggested frame is 32 px wide, which gives 2 columns on the 64 x 32 sheet. Four frames
    // then mean 2 rows, each 16 px high.
    EXPECT_EQ (assets[0].asset.frames, 4);
    EXPECT_EQ (s.assetCategory(), 5);
    EXPECT_EQ (s.assetOwnerFilter(), 1);
    EXPECT_EQ (s.assetPage(), 0);
    EXPECT_EQ (s.selectedAssetKey(), marivolute::getAssetKey (assets[0].asset));
}

TEST_F (WorkspacePanelTest, AConvertedJpegIsTheRowSelectedAfterImport)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    // An asset that is already stored in the same group gives the page a wrong row it could
    // select, so the test also catches a selection that merely falls on some existing asset.
    const auto earlier = storeArt ("library_asset", juce::Colours::green);
    ASSERT_TRUE (chooseImportRole (20));
    const auto photo = imagefixtures::write (folders.home().getChildFile ("photo.jpg"), imagefixtures::jpeg (24, 24));
    {
        // The store answers with what it stored: the photo is read once and
        // the page needs no listing of its own to find the new row.
        FileTrafficLog traffic;
        notices = 0;
        answer (photo);
        ASSERT_TRUE (waitForAssetWork());
        // The log lives in this block alone, so the listAssets() call after it, which the test
        // makes for itself, is not counted against the import.
        EXPECT_EQ (traffic.count (FileTrafficLog::Kind::read, photo), 1);
        EXPECT_LE (traffic.count (FileTrafficLog::Kind::listing, marivolute::getUserAssetsFolder(), true), 1);
        EXPECT_EQ (notices, 1) << "one notice, which refreshes the page";
    }

    EXPECT_EQ (currentBox(), "");
    ASSERT_EQ (session->listAssets().size(), 2u);
    const auto* selected = panel->getAssetsPage().getSelectedAsset();
    ASSERT_NE (selected, nullptr) << "the key built from the JPEG's digest would miss the stored PNG";
    EXPECT_EQ (selected->asset.name, "photo");
    EXPECT_NE (s.selectedAssetKey(), marivolute::getAssetKey (earlier));
}

namespace
{
using HeldAssetWorker = testsupport::HeldImportJobs;
using testsupport::millisecondsToRun;
using testsupport::waitForImportThreads;
} // namespace

// Holds the worker so that the pending state can be looked at from the message thread. It covers a
// single picture first and then a sheet, whose dialog must not open before the picture has been
// read.
TEST_F (WorkspacePanelTest, PicturesAreReadOffTheMessageThreadOneImportAtATime)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    const juce::String idleBlurb = "Choose artwork for your engine, or Import your own.";

    {
        HeldAssetWorker worker;
        ASSERT_TRUE (chooseImportRole (20)); // a library asset: one picture
        answer (imagefixtures::write (folders.home().getChildFile ("photo.jpg"), imagefixtures::jpeg (24, 24)));
        // First the job has to reach the hold, then the pump lets the page handle its messages.
        // Checked earlier, the job might not have started and the thread flag would say nothing.
        ASSERT_TRUE (worker.waitUntilHeld());
        uitest::pumpPending();
        EXPECT_FALSE (worker.heldOnMessageThread.load());

        // The loop runs while the worker is held: the page shows the pending import.
        EXPECT_TRUE (panel->getAssetsPage().isAssetImportRunning());
        EXPECT_FALSE (s.importAssetButton().isEnabled());
        EXPECT_EQ (s.libraryHeaderBlurb(), "Importing photo.jpg...");
        EXPECT_TRUE (session->listAssets().empty()) << "nothing is stored before the worker has run";

        // A second import meanwhile is refused: no dialog, nothing queued.
        panel->getAssetsPage().showImportAssetDialog();
        EXPECT_EQ (s.importWindow(), nullptr);
        // Goes around the dialog and calls the import directly, because the dialog's refusal does
        // not prove that the import itself refuses while another one runs.
        marivolute::EngineAssetRef single;
        single.role = "library_asset";
        panel->getAssetsPage().importChosenAssetFile (
            imagefixtures::write (folders.home().getChildFile ("second.png"), imagefixtures::png (8, 8)), single);

        // The release has to come before the wait, as the job cannot finish while it is held.
        worker.release.signal();
        ASSERT_TRUE (waitForAssetWork());
        uitest::pumpPending();
    }
    EXPECT_EQ (currentBox(), "");
    ASSERT_EQ (session->listAssets().size(), 1u) << "the refused second import never ran";
    ASSERT_NE (panel->getAssetsPage().getSelectedAsset(), nullptr);
    EXPECT_EQ (panel->getAssetsPage().getSelectedAsset()->asset.name, "photo");
    EXPECT_TRUE (s.importAssetButton().isEnabled());
    EXPECT_EQ (s.libraryHeaderBlurb(), idleBlurb);

    // A sheet's grid dialog waits for its decode the same way.
    {
        HeldAssetWorker worker;
        ASSERT_TRUE (chooseImportRole (3)); // a knob: a sheet
        answer (imagefixtures::write (folders.home().getChildFile ("sheet.png"), imagefixtures::png (64, 32)));
        ASSERT_TRUE (worker.waitUntilHeld());
        EXPECT_FALSE (worker.heldOnMessageThread.load());
        uitest::pumpPending();
        EXPECT_EQ (s.importWindow(), nullptr) << "no grid dialog before the decode";
        EXPECT_EQ (s.libraryHeaderBlurb(), "Reading sheet.png...");
        worker.release.signal();
        ASSERT_TRUE (waitForAssetWork());
    }
    ASSERT_NE (s.importWindow(), nullptr);
    EXPECT_EQ (s.importWindow()->getName(), "Spritesheet Grid");
}

TEST_F (WorkspacePanelTest, APanelClosedDuringAnImportStoresAndShowsNothing)
{
    UITEST_REQUIRE_DISPLAY();
    // The job waits until the closing panel says it is no longer wanted, then runs on.
    std::atomic<bool> toldToStop { false }, entered { false };
    // The hook captures two locals by reference and runs on the worker's thread, hence the
    // atomics. It loops until the job is no longer wanted, with a limit of 4000 rounds of 5 ms,
    // about 20 s, so a panel that never says stop fails the test instead of hanging it.
    AssetImportWorker::setHoldForTesting ([&toldToStop, &entered] (const AssetImportWorker::StillWanted& stillWanted) {
        entered = true;
        for (int i = 0; i < 4000 && stillWanted(); ++i)
            juce::Thread::sleep (5);
        toldToStop = ! stillWanted();
    });
    ASSERT_TRUE (chooseImportRole (20));
    answer (imagefixtures::write (folders.home().getChildFile ("photo.jpg"), imagefixtures::jpeg (24, 24)));
    // Closed once the job runs (a job still queued would never start).
    ASSERT_TRUE (uitest::pumpUntil ([&entered] { return entered.load(); }, 20000));

    dropPanel();
    ASSERT_TRUE (waitForImportThreads());
    uitest::pumpPending();
    // Removed after the import threads have ended and before the captured flags go out of scope.
    // Any earlier and a job could still be inside the hook; if it stayed set, later tests would
    // call it with dead references.
    AssetImportWorker::setHoldForTesting ({});

    EXPECT_TRUE (toldToStop.load());
    EXPECT_TRUE (session->listAssets().empty());
    EXPECT_EQ (fileNames (marivolute::getUserAssetsFolder()), "") << "not even a temporary file is left";
    makePanel();
}

// Differs from the test above in that the held job does not look whether it is still wanted. The
// close can therefore not rely on the job's cooperation and has to leave it behind.
TEST_F (WorkspacePanelTest, APanelClosedDuringADecodeThatNeverAsksReturnsAtOnce)
{
    UITEST_REQUIRE_DISPLAY();
    // Each import path, held on its worker as a long decode holds it: the
    // panel goes at once, the job ends later on its own thread, and its
    // answer (a store, a binding, a box) is dropped.
    struct Case
    {
        const char* what;
        // An ASSERT inside such a function leaves just that function and not the test. The
        // waitUntilHeld() assertion after the call stops the case when the import did not start.
        std::function<void()> begin;
    };
    const std::vector<Case> cases {
        { "My Assets",
          [this] {
              ASSERT_TRUE (chooseImportRole (20));
              answer (imagefixtures::write (folders.home().getChildFile ("photo.png"), imagefixtures::png (24, 24)));
          } },
        { "a core panel",
          [this] {
              session->newEngineDraft();
              const auto& visual = session->getActiveDraft()->visual;
              panel->getSetupPage().choosePanelImage (0);
              answer (imagefixtures::write (folders.home().getChildFile ("panel.png"),
                                            imagefixtures::png (visual.canvas_width, visual.canvas_height)));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts without a draft, so the panel picture of one case cannot be mistaken
        // for that of another.
        session->closeAllDrafts();
        panel->refreshFromSession();
        // On its own, the held job ends after 3 s: waiting for it shows as a slow close.
        HeldAssetWorker worker (3000);
        c.begin();
        ASSERT_TRUE (worker.waitUntilHeld());
        ASSERT_TRUE (panel->getAssetsPage().isAssetImportRunning());
        // Gives a comparable text in every situation, with "none" when there is no draft or no
        // such reference. The My Assets case has no draft and compares "none" with "none"; the
        // core panel case compares the key of the draft's picture before and after.
        const auto panelArtKey = [this] {
            const auto* draft = session->getActiveDraft();
            const auto* ref = draft != nullptr ? marivolute::findAssetRefByRole (draft->assets, "background_off") : nullptr;
            return ref != nullptr ? marivolute::getAssetKey (*ref) : juce::String ("none");
        };
        const auto panelArtBefore = panelArtKey();

        // The limit of 100 ms lies far below the 3000 ms for which the job would stay held, so a
        // close that waited for the job cannot pass by luck.
        EXPECT_LT (millisecondsToRun ([this] { dropPanel(); }), 100.0);

        worker.release.signal();
        ASSERT_TRUE (waitForImportThreads()) << "the job ran to its end: no thread was stopped";
        uitest::pumpPending();
        EXPECT_TRUE (session->listAssets().empty());
        EXPECT_EQ (fileNames (marivolute::getUserAssetsFolder()), "");
        EXPECT_EQ (panelArtKey(), panelArtBefore);
        EXPECT_EQ (uitest::modalCount(), 0);
        // Needed by the next case, which begins with a panel, and it leaves the fixture with one
        // after the last case.
        makePanel();
    }
}

TEST_F (WorkspacePanelTest, FourPanelsClosedInTurnDuringImportsDecodeOnePictureAtATime)
{
    // The first panel set the card art decoding on a worker; let it finish
    // unpaced, so the only decodes counted below are the imports'.
    auto& threads = marivolute::ThemePreloadOwner::getInstance();
    ASSERT_TRUE (uitest::pumpUntil ([&threads] { return threads.getNumRunning() == 0; }, 20000));

    // Every piece of picture work is slowed, so that the imports overlap
    // for certain: four decodes at once held four pictures in memory.
    testsupport::PacedPictureWork paced (5);
    imagefixtures::JpegStyle style;
    style.gradient = true;
    const auto photo = imagefixtures::write (folders.home().getChildFile ("photo.jpg"), imagefixtures::libjpeg (1200, 900, style));

    std::vector<std::unique_ptr<CreateEnginePanel>> panels;
    for (int i = 0; i < 4; ++i)
    {
        // Each panel runs one import of its own, so the rule of one import per panel does not keep
        // these four apart. The limit under test has to hold across panels that share a session.
        panels.push_back (std::make_unique<CreateEnginePanel> (*session, makeCoreDetailView));
        marivolute::EngineAssetRef ref;
        ref.role = "library_asset";
        ref.layout = "single";
        panels.back()->getAssetsPage().importChosenAssetFile (photo, ref);
        ASSERT_TRUE (panels.back()->getAssetsPage().isAssetImportRunning());
    }
    // Makes sure that a decode is under way before the first panel closes. Otherwise all four
    // could be dropped while still queued and the peak would prove nothing.
    ASSERT_TRUE (paced.waitForPieces (marivolute::PicturePiece::decode, 1));

    for (auto& p : panels)
    {
        // Keeps the message loop running for about 150 ms before each close, which gives a waiting
        // import time to start. The 1000 ms is just the upper limit of the pump.
        const auto until = juce::Time::getMillisecondCounterHiRes() + 150.0;
        uitest::pumpUntil ([until] { return juce::Time::getMillisecondCounterHiRes() >= until; }, 1000);
        EXPECT_LT (millisecondsToRun ([&p] { p.reset(); }), 100.0);
    }
    ASSERT_TRUE (waitForImportThreads());
    uitest::pumpPending();
    // The exact value matters in both directions: 0 would mean that no decode was seen at all, and
    // 2 that two of them overlapped.
    EXPECT_EQ (paced.peakDecodes.load(), 1);
    EXPECT_EQ (marivolute::getPictureDecodesRunning(), 0);
    EXPECT_EQ (fileNames (marivolute::getUserAssetsFolder()), "") << "an import nobody wants stores nothing";
}

//==============================================================================
// Core panel art on the worker
TEST_F (WorkspacePanelTest, ACorePanelIsReadOffTheMessageThreadAndBoundWhenItArrives)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    session->newEngineDraft();
    session->setTwoCoreEngine (true);
    panel->refreshFromSession();
    const auto& visual = session->getActiveDraft()->visual;
    const auto fitting = imagefixtures::write (folders.home().getChildFile ("panel.png"),
                                               imagefixtures::png (visual.canvas_width, visual.canvas_height));
    // Having a background_off reference is not enough, since a draft can have one that is not the
    // user's. The source tells them apart, and the draft is looked up anew at each call, so after
    // a new draft is opened the answer is about that one.
    const auto userPanel = [this] {
        const auto* ref = marivolute::findAssetRefByRole (session->getActiveDraft()->assets, "background_off");
        return ref != nullptr && ref->source == "user";
    };

    const int subStepBefore = s.setupSubStep();
    {
        HeldAssetWorker worker;
        panel->getSetupPage().choosePanelImage (0);
        answer (fitting);
        ASSERT_TRUE (worker.waitUntilHeld());
        uitest::pumpPending();
        EXPECT_FALSE (worker.heldOnMessageThread.load());

        // Pending: nothing is bound or stored yet, the import buttons wait.
        EXPECT_TRUE (panel->getAssetsPage().isAssetImportRunning());
        EXPECT_FALSE (userPanel());
        EXPECT_TRUE (session->listAssets().empty());
        EXPECT_FALSE (s.importCore1Button().isEnabled());
        EXPECT_FALSE (s.importCore2Button().isEnabled());
        EXPECT_EQ (s.setupSubStep(), subStepBefore);

        // A second choice meanwhile opens nothing.
        const auto chooserCount = requests.size();
        panel->getSetupPage().choosePanelImage (1);
        EXPECT_EQ (requests.size(), chooserCount);

        worker.release.signal();
        ASSERT_TRUE (waitForAssetWork());
    }
    EXPECT_TRUE (userPanel());
    EXPECT_EQ (s.setupSubStep(), 3);
    EXPECT_TRUE (s.importCore2Button().isEnabled());
    EXPECT_EQ (currentBox(), "");

    // An answer for a draft that is no longer open is dropped: no binding, no box.
    {
        HeldAssetWorker worker;
        panel->getSetupPage().choosePanelImage (1);
        // At 20 x 20 this picture does not have the canvas's size, so with the draft still open
        // its answer would bring up a box. That makes the empty box text below a real sign that
        // the answer was dropped.
        answer (imagefixtures::write (folders.home().getChildFile ("small.png"), imagefixtures::png (20, 20)));
        ASSERT_TRUE (worker.waitUntilHeld());
        // The draft is replaced while the job is held. Released first, the job could answer while
        // the old draft was still open, and the test would check something else.
        session->newEngineDraft();
        worker.release.signal();
        ASSERT_TRUE (waitForAssetWork());
    }
    EXPECT_EQ (currentBox(), "") << "a refusal for the closed draft is not shown";
    EXPECT_FALSE (userPanel());
}

TEST_F (WorkspacePanelTest, ASheetTooLargeOrDamagedIsRefusedBeforeTheGridDialog)
{
    UITEST_REQUIRE_DISPLAY();
    auto s = state();
    constexpr int knobRole = 3, libraryRole = 20; // a knob is a sheet; a library asset a single picture
    // Runs one import and returns the text of the box it caused, or a note saying what went wrong.
    // The box's serial number is compared before and after: two of the cases below expect the same
    // words, so the text alone could come from the previous refusal.
    auto choose = [&] (int role, const juce::String& name, const juce::MemoryBlock& bytes)
    {
        if (! chooseImportRole (role))
            return juce::String ("no import form");
        const auto serial = panel->getContext().boxes.getCurrentBoxSerial ();
        answer (imagefixtures::write (folders.home().getChildFile (name), bytes));
        if (! waitForAssetWork())
            return juce::String ("the picture job never answered");
        return panel->getContext().boxes.getCurrentBoxSerial () == serial ? juce::String ("no new box") : currentBox();
    };
    auto chooseSheet = [&] (const juce::String& name, const juce::MemoryBlock& bytes) { return choose (knobRole, name, bytes); };

    // A header beyond the size rules is never decoded and is called too large.
    EXPECT_EQ (chooseSheet ("huge.png", imagefixtures::withPngSize (imagefixtures::png (8, 8), 100000, 100000)),
               "Import Failed. PNG is too large for a real-time plugin asset.");
    EXPECT_EQ (s.importWindow(), nullptr) << "no grid dialog";
    EXPECT_EQ (chooseSheet ("square.png", imagefixtures::withPngSize (imagefixtures::png (8, 8), 12000, 12000)),
               "Import Failed. PNG is too large for a real-time plugin asset.");
    // A JPEG is called a JPEG, with the limit it broke.
    EXPECT_EQ (chooseSheet ("wide.jpg", imagefixtures::withJpegSize (imagefixtures::jpeg (8, 8), 9000, 16)),
               "Import Failed. JPEG is too large for a real-time plugin asset: at most 8192 x 8192 and 67,108,864 pixels.");

    // Every damaged picture in one child process: a crash fails this test.
    damagedpictures::expectSurvives ("sheet dialog", [&] {
        // Faults are gathered in a string and returned, since the body runs in a child process. An
        // empty string means that every picture was refused as expected.
        std::string problem;
        for (const auto& c : damagedpictures::cases())
        {
            // Printed before the picture is tried, so that after a crash the last line names the
            // one that caused it.
            std::fprintf (stderr, "%s\n", c.name.c_str());
            for (const int role : { knobRole, libraryRole })
            {
                const auto box = choose (role, "damaged.png", c.bytes);
                // The expected words come from running the loader on the same bytes, so the dialog
                // has to pass its reason on unchanged. An empty refusal counts as a fault as well:
                // it would mean that the loader accepted a damaged picture.
                const auto refusal = marivolute::describeImageRefusal (marivolute::loadCheckedImage (c.bytes.getData(), c.bytes.getSize()));
                if (refusal.isEmpty() || box != "Import Failed. " + refusal)
                    problem += c.name + ": " + box.toStdString() + "; ";
                if (s.importWindow() != nullptr)
                    problem += c.name + ": a grid dialog; ";
            }
        }
        return problem;
    });
    EXPECT_TRUE (session->listAssets().empty());
}
