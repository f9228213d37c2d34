/*
 * Turns the sprite numbers of an engine's visual into a list of art references, one per role, and
 * carries that list to and from the JSON-like object of an engine document. The factory builders
 * clamp each number and look up its name, completeAssetRefs fills the roles a list lacks, and
 * applyFactoryArtIndex goes the other way, from a reference back to the visual. A role is the key
 * throughout: the find, upsert and remove helpers compare it as text, and the document stores each
 * reference under it. Profile tags pass through one cleaning path on reading and on writing.
 */
#include "AssetSets.h"

#include <cmath>
#include "DocumentValues.h"
#include "../Util/UntrustedText.h"

namespace marivolute
{
namespace
{
// The limit is inclusive: with last 23, 30 becomes 23 and -1 becomes 0, so a number from a
// document never reads outside a name table.
int clampIndex (int v, int last) { return juce::jlimit (0, last, v); }

EngineAssetRef makeFactoryRef (const juce::String& role, int index, const juce::String& name)
{
    EngineAssetRef ref;
    ref.role = role;
    ref.source = "factory";
    ref.index = index;
    ref.name = name;
    return ref;
}

// Expects a knob role in its base form. Whatever is not one of the first three gets the width
// knob's sprite, so callers check the role beforehand.
int knobIndexFor (const CustomEngineVisual& v, const juce::String& pairRole)
{
    if (pairRole == "rate_knob")   return v.rate_knob_sprite;
    if (pairRole == "depth_knob")  return v.depth_knob_sprite;
    if (pairRole == "offset_knob") return v.offset_knob_sprite;
    return v.width_knob_sprite;
}

// Each of these is held in three forms, the plain role and its light-off and light-on roles;
// completeAssetRefs sees to it that all three are there.
const char* const pairRolesInOrder[] = { "rate_knob", "depth_knob", "offset_knob", "width_knob", "background", "hq_switch" };
const char* const singleRolesInOrder[] = { "mix_knob", "slider_thumb", "engine_thumbnail" };

// Runs parallel to assetIntegerMembers: the key and the member at one position belong together.
// The loops take their length from this table, so a key added here needs its member added at the
// same position, or they would read past the other table's end.
const char* const assetIntegerKeys[] = { "width", "height", "frames", "frame_width", "frame_height",
                                         "columns", "rows", "padding", "margin" };

int EngineAssetRef::* const assetIntegerMembers[] = {
    &EngineAssetRef::width, &EngineAssetRef::height, &EngineAssetRef::frames,
    &EngineAssetRef::frame_width, &EngineAssetRef::frame_height, &EngineAssetRef::columns,
    &EngineAssetRef::rows, &EngineAssetRef::padding, &EngineAssetRef::margin
};
} // namespace

// Gives seven references: four knobs, the mix knob, the slider thumb and the background. The
// switch and the thumbnail are left out; completeAssetRefs adds them.
std::vector<EngineAssetRef> factoryAssetRefsForVisual (const CustomEngineVisual& visual)
{
    std::vector<EngineAssetRef> refs;
    refs.reserve (7);

    for (const char* role : { "rate_knob", "depth_knob", "offset_knob", "width_knob" })
    {
        const int i = clampIndex (knobIndexFor (visual, role), 23);
        refs.push_back (makeFactoryRef (role, i, factoryKnobAssetNames[i]));
    }

    const int mix = clampIndex (visual.mix_knob_sprite, 5);
    refs.push_back (makeFactoryRef ("mix_knob", mix, factoryColourAssetNames[mix]));

    // Shares its name table with the mix knob but stops one entry earlier: 5 stays 5 for the mix
    // knob and becomes 4 here.
    const int thumb = clampIndex (visual.slider_thumb_sprite, 4);
    refs.push_back (makeFactoryRef ("slider_thumb", thumb, factoryColourAssetNames[thumb]));

    const int panel = clampIndex (visual.background_set, 5);
    refs.push_back (makeFactoryRef ("background", panel, factoryBackgroundAssetNames[panel]));

    return refs;
}

// The base role picks the art, while the result keeps the role exactly as asked, so a light-on or
// light-off role can go straight into a list. An unknown role gets index 0 and its own text as the
// name.
EngineAssetRef factoryAssetRefForRole (const CustomEngineVisual& visual, const juce::String& role)
{
    const auto base = toBaseAssetRole (role);

    if (isKnobAssetRole (base))
    {
        const int i = clampIndex (knobIndexFor (visual, base), 23);
        return makeFactoryRef (role, i, factoryKnobAssetNames[i]);
    }
    if (base == "mix_knob")
    {
        const int i = clampIndex (visual.mix_knob_sprite, 5);
        return makeFactoryRef (role, i, factoryColourAssetNames[i]);
    }
    if (base == "slider_thumb")
    {
        const int i = clampIndex (visual.slider_thumb_sprite, 4);
        return makeFactoryRef (role, i, factoryColourAssetNames[i]);
    }
    if (base == "background")
    {
        const int i = clampIndex (visual.background_set, 5);
        return makeFactoryRef (role, i, factoryBackgroundAssetNames[i]);
    }
    // The visual has no say in this one: the index is 0 whatever it holds.
    if (base == "hq_switch")
        return makeFactoryRef (role, 0, "Factory Switch");
    if (base == "engine_thumbnail")
    {
        // An engine's factory thumbnail follows its panel.
        const int i = clampIndex (visual.background_set, 5);
        return makeFactoryRef (role, i, juce::String (factoryBackgroundAssetNames[i]) + " Thumbnail");
    }
    return makeFactoryRef (role, 0, role);
}

// Names the visual's member behind a role and its highest index, so that a caller can write it.
// The limits have to agree with the clamps in factoryAssetRefForRole. A role without a row, such
// as hq_switch, gets the default result.
FactoryArtIndexField factoryArtIndexField (const juce::String& role)
{
    using V = CustomEngineVisual;
    static const struct { const char* baseRole; int V::* field; int last; } table[] = {
        { "rate_knob", &V::rate_knob_sprite, 23 },
        { "depth_knob", &V::depth_knob_sprite, 23 },
        { "offset_knob", &V::offset_knob_sprite, 23 },
        { "width_knob", &V::width_knob_sprite, 23 },
        { "mix_knob", &V::mix_knob_sprite, 5 },
        { "slider_thumb", &V::slider_thumb_sprite, 4 },
        { "background", &V::background_set, 5 },
        { "engine_thumbnail", &V::background_set, 5 },
    };

    const auto base = toBaseAssetRole (role);
    for (const auto& row : table)
        if (base == row.baseRole)
            return { row.field, row.last };
    return {};
}

// Roles with the same base, and background and engine_thumbnail too, write one member, so the last
// reference applied wins. An index of 9 for mix_knob is stored as 5. The reference's source is not
// looked at.
void applyFactoryArtIndex (CustomEngineVisual& visual, const EngineAssetRef& ref)
{
    if (const auto f = factoryArtIndexField (ref.role); f.field != nullptr)
        visual.*f.field = clampIndex (ref.index, f.last);
}

// Only adds: a reference already in the list stays as it is, and the caller's list is not touched.
std::vector<EngineAssetRef> completeAssetRefs (const CustomEngineVisual& visual,
                                               const std::vector<EngineAssetRef>& refs)
{
    // Only an empty list starts from the whole factory set; one with entries has just its gaps
    // filled below.
    auto set = refs.empty() ? factoryAssetRefsForVisual (visual) : refs;

    for (const char* pair : pairRolesInOrder)
    {
        const juce::String pairRole (pair);
        const auto off = lightOffRoleOf (pairRole);
        const auto on = lightOnRoleOf (pairRole);

        // A copy, not a pointer into the set, because the upserts below may grow the vector and
        // move its elements. The plain role is preferred, then light-off, then light-on: if only
        // the light-on rate knob is given, the other two forms take its picture, and the visual's
        // sprite is not used.
        EngineAssetRef templ;
        if (const auto* r = findAssetRefByRole (set, pairRole))
            templ = *r;
        else if (const auto* r2 = findAssetRefByRole (set, off))
            templ = *r2;
        else if (const auto* r3 = findAssetRefByRole (set, on))
            templ = *r3;
        else
            templ = factoryAssetRefForRole (visual, pairRole);

        for (const auto& name : { pairRole, off, on })
        {
            if (findAssetRefByRole (set, name) != nullptr)
                continue;
            auto copy = templ;
            copy.role = name;
            upsertAssetRef (set, copy);
        }
    }

    for (const char* single : singleRolesInOrder)
        if (findAssetRefByRole (set, single) == nullptr)
            set.push_back (factoryAssetRefForRole (visual, single));

    return set;
}

// Gives the first match, as a pointer into the vector: it is no longer valid once the list grows
// or loses elements.
const EngineAssetRef* findAssetRefByRole (const std::vector<EngineAssetRef>& refs, const juce::String& role)
{
    for (const auto& r : refs)
        if (r.role == role)
            return &r;
    return nullptr;
}

EngineAssetRef* findAssetRefByRole (std::vector<EngineAssetRef>& refs, const juce::String& role)
{
    for (auto& r : refs)
        if (r.role == role)
            return &r;
    return nullptr;
}

bool hasUserAssetRefs (const std::vector<EngineAssetRef>& refs)
{
    for (const auto& r : refs)
        if (r.source == "user")
            return true;
    return false;
}

void upsertAssetRef (std::vector<EngineAssetRef>& refs, const EngineAssetRef& ref)
{
    if (auto* existing = findAssetRefByRole (refs, ref.role))
        *existing = ref;
    else
        refs.push_back (ref);
}

// Takes out every reference with the role, where the find functions stop at the first.
void removeAssetRefsWithRole (std::vector<EngineAssetRef>& refs, const juce::String& role)
{
    refs.erase (std::remove_if (refs.begin(), refs.end(), [&role] (const EngineAssetRef& r) { return r.role == role; }),
                refs.end());
}

juce::var assetRefsToVar (const std::vector<EngineAssetRef>& refs)
{
    auto* root = new juce::DynamicObject();
    juce::var result (root);
    // Written for other readers of the document; assetRefsFromVar skips this key and goes by each
    // entry's own source.
    root->setProperty ("schema", hasUserAssetRefs (refs) ? "user-v1" : "factory-v1");

    for (const auto& ref : refs)
    {
        auto* obj = new juce::DynamicObject();
        obj->setProperty ("source", ref.source);
        obj->setProperty ("role", ref.role);
        obj->setProperty ("name", ref.name);

        // A factory picture is fully told by its index. Other sources store their file details
        // instead and no index, so theirs reads back as 0.
        if (ref.source == "factory")
        {
            obj->setProperty ("index", ref.index);
        }
        else
        {
            obj->setProperty ("id", ref.id);
            obj->setProperty ("kind", ref.kind);
            obj->setProperty ("layout", ref.layout);
            obj->setProperty ("path", ref.path);
            for (size_t i = 0; i < std::size (assetIntegerKeys); ++i)
                obj->setProperty (assetIntegerKeys[i], ref.*assetIntegerMembers[i]);
        }

        // A repeated role replaces the earlier object but keeps its place.
        root->setProperty (ref.role, juce::var (obj));
    }

    return result;
}

// Anything but an object gives an empty list, which completeAssetRefs takes as the plain factory
// set.
std::vector<EngineAssetRef> assetRefsFromVar (const juce::var& assetsObject)
{
    std::vector<EngineAssetRef> refs;
    auto* root = assetsObject.getDynamicObject();
    if (root == nullptr)
        return refs;

    for (const auto& member : root->getProperties())
    {
        const auto key = member.name.toString();
        auto* obj = member.value.getDynamicObject();
        if (key == "schema" || obj == nullptr)
            continue;

        EngineAssetRef ref;
        // The role comes from the key; the "role" property inside the entry is not read.
        ref.role = key;

        // The names made into Identifiers once: one made from text takes
        // JUCE's process-wide string-pool lock, and the library's readers
        // read every picture of every engine.
        static const juce::Identifier sourceName ("source"), nameName ("name"), idName ("id"), kindName ("kind"),
            layoutName ("layout"), pathName ("path"), indexName ("index");
        // Built in the order of assetIntegerKeys, so position i also fits assetIntegerMembers.
        static const auto integerNames = []
        {
            std::vector<juce::Identifier> names;
            for (const auto* k : assetIntegerKeys)
                names.emplace_back (k);
            return names;
        }();

        auto text = [obj] (const juce::Identifier& k) { return untrusted::textOf (obj->getProperty (k)); };
        // A missing number counts as 0. The index is not held to a table's range here;
        // applyFactoryArtIndex clamps it when it is used.
        auto integer = [obj] (const juce::Identifier& k) { return obj->hasProperty (k) ? docvalues::toInt (obj->getProperty (k), 0) : 0; };

        ref.source = text (sourceName);
        ref.name = text (nameName);
        ref.id = text (idName);
        ref.kind = text (kindName);
        ref.layout = text (layoutName);
        ref.path = text (pathName);
        ref.index = integer (indexName);
        for (size_t i = 0; i < std::size (assetIntegerKeys); ++i)
            ref.*assetIntegerMembers[i] = integer (integerNames[i]);

        if (ref.source.isEmpty())
            ref.source = "factory";
        // Has to follow the integers, since it rests on frames: 0 or 1 means a single picture, 2
        // or more a sprite sheet.
        if (ref.layout.isEmpty())
            ref.layout = ref.frames < 2 ? "single" : "spritesheet";

        refs.push_back (std::move (ref));
    }

    return refs;
}

juce::String normaliseProfileTag (const juce::String& tag)
{
    auto t = tag.replaceCharacters ("\r\n\t", "   ").trim();
    // One pass only halves a run of spaces, hence the loop: five become three, then two, then one.
    while (t.contains ("  "))
        t = t.replace ("  ", " ");
    // Trimmed again because the cut can fall just after a space, which would leave it at the end
    // of the tag.
    if (t.length() > 24)
        t = t.substring (0, 24).trim();
    return t;
}

// Keeps the order and the first spelling of each tag; later ones that differ only in case are
// dropped, so "Warm" followed by " warm" leaves "Warm".
std::vector<juce::String> makeProfileTagList (const std::vector<juce::String>& tags)
{
    std::vector<juce::String> kept;
    juce::StringArray seenLower;

    for (const auto& raw : tags)
    {
        const auto tag = normaliseProfileTag (raw);
        if (tag.isEmpty())
            continue;
        const auto lower = tag.toLowerCase();
        if (seenLower.contains (lower))
            continue;
        seenLower.add (lower);
        kept.push_back (tag);
        // Counted after blanks and repeats are gone, so they don't use up any of the eight places.
        if (kept.size() == 8)
            break;
    }

    return kept;
}

std::vector<juce::String> parseProfileTags (const juce::var& value)
{
    // A whole document, its "profile" object and a bare array are all accepted.
    static const juce::Identifier tagsName ("tags"), profileName ("profile"); // made once, see assetRefsFromVar
    juce::var v = value;
    // Each round steps one level in, "tags" before "profile", until the value is no longer an
    // object: a document with a profile takes two rounds, a bare array none. An object with
    // neither key ends it with no tags.
    while (auto* obj = v.getDynamicObject())
    {
        if (obj->hasProperty (tagsName))
            v = obj->getProperty (tagsName);
        else if (obj->hasProperty (profileName))
            v = obj->getProperty (profileName);
        else
            return {};
    }

    // The text of each element: strings as they are, numbers and booleans
    // as JSON writes them; containers, nothing and non-finite numbers give none.
    auto textOf = [] (const juce::var& element) -> juce::String
    {
        if (element.isString())
            return element.toString();
        if (element.isBool())
            return (bool) element ? "true" : "false";
        if (element.isInt() || element.isInt64())
            return element.toString();
        if (element.isDouble() && std::isfinite ((double) element))
            return juce::JSON::toString (element);
        return {};
    };

    std::vector<juce::String> texts;
    // A value that is not an array, such as a lone string, gives no tags.
    if (auto* arr = v.getArray())
        for (const auto& element : *arr)
            if (const auto text = textOf (element); text.isNotEmpty())
                texts.push_back (text);

    return makeProfileTagList (texts);
}

juce::var engineProfileToVar (const std::vector<juce::String>& tags)
{
    auto* obj = new juce::DynamicObject();
    juce::var result (obj);
    obj->setProperty ("version", 1);
    obj->setProperty ("thumbnail_role", "engine_thumbnail");

    juce::Array<juce::var> list;
    // Cleaned here as well, so what is written keeps to the same length, count and no-repeat rules
    // whatever the caller passes. Without tags an empty list is written.
    for (const auto& t : makeProfileTagList (tags))
        list.add (t);
    obj->setProperty ("tags", list);
    return result;
}
} // namespace marivolute
