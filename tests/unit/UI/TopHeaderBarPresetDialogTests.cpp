// The header's preset dialogs as a user meets them under Xvfb: real alert
// windows, keys delivered through the window's peer, a real PresetManager on
// preset files in a temporary folder.

#include "TopHeaderBarFixture.h"

#include <map>
#include <set>

using namespace headertest;
using namespace dialogtest;

namespace
{
/** Every file of the preset folder with its text. */
std::map<juce::String, juce::String> folderContents (const juce::File& folder)
{
    // A snapshot that compares with ==. File names are the sorted keys, so the order in which the
    // disk lists the files does not matter, and an added, removed, renamed or altered file makes
    // two snapshots differ. Subfolders are not entered.
    std::map<juce::String, juce::String> contents;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        contents[f.getFileName()] = f.loadFileAsString();
    return contents;
}

/** Pixels of the picture that are not fully transparent. */
int paintedPixels (const juce::Image& image)
{
    // Any alpha above 0 counts, so faint edges count as much as solid areas.
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

/** Distinct colours of the picture, a rough measure of drawn text. */
size_t distinctColours (const juce::Image& image)
{
    // Smoothed letter edges blend text and background into many shades, so a label raises the
    // count well above that of a flat body with a border.
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return colours.size();
}

// Adds the dialog steps shared by these tests: open, type, confirm. Dialogs answer through the
// message loop, so a test waits with pumpUntil or waitForAlert for something to happen, and calls
// pump before it checks that nothing did.
class PresetDialogTest : public HeaderTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the header is used two lines further on. At 638 the plus
        // and minus buttons have room in the row; the last test narrows the header to lose them.
        HeaderTest::SetUp();
        UITEST_REQUIRE_DISPLAY();
        header->setSize (638, 56);
    }

    void TearDown() override
    {
        // A test that stops at a failed assertion can leave its dialog open. Closing it before the
        // base tears down keeps it from acting on a fixture that is going away or turning up in
        // the next test.
        closeAllModals();
        HeaderTest::TearDown();
    }

    juce::File folder() const { return presets->getPresetFolder(); }

    /** Opens the save dialog with "+", replaces the name and presses a key. */
    juce::AlertWindow* openSaveDialog()
    {
        // Just opens the dialog; typing and the closing key are left to the caller. The pointer is
        // null if no such alert appears in time, so callers assert on it before use, and they drop
        // it once a key has closed the window.
        press (probe->saveButton());
        return waitForAlert ("Save Preset");
    }

    void typeName (juce::AlertWindow& alert, const juce::String& name)
    {
        // A fatal assertion leaves this helper but not the calling test, which carries on with its
        // next step.
        auto* editor = alert.getTextEditor ("name");
        ASSERT_NE (editor, nullptr);
        // What the message loop runs before anyone can type: the editor's
        // initial text reaches it through a posted value change.
        pump();
        // Focus is granted by the window system some time after it is asked for, so the request is
        // repeated at each poll until the field has it.
        ASSERT_TRUE (pumpUntil ([editor] {
            if (! editor->hasKeyboardFocus (false))
                editor->grabKeyboardFocus();
            return editor->hasKeyboardFocus (false);
        })) << "the name field takes the keyboard";
        // Typing over the selection would replace the old name, but an empty name types nothing.
        // The delete key clears the field first, so that the blank case really starts from an
        // empty field.
        editor->selectAll();
        pressKey (alert, juce::KeyPress (juce::KeyPress::deleteKey));
        typeText (alert, name);
        // Compares the field with the whole name, so a lost key shows up here and not as a
        // puzzling file name later.
        EXPECT_EQ (editor->getText(), name);
    }

    /** "+", the name typed, Return. */
    void saveAs (const juce::String& name)
    {
        // Returns as soon as the key is delivered. What follows, a saved file, a refusal or an
        // overwrite question, is for the caller to wait for.
        auto* alert = openSaveDialog();
        ASSERT_NE (alert, nullptr);
        typeName (*alert, name);
        pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));
    }

    void setRate (float normalised)
    {
        // Takes the 0 to 1 range of the host, not the parameter's own units. Tests use it to make
        // two saves of the same name differ in their text.
        processor->getParameters().getParameter ("rate")->setValueNotifyingHost (normalised);
    }
};
} // namespace

