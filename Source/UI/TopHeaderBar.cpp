/*
 * Builds the header strip, connects its controls to the processor, the preset manager and the
 * owner's callbacks, and places them. The setters follow one path: they store a flag or text, then
 * call resized(), which derives the whole layout from the stored state through
 * layoutHeaderFaceplate() and layoutHeaderCreate(), and then repaint. Regular work goes through
 * timerCallback(), called at the rate in timerHz by the timer until the window's refresh tick
 * takes over, and by the timer again when the header leaves its window. The engine selector is
 * lent by the owner; the other controls belong to the header.
 */
#include "TopHeaderBar.h"

#include "HeaderLookAndFeel.h"
#include "HeaderMeter.h"
#include "TopHeaderBarGeometry.h"
#include "UiFonts.h"
#include "UiIcons.h"
#include "ValueEntryField.h"
#include "Processor/Analyzer/Analyzer.h"
#include "Processor/PluginProcessor.h"
#include "Util/SharedWorkerResult.h"
#include "Util/ImageHeader.h"

#include <BinaryData.h>
#include <cmath>

namespace marivolute::ui
{
namespace
{
juce::Image imageResource (const char* name)
{
    // getNamedResource() fills in the size; an unknown name gives null, and the caller gets a null
    // image.
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? marivolute::loadImageWithinLimits (data, (size_t) size) : juce::Image();
}

/** The white wordmark, decoded once per process on a worker. */
SharedWorkerResult<juce::Image>& wordmarkOfTheProcess()
{
    // A local static is built once, on the first call, so the headers of one process share it. A
    // failed decode still yields a non-null pointer, to a null image, so it counts as finished and
    // is not asked for again.
    static SharedWorkerResult<juce::Image> wordmark (
        [] { return std::make_shared<const juce::Image> (imageResource ("dorvan_wordmark_white_png")); });
    return wordmark;
}

void run (const std::function<void()>& callback)
{
    // Calling an empty std::function throws, and an owner may leave callbacks unset.
    if (callback)
        callback();
}

/** Shows or hides c at bounds. A component about to show is placed while
    still hidden: moving one that shows asks the window system whether the
    window is minimised, a round trip to the display server (a wait on a
    busy machine), and the Create tabs appear in numbers at once. */
void place (juce::Component& c, juce::Rectangle<int> bounds, bool visible, bool clicks)
{
    if (visible)
        c.setBounds (bounds);
    // When hiding, this has to come before setBounds(), so that the move again happens to a hidden
    // component.
    c.setVisible (visible);
    if (! visible)
        c.setBounds (bounds);
    c.setInterceptsMouseClicks (clicks, clicks);
}

juce::Rectangle<int> grownArea (juce::Rectangle<int> r)
{
    // Room for what is drawn around a control: a 40 by 40 area at (100, 10) becomes 52 by 56 at
    // (94, 2).
    return { r.getX() - 6, r.getY() - 8, juce::jmax (r.getWidth() + 12, 0), juce::jmax (r.getHeight() + 16, 0) };
}
} // namespace

TopHeaderBar::LogoLinkButton::LogoLinkButton() : juce::Button ("Dorvan DSP wordmark")
{
    // The wordmark is a button by type, but the mouse passes through it to the header.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

//==============================================================================
TopHeaderBar::TopHeaderBar (MarivoluteAudioProcessor& p, PresetManager& presets)
    : processor (p), presetManager (presets), levelSnapshot (std::make_unique<AnalyzerSnapshot>())
{
    // The worker may not have finished yet; the call then changes nothing and can be made again
    // later.
    takeWordmarkWhenDecoded();
    chevronDownIcon = createIconFromResource ("header_icon_chevron_down_svg");
    chevronUpIcon = createIconFromResource ("header_icon_chevron_up_svg");

    addAndMakeVisible (wordmarkButton);
    // With true the header hears its nested children too, so hover stays current while the mouse
    // is over a control. Such events carry the child's coordinates.
    addMouseListener (this, true);

    auto& look = getHeaderLookAndFeel();
    look.scale = uiScale > 0.0f ? uiScale : 1.0f;
    look.applyColourScheme();

    presetBox.setLookAndFeel (&look);
    presetBox.setScrollWheelEnabled (true);
    presetBox.setTextWhenNothingSelected ("Preset");
    auto& props = presetBox.getProperties();
    props.set ("headerTextRightPad", 20);
    props.set ("headerTextLeftInset", 8);
    props.set ("headerTextYOffset", -1);
    props.set ("headerNothingSelectedTextXOffset", 3);
    props.set ("headerSelectedTextXOffset", 0);
    props.set ("headerSelectedTextYOffset", 0);
    presetBox.onChange = [this] { onPresetBoxChanged(); };
    presetBox.beforePopup = [this] { markPresetsThatCannotLoad(); };
    addAndMakeVisible (presetBox);

    // One row for each button. A null title leaves the button's title as it is.
    struct ButtonSpec
    {
        juce::TextButton& button;
        const char* tooltip;
        const char* title;
        std::function<void()> click;
    };
    // The lambda keeps a pointer to the callback member and not a copy, because the owner sets the
    // callbacks after construction; a copy taken here would stay empty.
    const auto repaintAfter = [this] (std::function<void()>* callback)
    { return [this, callback] { run (*callback); repaint(); }; };
    const auto showSection = [this] (const char* key, std::function<void()>* callback)
    {
        return [this, key, callback]
        {
            // The section is recorded before the callback runs, so a callback that reads the
            // header's state already finds the new one.
            librarySection = key;
            run (*callback);
            repaint();
        };
    };

    ButtonSpec specs[] = {
        { savePresetButton, "Save as user preset", nullptr, [this] { showSavePresetDialog(); } },
        { deletePresetButton, "Delete user preset", nullptr, [this] { showDeletePresetDialog(); } },
        { homeTab, "Home: engines, assets, and cores", "Create home", repaintAfter (&onHome) },
        { newDraftTab, "Start a new engine draft", nullptr, repaintAfter (&onNewDraft) },
        { draftTab, "Show the current engine draft", nullptr, repaintAfter (&onDraftOverview) },
        { controlsTab, "Show visual topology controls", "Visual editor", repaintAfter (&onControls) },
        { dspTab, "Show DSP lanes and sound chain", "DSP editor", repaintAfter (&onDsp) },
        { guideTab, "Start guided engine tutorial", "Guided tutorial", repaintAfter (&onGuide) },
        { optionsTab, "Create options and preferences", "Create options", repaintAfter (&onOptions) },
        { saveDraftTab, "Save engine draft", "Save engine draft", repaintAfter (&onSaveDraft) },
        { closeTab, "Close Create", "Close Create",
          [this]
          {
              // Close falls back to the Create callback when no close callback has been set.
              run (onClose ? onClose : onCreate);
              repaint();
          } },
        { enginesTab, "Show engines", "Engines library", showSection ("engines", &onShowEngines) },
        { assetsTab, "Show assets", "Assets library", showSection ("assets", &onShowAssets) },
        { coresTab, "Show chorus cores", "Core library", showSection ("cores", &onShowCores) },
        { toolsToggle, "Show or hide Create tools", "Create tools drawer", [this] { toggleTools(); } },
    };

    for (auto& spec : specs)
    {
        spec.button.setLookAndFeel (&look);
        // The buttons join hidden, and resized() decides which of them show and where.
        addChildComponent (spec.button);
        spec.button.onClick = spec.click;
        spec.button.setTooltip (spec.tooltip);
        if (spec.title != nullptr)
            spec.button.setTitle (spec.title);
    }
    for (auto* presetButton : { &savePresetButton, &deletePresetButton })
    {
        // A press or release can come without a mouse move, so the state change itself updates the
        // hover.
        presetButton->onStateChange = [this] { updateHoverTarget(); };
        presetButton->setVisible (true);
    }

    trimSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    trimSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    trimSlider.setRange (-12.0, 12.0, 0.1);
    trimSlider.setDoubleClickReturnValue (true, 0.0);
    // Full transparency hides the slider's own drawing while it still takes the drags.
    trimSlider.setAlpha (0.0f);
    trimSlider.setWantsKeyboardFocus (false);
    // Holds for the slider's starting value of 0; a parameter that is also 0 brings no change that
    // would rewrite it.
    trimSlider.setTooltip ("Output trim: 0.00 dB");
    trimSlider.onValueChange = [this]
    {
        // This runs for drags, for typed values and for changes from the host alike, since they
        // all arrive as a slider change.
        trimSlider.setTooltip ("Output trim: " + formatTrimDecibels ((float) trimSlider.getValue()));
        trimHoldTicks = 50;
        runAtHz (60);
        repaint (trimArea());
    };
    trimSlider.onDoubleClick = [this] (const juce::MouseEvent& e)
    {
        const auto readout = trimReadoutBounds (trimSlider.getBounds().toFloat(),
                                                headerFaceplateTextScale (faceplateWidth(), headerHeight));
        // The event is in the slider's coordinates and the readout in the header's, hence the
        // conversion. A double click outside the readout is declined with false.
        if (! readout.contains (e.getEventRelativeTo (this).getPosition()))
            return false;
        showTrimEntry();
        return true;
    };
    addAndMakeVisible (trimSlider);
    // Made after the range and onValueChange are set, so the parameter's present value already
    // passes through that handler and updates the tooltip.
    trimAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.getParameters(), "outputTrim", trimSlider);

    presetManager.addListener (this);
    // Other instances of the process share the library: their new and
    // removed engines show in this menu too.
    if (auto* library = processor.getCustomEngineManager())
        library->addListener (this);

    // No selector is attached yet; applyEngineColours() skips the null pointer.
    applyEngineColours (engineAccent);
    rebuildPresetList();
    // paceAt() sets the rate unconditionally: the attachment may already have raised it to 60 by
    // delivering the parameter's value.
    paceAt (30);
    windowTick = juce::VBlankAttachment (this, [this] { onWindowTick(); });
}

TopHeaderBar::~TopHeaderBar()
{
    // Both sources of ticks go first, so that timerCallback() cannot run on a header that is half
    // taken down.
    stopTimer();
    windowTick = juce::VBlankAttachment();
    // An open entry field is a child whose callback writes to the slider, so it is dropped without
    // applying its text before the attachment goes.
    if (auto* open = dynamic_cast<ValueEntryField*> (trimEntry.getComponent()))
        open->discardNow();
    removeMouseListener (this);
    // The attachment refers to both the slider and the parameter and must go while the two still
    // exist.
    trimAttachment.reset();
    // The header's look lives as long as the process, so its controls keep
    // it as they go, the lent selector too: handing each back to the
    // default would rebuild the boxes' labels, restyle every button and
    // lay the selector out again on the host's thread just before they
    // are deleted (each step taking JUCE's process-wide string-pool lock).
    if (engineSelector != nullptr)
        engineSelector->removeMouseListener (this);
    // Both lists outlive the header and would otherwise call into a deleted object.
    presetManager.removeListener (this);
    if (auto* library = processor.getCustomEngineManager())
        library->removeListener (this);
}

void TopHeaderBar::takeWordmarkWhenDecoded()
{
    if (! wordmarkTaken)
        takeWordmark (wordmarkOfTheProcess().tryGet());
}

bool TopHeaderBar::waitForWordmark (int timeoutMs)
{
    // Blocks the calling thread for up to timeoutMs. After a timeout the result is false and the
    // header simply goes on without the picture.
    if (! wordmarkTaken)
        takeWordmark (wordmarkOfTheProcess().waitFor (timeoutMs));
    return wordmarkTaken;
}

void TopHeaderBar::takeWordmark (std::shared_ptr<const juce::Image> decoded)
{
    if (decoded == nullptr)
        return;
    wordmarkTaken = true;
    // Copying a juce::Image copies a handle, so the headers share one set of pixels.
    wordmarkImage = *decoded;
    repaint (wordmarkButton.getBounds());
}

//==============================================================================
void TopHeaderBar::setCreateButtonCallback (std::function<void()> callback) { onCreate = std::move (callback); }

// The buttons look these members up at each click, so callbacks can be replaced at any time
// without rewiring, and an empty one turns its button into a plain repaint.
void TopHeaderBar::setCreateActionCallbacks (std::function<void()> home, std::function<void()> newDraft,
                                             std::function<void()> draftOverview, std::function<void()> controls,
                                             std::function<void()> dsp, std::function<void()> guide,
                                             std::function<void()> options, std::function<void()> save,
                                             std::function<void()> close)
{
    onHome = std::move (home);
    onNewDraft = std::move (newDraft);
    onDraftOverview = std::move (draftOverview);
    onControls = std::move (controls);
    onDsp = std::move (dsp);
    onGuide = std::move (guide);
    onOptions = std::move (options);
    onSaveDraft = std::move (save);
    onClose = std::move (close);
}

void TopHeaderBar::setLibrarySectionCallbacks (std::function<void()> engines, std::function<void()> assets,
                                               std::function<void()> cores)
{
    onShowEngines = std::move (engines);
    onShowAssets = std::move (assets);
    onShowCores = std::move (cores);
}

void TopHeaderBar::setCreateModeActive (bool open, int faceplateWidthIn, bool covered)
{
    const bool wasOpen = createOpen;
    createOpen = open;
    createFaceplateWidth = faceplateWidthIn;
    // A closed Create page cannot cover the faceplate, whatever the caller passes.
    faceplateCovered = open && covered;
    // The tools fold away, without animation, on opening and on closing. A repeated call while
    // Create stays open, such as one with a new width, leaves them as they are.
    if (! wasOpen || ! open)
    {
        toolsOpen = false;
        toolsAnim = toolsTarget = 0.0f;
    }
    updateToolsToggleText();
    resized();
    repaint();
}

void TopHeaderBar::setLibraryTabsOffered (bool offered)
{
    if (offered == libraryTabsOffered)
        return;
    libraryTabsOffered = offered;
    resized();
    repaint();
}

void TopHeaderBar::setDrawerOpen (bool open)
{
    if (open == drawerOpen)
        return;
    drawerOpen = open;
    resized();
    repaint();
}

void TopHeaderBar::setHostedInDetachedWindow (bool detached)
{
    if (detached == hostedInDetachedWindow)
        return;
    hostedInDetachedWindow = detached;
    // The detached window shows the Create part alone, so Create counts as open there. Going back
    // does not clear the flag; setCreateModeActive() does that.
    if (detached)
        createOpen = true;
    resized();
    repaint();
}

juce::String TopHeaderBar::normaliseLibrarySection (const juce::String& section)
{
    // Spaces and case do not matter: " DSP " gives "cores", and an empty or unknown name gives
    // "engines".
    const auto key = section.trim().toLowerCase();
    if (key == "assets" || key == "cores")
        return key;
    if (key == "dsp")
        return "cores";
    return "engines";
}

void TopHeaderBar::setLibrarySection (const juce::String& section)
{
    librarySection = normaliseLibrarySection (section);
    resized();
    repaint();
}

void TopHeaderBar::setBreadcrumb (const juce::String& title, const juce::String& subtitle, bool draftIsOpen, bool unsaved)
{
    breadcrumbTitle = title.isEmpty() ? juce::String ("Library") : title;
    breadcrumbSubtitle = subtitle.isEmpty() ? juce::String ("Home") : subtitle;
    // These two flags also decide which Create tabs are enabled, which is why new text needs a
    // full layout.
    draftOpen = draftIsOpen;
    draftUnsaved = unsaved;
    resized();
    repaint();
}

void TopHeaderBar::attachEngineSelector (juce::ComboBox* selector)
{
    if (engineSelector != nullptr)
        engineSelector->removeMouseListener (this);

    // A plain pointer, not ownership: the selector must stay alive until another one, or null, is
    // attached or the header is gone, because the destructor still uses it.
    engineSelector = selector;
    if (selector != nullptr)
    {
        addAndMakeVisible (*selector);
        selector->addMouseListener (this, true);
        selector->setLookAndFeel (&getHeaderLookAndFeel());
        selector->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        selector->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        selector->setColour (juce::ComboBox::textColourId, juce::Colour (0xfff0f0f2));
        selector->setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff888890));
        auto& props = selector->getProperties();
        props.set ("preserveSelectedTextColourOnHover", true);
        props.set ("headerTextLeftInset", 6);
        props.set ("headerTextRightPad", 22);
        props.set ("headerTextYOffset", 0);
    }
    resized();
}

