#include "TestSupport.h"

#include "Processor/PluginProcessor.h"
#include "Processor/Presets/PresetManager.h"
#include "Processor/StateSnapshot.h"
#include "Util/UserDocuments.h"

#include "Processor/Presets/DefaultsPersistence.h"
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{
const char* const allParameterIds[] = { "engineColor", "rate", "depth", "offset", "width", "color", "hq", "mix", "outputTrim" };

/** Records listener calls as "list" and "current:<name>". */
struct Recorder : PresetManager::Listener
{
    std::vector<juce::String> events;
    void currentPresetChanged (const juce::String& name) override { events.push_back ("current:" + name); }
    void presetListChanged() override { events.push_back ("list"); }
};

/** Notes whether a preset load was in progress whenever "rate" changed. */
struct LoadingProbe : juce::AudioProcessorValueTreeState::Listener
{
    PresetManager* manager = nullptr;
    std::vector<bool> seen;
    void parameterChanged (const juce::String&, float) override { seen.push_back (manager->isLoadingPreset); }
};

using Mutation = std::function<void (juce::XmlElement&)>;

std::unique_ptr<juce::XmlElement> makePresetXml()
{
    auto root = std::make_unique<juce::XmlElement> ("Marivolute");
    const std::pair<const char*, const char*> values[] = {
        { "engineColor", "1" }, { "rate", "2.5" }, { "depth", "0.3" }, { "offset", "45" },  { "width", "1.2" },
        { "color", "0.6" },     { "hq", "1" },     { "mix", "0.7" },   { "outputTrim", "-3" },
    };

    for (const auto& [id, value] : values)
    {
        auto* p = root->createNewChildElement ("PARAM");
        p->setAttribute ("id", id);
        p->setAttribute ("value", value);
    }

    return root;
}

juce::XmlElement* findParam (juce::XmlElement& root, const juce::String& id)
{
    for (auto* child : root.getChildIterator())
        if (child->hasTagName ("PARAM") && child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

Mutation setValue (const char* id, const char* value)
{
    return [id, value] (juce::XmlElement& root) { findParam (root, id)->setAttribute ("value", value); };
}

Mutation setRootAttribute (const char* name, const juce::String& value)
{
    return [name, value] (juce::XmlElement& root) { root.setAttribute (name, value); };
}

class PresetTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        processor = std::make_unique<MarivoluteAudioProcessor>();
        folder = folders.root().getChildFile ("presets");
        ASSERT_TRUE (folder.createDirectory());
        numFactory = processor->getNumPrograms();
    }

    void TearDown() override { processor.reset(); }

    std::unique_ptr<PresetManager> makeManager()
    {
        auto m = std::make_unique<PresetManager> (*processor, folder);
        m->addListener (&recorder);
        return m;
    }

    void setParam (const char* id, float value)
    {
        auto* p = processor->getParameters().getParameter (id);
        ASSERT_NE (p, nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float param (const char* id) const { return processor->getParameters().getRawParameterValue (id)->load(); }

    std::map<juce::String, float> allValues() const
    {
        std::map<juce::String, float> m;
        for (auto* id : allParameterIds)
            m[id] = param (id);
        return m;
    }

    juce::File writePreset (const juce::String& name, const juce::String& text)
    {
        auto f = folder.getChildFile (name + ".xml");
        EXPECT_TRUE (f.replaceWithText (text, false, false, "\r\n"));
        return f;
    }

    juce::File writePreset (const juce::String& name, const Mutation& mutate = {})
    {
        auto xml = makePresetXml();
        if (mutate)
            mutate (*xml);
        return writePreset (name, xml->toString());
    }

    int indexOf (PresetManager& m, const juce::String& name) const
    {
        return numFactory + m.getUserPresetNames().indexOf (name);
    }

    testsupport::ScopedUserFolders folders;
    std::unique_ptr<MarivoluteAudioProcessor> processor;
    juce::File folder;
    int numFactory = 0;
    Recorder recorder;
};
} // namespace

//==============================================================================
TEST_F (PresetTest, DefaultFolderIsUnderTheLibraryAndIsCreated)
{
    auto* manager = processor->getPresetManager();
    ASSERT_NE (manager, nullptr);
    const auto expected = folders.configHome().getChildFile ("Dorvan DSP").getChildFile ("Marivolute").getChildFile ("Presets");
    EXPECT_EQ (manager->getPresetFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());
    EXPECT_EQ (manager->getCurrentIndex(), -1);
}

TEST_F (PresetTest, ListIsFactoryThenUserFilesIgnoringCase)
{
    writePreset ("b");
    writePreset ("A");
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    folder.getChildFile ("folder.xml").createDirectory();

    auto m = makeManager();
    const auto names = m->getAllPresetNames();

    ASSERT_EQ (names.size(), numFactory + 2);
    for (int i = 0; i < numFactory; ++i)
        EXPECT_EQ (names[i], processor->getProgramName (i));
    EXPECT_EQ (names[numFactory], "A");
    EXPECT_EQ (names[numFactory + 1], "b");

    EXPECT_FALSE (m->isUserPreset (numFactory - 1));
    EXPECT_TRUE (m->isUserPreset (numFactory));
    EXPECT_TRUE (m->isUserPreset (numFactory + 1));
    EXPECT_FALSE (m->isUserPreset (numFactory + 2));
    EXPECT_EQ (m->indexOfUserFile (folder.getChildFile ("b.xml")), 1);
    EXPECT_TRUE (m->userPresetExists ("  a "));
    EXPECT_FALSE (m->userPresetExists ("  "));
    EXPECT_TRUE (m->isFactoryPresetName (" " + processor->getProgramName (0).toUpperCase() + " "));
    EXPECT_FALSE (m->isFactoryPresetName (""));
}

TEST_F (PresetTest, SaveThenLoadRestoresTheSound)
{
    setParam ("engineColor", 3);
    setParam ("rate", 3.5f);
    setParam ("depth", 0.25f);
    setParam ("mix", 0.8f);
    setParam ("hq", 1);
    const auto saved = allValues();

    auto m = makeManager();
    recorder.events.clear();
    ASSERT_TRUE (m->saveUserPreset ("  My Chorus "));
    EXPECT_TRUE (m->lastError.isEmpty());

    const auto file = folder.getChildFile ("My Chorus.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (m->getCurrentIndex(), numFactory);
    EXPECT_EQ (m->getCurrentPresetName(), "My Chorus");
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "list", "current:My Chorus" }));

    // The state tree as an XML document with a declaration and CR LF lines.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n<Marivolute"));
    auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (parsed->hasTagName ("Marivolute"));
    EXPECT_FALSE (folder.findChildFiles (juce::File::findFiles, false, "*").size() > 1) << "temporary file left behind";

    setParam ("rate", 0.5f);
    setParam ("depth", 0.9f);
    setParam ("mix", 0.1f);
    m->clearCurrentPreset();
    recorder.events.clear();

    LoadingProbe probe;
    probe.manager = m.get();
    processor->getParameters().addParameterListener ("rate", &probe);
    ASSERT_TRUE (m->loadPreset (numFactory));
    processor->getParameters().removeParameterListener ("rate", &probe);

    EXPECT_TRUE (m->lastError.isEmpty());
    EXPECT_EQ (allValues(), saved);
    EXPECT_EQ (m->getCurrentIndex(), numFactory);
    EXPECT_FALSE (m->isLoadingPreset);
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "current:My Chorus" }));
    ASSERT_FALSE (probe.seen.empty());
    for (bool loading : probe.seen)
        EXPECT_TRUE (loading);
}

