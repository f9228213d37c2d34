/*
 * Runs the engine selector's box and its popup against a library of seven engines. buildEngineMenu
 * fills the box from the library, giving each engine its position plus one as item id; the popup
 * and its options are then made from the state of the box, and popupResultChosen turns an answer
 * back into a selection. The box therefore has to be built before the popup is read. The last
 * tests cover the colour words and the divider row, which need no library.
 */
#include "Editor/EngineSelectorMenu.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace es = engineselector;

namespace
{
/** A real engine library in a temporary folder: the five factory engines and
    two user engines, "Alpha" (position 5) and "Beta" (position 6). */
struct EngineSelectorTest : ::testing::Test
{
    // Members are built in this order and destroyed in reverse: the library takes its path from
    // folders, and combo holds a plain pointer to the library, so both must outlive what uses
    // them.
    testsupport::ScopedUserFolders folders;
    CustomEngineManager library { folders.root().getChildFile ("Engines").getFullPathName() };
    EngineSelectorComboBox combo;
    juce::Uuid alpha, beta;

    void SetUp() override
    {
        // The order of creation fixes the positions: Alpha comes first and gets 5, Beta gets 6.
        alpha = library.createEngine ("Alpha");
        beta = library.createEngine ("Beta");
        // A fatal failure in SetUp makes GoogleTest skip the test body, and it also stops here
        // before engines[5] is indexed.
        ASSERT_EQ (library.engines.size(), 7u);
        ASSERT_EQ (library.indexOfEngine (beta), 6);
        // A colour of its own lets the popup test tell that the row's colour came from this
        // engine.
        library.engines[5].visual.accent_colour = juce::Colour (0xff123456);
        combo.library = &library;
        combo.setSize (150, 20);
    }

    // The dividers are items with ids of their own, so they are listed here along with the engines
    // and Create.
    std::vector<int> comboIds() const
    {
        std::vector<int> ids;
        for (int i = 0; i < combo.getNumItems(); ++i)
            ids.push_back (combo.getItemId (i));
        return ids;
    }

    struct Row
    {
        int id;
        juce::String text;
        bool enabled, ticked, divider;
        juce::Colour colour;
    };

    // Builds a new popup from the present state of the box on each call and copies out the values,
    // as the menu and its items go away on return.
    std::vector<Row> popupRows() const
    {
        std::vector<Row> rows;
        auto menu = buildEngineSelectorPopupMenu (combo, &library);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // A divider is recognised by the type of its custom component, independently of its
            // id, so the tests can compare the two.
            rows.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked,
                              dynamic_cast<EngineSelectorComboBox::DividerMenuItem*> (item.customComponent.get()) != nullptr,
                              item.colour });
        }
        return rows;
    }
};
} // namespace

TEST_F (EngineSelectorTest, FactoryEnginesThenCreateBetweenDividersThenUserEngines)
{
    // Restoring id 0 matches no item. Positions 5 and 6 become ids 6 and 7, while the box's own
    // indices also count the dividers and Create, which puts Beta at index 9.
    buildEngineMenu (combo, &library, 0);
    EXPECT_EQ (comboIds(), (std::vector<int> { 1, 2, 3, 4, 5, es::factoryCustomDividerId, es::createItemId, es::customEngineDividerId, 6, 7 }));
    EXPECT_EQ (combo.getItemText (0), library.engines[0].name);
    EXPECT_EQ (combo.getItemText (6), "Create");
    EXPECT_EQ (combo.getItemText (9), "Beta");
    EXPECT_FALSE (combo.isItemEnabled (es::factoryCustomDividerId));
    EXPECT_FALSE (combo.isItemEnabled (es::customEngineDividerId));
    EXPECT_TRUE (combo.isItemEnabled (es::createItemId));
}