void TopHeaderBar::resetUiScale (float)
{
    // The header keeps its own size whatever the editor's scale.
    if (std::abs (uiScale - 1.0f) <= 0.0005f)
        return;
    uiScale = 1.0f;
    headerHeight = 56;
    getHeaderLookAndFeel().scale = 1.0f;
    resized();
    repaint();
}

void TopHeaderBar::applyEngineColours (juce::Colour engineColour)
{
    // Only this accent follows the engine; the text and arrow colours set below are fixed. They
    // are set again here, after the look's colour scheme has been applied.
    engineAccent = engineColour;
    getHeaderLookAndFeel().applyColourScheme();

    for (juce::ComboBox* box : { (juce::ComboBox*) &presetBox, engineSelector })
    {
        if (box == nullptr)
            continue;
        box->setColour (juce::ComboBox::textColourId, juce::Colour (0xfff0f0f2));
        box->setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff888890));
    }
    savePresetButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff888890));
    deletePresetButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff888890));
    repaint();
}

//==============================================================================
void TopHeaderBar::showTrimEntry()
{
    // One entry at a time: a second request only brings the focus back to the open field and keeps
    // what was typed.
    if (auto* open = getTrimEntryEditor())
    {
        open->grabKeyboardFocus();
        return;
    }
    const auto slider = trimSlider.getBounds();
    // A slider without a place, as in the detached window, has no readout to type into.
    if (slider.isEmpty() || ! trimSlider.isVisible())
        return;

    const float c = headerFaceplateTextScale (faceplateWidth(), headerHeight);
    const auto readout = trimReadoutBounds (slider.toFloat(), c);
    // Wide and high enough for "-12.00 dB" in the readout's own font.
    const auto area = readout.withSizeKeepingCentre (juce::jmax (readout.getWidth(), rnd (76.0f * c)),
                                                      juce::jmax (readout.getHeight() + 4, rnd (18.0f * c)));
    // The field keeps this callback and may call it after the header has gone; the safe pointer is
    // then null and the text is refused.
    juce::Component::SafePointer<TopHeaderBar> self (this);
    trimEntry = &ValueEntryField::open (*this, area, formatTrimDecibels ((float) trimSlider.getValue()),
                                        makeUiFont (juce::jmax (12.4f * c, 9.2f), true), juce::Colour (0xfff0f0f2),
                                        [self] (const juce::String& typed)
                                        {
                                            if (self == nullptr)
                                                return false;
                                            // The host reads typed trim by the same rule.
                                            const auto dB = self->processor.parseParameterText ("outputTrim", typed);
                                            // Text that cannot be read as a trim leaves the slider
                                            // untouched, and false tells the field so.
                                            if (! dB)
                                                return false;
                                            // The attachment makes the change one host gesture.
                                            self->trimSlider.setValue (*dB, juce::sendNotificationSync);
                                            return true;
                                        });
}