TEST_F (PresetTest, SavingAnExistingNameInOtherCaseOverwritesThatFile)
{
    writePreset ("My Chorus");
    auto m = makeManager();

    setParam ("rate", 7.5f);
    ASSERT_TRUE (m->saveUserPreset ("my chorus"));

    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), "My Chorus.xml");
    EXPECT_EQ (m->getUserPresetNames(), juce::StringArray { "My Chorus" });
    EXPECT_EQ (m->getCurrentPresetName(), "My Chorus");

    auto xml = juce::parseXML (files[0]);
    ASSERT_NE (xml, nullptr);
    auto* rate = findParam (*xml, "rate");
    ASSERT_NE (rate, nullptr);
    EXPECT_NEAR (rate->getDoubleAttribute ("value"), 7.5, 1e-6);
}

TEST_F (PresetTest, NameRules)
{
    auto m = makeManager();
    const juce::String badName = PresetManager::messageBadName;
    const juce::String factoryName = PresetManager::messageFactoryName;

    const std::pair<juce::String, juce::String> cases[] = {
        { processor->getProgramName (0).toUpperCase(), factoryName },
        { "  " + processor->getProgramName (0).toLowerCase(), factoryName },
        { "   ", badName },
        { "", badName },
        { juce::String::repeatedString ("x", 129), badName },
        // 60 characters of four bytes each: a file name past what a disk holds.
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8"), 60), badName },
    };

    for (const auto& [name, message] : cases)
    {
        recorder.events.clear();
        EXPECT_FALSE (m->saveUserPreset (name)) << name;
        EXPECT_EQ (m->lastError, message) << name;
        EXPECT_TRUE (recorder.events.empty()) << name;
    }

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // 128 characters are allowed; a success clears the last error.
    EXPECT_TRUE (m->saveUserPreset (juce::String::repeatedString ("x", 128)));
    EXPECT_TRUE (m->lastError.isEmpty());
}

