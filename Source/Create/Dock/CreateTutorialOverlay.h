#pragma once

#include "Create/Look/CreatePanelLookAndFeel.h"
#include "Create/Model/CreateTutorialStep.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace marivolute::create
{
/** The guided tour over the Create dock: it dims the dock except a window
    around the control the current step is about, pulses a ring round that
    control and shows a card with the step's text, the pending requirement
    and the Back / action / Next / Skip buttons. Clicks anywhere but on its
    buttons pass through to the dock, so the user does the highlighted thing
    in the real interface while the card explains it.

    The owner places it over the dock, feeds it the highlight (in this
    component's coordinates), a preferred card rectangle and the
    requirement, and acts on its callbacks. Message thread only. */
class CreateTutorialOverlay : public juce::Component, private juce::Timer
{
public:
    CreateTutorialOverlay();
    ~CreateTutorialOverlay() override;

    /** The shown step changed while the tour runs. */
    std::function<void (const CreateTutorialStep&)> onStepChanged;
    /** The step's action button was pressed. */
    std::function<void (const CreateTutorialStep&)> onStepAction;
    /** What the user must still do before the tour moves on; empty when
        nothing. */
    std::function<juce::String (const CreateTutorialStep&)> requirementForStep;
    /** The tour ended on its last step. */
    std::function<void()> onFinished;
    /** The tour was cancelled before its last step, or with Escape. */
    std::function<void()> onDismissed;

    /** Starts the tour at a step (clamped): visible, focused, pulsing. */
    void showAtStep (int index);
    /** Ends the tour without calling anything. */
    void hideTour();
    /** Shows another step (clamped into the table). */
    void goToStep (int index);

    /** The shown step, or null when the index lies outside the table. */
    const CreateTutorialStep* getCurrentStep() const;
    int getCurrentIndex() const noexcept { return currentIndex; }
    bool isActive() const noexcept { return active; }

    void setTargetBounds (juce::Rectangle<int> bounds);
    void setPreferredCardBounds (juce::Rectangle<int> bounds);
    void setRequirement (const juce::String& text);
    /** Asks requirementForStep again; true when the tour may go on. */
    bool refreshRequirement();

    juce::Rectangle<int> getTargetBounds() const noexcept { return targetBounds; }
    juce::Rectangle<int> getPreferredCardBounds() const noexcept { return preferredCardBounds; }
    const juce::String& getRequirement() const noexcept { return requirement; }
    /** Where the card lies now (empty when there is no room). */
    juce::Rectangle<int> getCardBounds() const;
    float getPulsePhase() const noexcept { return pulsePhase; }

    juce::TextButton& getBackButton() noexcept { return backButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    juce::TextButton& getSkipButton() noexcept { return skipButton; }
    juce::TextButton& getActionButton() noexcept { return doItButton; }

    bool hitTest (int x, int y) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** One step of the pulse (24 times a second while shown). */
    void timerCallback() override;

private:
    void updateButtons();
    /** Inactive, stopped, hidden, buttons updated, repainted: the common
        part of every way out. */
    void stopTour();
    void next();
    void skip();
    void paintCard (juce::Graphics& g, juce::Rectangle<int> card);

    CreatePanelLookAndFeel lookAndFeel;
    juce::TextButton backButton { "Back" }, nextButton { "Next" }, skipButton { "Skip" }, doItButton { "Do It" };

    juce::Rectangle<int> targetBounds, preferredCardBounds;
    juce::String requirement;
    int currentIndex = 0;
    bool active = false;
    float pulsePhase = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateTutorialOverlay)
};
} // namespace marivolute::create