juce::TextEditor* TopHeaderBar::getTrimEntryEditor() const
{
    // The pointer clears itself when the field is deleted, so a finished entry gives null here.
    if (auto* open = dynamic_cast<ValueEntryField*> (trimEntry.getComponent()))
        return &open->getEditor();
    return nullptr;
}

//==============================================================================
juce::Rectangle<int> TopHeaderBar::getOptionsButtonScreenBounds() const
{
    // A tab that is hidden or has no size gives an empty rectangle, which callers can test for.
    if (! optionsTab.isVisible() || optionsTab.getWidth() <= 0 || optionsTab.getHeight() <= 0)
        return {};
    return localAreaToGlobal (optionsTab.getBounds());
}

juce::Rectangle<float> TopHeaderBar::getFaceplateSectionBounds() const
{
    return { 0.0f, 0.0f, (float) faceplateWidth(), (float) headerHeight };
}

HeaderCreateInput TopHeaderBar::createLayoutInput() const noexcept
{
    // The single place where the header's state becomes layout input, so a new flag that affects
    // the Create tabs has to be copied here.
    HeaderCreateInput in;
    in.width = getWidth();
    in.faceplateWidth = faceplateWidth();
    in.headerHeight = headerHeight;
    in.createOpen = createOpen;
    in.draftOpen = draftOpen;
    in.draftUnsaved = draftUnsaved;
    in.toolsOpen = toolsOpen;
    in.toolsAnim = toolsAnim;
    in.libraryOffered = libraryTabsOffered;
    return in;
}