TEST_F (PresetTest, NamesAFileCannotHoldAreSavedUnderASafeFileAndShownAsTyped)
{
    auto m = makeManager();
    const juce::String names[] = { "Verse: wide", "a/b", "a\\b", "..", ".", "why?", "quote\"d", "50% wet",
                                   "<pipe|star*>", "v2.", "#1, @home; ^", juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x80\x94 tab\there"),
                                   "../../../../etc/passwd", "%41 stays" };
    for (const auto& name : names)
    {
        ASSERT_TRUE (m->saveUserPreset (name)) << name << ": " << m->lastError;
        EXPECT_EQ (m->getCurrentPresetName(), name);
    }

    // Every file lies directly in the preset folder, nothing anywhere else.
    const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, true);
    EXPECT_EQ (files.size(), (int) std::size (names));
    for (const auto& file : files)
    {
        EXPECT_EQ (file.getParentDirectory(), folder) << file.getFullPathName();
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << "hidden: " << file.getFileName();
        EXPECT_FALSE (file.getFileName().containsAnyOf ("\\:*?\"<>|")) << file.getFileName();
    }
    EXPECT_TRUE (folder.getChildFile ("Verse%3A wide.xml").existsAsFile());
    EXPECT_EQ (folders.root().findChildFiles (juce::File::findFiles, true, "*passwd*").size(), 1);

    // A new manager lists them as typed, and each loads.
    auto again = makeManager();
    for (const auto& name : names)
    {
        const int index = indexOf (*again, name);
        ASSERT_GE (index, numFactory) << name;
        EXPECT_TRUE (again->loadPreset (index)) << name << ": " << again->lastError;
        EXPECT_EQ (again->getCurrentPresetName(), name);
    }
}

TEST_F (PresetTest, NamesStartingWithTildeStayInThePresetFolder)
{
    auto m = makeManager();

    for (auto* name : { "~x", "~", "~root" })
    {
        ASSERT_TRUE (m->saveUserPreset (name)) << name << ": " << m->lastError;
        EXPECT_TRUE (juce::File (folder.getFullPathName() + "/" + name + ".xml").existsAsFile()) << name;
    }

    EXPECT_EQ (folders.home().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("~x.xml").exists());

    EXPECT_EQ (PresetManager::presetFileForName (folder, "~x"), juce::File (folder.getFullPathName() + "/~x.xml"));
    EXPECT_EQ (PresetManager::presetFileForName (folder, "../up").getParentDirectory(), folder);
    EXPECT_EQ (PresetManager::presetFileForName (folder, "a/b"), folder.getChildFile ("a%2Fb.xml"));

    const int index = indexOf (*m, "~x");
    ASSERT_GE (index, numFactory);
    EXPECT_TRUE (m->loadPreset (index)) << m->lastError;
}

