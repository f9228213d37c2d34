/*
 * Sends file requests through one replaceable launcher and remembers, per folder kind, where the
 * last file was chosen. launchFileChooser adjusts the starting location, then wraps the caller's
 * callback so that a successful choice updates the remembered folder. The launcher and the folder
 * map are function-local statics without locking, so they belong to the message thread. Two
 * helpers turn engine names into file names and back into labels.
 */
#include "WorkspaceFileChooser.h"

#include <map>

namespace marivolute::create
{
namespace
{
void launchNativeChooser (const FileChooserRequest& request, std::unique_ptr<juce::FileChooser>& slot,
                          FileChosenCallback onChosen)
{
    // The chooser must live until its dialog completes, so it is stored in the caller's slot;
    // filling the slot destroys the chooser that was there.
    slot = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.patterns, true, false,
                                                nullptr);
    int flags = juce::FileBrowserComponent::canSelectFiles
              | (request.save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode);
    if (request.save && request.warnAboutOverwriting)
        flags |= juce::FileBrowserComponent::warnAboutOverwriting;
    slot->launchAsync (flags, [done = std::move (onChosen)] (const juce::FileChooser& chooser) {
        if (done)
            done (chooser.getResult());
    });
}

FileChooserLauncher& currentLauncher()
{
    static FileChooserLauncher launcher = launchNativeChooser;
    return launcher;
}

/** The folder each kind of request chose a file in last (message thread). */
std::map<juce::String, juce::File>& lastFolders()
{
    static std::map<juce::String, juce::File> folders;
    return folders;
}
} // namespace

void launchFileChooser (const FileChooserRequest& request, std::unique_ptr<juce::FileChooser>& slot,
                        FileChosenCallback onChosen)
{
    if (request.folderKind.isEmpty())
        return currentLauncher() (request, slot, std::move (onChosen));

    auto moved = request;
    // A remembered folder that no longer exists is passed over, and the request keeps its own
    // initialLocation.
    if (const auto last = lastFolders().find (request.folderKind); last != lastFolders().end() && last->second.isDirectory())
        // Built from the folder's full path: getChildFile would read a
        // leading '~' of the suggested name as the home folder.
        moved.initialLocation = request.save ? juce::File (last->second.getFullPathName() + juce::File::getSeparatorString()
                                                           + request.initialLocation.getFileName())
                                             : last->second;
    currentLauncher() (moved, slot, [kind = request.folderKind, done = std::move (onChosen)] (const juce::File& file)
    {
        // A cancelled choice leaves the remembered folder alone. It is stored before the callback
        // runs, so a request launched from inside the callback already starts there.
        if (file != juce::File())
            lastFolders()[kind] = file.getParentDirectory();
        if (done)
            done (file);
    });
}

void forgetChooserFolders()
{
    lastFolders().clear();
}

// The previous launcher is kept and put back on destruction, so nested replacements must end in
// reverse order, as scopes do.
ScopedFileChooserLauncher::ScopedFileChooserLauncher (FileChooserLauncher launcher)
    : previous (std::exchange (currentLauncher(), std::move (launcher)))
{
}

ScopedFileChooserLauncher::~ScopedFileChooserLauncher()
{
    currentLauncher() = std::move (previous);
}

juce::File suggestedExportFile (const juce::File& folder, const juce::String& engineName, bool bundle)
{
    // Built from the folder's full path: getChildFile would read a leading
    // '~' as the home folder.
    auto name = juce::File::createLegalFileName (engineName.trim()).trim();
    // Tested after cleaning, because a name made up of blanks or illegal characters may have
    // nothing left.
    if (name.isEmpty())
        name = "Engine";
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name + (bundle ? ".dvn.zip" : ".dvn"));
}

juce::String importedEngineLabel (const juce::File& file)
{
    const auto name = file.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    // A name without a dot comes back whole.
    return dot >= 0 ? name.substring (0, dot) : name;
}
} // namespace marivolute::create