int TopHeaderBar::faceplateWidth() const noexcept
{
    return headerFaceplateWidth (getWidth(), createOpen, hostedInDetachedWindow, createFaceplateWidth);
}

float TopHeaderBar::sectionScale() const noexcept { return headerSectionScale (headerHeight); }

juce::Rectangle<int> TopHeaderBar::trimArea() const { return grownArea (trimSlider.getBounds()); }

// The full qualification is needed: inside the class the plain name finds this method, which takes
// a single argument, and hides the free function.
bool TopHeaderBar::latchClipIndicator (float levelDb) { return marivolute::ui::latchClipIndicator (clipLatched, levelDb); }

//==============================================================================
bool TopHeaderBar::hitTest (int, int y) { return y >= 0 && y < headerHeight; }

// The three handlers ignore the event and ask the controls themselves, since leaving one child
// often means entering the next.
void TopHeaderBar::mouseMove (const juce::MouseEvent&) { updateHoverTarget(); }
void TopHeaderBar::mouseEnter (const juce::MouseEvent&) { updateHoverTarget(); }
void TopHeaderBar::mouseExit (const juce::MouseEvent&) { updateHoverTarget(); }

void TopHeaderBar::mouseDown (const juce::MouseEvent& e)
{
    const auto slider = trimSlider.getBounds();
    // Without a latched clip there is nothing to clear, and an empty slider means the meter is not
    // shown.
    if (! clipLatched || slider.getWidth() <= 0 || slider.getHeight() <= 0)
        return;

    // The meter with a small margin: two pixels sideways, four above and below.
    const juce::Rectangle<int> hit (slider.getX() - 1, slider.getY() - 4 + juce::jmin (slider.getHeight(), 14),
                                    juce::jmax (slider.getWidth() - 2, 0) + 4, 14);
    // The press usually comes from a child, so it is converted to the header's coordinates first.
    // For a 40 by 40 slider at (100, 10) the area spans x 99 to 141 and y 20 to 34.
    const auto local = e.getEventRelativeTo (this).position;
    if (hit.contains ((int) local.x, (int) local.y))
    {
        clipLatched = false;
        repaint (grownArea (slider));
    }
}

