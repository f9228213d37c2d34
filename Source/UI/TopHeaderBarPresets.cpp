// The header's preset controls: the preset list and its sync with the
// manager, loading, the save / overwrite / factory-name / delete dialogs and
// the hosted engine selector's menu.

#include "TopHeaderBar.h"

#include "BrandedDialogLookAndFeel.h"
#include "HeaderEngineMenu.h"
#include "HeaderLookAndFeel.h"
#include "Processor/PluginProcessor.h"

namespace marivolute::ui
{
namespace
{
/** Owns a header dialog while it is shown. On any result it reads the
    "name" field (empty when the dialog has none), drops the shared
    look-and-feel, deletes the window and only then hands the result on, so
    the action may open the next dialog. A dialog still open when JUCE shuts
    down is cleaned up the same way, without the action. */
class HeaderDialogCallback : public juce::ModalComponentManager::Callback
{
public:
    using Action = std::function<void (int result, const juce::String& nameField)>;

    HeaderDialogCallback (std::unique_ptr<juce::AlertWindow> w, Action a) : window (std::move (w)), action (std::move (a)) {}
    ~HeaderDialogCallback() override { dropWindow(); }

    void modalStateFinished (int result) override
    {
        const auto name = window != nullptr && window->getTextEditor ("name") != nullptr
                              ? window->getTextEditorContents ("name")
                              : juce::String();
        dropWindow();
        if (action)
            action (result, name);
    }

private:
    void dropWindow()
    {
        if (window == nullptr)
            return;
        window->setLookAndFeel (nullptr);
        window.reset();
    }

