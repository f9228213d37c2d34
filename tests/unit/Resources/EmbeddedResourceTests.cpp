/*
 * Checks the data compiled into the test binary against a spelled-out list and fixed expectations.
 * One helper builds the ordered list of resource names, and the name, picture, font and icon tests
 * loop over it, so a resource added to or dropped from the binary has to be matched there.
 * Pictures and JSON go through two small helpers that turn an unknown name into an empty value,
 * which the checks then reject. The last test parses the factory defaults and compares them with
 * the shared layout table.
 */
#include "Editor/EditorLayoutTable.h"
#include "DSP/FactoryDefaultsTable.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace
{
// Order matters: names[i] is compared with slot i of the binary's own table, so a name inserted in
// the wrong place shifts all later ones. Groups that need a prefix are added bare and renamed in
// place right after, which only works while they are the newest entries.
juce::StringArray expectedNames()
{
    juce::StringArray names;
    auto add = [&names] (const char* list, const char* suffix)
    {
        // Continued literals end in a space so that the last name of one and the first of the next
        // stay apart; a double space would yield an empty name.
        for (auto& n : juce::StringArray::fromTokens (list, " ", ""))
            names.add (n + suffix);
    };
    add ("lock unlock", "_svg");
    add ("bug check chevron_down chevron_left chevron_right chevron_up close core diskette flag flask home image info "
         "life_ring lock lock_key minus_small plus_small profile_card question received_inbox settings sent_inbox "
         "square_pencil swatch swatches waves", "");
    // Starts at 2 to leave lock_svg and unlock_svg alone. "bug" at index 2 becomes
    // header_icon_bug_svg, and the second "lock" becomes header_icon_lock_svg, distinct from the
    // first entry.
    for (int i = 2; i < names.size(); ++i)
        names.set (i, "header_icon_" + names[i] + "_svg");
    add ("dorvan_wordmark_white dorvan_logo_clean about help bug_feedback_button create_library_icon create_new_engine_icon "
         "create_save_floppy_icon create_options_gear_icon create_close_icon register_bg loading_with_wordmark "
         "loading_without_wordmark green_thumbnail blue_thumbnail red_thumbnail purple_thumbnail black_thumbnail "
         "white_thumbnail green_thumbnail_app_icon gold_thumbnail_app_icon", "_png");
    add ("JetBrainsMonoNLThin JetBrainsMonoThinItalic JetBrainsMonoExtraBold JetBrainsMonoNLExtraLight "
         "JetBrainsMonoNLExtraLightItalic IBMPlexSansBold IBMPlexSansMedium IBMPlexSansRegular IBMPlexSansSemiBold "
         "IBMPlexSansCondensedBold IBMPlexSansCondensedMedium IBMPlexSansCondensedRegular IBMPlexSansCondensedSemiBold "
         "JetBrainsMonoRegular JetBrainsMonoSemiBold", "_ttf");
    add ("json_defaults_dump linux_factory_defaults windows_factory_defaults", "_json");
    names.add ("EULA_md");
    add ("family_bloom family_clean_width family_density family_focus family_motion_field family_spectral_chaos "
         "family_vintage_memory family_your_cores barber_pole bbd cubic ensemble flange formant granular lagrange3 "
         "lagrange5 linear multi_rate orbit phase_vocoder phase_warp stochastic tape thiran asset_knobs asset_mix_knob "
         "asset_panels asset_slider_thumb asset_switches asset_thumbnails", "_png");
    add ("action_clone action_dropdown action_inspect action_live_audition action_locked action_modify action_overflow "
         "action_preview action_return action_selected role_knob role_mix_knob role_panel role_slider role_switch "
         "role_thumbnail stage_assets stage_character stage_core stage_movement stage_output stage_profile stage_review "
         "stage_tone stage_voice topology_one topology_two", "");
    // 27 is the number of names just added and must change with that list: at 128 entries the loop
    // runs from 101 to 127. One too many would also rename asset_thumbnails_png, one too few would
    // leave action_clone bare.
    for (int i = names.size() - 27; i < names.size(); ++i)
        names.set (i, "create_core_" + names[i] + "_svg");
    add ("character_curve depth_amplitude expand_panel live_waveform locked_padlock movement_wave node_link offset_phase "
         "output_meter_arrow pencil_edit rate_clock sliders_controls stereo_field tone_bars trash_delete "
         "voice_delay_lines width_stereo_spread", "");
    for (int i = names.size() - 17; i < names.size(); ++i)
        names.set (i, "core_icon_" + names[i] + "_png");
    add ("fastener_knurled_cap screw_black_oxide_round screw_corner_plate_round screw_countersunk_round "
         "screw_hex_socket_round screw_octagonal_plate screw_phillips_recessed_dark screw_phillips_worn_bright "
         "screw_slot_round amber_formant_handle_active amber_formant_handle_normal bbd_bucket_active bbd_bucket_disabled "
         "bbd_bucket_hover bbd_bucket_normal bevel_corner_highlight bevel_corner_normal blue_node_active blue_node_normal "
         "capstan_dot_active capstan_dot_normal clock_tick_active clock_tick_disabled clock_tick_hover clock_tick_normal "
         "green_node_active green_node_normal lock_badge_active lock_badge_normal red_scatter_dot_active "
         "red_scatter_dot_normal screw_recessed_highlight screw_recessed_normal speed_ratio_handle_active "
         "speed_ratio_handle_normal tape_read_head_active tape_read_head_normal tape_reel_active tape_reel_normal "
         "wetdry_fader_thumb_active wetdry_fader_thumb_normal", "_png");
    return names;
}

// Multiplies by 31 and adds the next char, wrapping modulo 2^32 through unsigned arithmetic: "ab"
// gives 97 * 31 + 98 = 3105. An empty string gives 0.
uint32_t javaHash (const char* s)
{
    uint32_t h = 0;
    // Going through signed char makes a byte above 127 negative whether or not plain char is
    // signed: 0xFF adds -1.
    for (; *s != 0; ++s)
        h = 31u * h + (uint32_t) (int32_t) (signed char) *s;
    return h;
}

// An unknown name and bytes in no known image format both give an invalid Image of width and
// height 0, so callers see a failed check.
juce::Image decode (const juce::String& name)
{
    int size = 0;
    auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

// The byte count bounds the text, so no closing zero is needed. Unknown names and malformed JSON
// both come back as a void var, whose getDynamicObject() is null.
juce::var parseResource (const char* name)
{
    int size = 0;
    auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::JSON::parse (juce::String::fromUTF8 (data, size)) : juce::var();
}
} // namespace

TEST (EmbeddedResources, EveryListedNameResolvesInTableOrder)
{
    const auto names = expectedNames();
    ASSERT_EQ (names.size(), 186) << "188 listed; the Technology and Retroica faces are not available";
    // Both sizes must agree before the loop, since it indexes namedResourceList by position and
    // would otherwise read past its end; hence ASSERT and not EXPECT.
    ASSERT_EQ (BinaryData::namedResourceListSize, names.size());

    std::set<uint32_t> hashes;
    for (int i = 0; i < names.size(); ++i)
    {
        int size = -1;
        auto* data = BinaryData::getNamedResource (names[i].toRawUTF8(), size);
        EXPECT_NE (data, nullptr) << names[i];
        EXPECT_GT (size, 0) << names[i];
        EXPECT_EQ (names[i], juce::String (BinaryData::namedResourceList[i]));
        EXPECT_TRUE (hashes.insert (javaHash (names[i].toRawUTF8())).second) << "hash clash " << names[i];
        // The name follows the file name: hyphens removed, the extension's dot an underscore.
        const juce::String original (BinaryData::getNamedResourceOriginalFilename (names[i].toRawUTF8()));
        EXPECT_EQ (original.removeCharacters ("-").replaceCharacter ('.', '_'), names[i]);
    }
}

TEST (EmbeddedResources, LookupRejectsUnknownNames)
{
    int size = 0;
    auto* lock = BinaryData::getNamedResource ("lock_svg", size);
    EXPECT_EQ (lock, BinaryData::lock_svg);
    EXPECT_EQ (size, BinaryData::lock_svgSize);
    EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename ("IBMPlexSansBold_ttf")), "IBMPlexSans-Bold.ttf");

    // "mPck_svg" has the hash of "lock_svg" ('l'+1, 'o'-31): only the name may decide.
    ASSERT_EQ (javaHash ("mPck_svg"), javaHash ("lock_svg"));
    // Near misses: a dot kept, a hyphen turned into an underscore, one letter too many. A lookup
    // that compared only a prefix or the hash would accept some of these.
    for (const char* unknown : { "lock.svg", "IBMPlexSans_Regular_ttf", "", "mPck_svg", "Technology_ttf", "Retroica_ttf", "lock_svgx" })
    {
        // Set anew on each pass, because a rejected lookup must also write 0 and not leave the
        // caller's old size standing.
        size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (unknown, size), nullptr) << unknown;
        EXPECT_EQ (size, 0) << unknown;
    }
    size = 123;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResources, PicturesDecodeAtTheirSizesAndAreNotBlank)
{
    const std::tuple<const char*, int, int> stated[] = { { "dorvan_wordmark_white_png", 940, 180 },
                                                         { "dorvan_logo_clean_png", 663, 587 },
                                                         { "register_bg_png", 2500, 1400 },
                                                         { "loading_with_wordmark_png", 800, 600 },
                                                         { "loading_without_wordmark_png", 800, 600 } };
    for (auto& [name, w, h] : stated)
    {
        const auto img = decode (name);
        EXPECT_EQ (img.getWidth(), w) << name;
        EXPECT_EQ (img.getHeight(), h) << name;
    }

    for (const auto& name : expectedNames())
    {
        if (! name.endsWith ("_png"))
            continue;
        const auto img = decode (name);
        ASSERT_TRUE (img.isValid()) << name;
        // The match is on any part of the name, so asset_thumbnails_png has to be square as well
        // as the eight resources named for a colour.
        if (name.contains ("thumbnail"))
            EXPECT_EQ (img.getWidth(), img.getHeight()) << "thumbnails are square: " << name;

        // A picture, not a flat fill: many distinct colours, some of them visible.
        std::set<uint32_t> colours;
        int visible = 0;
        // A width of 2500 gives a step of 39 and 65 columns; below 128 pixels the step is 1 and
        // each pixel is read. Without jmax a width under 64 would give step 0 and the loops would
        // never end.
        const int step = juce::jmax (1, img.getWidth() / 64);
        for (int y = 0; y < img.getHeight(); y += step)
            for (int x = 0; x < img.getWidth(); x += step)
            {
                const auto c = img.getPixelAt (x, y);
                colours.insert (c.getARGB());
                visible += c.getAlpha() > 32 ? 1 : 0;
            }
        EXPECT_GT (colours.size(), 8u) << name;
        EXPECT_GT (visible, 4) << name;
    }

    // The wordmark is white on transparent.
    const auto mark = decode ("dorvan_wordmark_white_png");
    for (int y = 0; y < mark.getHeight(); y += 3)
        for (int x = 0; x < mark.getWidth(); x += 3)
        {
            const auto c = mark.getPixelAt (x, y);
            // Only nearly opaque pixels are judged, so faint ones along the letter edges may carry
            // other values. ASSERT stops at the first dark one and avoids a flood of reports.
            if (c.getAlpha() > 200)
                ASSERT_GT (c.getBrightness(), 0.95f) << x << "," << y;
        }
    EXPECT_EQ (mark.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (EmbeddedResources, FontsLoadAsTypefacesAndIconsAsDrawables)
{
    for (const auto& name : expectedNames())
    {
        int size = 0;
        auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        if (name.endsWith ("_ttf"))
        {
            auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
            ASSERT_NE (face, nullptr) << name;
            EXPECT_TRUE (face->getName().containsIgnoreCase (name.startsWith ("IBM") ? "Plex" : "JetBrains")) << name;
        }
        else if (name.endsWith ("_svg"))
        {
            auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
            ASSERT_NE (drawable, nullptr) << name;
            EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << name;
            // Tinting replaces pure black: every icon must draw in it.
            EXPECT_TRUE (juce::String::fromUTF8 (data, size).contains ("#000000")) << name;
        }
    }
}

TEST (EmbeddedResources, DefaultsDocumentsHoldTheFactoryTuning)
{
    int a = 0, b = 0;
    auto* windowsDoc = BinaryData::getNamedResource ("windows_factory_defaults_json", a);
    auto* dump = BinaryData::getNamedResource ("json_defaults_dump_json", b);
    // Equal lengths are asserted first because memcmp reads the same number of bytes from both
    // arrays.
    ASSERT_EQ (a, b);
    EXPECT_EQ (std::memcmp (windowsDoc, dump, (size_t) a), 0);
    EXPECT_FALSE (juce::String::fromUTF8 (windowsDoc, a).containsChar ('\n')) << "one line";

    const auto doc = parseResource ("windows_factory_defaults_json");
    auto* obj = doc.getDynamicObject();
    ASSERT_NE (obj, nullptr);
    juce::StringArray keys;
    for (auto& p : obj->getProperties())
        keys.add (p.name.toString());
    // Joining the keys checks their order and their number in one comparison, since the parsed
    // object keeps its properties in the order of the text.
    EXPECT_EQ (keys.joinIntoString (","),
               "tuning,internals,internalsGreen,internalsBlue,internalsRed,internalsPurple,internalsBlack,"
               "internalsGreenHQ,internalsBlueHQ,internalsRedHQ,internalsPurpleHQ,internalsBlackHQ,"
               "modularCoresEnabled,coreAssignments,engineParamProfilesValueSpace,engineParamProfiles,layout,factoryPresets");

    for (auto* key : { "internals", "internalsGreen", "internalsRedHQ" })
        EXPECT_EQ (doc[key].getDynamicObject()->getProperties().size(), 102) << key;
    EXPECT_DOUBLE_EQ ((double) doc["internalsRed"]["saturationDriveScale"], 1.92);
    EXPECT_DOUBLE_EQ ((double) doc["internalsBlackHQ"]["tapeWetGain"], 1.15);
    EXPECT_DOUBLE_EQ ((double) doc["internals"]["tapeDriveScale"], 1.0);
    EXPECT_DOUBLE_EQ ((double) doc["internalsGreen"]["tapePhaseDampingPerSec"], 0.6188);
    EXPECT_EQ (doc["coreAssignments"]["purple"]["hq"].toString(), "orbit");

    // The layout object: every key of the shared table with its factory value.
    const auto& fields = marivolute::editorlayout::getFields();
    ASSERT_EQ ((int) fields.size(), 825);
    auto* layout = doc["layout"].getDynamicObject();
    ASSERT_NE (layout, nullptr);
    ASSERT_EQ (layout->getProperties().size(), 825);
    const auto& order = marivolute::editorlayout::getFactoryKeyOrder();
    // order[i] is the position in fields of the i-th key of the JSON, so the layout has to list
    // its keys in factory order, not in table order.
    for (int i = 0; i < 825; ++i)
        EXPECT_EQ (layout->getProperties().getName (i).toString(), juce::String (fields[(size_t) order[(size_t) i]].key)) << i;
    // Colours are compared as signed 32-bit integers: 0xFF1C1C1C is -14935012, and -1 is
    // 0xFFFFFFFF, opaque white.
    const std::pair<const char*, int> spot[] = { { "mainKnobSizeBlue", 128 }, { "sliderSizePurple", 424 }, { "hqSwitchOffsetYRed", -26 },
                                                 { "valueTextColour", -1 }, { "mainValueDepthTopReflectOffsetYPxTimes100Red", -402 },
                                                 { "mainValueWidthFlipMinScalePctBlack", 20 }, { "colorValueReflectBlurPxTimes100", 134 },
                                                 { "engineSelectorPopupBackgroundColour", (int) 0xFF1C1C1C } };
    for (auto& [key, value] : spot)
        EXPECT_EQ ((int) layout->getProperty (key), value) << key;

    // Presets play the listed rates in Hz: through the rate curve, not as raw numbers.
    const auto& presets = doc["factoryPresets"];
    ASSERT_EQ (presets.size(), 7);
    const double hz[7] = { 0.65, 0.62, 0.26, 0.12, 0.8, 10.0, 2.0 };
    for (int i = 0; i < 7; ++i)
    {
        // On this curve x = 0.01 gives 0.005 Hz and x = 10 gives 20 Hz. The last preset must play
        // 2 Hz, which needs x near 5.89; a raw 2.0 there would play about 0.023 Hz. The tolerance
        // is 0.2 percent of the expected rate.
        const double x = presets[i]["rate"];
        const double t = std::pow ((x - 0.01) / 9.99, 4.35);
        EXPECT_NEAR (0.005 + 19.995 * t, hz[i], hz[i] * 0.002) << i;
    }
    EXPECT_FALSE (presets[0].hasProperty ("modularCoresEnabled"));

    // The Linux text differs only in its profiles, given in parameter units.
    auto linuxDoc = parseResource ("linux_factory_defaults_json");
    ASSERT_TRUE (linuxDoc.isObject());
    EXPECT_FALSE (linuxDoc.hasProperty ("engineParamProfilesValueSpace"));
    EXPECT_NEAR ((double) linuxDoc["engineParamProfiles"]["green"]["rate"], (double) presets[0]["rate"], 0.01)
        << "the Classic preset plays the green profile's rate";
    EXPECT_DOUBLE_EQ ((double) linuxDoc["engineParamProfiles"]["blue"]["offset"], 124.0);
    // A deep copy, because a var holding an object shares it: removing properties through a plain
    // copy would strip them from doc as well. linuxDoc is stripped in place, as nothing reads its
    // profiles afterwards.
    auto windowsCopy = doc.clone();
    for (auto* o : { windowsCopy.getDynamicObject(), linuxDoc.getDynamicObject() })
    {
        o->removeProperty ("engineParamProfiles");
        o->removeProperty ("engineParamProfilesValueSpace");
    }
    EXPECT_EQ (juce::JSON::toString (windowsCopy, true), juce::JSON::toString (linuxDoc, true));
}