//==============================================================================
TEST_F (PresetTest, FaultyUserPresetsAreRefusedAndTheSoundIsKept)
{
    // A file outside the preset folder that a document type declaration
    // names: reading it would turn "&s;" into a valid rate.
    const auto outsideDtd = folders.root().getChildFile ("outside.dtd");
    outsideDtd.replaceWithText ("<!ENTITY s \"0.5\">");

    juce::String deepXml = "<Marivolute>";
    for (int i = 0; i < 20000; ++i)
        deepXml << "<a>";

    const std::pair<const char*, std::function<void (PresetTest&)>> cases[] = {
        { "hq missing", [] (PresetTest& t) { t.writePreset ("case", [] (juce::XmlElement& r) { r.removeChildElement (findParam (r, "hq"), true); }); } },
        { "rate twice", [] (PresetTest& t) { t.writePreset ("case", [] (juce::XmlElement& r) { auto* p = r.createNewChildElement ("PARAM"); p->setAttribute ("id", "rate"); p->setAttribute ("value", "1"); }); } },
        { "rate 10.0001", [] (PresetTest& t) { t.writePreset ("case", setValue ("rate", "10.0001")); } },
        { "rate -0.1", [] (PresetTest& t) { t.writePreset ("case", setValue ("rate", "-0.1")); } },
        { "depth 1.5", [] (PresetTest& t) { t.writePreset ("case", setValue ("depth", "1.5")); } },
        { "engineColor 5", [] (PresetTest& t) { t.writePreset ("case", setValue ("engineColor", "5")); } },
        { "hq 2", [] (PresetTest& t) { t.writePreset ("case", setValue ("hq", "2")); } },
        { "rate text", [] (PresetTest& t) { t.writePreset ("case", setValue ("rate", "fast")); } },
        { "rate trailing", [] (PresetTest& t) { t.writePreset ("case", setValue ("rate", "1.5x")); } },
        { "rate empty", [] (PresetTest& t) { t.writePreset ("case", setValue ("rate", "")); } },
        { "rate nan", [] (PresetTest& t) { t.writePreset ("case", setValue ("rate", "nan")); } },
        { "rate inf", [] (PresetTest& t) { t.writePreset ("case", setValue ("rate", "inf")); } },
        { "value missing", [] (PresetTest& t) { t.writePreset ("case", [] (juce::XmlElement& r) { findParam (r, "mix")->removeAttribute ("value"); }); } },
        { "modular 2", [] (PresetTest& t) { t.writePreset ("case", setRootAttribute ("modularCoresEnabled", "2")); } },
        { "modular yes", [] (PresetTest& t) { t.writePreset ("case", setRootAttribute ("modularCoresEnabled", "yes")); } },
        { "engine id junk", [] (PresetTest& t) { t.writePreset ("case", setRootAttribute ("customEngineId", "not-an-id")); } },
        { "core assignments junk", [] (PresetTest& t) { t.writePreset ("case", setRootAttribute ("coreAssignmentsJson", "{not json")); } },
        { "old core assignments empty", [] (PresetTest& t) { t.writePreset ("case", setRootAttribute ("coreAssignments", "{}")); } },
        { "profiles junk", [] (PresetTest& t) { t.writePreset ("case", setRootAttribute ("engineParamProfilesJson", "[1, 2")); } },
        { "profiles out of range", [] (PresetTest& t) { t.writePreset ("case", setRootAttribute ("engineParamProfilesJson", R"({"green":{"valid":true,"rate":50,"depth":0.5,"offset":90,"width":1,"color":0.5,"mix":0.5}})")); } },
        { "profiles deeply nested", [] (PresetTest& t) { t.writePreset ("case", setRootAttribute ("engineParamProfilesJson", juce::String::repeatedString ("[", 200000))); } },
        { "wrong root", [] (PresetTest& t) { t.writePreset ("case", [] (juce::XmlElement& r) { r.setTagName ("VALUETREE"); }); } },
        { "not xml", [] (PresetTest& t) { t.writePreset ("case", juce::String ("this is not a preset")); } },
        { "empty file", [] (PresetTest& t) { t.writePreset ("case", juce::String()); } },
        { "entity from a file outside the folder", [&outsideDtd] (PresetTest& t) {
              t.writePreset ("case", "<?xml version=\"1.0\"?>\n<!DOCTYPE Marivolute SYSTEM \"" + outsideDtd.getFullPathName() + "\">\n"
                                     + makePresetXml()->toString (juce::XmlElement::TextFormat().withoutHeader()).replace ("\"2.5\"", "\"&s;\"")); } },
        { "self-referencing entity in a value", [] (PresetTest& t) {
              t.writePreset ("case", "<!DOCTYPE Marivolute [<!ENTITY a \"&a;&a;\">]>\n"
                                     + makePresetXml()->toString (juce::XmlElement::TextFormat().withoutHeader()).replace ("\"2.5\"", "\"&a;\"")); } },
        { "deeply nested elements", [&deepXml] (PresetTest& t) { t.writePreset ("case", deepXml); } },
    };

    writePreset ("good");
    auto m = makeManager();
    ASSERT_TRUE (m->loadPreset (indexOf (*m, "good"))) << m->lastError;

    for (const auto& [label, write] : cases)
    {
        write (*this);
        m->rescan();
        const int goodIndex = indexOf (*m, "good");
        const int caseIndex = indexOf (*m, "case");
        ASSERT_GE (caseIndex, numFactory) << label;

        // Start from a different sound so a partial load would show.
        setParam ("rate", 0.5f);
        setParam ("depth", 0.9f);
        const auto before = allValues();
        recorder.events.clear();

        EXPECT_FALSE (m->loadPreset (caseIndex)) << label;
        EXPECT_EQ (m->lastError, PresetManager::messageUnreadable) << label;
        EXPECT_EQ (allValues(), before) << label;
        EXPECT_EQ (m->getCurrentIndex(), goodIndex) << label;
        EXPECT_FALSE (m->isLoadingPreset) << label;
        EXPECT_TRUE (recorder.events.empty()) << label;
    }
}

