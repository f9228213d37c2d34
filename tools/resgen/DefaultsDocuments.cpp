// Writes the factory defaults documents from the shared tables: one line of
// compact JSON with the keys in their documented order.

#include "ResGen.h"

#include "Editor/EditorLayoutTable.h"
#include "DSP/EngineInternals.h"
#include "DSP/FactoryDefaultsTable.h"

#include <charconv>
#include <cmath>

namespace resgen
{
namespace
{
namespace fd = marivolute::factorydefaults;

// Writes the shortest text that reads back as the same double, with a point as decimal mark
// whatever the locale. That text fits well within the 64 characters.
std::string number (double v)
{
    char buf[64];
    auto res = std::to_chars (buf, buf + sizeof (buf), v);
    return std::string (buf, res.ptr);
}

// Needed beside the double version: 0.1f comes out as 0.1 here, but widened to double first it
// would be 0.10000000149011612.
std::string number (float v)
{
    char buf[64];
    auto res = std::to_chars (buf, buf + sizeof (buf), v);
    return std::string (buf, res.ptr);
}

// Escapes quotes and backslashes only, so the text must hold no control characters such as line
// breaks, which JSON does not allow unescaped.
std::string quoted (const std::string& s)
{
    std::string out = "\"";
    for (char c : s)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

/** Compact writer of one object with keys in insertion order. */
class ObjectWriter
{
public:
    // The value must already be JSON, which lets a finished object be nested inside another. Keys
    // are not checked for duplicates.
    ObjectWriter& raw (const std::string& key, const std::string& json)
    {
        text += (first ? "" : ",") + quoted (key) + ":" + json;
        first = false;
        return *this;
    }
    ObjectWriter& num (const std::string& key, double v) { return raw (key, number (v)); }
    ObjectWriter& str (const std::string& key, const std::string& v) { return raw (key, quoted (v)); }
    ObjectWriter& boolean (const std::string& key, bool v) { return raw (key, v ? "true" : "false"); }
    // Adds the outer braces to a copy and leaves the writer as it was; with no keys it gives {}.
    std::string done() const { return "{" + text + "}"; }

private:
    std::string text;
    bool first = true;
};

// Calls number directly so that the value's own type picks the overload; num would turn a float
// into a double first.
std::string internalsObject (fd::InternalsSet set)
{
    ObjectWriter w;
    for (int index : EngineInternals::getDocumentKeyOrder())
        w.raw (EngineInternals::getKey (index),
               number (fd::getFactoryInternalsValue (index, set, EngineInternals::getDefault (index))));
    return w.done();
}

// Row e belongs to engine key e, so the rows must be in the same order as the keys.
std::string profilesObject (const std::array<fd::ProfileRow, 5>& rows)
{
    ObjectWriter w;
    for (size_t e = 0; e < 5; ++e)
    {
        const auto& p = rows[e];
        w.raw (fd::getEngineKeys()[e], ObjectWriter()
                                           .boolean ("valid", true)
                                           .num ("rate", p.rate)
                                           .num ("depth", p.depth)
                                           .num ("offset", p.offset)
                                           .num ("width", p.width)
                                           .num ("mix", p.mix)
                                           .num ("color", p.color)
                                           .done());
    }
    return w.done();
}

// The flag changes only the engine profile section; everything else is the same in both variants.
// The order of the calls is the order of the keys in the document.
std::string document (bool linuxProfiles)
{
    ObjectWriter doc;

    ObjectWriter tuning;
    for (const auto& t : fd::getTuningEntries())
        tuning.raw (t.key, ObjectWriter().num ("min", t.min).num ("max", t.max).num ("curve", t.curve).num ("uiSkew", t.uiSkew).done());
    doc.raw ("tuning", tuning.done());

    doc.raw ("internals", internalsObject (fd::InternalsSet::internals));
    // The first five objects are the nq set and the last five the hq set, one per engine. Only
    // engine 2 has values of its own: i = 2 takes red, i = 7 takes redHq and the other eight take
    // shared.
    for (int i = 0; i < 10; ++i)
    {
        const int engine = i % 5;
        const bool hq = i >= 5;
        const auto set = engine != 2 ? fd::InternalsSet::shared : (hq ? fd::InternalsSet::redHq : fd::InternalsSet::red);
        doc.raw (fd::getInternalsObjectKeys()[(size_t) i], internalsObject (set));
    }

    doc.boolean ("modularCoresEnabled", true);

    // Core ids are stored in pairs, nq before hq, so engine 3 uses entries 6 and 7.
    ObjectWriter assignments;
    for (size_t e = 0; e < 5; ++e)
        assignments.raw (fd::getEngineKeys()[e],
                         ObjectWriter().str ("nq", fd::getCoreIds()[2 * e]).str ("hq", fd::getCoreIds()[2 * e + 1]).done());
    doc.raw ("coreAssignments", assignments.done());

    // Only the mapped profiles carry a value space key, written just ahead of them; the parameter
    // unit profiles go without one.
    if (linuxProfiles)
    {
        doc.raw ("engineParamProfiles", profilesObject (fd::getParameterUnitProfiles()));
    }
    else
    {
        doc.str ("engineParamProfilesValueSpace", "mapped");
        doc.raw ("engineParamProfiles", profilesObject (fd::getMappedProfiles()));
    }

    ObjectWriter layout;
    const auto& fields = marivolute::editorlayout::getFields();
    // The order list holds indices into the field table, so the table can be laid out differently
    // from the document.
    for (int index : marivolute::editorlayout::getFactoryKeyOrder())
        layout.raw (fields[(size_t) index].key, std::to_string (fields[(size_t) index].factory));
    doc.raw ("layout", layout.done());

    // The array is put together by hand because ObjectWriter makes objects only; the flag leaves
    // out the comma before the first preset.
    std::string presets = "[";
    bool first = true;
    for (const auto& p : fd::getFactoryPresets())
    {
        // The rate is stored as the parameter value that plays p.rateHz, to
        // four decimals; the host parameter snaps it to its own grid anyway.
        const double rate = std::round (fd::rateParameterForHz (p.rateHz) * 10000.0) / 10000.0;
        presets += (first ? "" : ",")
                   + ObjectWriter()
                         .str ("name", p.name)
                         .num ("engineColorIndex", p.engine)
                         .boolean ("hqEnabled", p.hq)
                         .num ("rate", rate)
                         .num ("depth", p.depth)
                         .num ("offset", p.offset)
                         .num ("width", p.width)
                         .num ("mix", p.mix)
                         .num ("color", p.color)
                         .done();
        first = false;
    }
    doc.raw ("factoryPresets", presets + "]");

    return doc.done();
}
} // namespace

// The mapped variant is built once and returned under two names, so those two documents are
// identical byte for byte.
std::vector<std::pair<juce::String, std::string>> makeDefaultsDocuments()
{
    const auto windowsDoc = document (false);
    return { { "json_defaults_dump.json", windowsDoc },
             { "linux_factory_defaults.json", document (true) },
             { "windows_factory_defaults.json", windowsDoc } };
}
} // namespace resgen
