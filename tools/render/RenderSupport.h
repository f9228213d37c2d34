#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>

class MarivoluteAudioProcessor;

namespace marivolute::render
{
/** "--name value" pairs; every option takes exactly one value. */
class Options
{
public:
    /** False (with a message on stderr) for a stray word, a missing value or
        an option not in allowed. */
    bool parse (const juce::StringArray& args, const juce::StringArray& allowed);

    juce::String get (const juce::String& name) const { return values[name]; }
    bool has (const juce::String& name) const { return values.containsKey (name); }

    /** The option as a whole number in min..max; nullopt (with a message)
        when missing or not such a number. */
    std::optional<int> getInt (const juce::String& name, int min, int max) const;

private:
    juce::StringPairArray values;
};

/** Makes the asset repository search the given pack folder first (without
    one, the pack this build generates). Must run before anything asks the
    repository for art. */
void usePackFolder (const juce::String& folder);

/** Writes the image as PNG through a temporary sibling; false with a message. */
bool writePng (const juce::Image& image, const juce::File& target);

/** Paints a component and its children at its bounds into g. */
void paintComponent (juce::Graphics& g, juce::Component& component);

int fail (const juce::String& message);

/** A left-button mouse event at p on the component, as if from the main
    mouse, for driving a component's pointer handlers without a display. */
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> p);

/** Clears image and runs paint into it until it shows every art preview it
    asks for: a paint asks for previews, the next runs once they have arrived
    (as a component on screen repaints then). */
void paintWithArtPreviews (juce::Image& image, const std::function<void (juce::Graphics&)>& paint);

/** The processor's faceplate editor past its loading screen, with its value
    readouts settled; null (with a message) when it cannot be made so. */
std::unique_ptr<juce::AudioProcessorEditor> openSettledEditor (MarivoluteAudioProcessor& processor);

/** On an X display without a window manager (xvfb), lets windows be made:
    creates the window-manager atoms JUCE expects and keeps X errors from
    ending the program. Does nothing without a display. */
void prepareBareXDisplay();

/** Points XDG_CONFIG_HOME, HOME and TMPDIR at a fresh temporary folder for
    the render, so a processor reads and writes nothing of the user's. The
    folder goes when this does, once the process's picture workers have
    ended (they may still be writing the asset log into it); and should the
    program end without getting here (killed, crashed, or ended by Xlib when
    its display goes), a small watcher process removes it then. */
class TemporaryUserFolders
{
public:
    explicit TemporaryUserFolders (const juce::String& name);
    ~TemporaryUserFolders();

private:
    void startWatcher();

    juce::File root;
    /** The watcher's pid and the pipe whose closing, with no word sent first,
        tells it this process has gone. */
    int watcher = -1, watcherPipe = -1;

    JUCE_DECLARE_NON_COPYABLE (TemporaryUserFolders)
};
} // namespace marivolute::render
