/*
 * Fills a combo box from an engine library and compares the complete menu, item by item, with a
 * list built from the same library. An item's id is its engine's list position plus one, so ids
 * shift with the list and hidden engines leave gaps. The helpers create a throwaway library on
 * disk, read a box back as plain values and build the expected rows. The last test goes through
 * the real header instead, where saving a preset triggers the rebuild.
 */
#include "Engines/CustomEngineManager.h"
#include "TopHeaderBarFixture.h"
#include "UI/HeaderEngineMenu.h"

#include <functional>

using namespace headertest;

namespace
{
/** (id, text, enabled) of every item in menu order. */
struct Item
{
    int id;
    juce::String text;
    bool enabled;
    // Lets EXPECT_EQ compare whole vectors, so one check covers order, ids, texts and enabled
    // state.
    bool operator== (const Item& o) const { return id == o.id && text == o.text && enabled == o.enabled; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Item;
// without it a failed comparison prints raw bytes.
void PrintTo (const Item& item, std::ostream* out)
{
    *out << "{" << item.id << ", " << item.text << (item.enabled ? "" : ", disabled") << "}";
}

// Reads the root menu because the box's own accessors give only text and id for an index, not a
// dividing row's disabled state.
std::vector<Item> itemsOf (juce::ComboBox& box)
{
    std::vector<Item> items;
    auto* menu = box.getRootMenu();
    for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled });
    return items;
}

/** A library in its own temporary Engines folder with user engines of these names. */
struct SmallLibrary
{
    // Only reserves a unique path; the constructor turns it into a folder.
    juce::TemporaryFile folderName;
    std::unique_ptr<CustomEngineManager> library;

    explicit SmallLibrary (std::initializer_list<const char*> userNames)
    {
        const auto folder = folderName.getFile();
        folder.createDirectory();
        library = std::make_unique<CustomEngineManager> (folder.getFullPathName());
        // Each engine is appended behind the five factory ones, so the first name given here gets
        // position 5 and menu id 6.
        for (auto* name : userNames)
            library->createEngine (name);
    }
    // Runs before the members are destroyed, so the folder goes while the library object still
    // exists. The recursive delete is needed because TemporaryFile cannot remove a folder that
    // still has content.
    ~SmallLibrary() { folderName.getFile().deleteRecursively(); }
};

// Needs a library with at least five engines. Ids start at 1 because a ComboBox uses 0 for
// "nothing selected".
std::vector<Item> factoryItems (const CustomEngineManager& library)
{
    std::vector<Item> items;
    for (size_t i = 0; i < 5; ++i)
        items.push_back ({ (int) i + 1, library.engines[i].name, true });
    return items;
}

std::vector<Item> dividersAndCreate()
{
    return { { 900002, "factory-custom-divider", false },
             { 900001, "Create", true },
             { 900003, "custom-engine-divider", false } };
}
} // namespace

TEST (HeaderEngineMenu, FactoryEnginesThenDividersAndCreateThenUserEnginesWithIdsFromLibraryPositions)
{
    SmallLibrary lib ({ "Glass", " test ", "tests", "WHITE", "Whitewash", "" });
    // Five factory engines plus the six created above; the expected ids below depend on this
    // count.
    ASSERT_EQ (lib.library->engines.size(), 11u);
    juce::ComboBox box;
    populateEngineMenu (box, lib.library.get(), 0);

    auto expected = factoryItems (*lib.library);
    for (const auto& item : dividersAndCreate())
        expected.push_back (item);
    // " test " (id 7) and "WHITE" (id 9) are left out and leave gaps; an empty
    // name becomes "New Engine" in the library.
    expected.push_back ({ 6, "Glass", true });
    // "tests" is the third name given, so its position is 5 + 2 = 7 and its id 8: only the exact
    // word is hidden, not names that contain it.
    expected.push_back ({ 8, "tests", true });
    expected.push_back ({ 10, "Whitewash", true });
    expected.push_back ({ 11, "New Engine", true });
    EXPECT_EQ (itemsOf (box), expected);
    EXPECT_EQ (box.getSelectedId(), 1) << "nothing requested: the first engine";
}

TEST (HeaderEngineMenu, SelectionKeepsARequestedEngineAndNeverADividerOrCreate)
{
    SmallLibrary lib ({ "Glass", "test" });
    // With two user engines the valid ids are 1 to 6; id 7 belongs to the hidden engine. Every
    // request that cannot be selected falls back to id 1.
    const struct { int requested; int selected; } cases[] = {
        { 6, 6 },      // a user engine
        { 3, 3 },      // a factory engine
        { 7, 1 },      // the left-out "test"
        { 900001, 1 }, // Create
        { 900002, 1 },
        { 900003, 1 },
        { 42, 1 },     // no such engine
    };
    for (const auto& c : cases)
    {
        // A new box for each case, so no earlier selection can pass for the requested one.
        juce::ComboBox box;
        int changes = 0;
        box.onChange = [&] { ++changes; };
        populateEngineMenu (box, lib.library.get(), c.requested);
        EXPECT_EQ (box.getSelectedId(), c.selected) << c.requested;
        EXPECT_EQ (changes, 0) << "never notifies";
    }
}