TEST_F (EngineSelectorTest, RebuildKeepsAListedSelectionElseTheFirstEngine)
{
    // 42 and 0 are not listed and fall back to id 1. Create is listed, but a rebuild does not
    // restore it, so the selection returns to an engine.
    const struct { int restore; int selected; } cases[] = { { 7, 7 }, { 3, 3 }, { 42, 1 }, { 0, 1 }, { es::createItemId, 1 } };
    for (const auto& c : cases)
    {
        buildEngineMenu (combo, &library, c.restore);
        EXPECT_EQ (combo.getSelectedId(), c.selected) << c.restore;
    }

    // The box still holds the items of the last loop pass, so a count of 0 shows that a null
    // library clears it.
    buildEngineMenu (combo, nullptr, 3);
    EXPECT_EQ (combo.getNumItems(), 0);
}

TEST_F (EngineSelectorTest, PopupColoursTicksAndDividers)
{
    buildEngineMenu (combo, &library, 7);
    // Rows follow the order of the box: five engines, divider, Create at 6, divider, then Alpha at
    // 8 and Beta at 9. Id 7 is Beta, the one ticked row.
    const auto rows = popupRows();
    ASSERT_EQ (rows.size(), 10u);

    for (const auto& row : rows)
    {
        const bool divider = row.id == es::factoryCustomDividerId || row.id == es::customEngineDividerId;
        EXPECT_EQ (row.divider, divider) << row.id;
        EXPECT_EQ (row.enabled, ! divider) << row.id;
        EXPECT_EQ (row.ticked, row.id == 7) << row.id;
    }

    EXPECT_EQ (rows[0].colour, library.engines[0].visual.accent_colour);
    EXPECT_EQ (rows[6].colour.getARGB(), 0xffc4a1dfu); // Create
    EXPECT_EQ (rows[8].colour, juce::Colour (0xff123456));

    const auto options = engineSelectorPopupOptions (combo);
    EXPECT_EQ (options.getInitiallySelectedItemId(), 7);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 7);
    EXPECT_EQ (options.getTargetComponent(), &combo);
}

TEST_F (EngineSelectorTest, AnEmptyLibraryListsOnlyCreateAndTheDividers)
{
    library.engines.clear();
    buildEngineMenu (combo, &library, 1);
    EXPECT_EQ (comboIds(), (std::vector<int> { es::factoryCustomDividerId, es::createItemId, es::customEngineDividerId }));
    // 0 is JUCE's id for no selection: with no engine listed there is no first one to fall back
    // on, and Create is not taken instead.
    EXPECT_EQ (combo.getSelectedId(), 0);
    EXPECT_EQ (popupRows().size(), 3u);
    EXPECT_EQ (engineSelectorPopupOptions (combo).getInitiallySelectedItemId(), 0);

    // Without a library the box is empty and the popup says so.
    buildEngineMenu (combo, nullptr, 1);
    const auto rows = popupRows();
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].id, 1);
    EXPECT_EQ (rows[0].text, "No engines");
    EXPECT_FALSE (rows[0].enabled);
}

TEST_F (EngineSelectorTest, PopupSizeFollowsTheBoxWithMinimums)
{
    // The width is that of the box but at least 172. A box 30 high gives rows of 32, while heights
    // 20 and 0 both end at the minimum of 24.
    const struct { int w, h, minWidth, rowHeight; } cases[] = { { 150, 20, 172, 24 }, { 200, 30, 200, 32 }, { 0, 0, 172, 24 } };
    for (const auto& c : cases)
    {
        combo.setSize (c.w, c.h);
        const auto options = engineSelectorPopupOptions (combo);
        EXPECT_EQ (options.getMinimumWidth(), c.minWidth) << c.w;
        EXPECT_EQ (options.getStandardItemHeight(), c.rowHeight) << c.w;
        EXPECT_EQ (options.getMaximumNumColumns(), 1);
    }
}