void TopHeaderBar::updateHoverTarget()
{
    int target = hoverNone;
    const bool deleteEnabled = deletePresetButton.isEnabled();

    // The first match wins, so the order is the priority: presses on the two preset buttons, then
    // hovers over them, then the preset box and the selector. A disabled delete button is passed
    // over.
    if (savePresetButton.isDown())
        target = hoverSaveDown;
    else if (deleteEnabled && deletePresetButton.isDown())
        target = hoverDeleteDown;
    else if (savePresetButton.isMouseOverOrDragging())
        target = hoverSave;
    else if (deleteEnabled && deletePresetButton.isMouseOverOrDragging())
        target = hoverDelete;
    else if (presetBox.isMouseButtonDown (true))
        target = hoverPresetBoxDown;
    else if (presetBox.isMouseOverOrDragging (true))
        target = hoverPresetBox;
    else if (engineSelector != nullptr && engineSelector->isMouseButtonDown (true))
        target = hoverSelectorDown;
    else if (engineSelector != nullptr && engineSelector->isMouseOverOrDragging (true))
        target = hoverSelector;

    // Mouse moves within the same control end here, so they neither repaint nor disturb a running
    // fade.
    if (target == currentHoverTarget)
        return;

    currentHoverTarget = target;
    if (target != hoverNone)
    {
        // Kept when the mouse leaves, so that the fade-out still knows which control it belongs
        // to.
        shownHoverTarget = target;
        hoverAnimTarget = 1.0f;
    }
    else
    {
        hoverAnimTarget = 0.0f;
    }
    runAtHz (60);
    repaint (getFaceplateSectionBounds().getSmallestIntegerContainer());
}