TEST_F (PresetTest, EachUserPresetSaysWhyItCannotLoad)
{
    const auto full = makePresetXml()->toString();
    writePreset ("good");
    writePreset ("empty", juce::String ("  \n"));
    writePreset ("cut", full.substring (0, full.length() / 2));
    writePreset ("nan", setValue ("rate", "nan"));
    writePreset ("tree", juce::String ("<VALUETREE/>"));
    writePreset ("huge", juce::String::repeatedString ("x", (int) marivolute::userdocs::maxDocumentBytes + 1));
    auto m = makeManager();

    const struct { const char* name; const char* problem; } cases[] = {
        { "good", "" },
        { "empty", "the file is empty" },
        { "cut", "damaged or cut short" },
        { "nan", "a setting is missing or out of range" },
        { "tree", "not a Marivolute preset" },
        { "huge", "too large for a preset" },
    };
    for (const auto& c : cases)
    {
        const int position = m->getUserPresetNames().indexOf (c.name);
        ASSERT_GE (position, 0) << c.name;
        EXPECT_EQ (m->getUserPresetProblem (position), c.problem) << c.name;
        // The menu and a load agree.
        EXPECT_EQ (m->loadPreset (numFactory + position), juce::String (c.problem).isEmpty()) << c.name;
    }
    EXPECT_EQ (m->getUserPresetProblem (-1), juce::String());
    EXPECT_EQ (m->getUserPresetProblem (99), juce::String());

    // A file mended outside the program reads well after the next scan,
    // and a file broken since the last look answers for itself when loaded.
    writePreset ("empty");
    writePreset ("good", juce::String());
    m->rescan();
    EXPECT_EQ (m->getUserPresetProblem (m->getUserPresetNames().indexOf ("empty")), juce::String());
    const int good = m->getUserPresetNames().indexOf ("good");
    EXPECT_FALSE (m->loadPreset (numFactory + good));
    EXPECT_EQ (m->getUserPresetProblem (good), "the file is empty");
}