TEST_F (PresetDialogTest, DialogButtonsAreVisibleWithReturnOnThePrimaryAndEscapeOnCancelWhileHeaderButtonsStayBlank)
{
    // Saving makes the preset current, and the delete dialog opens for a current user preset, so
    // the second case depends on this line.
    ASSERT_TRUE (presets->saveUserPreset ("Mine"));

    struct Case
    {
        std::function<void()> open;
        const char* title;
        // The order matters: the first button is taken as the primary one, which answers Return,
        // and the other must answer Escape.
        std::vector<const char*> buttons;
    };
    const Case cases[] = {
        { [&] { header->showSavePresetDialog(); }, "Save Preset", { "Save", "Cancel" } },
        { [&] { header->showDeletePresetDialog(); }, "Delete Preset", { "Delete", "Cancel" } },
    };

    for (const auto& c : cases)
    {
        c.open();
        auto* alert = waitForAlert (c.title);
        ASSERT_NE (alert, nullptr) << c.title;
        // Compares addresses, so the dialog has to use the header's own look object and not merely
        // a similar one.
        EXPECT_EQ (&alert->getLookAndFeel(), &getHeaderLookAndFeel());
        ASSERT_EQ (alert->getNumButtons(), (int) c.buttons.size());

        for (size_t i = 0; i < c.buttons.size(); ++i)
        {
            auto* button = buttonOf (*alert, c.buttons[i]);
            ASSERT_NE (button, nullptr) << c.buttons[i];
            const auto picture = uitest::render (*button);
            // Text alone would cover a small part of the button. More than half of its pixels
            // being painted means that a body was drawn behind the label.
            EXPECT_GT (paintedPixels (picture), picture.getWidth() * picture.getHeight() / 2)
                << c.title << " / " << c.buttons[i] << ": a visible body";
            EXPECT_GT (distinctColours (picture), 6u) << c.buttons[i] << ": a visible label";
            const bool primary = i == 0;
            // Both directions are checked. If Return also triggered Cancel, or Escape the primary,
            // one key would have two meanings.
            EXPECT_EQ (button->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)), primary);
            EXPECT_EQ (button->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)), ! primary);
        }
        // Leaves no window behind, so the next case cannot pick up this one.
        closeAllModals();
    }

    // The header's own text buttons, in the same look, still draw nothing.
    auto& save = probe->saveButton();
    // The image starts fully transparent, so a blank result shows that the button painted nothing.
    juce::Image own (juce::Image::ARGB, save.getWidth(), save.getHeight(), true);
    {
        // The block ends the drawing context before the pixels are read.
        juce::Graphics g (own);
        save.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (uitest::isBlank (own));
}

TEST_F (PresetDialogTest, ReturnSavesTheTypedNameAndTheBoxShowsIt)
{
    auto* alert = openSaveDialog();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTextEditorContents ("name"), juce::String()) << "no current preset";
    typeName (*alert, "Night Drive");

    EXPECT_TRUE (pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (pumpUntil ([&] { return folder().getChildFile ("Night Drive.xml").existsAsFile(); }));
    // The file appears before the save has run to its end. One more pump lets a late alert show up
    // and the box take the new name.
    pump();
    EXPECT_EQ (topAlert(), nullptr) << "nothing more is shown after a good save";
    EXPECT_EQ (probe->presetBox().getText(), juce::String ("Night Drive"));
    // The saved preset is now the current one and is a user preset, which is what the minus button
    // needs.
    EXPECT_TRUE (probe->deleteButton().isEnabled());
}

