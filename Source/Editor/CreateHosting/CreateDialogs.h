#pragma once

// Create's dialogs: asynchronous modal alert windows in the Create palette.
// Create's hosting owns one CreateDialogs; every dialog it opens lives here
// until it is answered or dismissed, so the hosting can close the ones still
// open before the look-and-feel they borrow (the dock's) goes.

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

namespace marivolute::createhost
{
/** Colours a Create alert window and gives it the look-and-feel: the Create
    palette with the primary button in the accent (the danger colour when
    danger) and Cancel in the dark card colour. */
void styleCreateAlertWindow (juce::AlertWindow& window, juce::LookAndFeel& lookAndFeel,
                             const juce::String& primaryButtonName, bool danger);

class CreateDialogs
{
public:
    CreateDialogs() = default;
    /** Dismisses every open dialog (see dismissAll). */
    ~CreateDialogs();

    /** Takes an alert window, shows it modally without blocking and, once
        it is answered, deletes it (its look-and-feel reset first) and calls
        onAnswer with the button's result. centreOn, when given, centres the
        window on that component, inside the window it is shown in and no
        larger than that. */
    void show (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onAnswer,
               juce::Component* centreOn = nullptr);

    /** Answers the newest open dialog as its button would (tests; the modal
        callback goes the same way). False when none is open. */
    bool answerNewest (int result);

    /** Closes every open dialog without running its answer: the windows go
        (look-and-feel reset), and their modal callbacks find nothing. */
    void dismissAll();

    int getNumOpen() const noexcept { return (int) open.size(); }
    juce::AlertWindow* getNewest() const noexcept { return open.empty() ? nullptr : open.back().window.get(); }

private:
    struct Open
    {
        int id = 0;
        std::unique_ptr<juce::AlertWindow> window;
        std::function<void (int)> onAnswer;
    };

    void answer (int id, int result);

    std::vector<Open> open;
    int nextId = 1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CreateDialogs)
    JUCE_DECLARE_NON_COPYABLE (CreateDialogs)
};
} // namespace marivolute::createhost
