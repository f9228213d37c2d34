/*
 * Orders names so that digit runs count by value, and finds the library cards whose names hold the
 * words of a query. The search collects matches from four sources in turn, then uses the same name
 * order to pick the first few. A hit keeps an index and not a pointer, so it must be used with the
 * same lists it was found in.
 */
#include "LibrarySearch.h"

#include "DSP/ChorusCoreRegistry.h"

#include <algorithm>

namespace marivolute::create
{
namespace
{
// Accepts ASCII digits; digits of other scripts are compared as ordinary characters.
bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}
} // namespace

int compareNatural (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer(), q = b.getCharPointer();
    while (! p.isEmpty() && ! q.isEmpty())
    {
        if (isDigit (*p) && isDigit (*q))
        {
            // Compare the runs by value: skip leading zeros, then the longer
            // run is the larger, else the first differing digit decides.
            while (*p == '0' && isDigit (p[1]))
                ++p;
            while (*q == '0' && isDigit (q[1]))
                ++q;
            // Comparing lengths instead of parsed numbers cannot overflow, however long the run
            // is. "10" has length 2 and so beats "9".
            int lengthP = 0, lengthQ = 0;
            for (auto e = p; isDigit (*e); ++e)
                ++lengthP;
            for (auto e = q; isDigit (*e); ++e)
                ++lengthQ;
            if (lengthP != lengthQ)
                return lengthP < lengthQ ? -1 : 1;
            for (int k = 0; k < lengthP; ++k, ++p, ++q)
                if (*p != *q)
                    return *p < *q ? -1 : 1;
            // Both pointers already stand behind the equal runs, so the single-character step
            // below must not run.
            continue;
        }
        const auto x = juce::CharacterFunctions::toLowerCase (*p), y = juce::CharacterFunctions::toLowerCase (*q);
        if (x != y)
            return x < y ? -1 : 1;
        ++p;
        ++q;
    }
    // One name is used up here and the rest matched, so the shorter one sorts first.
    if (! p.isEmpty() || ! q.isEmpty())
        return p.isEmpty() ? -1 : 1;
    // Reached by pairs such as "Core 02" and "core 2", which the loop takes as equal.
    return a.compare (b);
}

NameQuery::NameQuery (const juce::String& text)
{
    words.addTokens (text, " \t", "");
    // Repeated separators leave empty tokens, which would make a blank query look as if it held
    // words.
    words.removeEmptyStrings();
}

bool NameQuery::matches (const juce::String& name) const
{
    if (words.isEmpty())
        return false;
    for (const auto& w : words)
        if (! name.containsIgnoreCase (w))
            return false;
    return true;
}

juce::String pictureName (const CreateAssetListItem& item)
{
    return item.asset.name.isNotEmpty() ? item.asset.name : item.roleLabel;
}

std::vector<LibraryHit> findInLibrary (const NameQuery& query, const std::vector<CreateEngineListItem>& engines,
                                       const std::vector<UserCoreEntry>& userCores,
                                       const std::vector<CreateAssetListItem>& pictures, size_t limit)
{
    std::vector<LibraryHit> hits;
    if (query.isEmpty())
        return hits;
    using Kind = LibraryHit::Kind;
    for (size_t i = 0; i < engines.size(); ++i)
        if (query.matches (engines[i].name))
            hits.push_back ({ Kind::engine, (int) i, engines[i].name });
    for (int id = 0; id < numChorusCores; ++id)
        if (const juce::String name (getChorusCoreInfo ((uint8_t) id).displayName); query.matches (name))
            hits.push_back ({ Kind::factoryCore, id, name });
    for (size_t i = 0; i < userCores.size(); ++i)
        if (query.matches (userCores[i].name))
            hits.push_back ({ Kind::userCore, (int) i, userCores[i].name });
    for (size_t i = 0; i < pictures.size(); ++i)
        if (const auto name = pictureName (pictures[i]); query.matches (name))
            hits.push_back ({ Kind::picture, (int) i, name });

    // Only the first limit are shown: they are found without sorting the rest.
    const auto before = [] (const LibraryHit& x, const LibraryHit& y)
    {
        const int c = compareNatural (x.name, y.name);
        // Kind and index settle equal names, since partial_sort does not keep the original order
        // of equal elements.
        return c != 0 ? c < 0 : x.kind != y.kind ? x.kind < y.kind : x.index < y.index;
    };
    // The middle iterator of partial_sort must lie inside the range, so a limit above the number
    // of hits is cut down.
    const auto shown = std::min (limit, hits.size());
    std::partial_sort (hits.begin(), hits.begin() + (std::ptrdiff_t) shown, hits.end(), before);
    hits.resize (shown);
    return hits;
}
} // namespace marivolute::create