namespace
{
/** After a refusal the save dialog is back with the name as typed; Escape closes it. */
void expectSaveDialogBackWith (const juce::String& typed)
{
    // The name is compared exactly as typed, outer spaces included, so the user can correct it
    // without typing it again. The Escape at the end also clears the way for a caller that then
    // expects no alert at all.
    auto* again = waitForAlert ("Save Preset");
    ASSERT_NE (again, nullptr) << "the dialog is kept after a refusal";
    EXPECT_EQ (again->getTextEditorContents ("name"), typed);
    pressKey (*again, juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
}
} // namespace

TEST_F (PresetDialogTest, ANameWithCharactersAFileCannotHoldIsSavedAndShownAsTyped)
{
    auto* alert = openSaveDialog();
    ASSERT_NE (alert, nullptr);
    typeName (*alert, "Verse: wide");
    EXPECT_TRUE (pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey)));
    // A colon is written as % and its hexadecimal code, 3A, while the space stays as it is. The
    // box must show the decoded name, so the encoding remains a matter of the file alone.
    ASSERT_TRUE (pumpUntil ([&] { return folder().getChildFile ("Verse%3A wide.xml").existsAsFile(); }));
    pump();
    EXPECT_EQ (topAlert(), nullptr) << "saved, nothing refused";
    EXPECT_EQ (probe->presetBox().getText(), juce::String ("Verse: wide"));
}

TEST_F (PresetDialogTest, EscapeSavesNothingAndABlankNameSaysWhyNothingWasSaved)
{
    ASSERT_TRUE (presets->saveUserPreset ("Existing"));
    // Taken once before the loop: none of the cases may change the folder, so they all compare
    // with the same snapshot.
    const auto before = folderContents (folder());

    // Escape is the user's own choice and needs no explanation. Return on a blank name is a failed
    // save, so it must give a reason. Spaces count as blank just like an empty field.
    const struct { const char* name; int key; bool explained; } cases[] = {
        { "Cancelled", juce::KeyPress::escapeKey, false },
        { "   ", juce::KeyPress::returnKey, true },
        { "", juce::KeyPress::returnKey, true },
    };
    for (const auto& c : cases)
    {
        auto* alert = openSaveDialog();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTextEditorContents ("name"), juce::String ("Existing")) << "starts at the current name";
        typeName (*alert, c.name);
        EXPECT_TRUE (pressKey (*alert, juce::KeyPress (c.key)));
        pump();
        if (c.explained)
        {
            auto* why = waitForAlert ("Preset Not Saved");
            ASSERT_NE (why, nullptr) << "'" << c.name << "'";
            EXPECT_TRUE (why->getDescription().containsIgnoreCase ("name")) << why->getDescription();
            // The warning has to be dismissed first; the save dialog comes back after it with the
            // blank name still in the field, not with the preset name it started from.
            pressKey (*why, juce::KeyPress (juce::KeyPress::returnKey));
            pump();
            expectSaveDialogBackWith (c.name);
        }
        EXPECT_EQ (topAlert(), nullptr) << "'" << c.name << "'";
        EXPECT_EQ (folderContents (folder()), before) << "'" << c.name << "'";
    }
}

TEST_F (PresetDialogTest, FactoryNameIsRefusedWithItsOwnAlertAndNothingIsWritten)
{
    // Index 0 is a factory preset because the list starts with them; the assertion guards that
    // premise.
    const auto factoryName = presets->getAllPresetNames()[0];
    ASSERT_TRUE (presets->isFactoryPresetName (factoryName));

    auto* alert = openSaveDialog();
    ASSERT_NE (alert, nullptr);
    // The outer spaces show that the name is trimmed before it is compared with the factory names.
    // Otherwise a name that looks the same could be saved beside the original.
    typeName (*alert, "  " + factoryName + " ");
    pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));

    auto* refusal = waitForAlert ("Factory Preset Name Reserved");
    ASSERT_NE (refusal, nullptr);
    EXPECT_EQ (&refusal->getLookAndFeel(), &getHeaderLookAndFeel());
    auto* ok = buttonOf (*refusal, "OK");
    ASSERT_NE (ok, nullptr);
    // A single button has to answer Escape as well as Return, or the usual way out of a dialog
    // would do nothing here.
    EXPECT_TRUE (ok->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_GT (paintedPixels (uitest::render (*ok)), 0);

    pressKey (*refusal, juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    expectSaveDialogBackWith ("  " + factoryName + " ");
    EXPECT_EQ (topAlert(), nullptr);
    // This test saves no preset of its own, so a file of any kind would come from the refused
    // attempt. The index of -1 means that no preset became current either.
    EXPECT_TRUE (folderContents (folder()).empty());
    EXPECT_EQ (presets->currentIndex, -1);
}

TEST_F (PresetDialogTest, AnExistingUserNameAsksBeforeOverwritingAndCancelKeepsTheFile)
{
    // The file is written at 0.2 and the sound then moved to 0.8. Without the change an overwrite
    // could write the same text, and the wait for different text below would run out.
    setRate (0.2f);
    ASSERT_TRUE (presets->saveUserPreset ("Keeper"));
    const auto file = folder().getChildFile ("Keeper.xml");
    const auto original = file.loadFileAsString();
    setRate (0.8f);

    // Cancel: the file stays as it was.
    auto* alert = openSaveDialog();
    ASSERT_NE (alert, nullptr);
    typeName (*alert, "Keeper");
    pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));
    auto* confirm = waitForAlert ("Overwrite User Preset");
    ASSERT_NE (confirm, nullptr);
    EXPECT_NE (buttonOf (*confirm, "Overwrite"), nullptr);
    // Cancelling the question is not the same as cancelling the save: the name dialog returns, and
    // needs its own Escape.
    pressKey (*confirm, juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    expectSaveDialogBackWith ("Keeper"); // another name, perhaps
    EXPECT_EQ (topAlert(), nullptr);
    EXPECT_EQ (file.loadFileAsString(), original);

    // Return on the confirmation overwrites with the current settings.
    alert = openSaveDialog();
    ASSERT_NE (alert, nullptr);
    typeName (*alert, "Keeper");
    pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));
    confirm = waitForAlert ("Overwrite User Preset");
    ASSERT_NE (confirm, nullptr);
    pressKey (*confirm, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return file.loadFileAsString() != original; }));
    // One entry, so the overwrite replaced the preset and did not add a second one beside it.
    EXPECT_EQ (presets->getUserPresetNames(), juce::StringArray ({ "Keeper" }));
}

