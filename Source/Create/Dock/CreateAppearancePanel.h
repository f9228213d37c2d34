#pragma once

#include "InspectorLayouts.h"

#include "Create/Model/CreateSession.h"
#include "Create/Model/CreateSelection.h"
#include "Create/Workspace/AssetImportWorker.h"
#include "UI/PreviewRepainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace marivolute::create
{
/** The dock's "Asset" inspector: previews the art of the selected faceplate
    element, lists the factory variants of its role, replaces the art by a
    PNG the user picks, resets the role to factory art, copies knob art to
    all four knobs, and for elements with light-off and light-on art
    switches which core's art is shown and edited. Every edit goes through
    the session.

    The PNG chooser is not modal: its answer is imported only while the
    element and the draft it was opened for are still the ones being
    edited. The picture is read, checked and stored on a worker, one import
    at a time; meanwhile the hint shows "Importing <file>..." and "Replace
    PNG" is disabled. Its answer is bound only while this panel exists and
    the draft is the one it was chosen for. Message thread only, but for
    the import's file work. */
class CreateAppearancePanel : public juce::Component
{
public:
    /** Shows a file chooser and later calls done with the chosen file, or
        with an empty file when cancelled. The default launches it
        asynchronously for one file to open. */
    using ChooserLauncher = std::function<void (juce::FileChooser&, std::function<void (const juce::File&)> done)>;

    /** The size rule the hint states for an asset role. */
    static juce::String requirementHintFor (const juce::String& role);
    /** The plate naming the factory variant, at the foot of the preview card. */
    static juce::Rectangle<int> namePlateArea (juce::Rectangle<int> card);

    explicit CreateAppearancePanel (CreateSession& session);
    ~CreateAppearancePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The dock hands over the selection after every session change. */
    void setTarget (const CreateSelectedTarget& target);
    /** Rewrites every control from the session; writes nothing back. */
    void refreshFromSession();

    /** Replaces how "Replace PNG" shows its chooser (tests answer it). */
    void setChooserLauncher (ChooserLauncher launcher);

    const CreateSelectedTarget& getTarget() const noexcept { return target; }
    juce::TextButton& getCore1Button() noexcept { return core1Button; }
    juce::TextButton& getCore2Button() noexcept { return core2Button; }
    juce::Label& getVisualStateLabel() noexcept { return visualStateLabel; }
    juce::ComboBox& getVariantBox() noexcept { return variantBox; }
    juce::TextButton& getReplaceButton() noexcept { return replaceButton; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }
    juce::TextButton& getApplyAllButton() noexcept { return applyAllButton; }
    juce::Label& getHintLabel() noexcept { return hintLabel; }
    /** The chooser of the last "Replace PNG", or null. */
    juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }
    /** True while a chosen picture is read or stored. */
    bool isImportRunning() const noexcept { return imports.isRunning(); }

private:
    /** What a chooser was opened for. */
    struct ImportTarget
    {
        juce::Uuid draftId;
        juce::String targetId, role;
        bool operator== (const ImportTarget& other) const
        {
            return draftId == other.draftId && targetId == other.targetId && role == other.role;
        }
    };

    ImportTarget currentImportTarget() const;
    void openChooser();
    void chooserFinished (const juce::File& file, const ImportTarget& launchedFor);
    void importFinished (const juce::File& file, const CreateSession::ArtImport& import);
    void paintRequirementsCard (juce::Graphics&, const inspectors::AppearanceLayout&) const;

    CreateSession& session;
    CreateSelectedTarget target;

    juce::Label titleLabel, assetLabel, visualStateLabel;
    juce::TextButton core1Button { "C1" }, core2Button { "C2" };
    juce::ComboBox variantBox;
    juce::TextButton replaceButton { "Replace PNG" }, resetButton { "Reset" }, applyAllButton { "Apply All" };
    juce::Label hintLabel;
    std::unique_ptr<juce::FileChooser> fileChooser;
    bool updating = false;

    ChooserLauncher launchChooser;
    // The preview's factory art arrives from a worker; it is painted then.
    marivolute::ui::PreviewRepainter previewRepainter { *this };
    // Last member: the first to go, so no answer can reach a half-destroyed panel.
    AssetImportWorker imports;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateAppearancePanel)
};
} // namespace marivolute::create
