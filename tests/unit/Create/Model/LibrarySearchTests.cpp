/*
 * Checks the library search from its name ordering up to the finished hit list. compareNatural
 * decides how two names rank, and findInLibrary matches the query's words against engines, factory
 * cores, user cores and pictures, ranks the hits by that order across kinds, and cuts the list to
 * a limit. Factory cores are not passed in, so they can turn up in results beside the test's own
 * items.
 */
#include "Create/Model/LibrarySearch.h"

#include <gtest/gtest.h>
#include <algorithm>

using marivolute::create::compareNatural;
using marivolute::create::findInLibrary;
using marivolute::create::LibraryHit;
using marivolute::create::NameQuery;

TEST (LibrarySearch, NamesCompareInNaturalOrder)
{
    const struct
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        { "Core 2", "Core 10", -1 },   { "Core 10", "Core 100", -1 }, { "Core 9", "Core 10", -1 },
        { "core 2", "Core 10", -1 },   { "Engine 0999", "Engine 1000", -1 },
        { "Core 007", "Core 7", -1 },  // same value: the plain text decides, so the order is total
        { "Core", "Core 1", -1 },      { "", "a", -1 },               { "Alpha", "beta", -1 },
        { "Tape 2 warm", "Tape 2 cold", 1 }, { "Same", "Same", 0 },
    };
    for (const auto& c : cases)
    {
        // Compared both ways round, because std::sort needs an order that reverses cleanly. Only
        // the sign counts, not the size of the result.
        const int ab = compareNatural (c.a, c.b), ba = compareNatural (c.b, c.a);
        EXPECT_EQ ((ab > 0) - (ab < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ ((ba > 0) - (ba < 0), -c.sign) << c.b << " / " << c.a;
    }

    // A list sorts as a musician counts.
    std::vector<juce::String> names;
    // Plain text order would put Core 10 and Core 100 ahead of Core 2.
    for (int i : { 100, 10, 1, 0, 11, 2, 20 })
        names.push_back ("Core " + juce::String (i));
    std::sort (names.begin(), names.end(), marivolute::create::naturalLess);
    EXPECT_EQ (juce::StringArray (names.data(), (int) names.size()).joinIntoString (","),
               "Core 0,Core 1,Core 2,Core 10,Core 11,Core 20,Core 100");
}

TEST (LibrarySearch, AQueryFindsEveryKindByEveryWordOfItsName)
{
    std::vector<CreateEngineListItem> engines (3);
    engines[0].name = "Engine 12";
    engines[1].name = "Wide Tape";
    engines[2].name = "Engine 2";
    std::vector<UserCoreEntry> cores (2);
    cores[0].name = "My Tape Core 10";
    cores[1].name = "Other";
    std::vector<CreateAssetListItem> pictures (2);
    pictures[0].asset.name = "Tape knob";
    pictures[1].roleLabel = "Rate knob"; // no name of its own: found by its role's

    EXPECT_TRUE (findInLibrary (NameQuery ("   "), engines, cores, pictures, 100).empty()) << "no words find nothing";
    EXPECT_TRUE (findInLibrary (NameQuery ("zzz"), engines, cores, pictures, 100).empty());

    const auto engineHits = findInLibrary (NameQuery ("engine"), engines, cores, pictures, 100);
    ASSERT_EQ (engineHits.size(), 2u);
    EXPECT_EQ (engineHits[0].name, "Engine 2") << "natural order";
    // The index is the position in the list passed in, not the rank: Engine 12 comes second here
    // but is engines[0].
    EXPECT_EQ (engineHits[1].index, 0);

    // Every word must appear, in any case and order; every kind is searched.
    const auto tape = findInLibrary (NameQuery ("TAPE"), engines, cores, pictures, 100);
    juce::StringArray found;
    // The number after the slash is the kind's enum value, so reordering LibraryHit::Kind changes
    // the expected text: 0 engine, 1 factory core, 2 user core, 3 picture.
    for (const auto& h : tape)
        found.add (h.name + "/" + juce::String ((int) h.kind));
    EXPECT_EQ (found.joinIntoString (","), "My Tape Core 10/2,Tape/1,Tape knob/3,Wide Tape/0") << "a factory core is found by its name too";
    // The words stand in the other order in My Tape Core 10, and names holding only one of them
    // are left out.
    EXPECT_EQ (findInLibrary (NameQuery ("core tape"), engines, cores, pictures, 100).size(), 1u);
    EXPECT_EQ (findInLibrary (NameQuery ("rate"), engines, cores, pictures, 100).back().kind, LibraryHit::Kind::picture);

    // The limit keeps the first names in order.
    const auto first = findInLibrary (NameQuery ("engine"), engines, cores, pictures, 1);
    // Engine 12 comes first in the input, so getting Engine 2 shows that the list is sorted before
    // it is cut.
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0].name, "Engine 2");
}