TEST_F (PresetDialogTest, DeleteAsksAndEscapeKeepsTheFileReturnRemovesIt)
{
    ASSERT_TRUE (presets->saveUserPreset ("Doomed"));
    const auto file = folder().getChildFile ("Doomed.xml");

    press (probe->deleteButton());
    auto* alert = waitForAlert ("Delete Preset");
    ASSERT_NE (alert, nullptr);
    // The same question is asked twice with two different keys, so the file's survival and its
    // removal can be traced to the key alone.
    pressKey (*alert, juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    EXPECT_TRUE (file.existsAsFile());

    press (probe->deleteButton());
    alert = waitForAlert ("Delete Preset");
    ASSERT_NE (alert, nullptr);
    pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return ! file.existsAsFile(); }));
    // Id 0 is no selection: after the delete no other preset takes its place, and the minus button
    // has nothing to act on.
    EXPECT_EQ (probe->presetBox().getSelectedId(), 0);
    EXPECT_FALSE (probe->deleteButton().isEnabled());
}

TEST_F (PresetDialogTest, DeleteOpensOnlyForAUserPreset)
{
    header->showDeletePresetDialog();
    // The pump gives a dialog the chance to appear; without it the check could pass just because
    // the window had not opened yet.
    pump();
    EXPECT_EQ (topAlert(), nullptr) << "no current preset";

    // Index 0 is a factory preset, so there is a current preset this time and its kind is the
    // reason for the refusal.
    ASSERT_TRUE (presets->loadPreset (0));
    header->showDeletePresetDialog();
    pump();
    EXPECT_EQ (topAlert(), nullptr) << "a factory preset";
}

TEST_F (PresetDialogTest, DeleteConfirmsTheNameItShowedEvenWhenThePresetMovedWhileTheDialogWasOpen)
{
    ASSERT_TRUE (presets->saveUserPreset ("Mango"));
    ASSERT_TRUE (presets->saveUserPreset ("Zebra"));
    // Saving Zebra made it current, so Mango is loaded again to be the one that the dialog quotes.
    ASSERT_TRUE (presets->loadPreset (presets->getAllPresetNames().indexOf ("Mango")));

    header->showDeletePresetDialog();
    auto* alert = waitForAlert ("Delete Preset");
    ASSERT_NE (alert, nullptr);

    // Another preset lands ahead of the quoted one while the dialog is open.
    ASSERT_TRUE (presets->saveUserPreset ("Apple"));
    pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return ! folder().getChildFile ("Mango.xml").existsAsFile(); }));
    EXPECT_EQ (presets->getUserPresetNames(), juce::StringArray ({ "Apple", "Zebra" }));
}