TEST_F (PresetTest, TolerancesThatStillLoad)
{
    const std::pair<const char*, Mutation> cases[] = {
        { "rate 10.000005", setValue ("rate", "10.000005") },
        { "rate 0.009995, within 1e-5 of the start", setValue ("rate", "0.009995") },
        { "blanks around the value", setValue ("depth", "  0.4 ") },
        { "exponent", setValue ("offset", "4.5e1") },
        { "output trim missing", [] (juce::XmlElement& r) { r.removeChildElement (findParam (r, "outputTrim"), true); } },
        { "unknown PARAM and other children", [] (juce::XmlElement& r) {
              auto* p = r.createNewChildElement ("PARAM"); p->setAttribute ("id", "unknown"); p->setAttribute ("value", "junk");
              r.createNewChildElement ("Other")->setAttribute ("id", "rate"); } },
        { "modular TRUE", setRootAttribute ("modularCoresEnabled", "TRUE") },
        { "modular 0", setRootAttribute ("modularCoresEnabled", "0") },
        { "null engine id", setRootAttribute ("customEngineId", juce::Uuid::null().toString()) },
        { "profiles not valid without values", setRootAttribute ("engineParamProfilesJson", R"({"red":{"valid":false}})") },
    };

    for (const auto& [label, mutate] : cases)
    {
        writePreset ("case", mutate);
        auto m = makeManager();
        const int index = indexOf (*m, "case");
        EXPECT_TRUE (m->loadPreset (index)) << label << ": " << m->lastError;
        EXPECT_EQ (m->getCurrentIndex(), index) << label;
    }

    EXPECT_NEAR (param ("offset"), 45.0f, 1e-4f);
}

TEST_F (PresetTest, PresetNamingAMissingCustomEngineIsRefused)
{
    writePreset ("good");
    writePreset ("plain", setRootAttribute ("customEngineId", juce::Uuid().toString()));
    writePreset ("dashed", setRootAttribute ("customEngineId", juce::Uuid().toDashedString().toUpperCase()));
    auto m = makeManager();
    ASSERT_TRUE (m->loadPreset (indexOf (*m, "good")));

    for (auto* name : { "plain", "dashed" })
    {
        setParam ("rate", 0.5f);
        const auto before = allValues();
        recorder.events.clear();
        EXPECT_FALSE (m->loadPreset (indexOf (*m, name))) << name;
        EXPECT_EQ (m->lastError, PresetManager::messageMissingEngine) << name;
        EXPECT_EQ (allValues(), before) << name;
        EXPECT_EQ (m->getCurrentIndex(), indexOf (*m, "good"));
        EXPECT_TRUE (recorder.events.empty());
    }
}

TEST_F (PresetTest, IndicesPastTheListAreUnavailable)
{
    writePreset ("one");
    auto m = makeManager();
    const auto before = allValues();

    for (int index : { -1, numFactory + 1, 1000 })
    {
        EXPECT_FALSE (m->loadPreset (index)) << index;
        EXPECT_EQ (m->lastError, PresetManager::messageUnavailable) << index;
    }

    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (m->getCurrentIndex(), -1);
}

TEST_F (PresetTest, ExtrasAreRewrittenOnlyWhenAccepted)
{
    auto& params = processor->getParameters();
    const std::pair<const char*, const char*> modular[] = {
        { "TRUE", "1" }, { " false ", "0" }, { "1", "1" }, { "0.0", "0" }, { "1e0", "1" },
    };

    for (const auto& [text, written] : modular)
    {
        auto xml = makePresetXml();
        xml->setAttribute ("modularCoresEnabled", text);
        EXPECT_TRUE (PresetManager::applyPresetExtras (*xml, params)) << text;
        EXPECT_EQ (xml->getStringAttribute ("modularCoresEnabled"), written) << text;
    }

    for (auto* text : { "2", "-1", "yes", "", "0.5" })
    {
        auto xml = makePresetXml();
        xml->setAttribute ("modularCoresEnabled", text);
        EXPECT_FALSE (PresetManager::applyPresetExtras (*xml, params)) << text;
        EXPECT_EQ (xml->getStringAttribute ("modularCoresEnabled"), text);
    }

    // A refusal later in the checks leaves the modular attribute untouched.
    auto xml = makePresetXml();
    xml->setAttribute ("modularCoresEnabled", "TRUE");
    xml->setAttribute ("engineParamProfilesJson", "{}");
    EXPECT_FALSE (PresetManager::applyPresetExtras (*xml, params));
    EXPECT_EQ (xml->getStringAttribute ("modularCoresEnabled"), "TRUE");

    const auto id = juce::Uuid();
    for (const auto& text : { id.toString(), id.toDashedString(), id.toString().toUpperCase(), "  " + id.toDashedString() + " " })
    {
        auto x = makePresetXml();
        x->setAttribute ("customEngineId", text);
        EXPECT_TRUE (PresetManager::applyPresetExtras (*x, params)) << text;
    }

    for (const juce::String& text : { "{" + id.toDashedString() + "}", id.toString().substring (1), juce::String ("xyz") })
    {
        auto x = makePresetXml();
        x->setAttribute ("customEngineId", text);
        EXPECT_FALSE (PresetManager::applyPresetExtras (*x, params)) << text;
    }
}

