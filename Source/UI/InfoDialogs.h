#pragma once

#include "BrandedDialogLookAndFeel.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The two information cards the tool drawer opens, each in its own dialog
// window: Help (documentation and support) and Report Bug (a pre-filled
// bug-report e-mail). Their web and mail buttons hand a URL to the system's
// default program through the platform layer; nothing is sent from here.

namespace marivolute::ui
{
/** The maker's documentation site and support address, as the build was
    configured (MARIVOLUTE_DOCS_HOST, MARIVOLUTE_SUPPORT_ADDRESS). */
juce::String getDocumentationHost();
juce::String getSupportAddress();

/** The documentation page: the host followed by "/docs/marivolute". */
juce::String getDocumentationUrl();
/** "mailto:<support address>?subject=Marivolute%20Support". */
juce::String getSupportMailUrl();

/** The system facts a bug report carries. */
struct BugReportSystemInfo
{
    juce::String operatingSystem, cpuVendor;

    /** This machine's, from juce::SystemStats. */
    static BugReportSystemInfo current();
};

/** The bug-report mail body; the diagnostic context, trimmed, is added
    under its own heading when it is not blank. */
juce::String composeBugReportBody (const juce::String& diagnosticContext, const BugReportSystemInfo&);

/** What the program writes into the mail for the user to review: the
    version, system and processor lines, then the diagnostic context,
    trimmed, when it is not blank. */
juce::String composeBugReportDiagnostics (const juce::String& diagnosticContext, const BugReportSystemInfo&);

/** The "mailto:" URL of the bug report: subject and body escaped as URL
    parameters (round brackets kept), so no character of the user's text
    reaches the opener unescaped. */
juce::String composeBugReportMailUrl (const juce::String& diagnosticContext, const BugReportSystemInfo&);

/** Opens the bug-report mail in the default mail program (a failure is not
    reported). */
void composeBugReportMail (const juce::String& diagnosticContext);

/** Closes the card: its dialog window leaves its modal state and hides
    (and is deleted); a card without one is removed from its parent and
    deleted. Nothing of the card may be used after the call. */
void closeInfoDialog (juce::Component& card);

/** The Help card, 560 x 430. */
class HelpDialog : public juce::Component
{
public:
    HelpDialog();
    ~HelpDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ImageComponent logo;
    juce::Image background;
    juce::Label header, title, summary, learnHeading, learnText, supportHeading, supportText, footerNote;
    juce::TextButton websiteButton { "Website" }, emailSupportButton { "Email Support" }, closeButton { "Close" };

private:
    BrandedDialogLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpDialog)
};

/** The Report Bug card, 540 x 480: it shows, read-only, the diagnostics
    the mail will carry, so that the user can review them before sending. */
class BugReportDialog : public juce::Component
{
public:
    explicit BugReportDialog (const juce::String& diagnosticContext);
    ~BugReportDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ImageComponent logo;
    juce::Image background;
    juce::Label header, title, intro, draftNote, checklist;
    juce::TextEditor diagnostics;
    juce::TextButton emailButton { "Email Bug Report" }, closeButton { "Close" };

private:
    BrandedDialogLookAndFeel lookAndFeel;
    juce::String diagnosticContext;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BugReportDialog)
};

/** Each shows its card in a modal dialog window ("Marivolute Help",
    "Report Bug") centred over the window that `over` sits in (the plug-in's
    editor; the screen when null) and returns at once; Escape closes it, and
    the window is deleted when it is dismissed. */
void showHelpDialog (juce::Component* over = nullptr);
void showBugReportDialog (const juce::String& diagnosticContext, juce::Component* over = nullptr);
} // namespace marivolute::ui