void TopHeaderBar::runAtHz (int hz)
{
    // Starting the timer again at the same rate would reset its countdown, and frequent calls
    // could keep it from firing.
    if (timerHz == hz && (isTimerRunning() || lookingOnWindowTick))
        return;
    paceAt (hz);
}

void TopHeaderBar::paceAt (int hz)
{
    timerHz = hz;
    // With the window's tick in charge the stored rate is enough, as onWindowTick() reads it each
    // time; a running timer would add a second stream of looks.
    if (lookingOnWindowTick)
        stopTimer();
    else
        startTimerHz (hz);
}

void TopHeaderBar::onWindowTick()
{
    // The first tick hands the looks over from the timer.
    if (! lookingOnWindowTick)
    {
        lookingOnWindowTick = true;
        stopTimer();
    }
    // By the clock, not by ticks: a display's rate is not ours to count on.
    // Half a millisecond early still counts, as a timer's tick would.
    const double now = juce::Time::getMillisecondCounterHiRes();
    // At 60 Hz a look is due after 16.67 - 0.5 = 16.17 ms. A 60 Hz display passes on each tick; a
    // 144 Hz one, with ticks 6.94 ms apart, on every third, so about 48 times a second.
    if (now - lastLookMs < 1000.0 / juce::jmax (1, timerHz) - 0.5)
        return;
    // Counting from now, not from when the look was due, avoids a burst of catching up after a
    // pause.
    lastLookMs = now;
    timerCallback();
}