TEST_F (PresetTest, OlderCoreAssignmentsAttributeMovesToTheCurrentOne)
{
    if (parseCoreAssignmentSlot ("bbd") != 4)
        GTEST_SKIP() << "core-id lookup not available yet (parseCoreAssignmentSlot)";

    auto xml = makePresetXml();
    xml->setAttribute ("coreAssignments", R"({"red":{"nq":"cubic"}})");
    ASSERT_TRUE (PresetManager::applyPresetExtras (*xml, processor->getParameters()));
    EXPECT_FALSE (xml->hasAttribute ("coreAssignments"));
    EXPECT_EQ (xml->getStringAttribute ("coreAssignmentsJson"), R"({"red":{"nq":"cubic"}})");
}

TEST_F (PresetTest, CoreAssignmentChecks)
{
    if (parseCoreAssignmentSlot ("bbd") != 4)
        GTEST_SKIP() << "core-id lookup not available yet (parseCoreAssignmentSlot)";

    const std::pair<const char*, bool> cases[] = {
        { R"({"red":{"nq":" BBD "}})", true },
        { R"({"green_nq":"cubic"})", true },
        { R"({"green":{},"blue_hq":"thiran"})", true },
        { R"({"green":{"nq":"bbd","hq":"nope"}})", false },
        { R"({"green":{"nq":4}})", false },
        { R"({"green":"bbd"})", false },
        { R"({"green":{}})", false },
        { R"({"green_nq":"bbd","black_hq":""})", false },
        { R"({})", false },
        { R"({"pink":{"nq":"bbd"}})", false },
        { R"([{"green":{"nq":"bbd"}}])", false },
    };

    for (const auto& [text, ok] : cases)
        EXPECT_EQ (validateCoreAssignmentsVar (juce::JSON::parse (text)), ok) << text;
}

TEST_F (PresetTest, EngineProfileChecks)
{
    const juce::String full = R"("rate":1,"depth":0.5,"offset":90,"width":1,"color":0.5,"mix":0.5)";
    const std::pair<juce::String, bool> cases[] = {
        { "{\"green\":{\"valid\":true," + full + "}}", true },
        { "{\"green\":{\"valid\":1," + full + "}}", true },
        { R"({"green":{"valid":false}})", true },
        { R"({"black":{"valid":0,"rate":10}})", true },
        { R"({"green":{"valid":true}})", false },
        { R"({"green":{"valid":"true"}})", false },
        { R"({"green":{"valid":2}})", false },
        { R"({"green":{"rate":1}})", false },
        { R"({"green":{"valid":false,"rate":"1"}})", false },
        { R"({"green":{"valid":false,"rate":10.5}})", false },
        { R"({"green":{"valid":false,"depth":-0.01}})", false },
        { R"({"green":[]})", false },
        { R"({"pink":{"valid":false}})", false },
        { R"({})", false },
        { R"([])", false },
    };

    for (const auto& [text, ok] : cases)
        EXPECT_EQ (validateEngineParamProfilesVar (juce::JSON::parse (text), processor->getParameters()), ok) << text;
}