TEST (HeaderEngineMenu, NullLibraryLeavesTheBoxEmptyAndAnEmptyListSelectsNothing)
{
    juce::ComboBox box;
    // The old item has the same id as the request below, so a box that was not cleared would show
    // up as a kept selection.
    box.addItem ("stale", 3);
    box.setSelectedId (3);
    populateEngineMenu (box, nullptr, 3);
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (box.getSelectedId(), 0);

    // A library whose list holds no engine at all: the dividers and Create only.
    SmallLibrary lib ({});
    // A new library already holds the factory engines, so the list is emptied by hand.
    lib.library->engines.clear();
    // Create is present and enabled here, yet requesting it must still leave the selection at 0.
    populateEngineMenu (box, lib.library.get(), 900001);
    EXPECT_EQ (itemsOf (box), dividersAndCreate());
    EXPECT_EQ (box.getSelectedId(), 0);
}

TEST (HeaderEngineMenu, ARefillFollowsEveryChangeOfTheLibraryAndOfTheBox)
{
    SmallLibrary lib ({ "Glass", "Amber" });
    juce::ComboBox box;
    populateEngineMenu (box, lib.library.get(), 7);
    // Rebuilds the expectation from the library as it is at the time of the call, so it follows
    // every change made by the cases.
    const auto expectedNow = [&lib]
    {
        auto expected = factoryItems (*lib.library);
        for (const auto& item : dividersAndCreate())
            expected.push_back (item);
        // Compares with the one hidden name that these cases use.
        for (size_t i = 5; i < lib.library->engines.size(); ++i)
            if (lib.library->engines[i].name != "test")
                expected.push_back ({ (int) i + 1, lib.library->engines[i].name, true });
        return expected;
    };

    const struct
    {
        const char* what;
        std::function<void()> change;
        // The cases run in order on one library and one box, each building on the last. "Glass"
        // and "Amber" start as ids 6 and 7; "Cobalt" becomes id 8, and once it is popped a request
        // for 8 falls back to 1.
        int requested, selected;
    } cases[] = {
        { "nothing changed", [] {}, 7, 7 },
        { "an engine renamed", [&] { lib.library->engines[5].name = "Glass 2"; }, 6, 6 },
        { "an engine renamed to a hidden name", [&] { lib.library->engines[6].name = "test"; }, 7, 1 },
        { "an engine added", [&] { lib.library->createEngine ("Cobalt"); }, 8, 8 },
        { "an engine removed", [&] { lib.library->engines.pop_back(); }, 8, 1 },
        { "the box emptied by someone else", [&] { box.clear (juce::dontSendNotification); }, 6, 6 },
    };
    for (const auto& c : cases)
    {
        c.change();
        populateEngineMenu (box, lib.library.get(), c.requested);
        EXPECT_EQ (itemsOf (box), expectedNow()) << c.what;
        EXPECT_EQ (box.getSelectedId(), c.selected) << c.what;
    }

    populateEngineMenu (box, nullptr, 6);
    EXPECT_EQ (box.getNumItems(), 0);
    // The library has not changed since the last fill, but the box was emptied in between, so an
    // unchanged list alone must not prevent a refill.
    populateEngineMenu (box, lib.library.get(), 6);
    EXPECT_EQ (itemsOf (box), expectedNow()) << "filled again after a null library";
}

TEST_F (HeaderTest, EngineMenuFollowsThePresetListAndKeepsTheSelectorChoice)
{
    // Without a selector a refresh does nothing and nothing breaks.
    header->refreshEngineMenu (processor->getCustomEngineManager());

    header->attachEngineSelector (&selector);
    auto* library = processor->getCustomEngineManager();
    ASSERT_NE (library, nullptr);
    header->refreshEngineMenu (library);
    // The three extra rows are two dividers and Create; the sum holds while no engine has a hidden
    // name.
    EXPECT_EQ (selector.getNumItems(), (int) library->engines.size() + 3);
    selector.setSelectedId (4, juce::dontSendNotification);

    // A user engine appears in the library; a preset save makes the header
    // rebuild both the preset list and the engine menu.
    ASSERT_FALSE (library->createEngine ("Later").isNull());
    ASSERT_TRUE (presets->saveUserPreset ("Trigger"));
    // No refresh is called here, so the new last row can only come from the preset save.
    EXPECT_EQ (selector.getItemText (selector.getNumItems() - 1), juce::String ("Later"));
    EXPECT_EQ (selector.getSelectedId(), 4);

    // Showing Create before a refresh gives the first factory engine after it.
    selector.setSelectedId (900001, juce::dontSendNotification);
    header->refreshEngineMenu (library);
    EXPECT_EQ (selector.getSelectedId(), 1);
}
