#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

/** The one way the workspace asks the user for a file. By default a native
    juce::FileChooser, kept in the slot the caller owns (a new chooser
    replaces the previous one) and launched asynchronously; tests replace the
    launcher and answer with a file of their own. Message thread only. */
namespace marivolute::create
{
struct FileChooserRequest
{
    juce::String title;
    juce::File initialLocation;
    juce::String patterns;
    bool save = false;
    bool warnAboutOverwriting = false;
    /** Requests of one kind ("pictures", "engines") open where the last one
        chose a file, for as long as the process runs; a save keeps its
        suggested file name there. Empty: always initialLocation. */
    juce::String folderKind;
};

/** Gets the chosen file; the empty juce::File when the user cancelled. */
using FileChosenCallback = std::function<void (const juce::File&)>;
using FileChooserLauncher = std::function<void (const FileChooserRequest&, std::unique_ptr<juce::FileChooser>& slot,
                                                FileChosenCallback)>;

/** Launches the chooser (the replaceable launcher), first moving the
    request to the folder its kind chose last. */
void launchFileChooser (const FileChooserRequest& request, std::unique_ptr<juce::FileChooser>& slot,
                        FileChosenCallback onChosen);

/** Forgets every kind's last folder (tests). */
void forgetChooserFolders();

/** Replaces the launcher for its lifetime. */
class ScopedFileChooserLauncher
{
public:
    explicit ScopedFileChooserLauncher (FileChooserLauncher launcher);
    ~ScopedFileChooserLauncher();
    ScopedFileChooserLauncher (const ScopedFileChooserLauncher&) = delete;
    ScopedFileChooserLauncher& operator= (const ScopedFileChooserLauncher&) = delete;

private:
    FileChooserLauncher previous;
};

/** The file an export suggests: the engine's name made a legal file name
    (an engine from someone else's file names no path: "../x", "a/b" and
    "~x" all stay inside the folder; an empty name gives "Engine"), with ".dvn", or ".dvn.zip" for a bundle. */
juce::File suggestedExportFile (const juce::File& folder, const juce::String& engineName, bool bundle);

/** The name of a signed import for its success message: the file name up
    to its last dot ("Lush.dvn.zip" gives "Lush.dvn"). */
juce::String importedEngineLabel (const juce::File& file);
} // namespace marivolute::create