void TopHeaderBar::parentHierarchyChanged()
{
    juce::Component::parentHierarchyChanged();
    // Out of its window the header has no tick: its timer looks again.
    if (lookingOnWindowTick && getPeer() == nullptr)
    {
        // Cleared so that the first tick in a new window hands over from the timer once more.
        lookingOnWindowTick = false;
        startTimerHz (timerHz);
    }
}

void TopHeaderBar::toggleTools()
{
    toolsOpen = ! toolsOpen;
    // Only the target changes; toolsAnim stays where it is, so a quick second toggle turns back
    // from the current position.
    toolsTarget = toolsOpen ? 1.0f : 0.0f;
    updateToolsToggleText();
    runAtHz (60);
    resized();
    repaint();
}

void TopHeaderBar::updateToolsToggleText()
{
    const juce::String text = toolsOpen ? "Hide Create tools" : "Show Create tools";
    toolsToggle.setButtonText (text);
    toolsToggle.setTooltip (text);
    toolsToggle.setTitle (text);
}

//==============================================================================
void TopHeaderBar::resized()
{
    // The width of the faceplate part, which feeds both its layout and its text size.
    const int F = faceplateWidth();

    if (hostedInDetachedWindow)
    {
        // The detached window has no faceplate, so its controls are hidden and emptied; the
        // selector may be null.
        for (juce::Component* c : { (juce::Component*) &presetBox, (juce::Component*) &savePresetButton,
                                    (juce::Component*) &deletePresetButton, (juce::Component*) &trimSlider,
                                    (juce::Component*) &wordmarkButton, (juce::Component*) engineSelector })
            if (c != nullptr)
                place (*c, {}, false, false);
        setPresetActionsInMenu (false);
    }
    else
    {
        const auto face = layoutHeaderFaceplate (F, headerHeight, engineSelector != nullptr, faceplateCovered, drawerOpen);
        place (deletePresetButton, face.deleteButton, face.presetButtonsShown, face.presetButtonsShown);
        place (savePresetButton, face.saveButton, face.presetButtonsShown, face.presetButtonsShown);
        presetBox.setBounds (face.presetBox);
        presetBox.setVisible (face.presetBoxShown);
        place (trimSlider, face.trim, face.trimShown, face.trimShown);
        if (engineSelector != nullptr)
        {
            // The same order as in place(): bounds before showing, and hidden before emptying. The
            // selector's click settings are left to its owner.
            if (face.selectorShown)
                engineSelector->setBounds (face.selector);
            engineSelector->setVisible (face.selectorShown);
            if (! face.selectorShown)
                engineSelector->setBounds ({});
        }
        wordmarkButton.setBounds (face.wordmark);
        wordmarkButton.setVisible (face.wordmarkShown);
        setPresetActionsInMenu (face.savePresetInMenu);

        // The boxes' text grows with the faceplate as TRIM and its readout
        // do (never below its size at 1).
        const double textScale = juce::jmax (1.0f, headerFaceplateTextScale (F, headerHeight));
        // Setting a property does not lay a box out again, so resized() is called by hand, and
        // only when the scale has changed, since this runs on each layout.
        for (juce::ComboBox* box : { (juce::ComboBox*) &presetBox, engineSelector })
            if (box != nullptr && (double) box->getProperties().getWithDefault ("headerTextScale", 1.0) != textScale)
            {
                box->getProperties().set ("headerTextScale", textScale);
                box->resized();
            }
    }

    // The Create part is laid out in both modes; its flags hide the tabs when they are not wanted.
    const auto in = createLayoutInput();
    const auto create = layoutHeaderCreate (in);
    const auto& f = create.flags;

    newDraftTab.setEnabled (true);
    draftTab.setEnabled (true);
    // The editors need an open draft, and saving needs one with unsaved changes as well.
    controlsTab.setEnabled (draftOpen);
    dspTab.setEnabled (draftOpen);
    saveDraftTab.setEnabled (draftOpen && draftUnsaved);
    place (newDraftTab, {}, false, false);
    place (draftTab, {}, false, false);

    // The order must match create.toolTabs and create.toolShown, which are read by the same index.
    // A tab can show before it takes clicks, as long as toolsInteractive is false.
    juce::TextButton* toolTabs[] = { &homeTab, &controlsTab, &dspTab, &guideTab, &optionsTab };
    for (size_t t = 0; t < std::size (toolTabs); ++t)
        place (*toolTabs[t], create.toolTabs[t], create.toolShown[t], create.toolShown[t] && create.toolsInteractive);

    // Again matched by index. The three share one flag, so they show together or not at all.
    juce::TextButton* libraryTabs[] = { &enginesTab, &assetsTab, &coresTab };
    for (size_t t = 0; t < std::size (libraryTabs); ++t)
        place (*libraryTabs[t], create.libraryTabs[t], create.libraryTabsFit, create.libraryTabsFit);

    // Save has a flag of its own, while Close and the tools toggle come and go with the tabs.
    place (saveDraftTab, create.saveTab, f.saveShown, f.saveShown);
    place (closeTab, create.closeTab, f.tabsShown, f.tabsShown);
    place (toolsToggle, create.toolsToggle, f.tabsShown, f.tabsShown);
}

} // namespace marivolute::ui
