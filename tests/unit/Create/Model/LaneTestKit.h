#pragma once

#include "Create/Model/LaneRecipe.h"
#include "Create/Model/UserCoreLibrary.h"

#include <gtest/gtest.h>

namespace lanetest
{
/** A user core recipe whose only stage is that module with its catalogue
    values. */
inline UserCoreEntry recipeOf (const juce::String& moduleId)
{
    UserCoreEntry core;
    LaneComponent c;
    c.id = "nq.stage";
    c.component = moduleId;
    c.tuning = moduleDefaultTuning (moduleId);
    core.recipe.components.push_back (c);
    return core;
}

/** Every field of two lanes, components and parameters included. */
inline void expectSameLane (const LaneRecipe& a, const LaneRecipe& b)
{
    EXPECT_EQ (a.core, b.core);
    EXPECT_EQ (a.lane, b.lane);
    EXPECT_EQ (a.recipeVersion, b.recipeVersion);
    ASSERT_EQ (a.components.size(), b.components.size());

    for (size_t i = 0; i < a.components.size(); ++i)
    {
        const auto& x = a.components[i];
        const auto& y = b.components[i];
        SCOPED_TRACE (x.id);
        EXPECT_EQ (x.id, y.id);
        EXPECT_EQ (x.component, y.component);
        EXPECT_EQ (x.stage, y.stage);
        EXPECT_EQ (x.factoryDefault, y.factoryDefault);
        ASSERT_EQ (x.tuning.size(), y.tuning.size());

        for (size_t k = 0; k < x.tuning.size(); ++k)
        {
            const auto& p = x.tuning[k];
            const auto& q = y.tuning[k];
            EXPECT_EQ (p.key, q.key);
            EXPECT_EQ (p.label, q.label);
            EXPECT_EQ (p.unit, q.unit);
            EXPECT_EQ (p.value, q.value) << p.key;
            EXPECT_EQ (p.min, q.min);
            EXPECT_EQ (p.max, q.max);
            EXPECT_EQ (p.macro, q.macro);
        }
    }
}

/** The property names of a JSON object in order; none for anything else. */
inline juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}
} // namespace lanetest
