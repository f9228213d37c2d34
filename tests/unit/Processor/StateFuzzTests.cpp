// Hostile host states and presets, generated from a fixed seed: whatever a
// state or preset holds, what the processor plays and writes afterwards is
// finite and in range, and a preset saved from it loads.

#include "ProcessorFixture.h"
#include "Processor/Presets/PresetManager.h"

#include <cmath>
#include <random>

namespace
{
// Feeds the processor thousands of damaged states and preset files, all derived from one good
// state taken at the start. Generators break a copy of that state, or build a state in another
// form, and the result goes in through the host state call or a preset file. After each round the
// live parameters, the next saved state and its engine profiles are checked against the parameter
// table. The processor is not reset between rounds, so each one starts from whatever the last left
// behind. A separate test pins the exact outcome for single bad values.
const char* const hostileNumbers[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999", "1e39",
                                       "3.4e38", "-3.4e38", "", "abc", " 0.5", "0x1p3", "1e-320", "7", "-7", "100000" };

class StateFuzz : public ProcessorTest
{
protected:
    // Every random choice draws from this one generator, so a failing round number can be
    // reproduced. Adding, removing or reordering a draw changes all the input that follows.
    std::mt19937 rng { 78 };

    // Gives 0 to n - 1; n must be above zero, since the remainder by zero is undefined.
    int pick (int n) { return (int) (rng() % (unsigned) n); }
    bool chance (int percent) { return pick (100) < percent; }

    juce::String hostileNumber()
    {
        if (chance (25))
        {
            // A number in or around some parameter's range.
            const auto& row = hostParamTable[(size_t) pick (numHostParams)];
            // Reaches one full range width beyond each end, so about a third of the draws are
            // valid: a row from 0 to 1 draws between -1 and 2.
            std::uniform_real_distribution<double> around (row.start - (row.end - row.start), row.end + (row.end - row.start));
            return juce::String (around (rng));
        }
        // The fixed texts cover different failures: 1e39 is finite as a double but overflows a
        // float, 1e999 overflows both, and others are empty or not numbers at all.
        return hostileNumbers[pick ((int) std::size (hostileNumbers))];
    }

    /** A number as JSON can carry it: a finite one, or one that overflows to infinity when read. */
    juce::String hostileJsonNumber()
    {
        // 1e39 and 1e308 fit a double and become infinite only when narrowed to float. The last
        // three entries are valid JSON of another type: a string, a null and a boolean.
        const char* const numbers[] = { "1e999", "-1e999", "1e39", "-5", "500", "0.5", "1e308", "\"nan\"", "null", "true" };
        return numbers[pick ((int) std::size (numbers))];
    }

    juce::String hostileProfiles()
    {
        juce::String text ("{");
        const char* const engines[] = { "green", "blue", "red", "purple", "black" };
        for (int e = 0; e < 5; ++e)
        {
            // "valid" is written first in each engine's object, so every later member can start
            // with a comma and the text stays well-formed JSON.
            text << (e > 0 ? "," : "") << "\"" << engines[e] << "\":{\"valid\":" << (chance (50) ? "true" : "false");
            for (const auto& row : hostParamTable)
                if (row.profileValue != nullptr && chance (60))
                    text << ",\"" << row.id << "\":" << hostileJsonNumber();
            text << "}";
        }
        return text + "}";
    }

