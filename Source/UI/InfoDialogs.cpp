/*
 * Builds the Help and Report Bug cards, composes the text and URLs behind their buttons, and
 * launches each card in a window that owns it. A button first hands its URL to the platform layer
 * and then closes the card, which ends the card's life. The diagnostics box and the mail body take
 * their system lines from one helper and the same stored context, so what the user reviews matches
 * what the mail carries.
 */
#include "InfoDialogs.h"

#include "Platform/Platform.h"
#include "Util/ImageHeader.h"

#include <BinaryData.h>

namespace marivolute::ui
{
namespace
{
// An unknown resource name gives a null image instead of an error, so a card can still be built
// without its artwork.
juce::Image decodeResource (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? marivolute::loadImageWithinLimits (data, (size_t) size) : juce::Image();
}

juce::Colour brandColour (juce::uint32 argb, float alpha)
{
    return juce::Colour (argb).withAlpha (alpha);
}

void setUpLogo (juce::ImageComponent& logo)
{
    logo.setImage (decodeResource ("dorvan_logo_clean_png"), juce::RectanglePlacement::centred);
    // Clicks on the logo go through to the card behind it.
    logo.setInterceptsMouseClicks (false, false);
}

/** The card bounds less 28 left and right and 24 top and bottom. */
juce::Rectangle<int> cardContent (const juce::Component& card)
{
    // The 560 x 430 Help card leaves 504 x 382 here; a card smaller than its margins gives a zero
    // size, not a negative one.
    return { 28, 24, juce::jmax (0, card.getWidth() - 56), juce::jmax (0, card.getHeight() - 48) };
}

/** The button row: 28 high, 3 below the top of the 34-high strip at the
    bottom of the content, buttons laid from the right with 8 between. */
void layButtonRow (juce::Rectangle<int> content, std::initializer_list<std::pair<juce::Button*, int>> rightToLeft)
{
    // The content comes in by value, so cutting the strip leaves the caller's rectangle whole.
    // Callers therefore take the same 34 off their own layout area, or their last rows would run
    // under the buttons.
    auto strip = content.removeFromBottom (34);
    strip.removeFromTop (3);
    auto row = strip.removeFromTop (28);
    bool first = true;
    for (const auto& [button, width] : rightToLeft)
    {
        if (! first)
            row.removeFromRight (8);
        first = false;
        button->setBounds (row.removeFromRight (width));
    }
}

/** The logo column of a card's top block: 62 wide, the 54 x 54 logo centred. */
void placeLogo (juce::ImageComponent& logo, juce::Rectangle<int>& block)
{
    // The block is cut in place by 62 + 14 = 76 from the left, so this has to run before the text
    // rows are taken from the same block; otherwise they would start under the logo.
    const auto column = block.removeFromLeft (62);
    logo.setBounds (column.withSizeKeepingCentre (juce::jmin (54, column.getWidth()), juce::jmin (54, column.getHeight())));
    block.removeFromLeft (14);
}

// Closing has to come last: it may delete the card, and with it the button whose click is still
// being handled.
void openAndClose (const juce::String& url, juce::Component& card)
{
    platform::openUrl (url); // a failure to open is not reported
    closeInfoDialog (card);
}
} // namespace

//==============================================================================
juce::String getDocumentationUrl()
{
    return getDocumentationHost() + "/docs/marivolute";
}

juce::String getSupportMailUrl()
{
    // The subject is escaped by hand here because it is fixed text; anything variable goes through
    // addEscapeChars, as in composeBugReportMailUrl.
    return "mailto:" + getSupportAddress() + "?subject=Marivolute%20Support";
}

BugReportSystemInfo BugReportSystemInfo::current()
{
    return { juce::SystemStats::getOperatingSystemName(), juce::SystemStats::getCpuVendor() };
}

namespace
{
// Shared by the on-screen diagnostics and the mail body so that the two agree. The version is
// literal text and has to be edited by hand when it changes. The last line ends in a newline, and
// both callers count on that: the one they add makes a blank line.
juce::String systemLines (const BugReportSystemInfo& system)
{
    return juce::String ("Version: Commercial v1.0.5\n") + "OS: " + system.operatingSystem + "\n" + "CPU: "
           + system.cpuVendor + "\n";
}
} // namespace

juce::String composeBugReportDiagnostics (const juce::String& diagnosticContext, const BugReportSystemInfo& system)
{
    auto text = systemLines (system);
    // Trimming first means a context of only spaces or line breaks counts as blank and adds
    // nothing, not even the separating line.
    const auto context = diagnosticContext.trim();
    if (context.isNotEmpty())
        text << "\n" << context << "\n";
    return text;
}

juce::String composeBugReportBody (const juce::String& diagnosticContext, const BugReportSystemInfo& system)
{
    juce::String body;
    body << "Marivolute Bug Report\n\n"
         << systemLines (system) << "\n"
         << "DAW / host:\n"
         << "Plugin format (AU/VST3/Standalone):\n"
         << "Sample rate / buffer size:\n\n"
         << "Steps to reproduce:\n1. \n2. \n3. \n\n"
         << "Expected result:\n\n"
         << "Actual result:\n\n"
         << "Screenshot / crash log attached? \n";

    // Goes in after the fields the user fills in, so that a long context does not push them out of
    // sight.
    const auto context = diagnosticContext.trim();
    if (context.isNotEmpty())
        body << "\nDiagnostic context - review before sending:\n" << context << "\n";
    return body;
}

juce::String composeBugReportMailUrl (const juce::String& diagnosticContext, const BugReportSystemInfo& system)
{
    // Only the two values are escaped; "?subject=" and "&body=" have to stay literal to work as
    // separators. In the body a line break becomes %0A and an ampersand %26, so an ampersand in
    // the context cannot begin another mail field.
    return "mailto:" + getSupportAddress() + "?subject="
           + juce::URL::addEscapeChars ("Marivolute Bug Report", true, true) + "&body="
           + juce::URL::addEscapeChars (composeBugReportBody (diagnosticContext, system), true, true);
}

void composeBugReportMail (const juce::String& diagnosticContext)
{
    platform::openUrl (composeBugReportMailUrl (diagnosticContext, BugReportSystemInfo::current()));
}

void closeInfoDialog (juce::Component& card)
{
    // The search starts at the card's parent and stops at the nearest dialog window. That window
    // owns the card, so returning from inside the loop is what keeps the delete below from
    // destroying the card a second time.
    for (auto* c = card.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        if (auto* window = dynamic_cast<juce::DialogWindow*> (c))
        {
            window->exitModalState (0);
            // Hides the window at once; its deletion follows later, when the modal state has been
            // wound up.
            window->setVisible (false);
            return;
        }
    }

    if (auto* parent = card.getParentComponent())
        parent->removeChildComponent (&card);
    // Reached only without a dialog window. The card must then have been made with new and have no
    // other owner; a card held as a member or on the stack must not get here.
    delete &card;
}

//==============================================================================
HelpDialog::HelpDialog()
{
    setUpLogo (logo);
    background = decodeResource ("register_bg_png");

    const auto left = juce::Justification::centredLeft;
    // One row per label, holding a reference to the member, so the loop below can style and add
    // them all. A new label needs a row here and bounds in resized().
    const struct
    {
        juce::Label& label;
        const char* text;
        float height;
        bool bold;
        juce::Colour colour;
    } labels[] = {
        { header, "MARIVOLUTE SUPPORT", 10.0f, true, brandColour (brand::accent, 0.92f) },
        { title, "Help when the session matters", 23.0f, true, juce::Colour (brand::text) },
        { summary, "Guides for every part of the plug-in and a line to its makers.", 12.2f,
          false, brandColour (brand::muted, 0.9f) },
        { learnHeading, "Learn", 14.0f, true, brandColour (brand::accent, 0.96f) },
        { learnText,
          "Tutorials walk through the engines and their cores, your engines' artwork,\n"
          "and saving, sharing and loading engines and presets.",
          11.8f, false, brandColour (brand::text, 0.84f) },
        { supportHeading, "Support", 14.0f, true, brandColour (brand::accent, 0.96f) },
        { supportText,
          "Support answers licence, installation and sound questions. Tell us\n"
          "your host, system, plug-in version and the steps that led there.",
          11.8f, false, brandColour (brand::text, 0.84f) },
        { footerNote, "Crashes, broken visuals, or repeatable audio bugs belong in Report Bug.", 10.6f, false,
          brandColour (brand::muted, 0.82f) },
    };
    for (const auto& l : labels)
    {
        lookAndFeel.styleLabel (l.label, l.text, l.height, l.bold, l.colour, left);
        addAndMakeVisible (l.label);
    }

    styleBrandButton (websiteButton, lookAndFeel, true);
    styleBrandButton (emailSupportButton, lookAndFeel, false);
    styleBrandButton (closeButton, lookAndFeel, false);
    websiteButton.onClick = [this] { openAndClose (getDocumentationUrl(), *this); };
    emailSupportButton.onClick = [this] { openAndClose (getSupportMailUrl(), *this); };
    closeButton.onClick = [this] { closeInfoDialog (*this); };

    addAndMakeVisible (logo);
    addAndMakeVisible (websiteButton);
    addAndMakeVisible (emailSupportButton);
    addAndMakeVisible (closeButton);
    // Calls resized() straight away, which places all the children. The dialog window also takes
    // its size from the card, so the size has to be set before launch.
    setSize (560, 430);
}

HelpDialog::~HelpDialog()
{
    // The look-and-feel is declared after the buttons and so is destroyed before them. Clearing
    // their pointers first keeps them from referring to a dead object; a button added with this
    // styling belongs in the list too.
    for (auto* b : { &websiteButton, &emailSupportButton, &closeButton })
        b->setLookAndFeel (nullptr);
}

void HelpDialog::paint (juce::Graphics& g)
{
    paintBrandPanel (g, getLocalBounds(), background);
}

void HelpDialog::resized()
{
    // The content stays whole for layButtonRow while the copy is used up from top and bottom. Of
    // its 382 in height, 34 + 12 go to the button strip and its gap, leaving 336; the blocks and
    // gaps below use 78 + 12 + 86 + 12 + 94 + 8 + 22 = 312, so 24 are spare. A removal yields at
    // most what is left, so rows that outgrow the space shrink without any error.
    const auto content = cardContent (*this);
    auto area = content;
    area.removeFromBottom (34);
    area.removeFromBottom (12);

    auto block = area.removeFromTop (78);
    placeLogo (logo, block);
    header.setBounds (block.removeFromTop (18));
    title.setBounds (block.removeFromTop (30));
    summary.setBounds (block.removeFromTop (22));

    area.removeFromTop (12);
    auto learn = area.removeFromTop (86);
    learnHeading.setBounds (learn.removeFromTop (20));
    learn.removeFromTop (4);
    learnText.setBounds (learn.removeFromTop (38));
    websiteButton.setBounds (learn.removeFromTop (28).removeFromLeft (112));

    area.removeFromTop (12);
    auto support = area.removeFromTop (94);
    supportHeading.setBounds (support.removeFromTop (20));
    support.removeFromTop (4);
    supportText.setBounds (support.removeFromTop (42));
    emailSupportButton.setBounds (support.removeFromTop (28).removeFromLeft (136));

    area.removeFromTop (8);
    footerNote.setBounds (area.removeFromTop (22));

    layButtonRow (content, { { &closeButton, 92 } });
}

//==============================================================================
BugReportDialog::BugReportDialog (const juce::String& context) : diagnosticContext (context)
{
    setUpLogo (logo);
    background = decodeResource ("register_bg_png");

    const auto left = juce::Justification::centredLeft;
    lookAndFeel.styleLabel (header, "REPORT BUG", 10.0f, true, brandColour (brand::accent, 0.94f), left);
    lookAndFeel.styleLabel (title, "Make the bug reproducible", 25.0f, true, juce::Colour (brand::text), left);
    lookAndFeel.styleLabel (intro,
                            "We can fix real problems faster when the report includes the host,\n"
                            "plugin format, steps, and what changed on screen or in audio.",
                            12.0f, false, brandColour (brand::text, 0.84f), left);
    lookAndFeel.styleLabel (draftNote,
                            "The email draft includes version, OS, and local session events if available.\n"
                            "Review the diagnostics before sending, then add host and repeat-path details.",
                            11.6f, false, brandColour (brand::muted, 0.88f), left);
    lookAndFeel.styleLabel (checklist,
                            "Include: expected result, actual result, crash log or screenshot if available.", 10.6f,
                            false, brandColour (brand::muted, 0.78f), left);
    for (auto* l : { &header, &title, &intro, &draftNote, &checklist })
        addAndMakeVisible (l);

    // What the mail will carry, shown where the note asks for it to be reviewed.
    diagnostics.setMultiLine (true, false);
    diagnostics.setReadOnly (true);
    diagnostics.setCaretVisible (false);
    diagnostics.setScrollbarsShown (true);
    diagnostics.setPopupMenuEnabled (true); // "Copy" stays available
    // The font and the text colour apply to text added afterwards, so both have to be set before
    // setText; text already in the editor would keep its old look.
    diagnostics.setFont (lookAndFeel.getBrandMonoFont (11.5f));
    diagnostics.setColour (juce::TextEditor::backgroundColourId, brandColour (brand::background, 0.62f));
    diagnostics.setColour (juce::TextEditor::textColourId, brandColour (brand::text, 0.86f));
    diagnostics.setColour (juce::TextEditor::outlineColourId, brandColour (brand::accent, 0.3f));
    diagnostics.setColour (juce::TextEditor::focusedOutlineColourId, brandColour (brand::accent, 0.55f));
    diagnostics.setColour (juce::TextEditor::highlightColourId, brandColour (brand::accent, 0.3f));
    diagnostics.setIndents (8, 6);
    diagnostics.setText (composeBugReportDiagnostics (diagnosticContext, BugReportSystemInfo::current()), false);
    // Shows the top of the text first, so the version line is in view even when the context is
    // longer than the box.
    diagnostics.setCaretPosition (0);
    // The name that screen readers announce for the box.
    diagnostics.setTitle ("Diagnostics the bug report carries");
    addAndMakeVisible (diagnostics);

    styleBrandButton (emailButton, lookAndFeel, true);
    styleBrandButton (closeButton, lookAndFeel, false);
    emailButton.onClick = [this]
    {
        // The mail is composed before the card closes, since the context is a member of the card.
        composeBugReportMail (diagnosticContext);
        closeInfoDialog (*this);
    };
    closeButton.onClick = [this] { closeInfoDialog (*this); };

    addAndMakeVisible (logo);
    addAndMakeVisible (emailButton);
    addAndMakeVisible (closeButton);
    setSize (540, 480);
}

BugReportDialog::~BugReportDialog()
{
    // Needed for the same reason as in HelpDialog: the look-and-feel goes before the buttons.
    for (auto* b : { &emailButton, &closeButton })
        b->setLookAndFeel (nullptr);
}

void BugReportDialog::paint (juce::Graphics& g)
{
    paintBrandPanel (g, getLocalBounds(), background);
}

void BugReportDialog::resized()
{
    const auto content = cardContent (*this);
    auto area = content;

    // The rows and gaps from here to the note take 82 + 8 + 50 + 12 + 46 + 6 = 204 of the
    // content's 432, and the bottom part takes 34 + 8 + 24 + 8 = 74, so the diagnostics box gets
    // 154. Any change to another height comes out of the box.
    auto block = area.removeFromTop (82);
    placeLogo (logo, block);
    header.setBounds (block.removeFromTop (18));
    title.setBounds (block.removeFromTop (32));

    area.removeFromTop (8);
    intro.setBounds (area.removeFromTop (50));
    area.removeFromTop (12);
    draftNote.setBounds (area.removeFromTop (46));
    area.removeFromTop (6);

    // From the bottom: the button row, the checklist above it, and the
    // diagnostics box in what is left between the note and the checklist.
    area.removeFromBottom (34);
    area.removeFromBottom (8);
    checklist.setBounds (area.removeFromBottom (24));
    area.removeFromBottom (8);
    diagnostics.setBounds (area);

    // Listed from the right: the content ends at x = 512, so Close spans 420 to 512 and, after the
    // gap of 8, the mail button spans 258 to 412.
    layButtonRow (content, { { &closeButton, 92 }, { &emailButton, 154 } });
}

//==============================================================================
namespace
{
// Takes ownership of the card, which must come from new: the window deletes it along with itself.
// Escape closes the window without passing through closeInfoDialog, so any cleanup a card needs
// belongs in its destructor.
void launchCard (juce::Component* card, const juce::String& title, juce::Component* over)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (card);
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colour (brand::background);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    // Centres on the whole window around the given component, not on the component itself, which
    // may be a small part of it.
    options.componentToCentreAround = over != nullptr ? over->getTopLevelComponent() : nullptr;
    options.launchAsync();
}
} // namespace

void showHelpDialog (juce::Component* over)
{
    launchCard (new HelpDialog(), "Marivolute Help", over);
}

void showBugReportDialog (const juce::String& diagnosticContext, juce::Component* over)
{
    // The card copies the context during construction, so the caller's string need not outlive
    // this call, which returns while the dialog is still open.
    launchCard (new BugReportDialog (diagnosticContext), "Report Bug", over);
}
} // namespace marivolute::ui
