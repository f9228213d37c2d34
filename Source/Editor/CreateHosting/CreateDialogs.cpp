/*
 * Keeps modal alert windows alive in a list until they are answered or dismissed. show() files
 * each window under a fresh id and starts its modal state; the modal callback and answerNewest()
 * both end in answer(), which takes the entry out, closes the window and then runs the stored
 * answer. dismissAll() empties the list without running answers.
 */
#include "CreateDialogs.h"

#include "../../Create/Look/CreateStyle.h"
#include "../../Create/Workspace/WorkspaceMessageBoxes.h"

namespace marivolute::createhost
{
void styleCreateAlertWindow (juce::AlertWindow& window, juce::LookAndFeel& lookAndFeel,
                             const juce::String& primaryButtonName, bool danger)
{
    window.setLookAndFeel (&lookAndFeel);
    window.setColour (juce::AlertWindow::backgroundColourId, CreateStyle::panelBase());
    window.setColour (juce::AlertWindow::textColourId, CreateStyle::textPrimary());
    window.setColour (juce::AlertWindow::outlineColourId, CreateStyle::accentStrong());

    // JUCE 7's alert window hands out no button by index: its buttons are
    // its text-button children.
    for (auto* child : window.getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);
        if (button == nullptr)
            continue;
        // The primary test comes first, so a primary button labelled "Cancel" gets the primary
        // colours. Buttons matching neither test keep the colours they have.
        if (button->getName() == primaryButtonName || button->getButtonText() == primaryButtonName)
        {
            button->setColour (juce::TextButton::buttonColourId,
                               danger ? CreateStyle::danger().withAlpha (0.78f) : CreateStyle::accent().withAlpha (0.68f));
            button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffffu));
        }
        else if (button->getButtonText() == "Cancel")
        {
            button->setColour (juce::TextButton::buttonColourId, CreateStyle::cardFillDark().withAlpha (0.78f));
            button->setColour (juce::TextButton::textColourOffId, CreateStyle::textPrimary().withAlpha (0.86f));
        }
    }
}

CreateDialogs::~CreateDialogs()
{
    dismissAll();
}

void CreateDialogs::show (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onAnswer,
                          juce::Component* centreOn)
{
    // A null window is dropped and onAnswer is not called.
    if (window == nullptr)
        return;

    const int id = nextId++;
    auto* w = window.get();
    // Filed before the modal state starts, so the id can be found whenever an answer arrives. w
    // stays valid because moving the unique_ptr does not move the window.
    open.push_back ({ id, std::move (window), std::move (onAnswer) });

    // Over the window Create is shown in, centred and no larger than it.
    if (centreOn != nullptr)
        w->setBounds (marivolute::create::getBoxBoundsOver (*centreOn, w->getWidth(), w->getHeight()));
    w->setVisible (true);
    // The callback may run after this object is gone, hence the weak reference, and after other
    // entries were erased, hence an id instead of a position. The final false stops JUCE from
    // deleting the window, which the list owns.
    w->enterModalState (true, juce::ModalCallbackFunction::create ([weak = juce::WeakReference<CreateDialogs> (this), id] (int r)
                                                                   {
                                                                       if (auto* self = weak.get())
                                                                           self->answer (id, r);
                                                                   }),
                        false);
}

bool CreateDialogs::answerNewest (int result)
{
    if (open.empty())
        return false;
    answer (open.back().id, result);
    return true;
}

void CreateDialogs::answer (int id, int result)
{
    // An id that is not found is normal: after answerNewest() the window's own modal callback
    // still arrives, and it must not answer a second time.
    const auto it = std::find_if (open.begin(), open.end(), [id] (const Open& o) { return o.id == id; });
    if (it == open.end())
        return;

    // Window and answer leave the list before either is used, because the answer may open another
    // dialog and change the vector under the iterator.
    auto window = std::move (it->window);
    auto onAnswer = std::move (it->onAnswer);
    open.erase (it);

    // Passing false counts a window that is modal but covered by a newer one. When the modal
    // callback led here, the modal state has already ended.
    if (window->isCurrentlyModal (false))
        window->exitModalState (result);
    window->setLookAndFeel (nullptr);
    window.reset();

    // Runs last, from a local copy, with no member touched afterwards.
    if (onAnswer)
        onAnswer (result);
}

void CreateDialogs::dismissAll()
{
    // Emptying the list first means the callbacks set off by exitModalState find no entry.
    auto closing = std::move (open);
    open.clear();
    for (auto& o : closing)
    {
        o.onAnswer = nullptr;
        if (o.window->isCurrentlyModal (false))
            o.window->exitModalState (0);
        o.window->setLookAndFeel (nullptr);
        o.window.reset();
    }
}
} // namespace marivolute::createhost