    /** The processor's own state with some of its values made hostile. */
    juce::MemoryBlock mutatedXmlState (const juce::XmlElement& base)
    {
        // Works on a copy, so damage from one round never builds up in the base used by the next.
        juce::XmlElement xml (base);
        const int mutations = 1 + pick (4);
        for (int m = 0; m < mutations; ++m)
        {
            const auto& row = hostParamTable[(size_t) pick (numHostParams)];
            // Looked up afresh for each mutation, because an earlier one may have removed this
            // child or put another with the same id in front of it. It is null once none is left,
            // hence the checks below.
            auto* child = xml.getChildByAttribute ("id", row.id);
            switch (pick (7))
            {
                case 0: case 1:
                    if (child != nullptr)
                        child->setAttribute ("value", hostileNumber());
                    break;
                case 2:
                    if (child != nullptr)
                        child->removeAttribute ("value");
                    break;
                case 3:
                {
                    // A second child with the same id, before or after, of another tag now and then.
                    auto* extra = new juce::XmlElement (chance (30) ? "X" : "PARAM");
                    extra->setAttribute ("id", row.id);
                    extra->setAttribute ("value", hostileNumber());
                    // Index 0 puts the duplicate ahead of the original and -1 appends it, so a
                    // lookup that stops at the first match meets either one. The XML element takes
                    // ownership of it.
                    xml.insertChildElement (extra, chance (50) ? 0 : -1);
                    break;
                }
                case 4:
                    xml.setAttribute ("engineParamProfilesJson", hostileProfiles());
                    break;
                case 5:
                    xml.setAttribute ("currentProgram", hostileNumber());
                    break;
                default:
                    if (child != nullptr)
                        xml.removeChildElement (child, true);
                    break;
            }
        }
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    /** The JSON or VALUETREE forms a host may hold from earlier versions. */
    juce::MemoryBlock otherFormState()
    {
        if (chance (50))
        {
            juce::String json ("{\"version\":1");
            for (const auto& row : hostParamTable)
                if (row.stateKey != nullptr && chance (70))
                    json << ",\"" << row.stateKey << "\":" << hostileJsonNumber();
            json << "}";
            // The byte count leaves out the terminating null, so the reader gets JSON bounded by
            // its size alone.
            return { json.toRawUTF8(), json.getNumBytesAsUTF8() };
        }
        juce::XmlElement xml ("VALUETREE");
        for (const auto& row : hostParamTable)
            if (chance (70))
            {
                auto* child = xml.createNewChildElement ("PARAM");
                child->setAttribute ("id", row.id);
                child->setAttribute ("value", hostileNumber());
            }
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    /** Everything numeric the processor's next state holds is finite and in
        range, and that state passes every check of a preset load; the host
        reads a program. */
    void expectCleanState (int round)
    {
        // A failed ASSERT returns from this method only, so the caller has to check for a fatal
        // failure itself.
        const int program = processor->getCurrentProgram();
        ASSERT_TRUE (program >= 0 && program < processor->getNumPrograms()) << "program " << program << ", round " << round;
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr) << "round " << round;

        for (const auto& row : hostParamTable)
        {
            const float live = param (row.id);
            ASSERT_TRUE (std::isfinite (live) && live >= row.start && live <= row.end) << row.id << " round " << round;
            auto* child = xml->getChildByAttribute ("id", row.id);
            ASSERT_NE (child, nullptr) << row.id << " round " << round;
            const auto text = child->getStringAttribute ("value");
            // strtod accepts "nan" and "inf" as numbers, so such a text in the saved state reaches
            // the isfinite check and fails there.
            const double d = std::strtod (text.toRawUTF8(), nullptr);
            ASSERT_TRUE (std::isfinite (d) && d >= row.start && d <= row.end)
                << row.id << "=" << text << " round " << round;
        }
        const auto profiles = juce::JSON::parse (xml->getStringAttribute ("engineParamProfilesJson"));
        for (auto* key : { "green", "blue", "red", "purple", "black" })
            for (const auto& row : hostParamTable)
                if (row.profileValue != nullptr)
                {
                    const double d = profiles[key][row.id];
                    ASSERT_TRUE (std::isfinite (d) && d >= row.start && d <= row.end) << key << "." << row.id << " round " << round;
                }

        // The checks run on a copy, which keeps the original state intact for the failure message.
        // Extras are applied only if validation passed.
        juce::XmlElement asPreset (*xml);
        ASSERT_TRUE (PresetManager::validatePresetXml (asPreset, processor->getParameters())
                     && PresetManager::applyPresetExtras (asPreset, processor->getParameters()))
            << "a preset saved now would not load; round " << round << "\n" << xml->toString();
    }
};
} // namespace

TEST_F (StateFuzz, NoHostileStateOrPresetLeavesANonFiniteOrOutOfRangeValueBehind)
{
    juce::MemoryBlock baseBlock;
    processor->getStateInformation (baseBlock);
    const auto base = juce::AudioProcessor::getXmlFromBinary (baseBlock.getData(), (int) baseBlock.getSize());
    ASSERT_NE (base, nullptr);

    auto& presets = *processor->getPresetManager();
    const auto presetFile = presets.getPresetFolder().getChildFile ("Hostile.xml");
    ASSERT_TRUE (presetFile.getParentDirectory().createDirectory());

    constexpr int rounds = 10000;
    for (int round = 0; round < rounds; ++round)
    {
        // Rounds 49, 99, 149 and so on take the preset road, 200 of the 10000; the others go
        // through the host state call.
        if (round % 50 == 49)
        {
            // A hostile preset file: loaded or refused, never half-applied.
            const auto block = mutatedXmlState (*base);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            ASSERT_TRUE (presetFile.replaceWithText (xml->toString()));
            // The file was written behind the manager's back, so its list is refreshed before the
            // name is turned into an index. The load result is ignored because refusal is as
            // acceptable as success.
            presets.rescan();
            presets.loadPreset (presets.getAllPresetNames().indexOf ("Hostile"));
        }
        else
        {
            const auto block = chance (85) ? mutatedXmlState (*base) : otherFormState();
            processor->setStateInformation (block.getData(), (int) block.getSize());
        }
        expectCleanState (round);
        if (HasFatalFailure())
            return;

        // Round 999 and every thousandth after it are also preset rounds (999 % 50 is 49), so each
        // of the ten saves follows a hostile preset.
        if (round % 1000 == 999)
        {
            // A real save of what plays now reports success and loads back.
            ASSERT_TRUE (presets.saveUserPreset ("Saved")) << presets.lastError;
            presets.rescan();
            ASSERT_TRUE (presets.loadPreset (presets.getAllPresetNames().indexOf ("Saved"))) << presets.lastError;
        }
    }
}

TEST_F (ProcessorTest, NonFiniteHostStateValuesKeepThePresentValueAndOutOfRangeOnesAreClamped)
{
    setParam ("depth", 0.3f);
    setParam ("rate", 2.0f);
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);

    struct Case { const char* id; const char* value; float expected; };
    // Non-finite values expect the value already live, so for one id they come before the
    // out-of-range case: had depth 5 run first, depth would be 1 and a following "nan" would keep
    // 1, not 0.3. "1e999" overflows to infinity when read and counts as non-finite.
    const Case cases[] = {
        { "depth", "nan", 0.3f }, { "depth", "inf", 0.3f }, { "depth", "1e999", 0.3f }, { "depth", "5", 1.0f },
        { "rate", "-inf", 2.0f }, { "rate", "-3", 0.01f }, { "offset", "400", 180.0f }, { "outputTrim", "nan", 0.0f },
    };
    for (const auto& c : cases)
    {
        // Each case damages one value in a fresh copy, so the other parameters return to their
        // saved values and cases for different ids don't affect each other.
        juce::XmlElement copy (*xml);
        copy.getChildByAttribute ("id", c.id)->setAttribute ("value", c.value);
        juce::MemoryBlock hostile;
        juce::AudioProcessor::copyXmlToBinary (copy, hostile);
        processor->setStateInformation (hostile.getData(), (int) hostile.getSize());
        EXPECT_NEAR (param (c.id), c.expected, 1e-4f) << c.id << "=" << c.value;
    }
}
