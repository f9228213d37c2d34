#pragma once

#include "Util/AtomicFiles.h"

#include <memory>
#include <set>

/** Counts whole-file replacements through writeTextFileAtomically and its
    siblings while alive: each replacement fills one fresh temporary sibling
    of its target, named after it. */
class AtomicWriteCounter
{
public:
    AtomicWriteCounter()
    {
        marivolute::atomicfile::setWriteFaultForTesting ([t = temporaries] (const juce::File& temporary, size_t n) {
            t->insert (temporary.getFullPathName());
            return n;
        });
    }

    ~AtomicWriteCounter() { marivolute::atomicfile::setWriteFaultForTesting ({}); }

    /** Replacements of files whose name starts with stem. */
    int of (const juce::String& stem) const
    {
        int n = 0;
        for (const auto& path : *temporaries)
            n += juce::File (path).getFileName().trimCharactersAtStart (".").startsWith (stem) ? 1 : 0;
        return n;
    }

    void reset() { temporaries->clear(); }

private:
    std::shared_ptr<std::set<juce::String>> temporaries = std::make_shared<std::set<juce::String>>();
};