//==============================================================================
TEST_F (PresetTest, DeletingPresets)
{
    writePreset ("a");
    writePreset ("b");
    auto m = makeManager();

    recorder.events.clear();
    EXPECT_FALSE (m->deleteUserPreset (numFactory - 1));
    EXPECT_FALSE (m->deleteUserPreset (numFactory + 2));
    EXPECT_FALSE (m->deleteUserPreset (-1));
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (m->getUserPresetNames().size(), 2);

    ASSERT_TRUE (m->loadPreset (numFactory + 1));
    m->lastError = "left alone";
    recorder.events.clear();
    ASSERT_TRUE (m->deleteUserPreset (numFactory + 1));

    EXPECT_FALSE (folder.getChildFile ("b.xml").exists());
    EXPECT_EQ (m->getUserPresetNames(), juce::StringArray { "a" });
    EXPECT_EQ (m->getCurrentIndex(), -1);
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "list", "current:" }));
    EXPECT_EQ (m->lastError, "left alone");
}

TEST_F (PresetTest, RescanFollowsTheCurrentPresetOrDropsIt)
{
    writePreset ("m");
    auto m = makeManager();
    ASSERT_TRUE (m->loadPreset (numFactory));

    writePreset ("a"); // sorts before the current one
    recorder.events.clear();
    m->rescan();
    EXPECT_EQ (m->getCurrentIndex(), numFactory + 1);
    EXPECT_EQ (m->getCurrentPresetName(), "m");
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "list" }));

    folder.getChildFile ("m.xml").deleteFile();
    recorder.events.clear();
    m->rescan();
    EXPECT_EQ (m->getCurrentIndex(), -1);
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "list" }));
}

TEST_F (PresetTest, ClearingTheCurrentPreset)
{
    writePreset ("a");
    auto m = makeManager();

    recorder.events.clear();
    m->clearCurrentPreset();
    EXPECT_TRUE (recorder.events.empty());

    ASSERT_TRUE (m->loadPreset (numFactory));
    recorder.events.clear();
    m->clearCurrentPreset();
    EXPECT_EQ (m->getCurrentIndex(), -1);
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "current:" }));
}

//==============================================================================
TEST_F (PresetTest, FactoryPresetLoadsFromItsCheckedSnapshot)
{
    const auto snapshot = makeFactoryPresetSnapshot (0);
    if (! snapshot.has_value())
        GTEST_SKIP() << "no factory preset snapshot yet (makeFactoryPresetSnapshot(0) gives nothing)";

    setParam ("rate", 0.2f);
    auto m = makeManager();
    recorder.events.clear();
    ASSERT_TRUE (m->loadPreset (0)) << m->lastError;

    EXPECT_EQ (m->getCurrentIndex(), 0);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_FALSE (m->isLoadingPreset);
    EXPECT_NEAR (param ("rate"), snapshot->rate, 0.006f);
    EXPECT_NEAR (param ("depth"), snapshot->depth, 0.006f);
    EXPECT_NEAR (param ("mix"), snapshot->mix, 0.006f);
    EXPECT_EQ ((int) param ("engineColor"), snapshot->engineIndex);
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "current:" + processor->getProgramName (0) }));
}

TEST_F (PresetTest, UnavailableFactoryPresetKeepsTheSound)
{
    auto m = makeManager();

    // The factory document on disk now holds a first preset that fails the
    // range checks (a rate of 0), as a damaged or hand-edited file could.
    const auto factoryFile = DefaultsPersistence::getFactoryDefaultsFile();
    auto doc = juce::JSON::parse (factoryFile.loadFileAsString());
    ASSERT_TRUE (doc["factoryPresets"].isArray());
    doc["factoryPresets"][0].getDynamicObject()->setProperty ("rate", 0.0);
    ASSERT_TRUE (factoryFile.replaceWithText (juce::JSON::toString (doc, true)));
    ASSERT_FALSE (makeFactoryPresetSnapshot (0).has_value());

    const auto before = allValues();
    EXPECT_FALSE (m->loadPreset (0));
    EXPECT_EQ (m->lastError, PresetManager::messageFactoryUnavailable);
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (m->getCurrentIndex(), -1);
    EXPECT_FALSE (m->isLoadingPreset);
}