TEST_F (PresetDialogTest, DeleteConfirmedAfterThePresetWentAwayDeletesNothing)
{
    ASSERT_TRUE (presets->saveUserPreset ("Gone"));
    ASSERT_TRUE (presets->saveUserPreset ("Other"));
    ASSERT_TRUE (presets->loadPreset (presets->getAllPresetNames().indexOf ("Gone")));

    header->showDeletePresetDialog();
    auto* alert = waitForAlert ("Delete Preset");
    ASSERT_NE (alert, nullptr);
    // The file is removed behind the dialog's back, and the rescan makes the manager drop it from
    // its list. Other may then stand at the old position and must not be deleted in its place.
    ASSERT_TRUE (folder().getChildFile ("Gone.xml").deleteFile());
    presets->rescan();
    // Taken after the removal, so the comparison measures the confirmation alone.
    const auto before = folderContents (folder());

    pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (folderContents (folder()), before);
}

TEST_F (PresetDialogTest, ADialogOutlivingTheHeaderClosesWithoutEffect)
{
    ASSERT_TRUE (presets->saveUserPreset ("Survivor"));
    header->showDeletePresetDialog();
    auto* alert = waitForAlert ("Delete Preset");
    ASSERT_NE (alert, nullptr);

    // Destroys the header while its dialog is still open. The answer then arrives with no header
    // to handle it: the window must close, and the preset must stay, since nothing carries out the
    // delete.
    header.reset();
    pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (topAlert(), nullptr);
    EXPECT_TRUE (folder().getChildFile ("Survivor.xml").existsAsFile());
}

TEST_F (PresetDialogTest, FailedSavesAndLoadsShowTheirWarningWithTheManagersTextAndChangeNoFile)
{
    ASSERT_TRUE (presets->saveUserPreset ("Keeper"));
    ASSERT_TRUE (presets->saveUserPreset ("Broken"));
    const auto broken = folder().getChildFile ("Broken.xml");
    // The root element is never closed, so the text is not well-formed XML and cannot be read. The
    // preset stays in the list, where the third case chooses it.
    ASSERT_TRUE (broken.replaceWithText ("<Marivolute><PARAM id=\"rate\" value=\"nan\"/>"));
    const int keeperIndex = presets->getAllPresetNames().indexOf ("Keeper");
    // Keeper is current before the failures start, which gives a known index that all of them must
    // leave as it was.
    ASSERT_TRUE (presets->loadPreset (keeperIndex));

    // The cases run in this order and are not independent: the second leaves the folder moved
    // away, and the start of the next round puts it back.
    const struct
    {
        const char* what;
        std::function<void()> act;
        const char* title;
        const char* message;
    } cases[] = {
        { "a name too long for a preset",
          [&] {
              auto* alert = openSaveDialog();
              ASSERT_NE (alert, nullptr);
              // The message expected for 129 characters is the one for a bad name, so the length
              // is refused as part of the name check, before any file is involved.
              typeName (*alert, juce::String::repeatedString ("x", 129));
              pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));
          },
          "Preset Not Saved", PresetManager::messageBadName },
        { "an overwrite whose folder went away",
          [&] {
              auto* alert = openSaveDialog();
              ASSERT_NE (alert, nullptr);
              typeName (*alert, "Keeper");
              pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));
              auto* confirm = waitForAlert ("Overwrite User Preset");
              ASSERT_NE (confirm, nullptr);
              // The folder is replaced by a plain file while the question is open.
              ASSERT_TRUE (folder().moveFileTo (folders.root().getChildFile ("moved")));
              // A plain file now stands at the folder's path, so the folder can be neither written
              // to nor simply created again.
              ASSERT_TRUE (folder().replaceWithText ("not a folder"));
              pressKey (*confirm, juce::KeyPress (juce::KeyPress::returnKey));
          },
          "Preset Not Saved", PresetManager::messageFolderNotWritable },
        { "a preset that does not load",
          [&] { probe->presetBox().setSelectedId (presets->getAllPresetNames().indexOf ("Broken") + 1, juce::sendNotificationSync); },
          "Preset Not Loaded", PresetManager::messageUnreadable },
    };

    for (const auto& c : cases)
    {
        // Undoes the second case. The plain file has to go first to free the path for the real
        // folder, and this must happen before the snapshot below is taken.
        if (folders.root().getChildFile ("moved").isDirectory())
        {
            ASSERT_TRUE (folder().deleteFile());
            ASSERT_TRUE (folders.root().getChildFile ("moved").moveFileTo (folder()));
        }
        const auto before = folderContents (folder());

        c.act();
        auto* box = waitForAlert (c.title);
        ASSERT_NE (box, nullptr) << c.what;
        // The alert's description joins title and message with a full stop and a space, so this
        // checks both, and the message word for word.
        EXPECT_EQ (box->getDescription(), juce::String (c.title) + ". " + c.message) << c.what;
        pressKey (*box, juce::KeyPress (juce::KeyPress::escapeKey));
        pump();
        // A refused save brings its name dialog back, while a failed load has no dialog to return
        // to.
        if (juce::String (c.title) == "Preset Not Saved")
        {
            auto* again = waitForAlert ("Save Preset");
            ASSERT_NE (again, nullptr) << c.what << ": the dialog is kept after a refusal";
            pressKey (*again, juce::KeyPress (juce::KeyPress::escapeKey));
            pump();
        }
        EXPECT_EQ (topAlert(), nullptr) << c.what;

        // After the second case the path holds a plain file, so the comparison goes to the moved
        // folder and checks the preset that the overwrite was aimed at.
        if (folder().isDirectory())
            EXPECT_EQ (folderContents (folder()), before) << c.what;
        else
            EXPECT_EQ (folders.root().getChildFile ("moved/Keeper.xml").loadFileAsString(), before.at ("Keeper.xml"));
        EXPECT_EQ (presets->currentIndex, keeperIndex) << c.what;
        // Box ids are list indexes plus one, as 0 stands for no selection. In the third case the
        // box had been set to Broken and has to return to Keeper.
        EXPECT_EQ (probe->presetBox().getSelectedId(), keeperIndex + 1) << c.what;
    }
}