TEST_F (EngineSelectorTest, APopupAnswerSelectsOnlyEnabledRows)
{
    buildEngineMenu (combo, &library, 2);
    // The cases share one box, so their order matters: the refused answers come first and must
    // leave id 2 selected. 0 is what JUCE returns when a popup is dismissed, and 999 is not
    // listed. Create is an enabled row and so can be selected this way.
    const struct { int result; int selected; } cases[] = {
        { 0, 2 }, { es::factoryCustomDividerId, 2 }, { es::customEngineDividerId, 2 }, { 999, 2 }, { 6, 6 }, { es::createItemId, es::createItemId },
    };
    for (const auto& c : cases)
    {
        combo.popupResultChosen (c.result);
        EXPECT_EQ (combo.getSelectedId(), c.selected) << c.result;
    }
}

TEST_F (EngineSelectorTest, EngineIdsForTheSelector)
{
    // Looks up where the factory engine now stands and adds one: Red is factory index 2, so it
    // gives 3 in the usual order and 1 after the swap.
    EXPECT_EQ (factoryEngineSelectorId (&library, 2), 3);
    std::swap (library.engines[0], library.engines[2]); // Red now listed first
    EXPECT_EQ (factoryEngineSelectorId (&library, 2), 1);
    EXPECT_EQ (factoryEngineSelectorId (nullptr, 4), 5);
    // Only Alpha and Beta are left, at positions 0 and 1. Factory index 3 is not found and gives 3
    // + 1 = 4, while Beta gives 2.
    library.engines.erase (library.engines.begin(), library.engines.begin() + 5);
    EXPECT_EQ (factoryEngineSelectorId (&library, 3), 4); // no factory entry: the index itself

    EXPECT_EQ (customEngineSelectorId (&library, beta), 2);
    // A new juce::Uuid is random and matches no engine. For user engines there is no index to fall
    // back on, so a failed search gives 0, no selection.
    EXPECT_EQ (customEngineSelectorId (&library, juce::Uuid()), 0);
    EXPECT_EQ (customEngineSelectorId (&library, juce::Uuid::null()), 0);
    EXPECT_EQ (customEngineSelectorId (nullptr, alpha), 0);
}

TEST (EngineSelector, ColourWordsAndTheirColours)
{
    // Case and surrounding spaces do not matter, but the whole word must match: "greenish" is not
    // green. Black is shown in opaque white, and a word that is no engine colour gets a
    // translucent white and index -1.
    const struct { const char* key; int index; juce::uint32 colour; } cases[] = {
        { "green", 0, 0xff80ef80 }, { " Blue ", 1, 0xff7fb8ff }, { "RED", 2, 0xffff8d8b }, { "purple", 3, 0xffb88dd8 },
        { "black", 4, 0xffffffff }, { "white", -1, 0xdbffffff }, { "", -1, 0xdbffffff }, { "greenish", -1, 0xdbffffff },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (engineIndexFromKey (c.key), c.index) << c.key;
        // With a null library the colour can come only from the text, whatever the id.
        EXPECT_EQ (engineSelectorItemColour (500, c.key, nullptr).getARGB(), c.colour) << c.key;
    }
}

TEST (EngineSelector, DividerRowIsAThinLineAcrossItsMiddle)
{
    EngineSelectorComboBox::DividerMenuItem divider;
    int w = 0, h = 0;
    divider.getIdealSize (w, h);
    EXPECT_EQ (w, 172);
    EXPECT_EQ (h, 7);
    // In JUCE this keeps a click on the row from choosing it and closing the menu.
    EXPECT_FALSE (divider.isTriggeredAutomatically());

    divider.setSize (w, h);
    // The image starts out cleared, so alpha 0 above and below the line means that nothing was
    // painted there. Of 7 pixel rows, number 3 is the middle one.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    divider.paint (g);
    EXPECT_EQ (image.getPixelAt (86, 3).getAlpha(), 0x21);
    EXPECT_EQ (image.getPixelAt (86, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (86, 4).getAlpha(), 0);
}
