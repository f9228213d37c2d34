/*
 * Tests the Help and Report Bug cards from their text to their windows. The mail body and its
 * escaped URL are checked as plain strings, then the cards are built without a window to check
 * layout, content and buttons. The last group opens real modal windows and needs a display. A
 * recording opener takes the place of the system's URL handler wherever a button is clicked, so
 * nothing is launched and the exact URL can be compared. Clicks and window closing are
 * asynchronous, so messages have to be pumped before results are read.
 */
#include "Platform/Platform.h"
#include "UI/InfoDialogs.h"
#include "UiTestKit.h"
#include "WindowTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::ui;
namespace platform = marivolute::platform;

namespace
{
// Fixed values keep the expected body independent of the machine that runs the test.
const BugReportSystemInfo testSystem { "Linux", "GenuineIntel" };

// Compared character by character, so the blanks after the step numbers and after the last
// question mark count too.
const char* const fixedBody = "Marivolute Bug Report\n\n"
                              "Version: Commercial v1.0.5\n"
                              "OS: Linux\n"
                              "CPU: GenuineIntel\n\n"
                              "DAW / host:\n"
                              "Plugin format (AU/VST3/Standalone):\n"
                              "Sample rate / buffer size:\n\n"
                              "Steps to reproduce:\n1. \n2. \n3. \n\n"
                              "Expected result:\n\n"
                              "Actual result:\n\n"
                              "Screenshot / crash log attached? \n";

/** Replaces the URL opener for a test and records what it is handed. */
struct RecordingOpener
{
    juce::StringArray urls;

    RecordingOpener()
    {
        // The lambda holds a pointer to this object, so the object must stay where it is for as
        // long as the opener is installed.
        platform::setUrlOpener ([this] (const juce::String& url)
                                {
                                    urls.add (url);
                                    return false; // a failure to open must not be reported
                                });
    }
    // Removes the lambda before the list it writes to is destroyed.
    ~RecordingOpener() { platform::setUrlOpener (nullptr); }
};

// Cutting at the first "&body=" is enough because an ampersand inside the escaped body is written
// as %26. A URL without that marker gives an empty string.
juce::String bodyOf (const juce::String& url)
{
    return juce::URL::removeEscapeChars (url.fromFirstOccurrenceOf ("&body=", false, false));
}
} // namespace

