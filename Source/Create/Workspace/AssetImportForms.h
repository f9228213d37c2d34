#pragma once

#include "Engines/EngineAssetRef.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** The forms inside the workspace's asset dialogs: where an imported image
    belongs and how its pixels are laid out, the live grid over a chosen
    sprite sheet, and the palette of the import and asset-action windows. */
namespace marivolute::create
{
/** A destination of an import or a move: group table index and role. */
struct AssetRoleChoice
{
    int category = 0;
    juce::String role;
};

/** Every role of every group, groups in display order, roles in table
    order; names reads group title + " / " + the role's display name. */
void buildAssetRoleChoices (juce::StringArray& names, std::vector<AssetRoleChoice>& choices);

/** The index of the first choice of that role, else 0. */
int findAssetRoleChoice (const std::vector<AssetRoleChoice>& choices, const juce::String& role);

/** The record a role suggests: its sheet layout and frame grid. */
marivolute::EngineAssetRef makeDefaultImportRef (const juce::String& role);

/** The layouts of the import form's asset types, item id - 1 each. */
extern const char* const assetImportTypeTexts[4];
extern const char* const assetImportTypeLayouts[4];

/** The role and asset type form of the "Import Asset" dialog. */
class AssetImportForm : public juce::Component
{
public:
    AssetImportForm (const juce::StringArray& names, std::vector<AssetRoleChoice> choices, int initialIndex);
    ~AssetImportForm() override;

    void resized() override;

    /** The record the form describes. */
    marivolute::EngineAssetRef makeAssetRef() const;
    /** Picks the type that suits the selected role. */
    void roleChanged();

    juce::ComboBox& getRoleBox() noexcept { return roleBox; }
    juce::ComboBox& getTypeBox() noexcept { return typeBox; }
    juce::Label& getRoleLabel() noexcept { return roleLabel; }
    juce::Label& getTypeLabel() noexcept { return typeLabel; }

private:
    std::vector<AssetRoleChoice> choices;
    juce::Label roleLabel { {}, "Role:" };
    juce::ComboBox roleBox;
    juce::Label typeLabel { {}, "Asset type:" };
    juce::ComboBox typeBox;
};

/** What a frame grid needs of a picture, in 64 bits: five-digit fields
    multiply far past an int. */
struct SheetGridFit
{
    juce::int64 neededWidth = 0;
    juce::int64 neededHeight = 0;
    juce::int64 frames = 0;
    bool fits = false;
};
SheetGridFit measureSheetGrid (const marivolute::EngineAssetRef& grid, int imageWidth, int imageHeight);

/** The "Spritesheet Grid" form: the chosen picture under a live grid of
    frames, and six numeric fields for the grid. */
class AssetSheetGridPreviewForm : public juce::Component
{
public:
    enum Field { columnsField, rowsField, frameWidthField, frameHeightField, paddingField, marginField, fieldCount };

    AssetSheetGridPreviewForm (juce::Image image, marivolute::EngineAssetRef ref);
    ~AssetSheetGridPreviewForm() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The record with the fields' grid and the picture's size. */
    marivolute::EngineAssetRef readGrid() const;
    void updateSummary();

    juce::TextEditor& getEditor (int field) noexcept { return editors[field]; }
    juce::Label& getFieldLabel (int field) noexcept { return labels[field]; }
    juce::Label& getSummaryLabel() noexcept { return summaryLabel; }
    juce::Rectangle<int> getPreviewArea() const noexcept { return previewArea; }
    /** The frame rectangles the last paint outlined. */
    juce::int64 getLastPaintedCellCount() const noexcept { return lastPaintedCells; }

private:
    juce::Image image;
    marivolute::EngineAssetRef ref;
    juce::Rectangle<int> previewArea;
    juce::Label summaryLabel;
    juce::Label labels[fieldCount];
    juce::TextEditor editors[fieldCount];
    juce::int64 lastPaintedCells = 0;
};

/** Palette of the import and grid windows: the window, "Choose Image" and
    "Import" in the success colour, "Cancel" muted. */
void styleAssetImportDialog (juce::AlertWindow& window);

/** Palette of the move, rename and delete windows and of their combo box
    "destination" and text editor "name"; "Delete" in the danger colour. */
void styleAssetActionDialog (juce::AlertWindow& window);
} // namespace marivolute::create