    std::unique_ptr<juce::AlertWindow> window;
    Action action;
};

/** A dialog of the header, centred over the window the header sits in (the
    plug-in's editor), not over the middle of the screen. */
std::unique_ptr<juce::AlertWindow> makeHeaderAlert (juce::Component& header, const juce::String& title,
                                                    const juce::String& message, juce::MessageBoxIconType icon)
{
    auto alert = std::make_unique<juce::AlertWindow> (title, message, icon, header.getTopLevelComponent());
    alert->setLookAndFeel (&getHeaderLookAndFeel());
    return alert;
}

/** The dialog's buttons: the first takes Return, "Cancel" takes Escape. */
void addConfirmButtons (juce::AlertWindow& alert, const juce::String& primary)
{
    alert.addButton (primary, 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

void showHeaderDialog (std::unique_ptr<juce::AlertWindow> alert, HeaderDialogCallback::Action action)
{
    auto* window = alert.get();
    window->enterModalState (true, new HeaderDialogCallback (std::move (alert), std::move (action)), false);
}

juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

const char* const blankNameMessage = "A preset needs a name. Type one, then press Save.";
} // namespace

//==============================================================================
void TopHeaderBar::currentPresetChanged (const juce::String&) { syncPresetSelection(); }

void TopHeaderBar::presetListChanged()
{
    rebuildPresetList();
    if (engineSelector != nullptr)
        refreshEngineMenu (processor.getCustomEngineManager());
}

void TopHeaderBar::engineLibraryChanged() { refreshEngineMenu (processor.getCustomEngineManager()); }

void TopHeaderBar::refreshEngineMenu (CustomEngineManager* library)
{
    if (engineSelector != nullptr)
        populateEngineMenu (*engineSelector, library, engineSelector->getSelectedId());
}

void TopHeaderBar::rebuildPresetList()
{
    const auto names = presetManager.getAllPresetNames();
    const int userCount = presetManager.getUserPresetNames().size();
    suppressPresetChange = true;
    presetBox.clear (juce::dontSendNotification);
    for (int i = 0; i < names.size(); ++i)
    {
        if (i == names.size() - userCount && i > 0)
            presetBox.addSeparator(); // the factory bank above, the user's presets below
        // The box reports only a choice that differs from its own; the
        // item's action, run once the menu closes and before the box's
        // change arrives, catches the preset in use chosen again: it reloads.
        juce::Component::SafePointer<TopHeaderBar> self (this);
        presetBox.getRootMenu()->addItem (juce::PopupMenu::Item (names[i]).setID (i + 1).setAction ([self, i]
        {
            if (self != nullptr && self->presetManager.currentIndex == i)
                self->onPresetChosenAgain (i);
        }));
    }
    if (presetActionsInMenu)
    {
        presetBox.addSeparator();
        presetBox.addItem (juce::String::fromUTF8 ("Save Preset\xe2\x80\xa6"), savePresetItemId);
        presetBox.addItem (juce::String::fromUTF8 ("Delete Preset\xe2\x80\xa6"), deletePresetItemId);
    }
    suppressPresetChange = false;
    syncPresetSelection();
}

void TopHeaderBar::markPresetsThatCannotLoad()
{
    // Damaged files stay listed, so that a preset never vanishes without a
    // word, but they cannot be picked and their line says why.
    const auto& userNames = presetManager.getUserPresetNames();
    const int firstId = presetManager.getAllPresetNames().size() - userNames.size() + 1;
    for (int i = 0; i < userNames.size(); ++i)
    {
        const int id = firstId + i;
        if (presetBox.indexOfItemId (id) < 0)
            continue;
        const auto problem = presetManager.getUserPresetProblem (i);
        presetBox.changeItemText (id, problem.isEmpty() ? userNames[i]
                                                        : userNames[i] + juce::String::fromUTF8 (" \xe2\x80\x94 cannot load: ")
                                                              + problem);
        presetBox.setItemEnabled (id, problem.isEmpty());
    }
}

void TopHeaderBar::setPresetActionsInMenu (bool inMenu)
{
    if (inMenu == presetActionsInMenu)
        return;
    presetActionsInMenu = inMenu;
    rebuildPresetList();
}

void TopHeaderBar::showPresetModified (bool modified)
{
    if (modified == presetModifiedShown)
        return;
    presetModifiedShown = modified;
    // The name makes room for the mark painted before the chevron.
    presetBox.getProperties().set ("headerTextRightPad", modified ? 32 : 20);
    presetBox.resized();
    presetBox.setTooltip (modified ? "Changed since this preset was chosen" : juce::String());
    repaint (presetBox.getBounds());
}

void TopHeaderBar::syncPresetSelection()
{
    const auto names = presetManager.getAllPresetNames();
    const int index = presetManager.currentIndex;
    const bool wasSuppressed = suppressPresetChange;
    suppressPresetChange = true;

    if (index < 0 || names.isEmpty())
        presetBox.setSelectedId (0, juce::dontSendNotification);
    else
        presetBox.setSelectedId (juce::jlimit (1, names.size(), index + 1), juce::dontSendNotification);

    const bool deletable = index >= 0 && presetManager.isUserPreset (index);
    if (deletable != deletePresetButton.isEnabled())
    {
        deletePresetButton.setEnabled (deletable);
        repaint (0, 0, faceplateWidth(), headerHeight);
    }
    if (presetActionsInMenu)
        presetBox.setItemEnabled (deletePresetItemId, deletable);
    suppressPresetChange = wasSuppressed;
    showPresetModified (presetManager.isCurrentPresetModified());
}

void TopHeaderBar::onPresetBoxChanged()
{
    if (suppressPresetChange)
        return;
    const int id = presetBox.getSelectedId();
    if (id <= 0)
        return;
    if (id == savePresetItemId || id == deletePresetItemId)
    {
        syncPresetSelection(); // the box goes back to the preset in use
        if (id == savePresetItemId)
            showSavePresetDialog();
        else
            showDeletePresetDialog();
        return;
    }
    if (! presetManager.loadPreset (id - 1))
    {
        syncPresetSelection();
        showPresetFailure ("Preset Not Loaded");
    }
}

void TopHeaderBar::onPresetChosenAgain (int index)
{
    // A tweak is reverted by choosing the preset again.
    if (! presetManager.loadPreset (index))
    {
        syncPresetSelection();
        showPresetFailure ("Preset Not Loaded");
    }
}

//==============================================================================
/** The save dialog, kept until a save succeeds or the user cancels: a
    refusal shows its reason over it and hands it back with the name as
    typed. It is closed where it ends, inside a dialog's answer, never by
    JUCE's clean-up of a finished modal state (a dialog still open when JUCE
    shuts down goes with its last holder). */
struct TopHeaderBar::KeptSaveDialog
{
    explicit KeptSaveDialog (std::unique_ptr<juce::AlertWindow> w) : window (std::move (w)) {}
    ~KeptSaveDialog() { close(); }
    void close()
    {
        if (window == nullptr)
            return;
        window->setLookAndFeel (nullptr);
        window.reset();
    }
    std::unique_ptr<juce::AlertWindow> window;
};

void TopHeaderBar::showSavePresetDialog()
{
    auto alert = makeHeaderAlert (*this, "Save Preset", "Enter a name for the preset:", juce::MessageBoxIconType::NoIcon);
    alert->addTextEditor ("name", presetManager.getCurrentPresetName(), "Preset name:", false);
    addConfirmButtons (*alert, "Save");
    askPresetName (std::make_shared<KeptSaveDialog> (std::move (alert)));
}

void TopHeaderBar::askPresetName (std::shared_ptr<KeptSaveDialog> dialog)
{
    auto* window = dialog->window.get();
    juce::Component::SafePointer<TopHeaderBar> self (this);
    window->setVisible (true);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([self, dialog] (int result)
    {
        if (result != 1 || self == nullptr)
        {
            dialog->close();
            return;
        }
        self->savePresetNamed (dialog->window->getTextEditorContents ("name").trim(), dialog);
    }), false);
    if (auto* field = window->getTextEditor ("name"))
        field->grabKeyboardFocus();
}

void TopHeaderBar::refusePresetName (const juce::String& title, const juce::String& message,
                                     std::shared_ptr<KeptSaveDialog> dialog)
{
    juce::Component::SafePointer<TopHeaderBar> self (this);
    showBrandedMessageBox (this, juce::MessageBoxIconType::WarningIcon, title, message, [self, dialog]
    {
        if (self != nullptr)
            self->askPresetName (dialog);
        else
            dialog->close();
    });
}

void TopHeaderBar::savePresetNamed (const juce::String& name, std::shared_ptr<KeptSaveDialog> dialog)
{
    if (name.isEmpty())
    {
        refusePresetName ("Preset Not Saved", blankNameMessage, dialog);
        return;
    }

    juce::Component::SafePointer<TopHeaderBar> self (this);
    if (presetManager.isFactoryPresetName (name))
    {
        auto alert = makeHeaderAlert (*this, "Factory Preset Name Reserved",
                                      quoted (name) + " is a factory preset name.\n\n"
                                          "Choose a new name for your user preset instead of overwriting the factory bank.",
                                      juce::MessageBoxIconType::WarningIcon);
        alert->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        showHeaderDialog (std::move (alert), [self, dialog] (int, const juce::String&)
        {
            if (self != nullptr)
                self->askPresetName (dialog);
            else
                dialog->close();
        });
        return;
    }

    if (presetManager.userPresetExists (name))
    {
        auto alert = makeHeaderAlert (*this, "Overwrite User Preset", "Overwrite your existing preset " + quoted (name) + "?",
                                      juce::MessageBoxIconType::WarningIcon);
        addConfirmButtons (*alert, "Overwrite");
        showHeaderDialog (std::move (alert), [self, name, dialog] (int result, const juce::String&)
        {
            if (self == nullptr)
                dialog->close();
            else if (result == 1)
                self->saveAndReport (name, dialog);
            else
                self->askPresetName (dialog); // another name, perhaps
        });
        return;
    }

    saveAndReport (name, dialog);
}

void TopHeaderBar::saveAndReport (const juce::String& name, std::shared_ptr<KeptSaveDialog> dialog)
{
    if (presetManager.saveUserPreset (name))
        dialog->close();
    else
        refusePresetName ("Preset Not Saved", presetManager.lastError, dialog);
}

void TopHeaderBar::showDeletePresetDialog()
{
    const int index = presetManager.currentIndex;
    if (! presetManager.isUserPreset (index))
        return;

    // The dialog keeps the name it shows, not the index: a rescan while it is
    // open (a preset saved elsewhere, a program change from the host) may
    // move the preset, and the confirmation must never delete another one.
    const auto name = presetManager.getCurrentPresetName();
    auto alert = makeHeaderAlert (*this, "Delete Preset", "Delete " + quoted (name) + "?\nThis cannot be undone.",
                                  juce::MessageBoxIconType::WarningIcon);
    addConfirmButtons (*alert, "Delete");

    juce::Component::SafePointer<TopHeaderBar> self (this);
    showHeaderDialog (std::move (alert),
                      [self, name] (int result, const juce::String&)
                      {
                          if (result == 1 && self != nullptr)
                              self->deleteUserPresetNamed (name);
                      });
}

void TopHeaderBar::deleteUserPresetNamed (const juce::String& name)
{
    const auto names = presetManager.getAllPresetNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == name && presetManager.isUserPreset (i))
        {
            presetManager.deleteUserPreset (i);
            return;
        }
}

void TopHeaderBar::showPresetFailure (const juce::String& title)
{
    showBrandedMessageBox (this, juce::MessageBoxIconType::WarningIcon, title, presetManager.lastError);
}
} // namespace marivolute::ui
