#pragma once

#include "CreateLibraryItems.h"
#include "UserCoreLibrary.h"

#include <juce_core/juce_core.h>
#include <vector>

/** Finding a card of the library by name: the natural order of names and
    the matches of a query over engines, cores and pictures. Value code; any
    thread. */
namespace marivolute::create
{
/** Names in natural order: letters without regard to case, runs of digits
    by their value ("Core 2" before "Core 10"); equal names by their plain
    text, so the order is total. Negative, 0 or positive like strcmp. */
int compareNatural (const juce::String& a, const juce::String& b);
inline bool naturalLess (const juce::String& a, const juce::String& b) { return compareNatural (a, b) < 0; }

/** What the user typed: its words, each of which a name must hold (in any
    letter case) to match. No words match nothing. */
class NameQuery
{
public:
    explicit NameQuery (const juce::String& text);
    bool isEmpty() const noexcept { return words.isEmpty(); }
    bool matches (const juce::String& name) const;

private:
    juce::StringArray words;
};

/** One card a query found. */
struct LibraryHit
{
    enum class Kind
    {
        engine,
        factoryCore,
        userCore,
        picture
    };
    Kind kind = Kind::engine;
    /** Index into the list the hit came from (engines, user cores,
        pictures), or the core id of a factory core. */
    int index = 0;
    juce::String name;
};

/** The engines, factory cores, user cores and pictures whose names hold
    every word of query, in natural order of names (engines first on equal
    names), at most limit of them. */
std::vector<LibraryHit> findInLibrary (const NameQuery& query, const std::vector<CreateEngineListItem>& engines,
                                       const std::vector<UserCoreEntry>& userCores,
                                       const std::vector<CreateAssetListItem>& pictures, size_t limit);

/** The name a picture is found by: its own, else its role's. */
juce::String pictureName (const CreateAssetListItem& item);
} // namespace marivolute::create
