#include "WorkspaceDialogs.h"
#include "SetupFlow.h"
#include "WorkspaceFileChooser.h"

namespace marivolute::create
{
namespace
{
using Icon = juce::MessageBoxIconType;
} // namespace

//==============================================================================
// Windows
std::unique_ptr<juce::AlertWindow> WorkspaceDialogs::makeDialog (WorkspaceContext& panel, const juce::String& title,
                                                                 const juce::String& message)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
    window->setLookAndFeel (&panel.surface.getLookAndFeel());
    return window;
}

void WorkspaceDialogs::openDialog (WorkspaceContext& panel, juce::AlertWindow& window, int width, int height,
                                   std::function<void (WorkspaceContext&, int)> answer)
{
    window.centreAroundComponent (&panel.surface, width, height);
    window.setVisible (true);
    WorkspaceDialogs::Panel weak (&panel);
    window.enterModalState (true, juce::ModalCallbackFunction::create ([weak, answer] (int result) {
                                if (auto* p = weak.getComponent())
                                    answer (*p, result);
                            }),
                            false);
}

void WorkspaceDialogs::dropWindow (std::unique_ptr<juce::AlertWindow>& slot)
{
    if (slot == nullptr)
        return;
    if (auto* box = slot->getComboBoxComponent ("destination"))
        box->setLookAndFeel (nullptr);
    slot->setLookAndFeel (nullptr);
    slot.reset();
}

//==============================================================================
// Chooser completions
void WorkspaceDialogs::onPanelImageChosen (WorkspaceContext& panel, AssetImportWorker& pictures, bool core2,
                                           const juce::File& file, bool fitToCanvas)
{
    if (file == juce::File())
        return returnToWalk (panel);
    if (pictures.isRunning())
        return;
    CreateSession::ArtImport import;
    if (const auto error = panel.session->beginBackpanelImport (core2, import); error.isNotEmpty())
        return panel.boxes.showMessageBox (Icon::WarningIcon, "Import Failed", error);
    import.fitToCanvas = fitToCanvas;

    // Read, checked and stored on the worker; the draft takes the panel
    // when the answer arrives, if it is still the draft it was chosen for.
    // The worker lives as long as the panel.
    Panel weak (&panel);
    auto* worker = &pictures;
    pictures.start ("Importing " + file.getFileName() + "...",
                    [weak, worker, file, import] (const AssetImportWorker::StillWanted& stillWanted) mutable -> std::function<void()> {
                        CreateSession::storeArtImport (import, file, stillWanted);
                        return [weak, worker, import, file] {
                            if (auto* p = weak.getComponent())
                                panelImageImported (*p, *worker, import, file);
                        };
                    });
}

void WorkspaceDialogs::panelImageImported (WorkspaceContext& panel, AssetImportWorker& pictures,
                                           const CreateSession::ArtImport& import, const juce::File& file)
{
    if (! panel.session->isArtImportCurrent (import))
        return;
    if (import.fitOffered && ! import.fitToCanvas)
        return offerPanelFit (panel, pictures, import, file);
    const auto error = panel.session->finishArtImport (import);
    if (error.isNotEmpty())
    {
        returnToWalk (panel);
        return panel.boxes.showMessageBox (Icon::WarningIcon, "Import Failed", error);
    }
    if (const auto* draft = panel.session->getActiveDraft())
    {
        const bool oneCore = isOneCoreDraft (*draft);
        panel.session->clearSelection();
        if (import.core2 || oneCore)
            panel.shell->setSetupStep (1);
        else
        {
            panel.view.setupSubStep = importCore2Art;
            panel.shell->auditionCoreOfSetupPage();
        }
    }
    panel.shell->refreshFromSession();
}

void WorkspaceDialogs::offerPanelFit (WorkspaceContext& panel, AssetImportWorker& pictures, const CreateSession::ArtImport& import,
                                      const juce::File& file)
{
    const auto size = [] (int w, int h) { return juce::String (w) + " x " + juce::String (h); };
    const auto message = file.getFileName() + " is " + size (import.pictureSize.x, import.pictureSize.y) + "; the panel is "
                         + size (import.canvasWidth, import.canvasHeight)
                         + ". Fit scales the picture to cover the panel and crops what lies outside it, as shown.";
    Panel weak (&panel);
    auto* worker = &pictures;
    const bool core2 = import.core2;
    panel.boxes.showConfirmation ("Fit Picture to Panel", message, "Fit",
                                  [weak, worker, core2, file]
                                  {
                                      if (auto* p = weak.getComponent())
                                          onPanelImageChosen (*p, *worker, core2, file, true);
                                  },
                                  Icon::QuestionIcon, import.fitPreview);
    // Cancel leaves the walk as it was; Fit takes the selection again.
    returnToWalk (panel);
}

void WorkspaceDialogs::returnToWalk (WorkspaceContext& panel)
{
    // The panel picked shows on the faceplate while the user chooses; with
    // nothing imported the walk comes back where it was.
    if (panel.session->getActiveDraft() != nullptr)
        panel.session->clearSelection();
}

} // namespace marivolute::create