namespace
{
/** Pixels of the warning colours: red far above green and blue. */
bool isWarningRed (juce::Colour c)
{
    // The margins of 50 keep out greys and yellows. A colour of 200, 60, 40 passes; 255, 210, 0
    // fails, because 255 is not above 210 + 50.
    return c.getAlpha() > 0 && c.getRed() > 90 && c.getRed() > c.getGreen() + 50 && c.getRed() > c.getBlue() + 50;
}
} // namespace

TEST_F (PresetDialogTest, WarningDialogsShowTheirWholeIconInsideTheWindow)
{
    // Serves two cases: it is the current user preset for the delete dialog and the name already
    // taken for the overwrite question.
    ASSERT_TRUE (presets->saveUserPreset ("Mine"));
    const auto factoryName = presets->getAllPresetNames()[0];

    const struct
    {
        const char* title;
        std::function<void()> open;
    } cases[] = {
        { "Delete Preset", [&] { header->showDeletePresetDialog(); } },
        { "Factory Preset Name Reserved", [&] { saveAs (factoryName); } },
        { "Overwrite User Preset", [&] { saveAs ("Mine"); } },
    };
    for (const auto& c : cases)
    {
        c.open();
        auto* alert = waitForAlert (c.title);
        ASSERT_NE (alert, nullptr) << c.title;
        const auto picture = uitest::render (*alert);

        int red = 0, redAtTheEdge = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (isWarningRed (picture.getPixelAt (x, y)))
                {
                    ++red;
                    // A band 10 pixels wide along all four sides. In a picture 300 wide it covers
                    // x from 0 to 9 and from 290 to 299.
                    const bool nearEdge = x < 10 || y < 10 || x >= picture.getWidth() - 10 || y >= picture.getHeight() - 10;
                    redAtTheEdge += nearEdge ? 1 : 0;
                }
        // Without this lower limit a dialog that drew no icon at all would pass the edge check,
        // with 0 red pixels in the band.
        EXPECT_GT (red, 40) << c.title << ": the warning icon is drawn";
        EXPECT_EQ (redAtTheEdge, 0) << c.title << ": the icon is cut by the window's edge";
        closeAllModals();
    }
}