TEST (BugReportMail, BodyCarriesTheFixedTemplateAndATrimmedContextOnlyWhenThereIsOne)
{
    const struct
    {
        const char* context;
        juce::String expected;
    } cases[] = {
        { "", fixedBody },
        { "  \n\t \r\n ", fixedBody }, // blank: no diagnostic block
        { "\n\n  preset: Wide Sky\nengine: Violet  \n\n",
          juce::String (fixedBody) + "\nDiagnostic context - review before sending:\npreset: Wide Sky\nengine: Violet\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (composeBugReportBody (c.context, testSystem), c.expected) << c.context;
}

TEST (BugReportMail, UrlEscapesSubjectAndBodySoNoUserTextReachesTheOpenerRaw)
{
    // Includes shell characters, quotes and a ready-made "%41". The percent sign itself has to be
    // escaped to "%2541", or decoding would turn the user's text into "A".
    const juce::String hostile = "preset: $(touch /tmp/x) `id` \"quoted\" 'single' a;b|c&d<e>f\\g *?[x] #~ %41";
    const auto url = composeBugReportMailUrl (hostile, testSystem);

    const auto head = "mailto:" + getSupportAddress() + "?subject=Marivolute%20Bug%20Report&body=";
    ASSERT_TRUE (url.startsWith (head)) << url;
    const auto escapedBody = url.substring (head.length());

    // Only letters, digits, "%XX" escapes and the parameter-safe "_-.~()" remain.
    EXPECT_TRUE (escapedBody.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789%_-.~()"))
        << escapedBody;
    // Line breaks become %0A and colons %3A, while the dots of the version number stay as they
    // are.
    EXPECT_TRUE (escapedBody.contains ("Marivolute%20Bug%20Report%0A%0AVersion%3A%20Commercial%20v1.0.5%0A"));
    EXPECT_TRUE (escapedBody.contains ("(AU%2FVST3%2FStandalone)")); // round brackets stay
    // The round trip shows that escaping loses nothing: decoding returns the body exactly as
    // composed.
    EXPECT_EQ (bodyOf (url), composeBugReportBody (hostile, testSystem));
}

//==============================================================================
TEST (InfoCardLayout, HelpCardAtItsDesignSize)
{
    HelpDialog card;
    ASSERT_EQ (card.getBounds(), juce::Rectangle<int> (0, 0, 560, 430));
    const struct
    {
        // A reference to the live child, so the loop reads the bounds the card itself has set.
        juce::Component& c;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { card.logo, { 32, 36, 54, 54 } },
        { card.header, { 104, 24, 428, 18 } },
        { card.title, { 104, 42, 428, 30 } },
        { card.summary, { 104, 72, 428, 22 } },
        { card.learnHeading, { 28, 114, 504, 20 } },
        { card.learnText, { 28, 138, 504, 38 } },
        { card.websiteButton, { 28, 176, 112, 24 } }, // only 24 of its 28 are left in the section
        { card.supportHeading, { 28, 212, 504, 20 } },
        { card.supportText, { 28, 236, 504, 42 } },
        { card.emailSupportButton, { 28, 278, 136, 28 } },
        { card.footerNote, { 28, 314, 504, 22 } },
        { card.closeButton, { 440, 375, 92, 28 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c.getBounds(), c.bounds) << c.c.getName() << " " << c.bounds.toString();
}

TEST (InfoCardLayout, BugReportCardAtItsDesignSize)
{
    BugReportDialog card ("");
    ASSERT_EQ (card.getBounds(), juce::Rectangle<int> (0, 0, 540, 480));
    const struct
    {
        juce::Component& c;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { card.logo, { 32, 38, 54, 54 } },          { card.header, { 104, 24, 408, 18 } },
        { card.title, { 104, 42, 408, 32 } },       { card.intro, { 28, 114, 484, 50 } },
        { card.draftNote, { 28, 176, 484, 46 } },   { card.diagnostics, { 28, 228, 484, 154 } },
        { card.checklist, { 28, 390, 484, 24 } },   { card.emailButton, { 258, 425, 154, 28 } },
        { card.closeButton, { 420, 425, 92, 28 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c.getBounds(), c.bounds) << c.bounds.toString();
}

TEST (InfoCardLayout, ASmallCardNeverLaysOutsideItself)
{
    // From a card that is merely too small down to one with no area at all, where margins alone
    // exceed the size.
    for (const auto size : { juce::Point<int> (200, 150), juce::Point<int> (40, 30), juce::Point<int> (0, 0) })
    {
        HelpDialog help;
        help.setSize (size.x, size.y);
        BugReportDialog bug ("");
        bug.setSize (size.x, size.y);
        for (auto* card : { (juce::Component*) &help, (juce::Component*) &bug })
            for (auto* child : card->getChildren())
            {
                EXPECT_GE (child->getWidth(), 0);
                EXPECT_GE (child->getHeight(), 0);
                // A child that got no room may have empty bounds anywhere; others may exceed the
                // card by at most one pixel.
                EXPECT_TRUE (child->getBounds().isEmpty()
                             || card->getLocalBounds().expanded (1).contains (child->getBounds()))
                    << size.toString() << " " << child->getBounds().toString();
            }
    }
}

TEST (InfoCardContent, LabelsButtonsAndPicturesAreSetUp)
{
    HelpDialog help;
    EXPECT_EQ (help.header.getText(), "MARIVOLUTE SUPPORT");
    EXPECT_EQ (help.footerNote.getText(), "Crashes, broken visuals, or repeatable audio bugs belong in Report Bug.");
    // Small sizes are raised to a minimum of 11.5, while the title's 23 is above it and stays.
    EXPECT_FLOAT_EQ (help.header.getFont().getHeight(), 11.5f);     // asked for 10
    EXPECT_FLOAT_EQ (help.footerNote.getFont().getHeight(), 11.5f); // asked for 10.6
    EXPECT_FLOAT_EQ (help.title.getFont().getHeight(), 23.0f);
    // The first byte of these colours is the alpha, so eb is an opacity of about 92 percent.
    EXPECT_EQ (help.header.findColour (juce::Label::textColourId), juce::Colour (0xebb88cff));
    EXPECT_EQ (help.learnText.findColour (juce::Label::textColourId), juce::Colour (0xd6f6f4ef));
    EXPECT_EQ (help.summary.getJustificationType(), juce::Justification::centredLeft);
    // Asks for a non-empty first line followed by a line break, without fixing the wording.
    EXPECT_EQ (help.learnText.getText().upToFirstOccurrenceOf ("\n", false, false).length() > 0
                   && help.learnText.getText().containsChar ('\n'),
               true); // two lines
    EXPECT_TRUE ((bool) help.websiteButton.getProperties()["brandPrimary"]);
    // A property that was never set reads as false, so only the main button has to carry the mark.
    EXPECT_FALSE ((bool) help.emailSupportButton.getProperties()["brandPrimary"]);
    EXPECT_NE (dynamic_cast<BrandedDialogLookAndFeel*> (&help.closeButton.getLookAndFeel()), nullptr);

    BugReportDialog bug ("");
    EXPECT_EQ (bug.title.getText(), "Make the bug reproducible");
    EXPECT_EQ (bug.checklist.findColour (juce::Label::textColourId), juce::Colour (0xc7b8b4bd));
    EXPECT_TRUE ((bool) bug.emailButton.getProperties()["brandPrimary"]);

    // The maker's logo and the 2500 x 1400 card picture are decoded from the embedded resources.
    EXPECT_TRUE (help.logo.getImage().isValid());
    EXPECT_EQ (help.background.getWidth(), 2500);
    EXPECT_EQ (help.background.getHeight(), 1400);
    EXPECT_EQ (bug.background.getWidth(), 2500);
    // Both start as true, so the check passes only if the logo has turned off clicks for itself
    // and for its children.
    bool interceptsSelf = true, interceptsChildren = true;
    help.logo.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf || interceptsChildren);
}

TEST (InfoCardContent, TheBugCardShowsTheDiagnosticsItAsksTheUserToReview)
{
    const juce::String context = "Engine Builder Beta diagnostics\nRecent local session events:\n2024-05-01 10:00:00 [ENGINE] Violet";
    // The added line breaks must not matter: the text is compared below with the mail built from
    // the bare context.
    BugReportDialog card ("\n" + context + "\n");
    juce::TextEditor* shown = nullptr;
    // The editor is looked up by type among the children, as the test needs no name for it.
    for (auto* child : card.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            shown = editor;
    ASSERT_NE (shown, nullptr) << "the card says to review the diagnostics: it shows them";

    const auto system = BugReportSystemInfo::current();
    const auto text = shown->getText();
    // First direction: everything the user should review is on display. The context is searched
    // for as one block, so its lines must also stay together and in order.
    for (const auto& line : { juce::String ("Version: Commercial v1.0.5"), "OS: " + system.operatingSystem,
                              "CPU: " + system.cpuVendor, context })
        EXPECT_TRUE (text.contains (line)) << line << "\n--- shown:\n" << text;
    const auto body = composeBugReportBody (context, system);
    // Second direction: each line shown must also occur in the mail, so the card cannot display
    // something that is not sent.
    for (const auto& line : juce::StringArray::fromLines (text))
        EXPECT_TRUE (body.contains (line)) << "shown but not in the mail: " << line;

    EXPECT_TRUE (shown->isVisible());
    EXPECT_TRUE (shown->isReadOnly());
    EXPECT_TRUE (shown->isMultiLine());
    EXPECT_TRUE (card.getLocalBounds().contains (shown->getBounds()));
    EXPECT_GE (shown->getHeight(), 100);
    // The box must not cover, or be covered by, the texts and buttons around it.
    for (auto* other : card.getChildren())
        if (other != shown && other != &card.logo)
            EXPECT_FALSE (other->getBounds().intersects (shown->getBounds())) << other->getBounds().toString();

    // With nothing recorded the box still shows the system lines.
    BugReportDialog empty ("   ");
    // A context of blanks counts as none, but the version and system lines are still part of the
    // mail and so still have to be shown.
    for (auto* child : empty.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            EXPECT_TRUE (editor->getText().startsWith ("Version: Commercial v1.0.5\nOS: "));
}

//==============================================================================
// Cards added straight to a parent (no dialog window): their buttons hand the
// URL to the opener and the card deletes itself.

TEST (InfoCardButtons, EachButtonHandsItsUrlToTheOpenerAndTheCardRemovesItself)
{
    const struct
    {
        const char* name;
        bool help;
        const char* button;
        // A function, so that the URL is composed only when its case runs. An empty result means
        // that the button must open nothing.
        std::function<juce::String()> expectedUrl;
    } cases[] = {
        { "Website", true, "Website", [] { return getDocumentationHost() + "/docs/marivolute"; } },
        { "Email Support", true, "Email Support",
          [] { return "mailto:" + getSupportAddress() + "?subject=Marivolute%20Support"; } },
        { "Help Close", true, "Close", [] { return juce::String(); } },
        { "Email Bug Report", false, "Email Bug Report",
          [] { return composeBugReportMailUrl ("engine: Violet", BugReportSystemInfo::current()); } },
        { "Bug Close", false, "Close", [] { return juce::String(); } },
    };
    for (const auto& c : cases)
    {
        // One opener per case, so the list starts empty and holds only this button's URL.
        RecordingOpener opener;
        juce::Component parent;
        // The parent does not own its children in JUCE, and nothing here deletes the card: it has
        // to do that itself.
        juce::Component* card = c.help ? (juce::Component*) new HelpDialog() : new BugReportDialog ("engine: Violet");
        parent.addAndMakeVisible (card);
        // Turns null when the card is deleted, so the check below never touches freed memory.
        const juce::Component::SafePointer<juce::Component> alive (card);

        juce::Button* button = nullptr;
        for (auto* child : card->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == c.button)
                button = b;
        ASSERT_NE (button, nullptr) << c.name;

        // Only posts the click; the handler runs once messages are pumped. The opener reports
        // failure each time, and the card must go away all the same.
        button->triggerClick();
        uitest::pumpPending();

        const auto expected = c.expectedUrl();
        EXPECT_EQ (opener.urls, expected.isEmpty() ? juce::StringArray() : juce::StringArray (expected)) << c.name;
        EXPECT_EQ (alive, nullptr) << c.name;
        EXPECT_EQ (parent.getNumChildComponents(), 0) << c.name;
    }
}

TEST (InfoCardButtons, TheDocumentationHostAndSupportAddressHaveTheirShape)
{
    // Paths such as "/docs/marivolute" are appended directly, so a slash at the end would be
    // doubled.
    EXPECT_TRUE (getDocumentationHost().startsWith ("https://"));
    EXPECT_FALSE (getDocumentationHost().endsWithChar ('/'));
    // Equal first and last positions mean at most one "@". Both are -1 if there is none, which the
    // next check rules out along with an empty name before it.
    EXPECT_EQ (getSupportAddress().indexOfChar ('@'), getSupportAddress().lastIndexOfChar ('@'));
    EXPECT_GT (getSupportAddress().indexOfChar ('@'), 0);
}

//==============================================================================
// The real dialog windows: these need a display.

class InfoDialogWindows : public ::testing::Test
{
protected:
    // A modal window left open from before would be mistaken for the one under test, so the count
    // must start at zero. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        UITEST_REQUIRE_DISPLAY();
        ASSERT_EQ (uitest::modalCount(), 0);
    }

    // Also runs after a failed assertion, so a window that a test did not close cannot disturb the
    // next one.
    void TearDown() override
    {
        uitest::closeModals<juce::DialogWindow>();
    }

    // Pumps first so that pending work of the show call is done. The result may be null, so
    // callers assert it before use.
    static juce::DialogWindow* shownWindow()
    {
        uitest::pumpPending();
        return uitest::topModal<juce::DialogWindow>();
    }
};

TEST_F (InfoDialogWindows, HelpWithoutAPlugInToOpenOverIsCentredOnTheScreenAndEscapeClosesIt)
{
    showHelpDialog();
    auto* window = shownWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Marivolute Help");
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());
    auto* card = dynamic_cast<HelpDialog*> (window->getContentComponent());
    ASSERT_NE (card, nullptr);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // Two pixels of slack for rounding; only the horizontal centre is compared.
    EXPECT_LE (std::abs (window->getScreenBounds().getCentreX() - screen.getCentreX()), 2);

    const juce::Component::SafePointer<juce::Component> alive (window);
    // The key goes straight to the window's peer, so the test does not depend on the desktop
    // delivering keyboard input.
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (uitest::pumpUntil ([&alive] { return alive == nullptr; }));
}

TEST_F (InfoDialogWindows, BugReportEmailHandsTheMailToTheOpenerAndClosesTheWindow)
{
    RecordingOpener opener;
    // The white space around the context must be gone from the URL, which is compared below with
    // one composed from the trimmed text.
    showBugReportDialog ("\n  session: 3 crashes  \n");
    auto* window = shownWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Report Bug");
    auto* card = dynamic_cast<BugReportDialog*> (window->getContentComponent());
    ASSERT_NE (card, nullptr);

    // Taken before the click, because the plain window pointer must not be used once the window
    // has closed.
    const juce::Component::SafePointer<juce::Component> alive (window);
    card->emailButton.triggerClick();
    EXPECT_TRUE (uitest::pumpUntil ([&alive] { return alive == nullptr; }));
    // Exactly one URL: a second entry would mean that the mail was opened twice. The assertion
    // also protects the indexing that follows.
    ASSERT_EQ (opener.urls.size(), 1);
    EXPECT_EQ (opener.urls[0], composeBugReportMailUrl ("session: 3 crashes", BugReportSystemInfo::current()));
    EXPECT_TRUE (bodyOf (opener.urls[0]).endsWith ("review before sending:\nsession: 3 crashes\n"));
}

TEST_F (InfoDialogWindows, HelpCloseButtonClosesOnlyItsWindow)
{
    // Nothing should be recorded here; it is installed so that an unexpected URL shows up in the
    // list instead of starting a browser.
    RecordingOpener opener;
    showHelpDialog();
    auto* window = shownWindow();
    ASSERT_NE (window, nullptr);
    const juce::Component::SafePointer<juce::Component> alive (window);
    dynamic_cast<HelpDialog*> (window->getContentComponent())->closeButton.triggerClick();
    EXPECT_TRUE (uitest::pumpUntil ([&alive] { return alive == nullptr; }));
    EXPECT_TRUE (opener.urls.isEmpty());
    // Closing must also end the modal state, not just delete the window.
    EXPECT_EQ (uitest::modalCount(), 0);
}