TEST_F (PresetDialogTest, DialogsOpenOverThePlugInNotTheMiddleOfTheScreen)
{
    // The header tops an editor window placed away from the screen's centre.
    HeaderWindow editor (*header, { 60, 70, 638, 386 });
    pump();
    ASSERT_TRUE (presets->saveUserPreset ("Mine"));
    ASSERT_TRUE (presets->saveUserPreset ("Broken"));
    // Well-formed XML this time, but with no content. That fails to load too, which is what the
    // third case needs.
    ASSERT_TRUE (folder().getChildFile ("Broken.xml").replaceWithText ("<Marivolute/>"));

    const struct
    {
        const char* title;
        std::function<void()> open;
    } cases[] = {
        { "Delete Preset", [&] { header->showDeletePresetDialog(); } },
        { "Save Preset", [&] { header->showSavePresetDialog(); } },
        { "Preset Not Loaded",
          [&] { probe->presetBox().setSelectedId (presets->getAllPresetNames().indexOf ("Broken") + 1, juce::sendNotificationSync); } },
    };
    for (const auto& c : cases)
    {
        // Saving Broken last made it current. Loading Mine again in each round gives the delete
        // dialog its preset and makes choosing Broken a real change of the box.
        ASSERT_TRUE (presets->loadPreset (presets->getAllPresetNames().indexOf ("Mine")));
        c.open();
        auto* alert = waitForAlert (c.title);
        ASSERT_NE (alert, nullptr) << c.title;
        const auto centre = alert->getScreenBounds().getCentre();
        // Only the centre has to lie inside the window. A dialog may be larger than the strip of
        // header or stick out at the sides.
        EXPECT_TRUE (editor.window.getScreenBounds().contains (centre))
            << c.title << " centred at " << centre.toString() << ", the plug-in at " << editor.window.getScreenBounds().toString();
        closeAllModals();
    }
}

TEST_F (PresetDialogTest, TooNarrowForPlusAndMinusThePresetMenuSavesAndDeletes)
{
    header->attachEngineSelector (&selector);
    // 250 lies in the range where the layout moves save and delete out of the row. The selector is
    // attached first because it takes part in that layout.
    header->setSize (250, 56); // a narrow custom canvas at a small scale
    ASSERT_FALSE (probe->saveButton().isVisible());
    auto& box = probe->presetBox();
    // The lookup gives -1 for an id that is not in the menu. Both commands are listed from the
    // start, and delete is greyed out until there is something to delete.
    ASSERT_NE (box.indexOfItemId (TopHeaderBar::savePresetItemId), -1);
    ASSERT_NE (box.indexOfItemId (TopHeaderBar::deletePresetItemId), -1);
    EXPECT_FALSE (box.isItemEnabled (TopHeaderBar::deletePresetItemId)) << "no user preset is current";

    // The command ids share the box with the preset ids, so choosing a command briefly selects it.
    // The box has to fall back at once to the preset in use, here none and therefore 0, or it
    // would show a command as if it were a preset.
    box.setSelectedId (TopHeaderBar::savePresetItemId, juce::sendNotificationSync);
    auto* alert = waitForAlert ("Save Preset");
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (box.getSelectedId(), 0) << "the box goes back to the preset in use";
    typeName (*alert, "Narrow");
    pressKey (*alert, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return folder().getChildFile ("Narrow.xml").existsAsFile(); }));
    pump();
    // The saved preset has become current, which enables the menu's delete item under the same
    // condition as the minus button.
    EXPECT_TRUE (box.isItemEnabled (TopHeaderBar::deletePresetItemId));

    box.setSelectedId (TopHeaderBar::deletePresetItemId, juce::sendNotificationSync);
    auto* confirm = waitForAlert ("Delete Preset");
    ASSERT_NE (confirm, nullptr);
    pressKey (*confirm, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return ! folder().getChildFile ("Narrow.xml").existsAsFile(); }));

    // Wide enough for the buttons, the menu lists presets only.
    header->setSize (638, 56);
    // The menu is rebuilt when the width changes, so the two commands are not offered twice, as
    // buttons and as items.
    EXPECT_EQ (box.indexOfItemId (TopHeaderBar::savePresetItemId), -1);
    EXPECT_EQ (box.indexOfItemId (TopHeaderBar::deletePresetItemId), -1);
}
