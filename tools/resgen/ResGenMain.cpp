// Build-time resource generator: renders the pictures, writes the defaults
// documents, and emits the BinaryData namespace (header and source) that
// embeds them together with the checked-in icons, the licence text and the
// fonts.
//
// usage: marivolute_resgen <outDir> <resourcesDir> <plexFontDir> <monoFontDir>

#include "ResGen.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace
{
struct Entry
{
    juce::String name;          // resource name
    juce::String originalName;  // file name the name derives from
    juce::File source;          // the bytes embedded
};

juce::String resourceNameFor (const juce::String& fileName)
{
    auto base = fileName.removeCharacters ("-");
    const int dot = base.lastIndexOfChar ('.');
    return dot < 0 ? base : base.substring (0, dot) + "_" + base.substring (dot + 1);
}

uint32_t nameHash (const juce::String& name)
{
    uint32_t hash = 0;
    for (auto* p = name.toRawUTF8(); *p != 0; ++p)
        hash = 31u * hash + (uint32_t) (int32_t) (signed char) *p;
    return hash;
}

uint64_t contentHash (const juce::MemoryBlock& data)
{
    uint64_t h = 1469598103934665603ull;
    auto* p = static_cast<const uint8_t*> (data.getData());
    for (size_t i = 0; i < data.getSize(); ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

/** Writes only when the bytes differ, so an unchanged resource never
    triggers a rebuild of what depends on it. */
bool writeIfChanged (const juce::File& file, const void* data, size_t size)
{
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing.getSize() == size
        && (size == 0 || std::memcmp (existing.getData(), data, size) == 0))
        return true;

    file.getParentDirectory().createDirectory();
    return file.replaceWithData (data, size);
}

int fail (const juce::String& message)
{
    std::cerr << "marivolute_resgen: " << message << std::endl;
    return 1;
}

juce::String escapeForAsm (const juce::String& path)
{
    return path.replace ("\\", "\\\\").replace ("\"", "\\\"");
}

const char* const svgNames[] = {
    "lock", "unlock",
    "header_icon_bug", "header_icon_check", "header_icon_chevron_down", "header_icon_chevron_left",
    "header_icon_chevron_right", "header_icon_chevron_up", "header_icon_close", "header_icon_core",
    "header_icon_diskette", "header_icon_flag", "header_icon_flask", "header_icon_home", "header_icon_image",
    "header_icon_info", "header_icon_life_ring", "header_icon_lock", "header_icon_lock_key",
    "header_icon_minus_small", "header_icon_plus_small", "header_icon_profile_card", "header_icon_question",
    "header_icon_received_inbox", "header_icon_settings", "header_icon_sent_inbox", "header_icon_square_pencil",
    "header_icon_swatch", "header_icon_swatches", "header_icon_waves",
};

const char* const createCoreSvgNames[] = {
    "create_core_action_clone", "create_core_action_dropdown", "create_core_action_inspect",
    "create_core_action_live_audition", "create_core_action_locked", "create_core_action_modify",
    "create_core_action_overflow", "create_core_action_preview", "create_core_action_return",
    "create_core_action_selected", "create_core_role_knob", "create_core_role_mix_knob", "create_core_role_panel",
    "create_core_role_slider", "create_core_role_switch", "create_core_role_thumbnail", "create_core_stage_assets",
    "create_core_stage_character", "create_core_stage_core", "create_core_stage_movement", "create_core_stage_output",
    "create_core_stage_profile", "create_core_stage_review", "create_core_stage_tone", "create_core_stage_voice",
    "create_core_topology_one", "create_core_topology_two",
};

struct FontSource
{
    const char* embeddedFileName; // gives the resource name
    const char* sourceFileName;   // file actually embedded
    bool mono;                    // from the JetBrains Mono folder
};

// The NL ("no ligatures") faces are not packaged here; the matching
// JetBrains Mono face stands in under the NL name.
const FontSource fontSources[] = {
    { "JetBrainsMonoNL-Thin.ttf", "JetBrainsMono-Thin.ttf", true },
    { "JetBrainsMono-ThinItalic.ttf", "JetBrainsMono-ThinItalic.ttf", true },
    { "JetBrainsMono-ExtraBold.ttf", "JetBrainsMono-ExtraBold.ttf", true },
    { "JetBrainsMonoNL-ExtraLight.ttf", "JetBrainsMono-ExtraLight.ttf", true },
    { "JetBrainsMonoNL-ExtraLightItalic.ttf", "JetBrainsMono-ExtraLightItalic.ttf", true },
    { "IBMPlexSans-Bold.ttf", "IBMPlexSans-Bold.ttf", false },
    { "IBMPlexSans-Medium.ttf", "IBMPlexSans-Medium.ttf", false },
    { "IBMPlexSans-Regular.ttf", "IBMPlexSans-Regular.ttf", false },
    { "IBMPlexSans-SemiBold.ttf", "IBMPlexSans-SemiBold.ttf", false },
    { "IBMPlexSansCondensed-Bold.ttf", "IBMPlexSansCondensed-Bold.ttf", false },
    { "IBMPlexSansCondensed-Medium.ttf", "IBMPlexSansCondensed-Medium.ttf", false },
    { "IBMPlexSansCondensed-Regular.ttf", "IBMPlexSansCondensed-Regular.ttf", false },
    { "IBMPlexSansCondensed-SemiBold.ttf", "IBMPlexSansCondensed-SemiBold.ttf", false },
    { "JetBrainsMono-Regular.ttf", "JetBrainsMono-Regular.ttf", true },
    { "JetBrainsMono-SemiBold.ttf", "JetBrainsMono-SemiBold.ttf", true },
};

juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

/** Resource order of the plug-in's table. */
const std::vector<juce::String>& pngOrder()
{
    static const std::vector<juce::String> order = [] {
        std::vector<juce::String> o;
        for (auto* n : { "dorvan_wordmark_white", "dorvan_logo_clean", "about", "help", "bug_feedback_button",
                         "create_library_icon", "create_new_engine_icon", "create_save_floppy_icon",
                         "create_options_gear_icon", "create_close_icon", "register_bg", "loading_with_wordmark",
                         "loading_without_wordmark", "green_thumbnail", "blue_thumbnail", "red_thumbnail",
                         "purple_thumbnail", "black_thumbnail", "white_thumbnail", "green_thumbnail_app_icon",
                         "gold_thumbnail_app_icon" })
            o.push_back (n);
        return o;
    }();
    return order;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
        return fail ("usage: marivolute_resgen <outDir> <resourcesDir> <plexFontDir> <monoFontDir>");

    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File resourcesDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const juce::File plexDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    const juce::File monoDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[4]));
    const auto dataDir = outDir.getChildFile ("data");
    dataDir.createDirectory();

    std::vector<Entry> svgEntries, createSvgEntries, fontEntries, jsonEntries, eulaEntries;

    auto addSvg = [&] (std::vector<Entry>& list, const char* stem) -> bool
    {
        const auto file = resourcesDir.getChildFile ("icons").getChildFile (juce::String (stem) + ".svg");
        if (! file.existsAsFile())
            return false;
        list.push_back ({ resourceNameFor (file.getFileName()), file.getFileName(), file });
        return true;
    };

    for (auto* stem : svgNames)
        if (! addSvg (svgEntries, stem))
            return fail (juce::String ("missing icon ") + stem + ".svg");
    for (auto* stem : createCoreSvgNames)
        if (! addSvg (createSvgEntries, stem))
            return fail (juce::String ("missing icon ") + stem + ".svg");

    for (const auto& f : fontSources)
    {
        const auto file = (f.mono ? monoDir : plexDir).getChildFile (f.sourceFileName);
        if (! file.existsAsFile())
            return fail ("missing font " + file.getFullPathName() + " (run tools/setup.sh)");
        fontEntries.push_back ({ resourceNameFor (f.embeddedFileName), f.embeddedFileName, file });
    }

    resgen::Fonts fonts;
    fonts.sansBold = loadTypeface (plexDir.getChildFile ("IBMPlexSans-Bold.ttf"));
    fonts.sansSemiBold = loadTypeface (plexDir.getChildFile ("IBMPlexSans-SemiBold.ttf"));
    fonts.sansMedium = loadTypeface (plexDir.getChildFile ("IBMPlexSans-Medium.ttf"));
    fonts.condensedSemiBold = loadTypeface (plexDir.getChildFile ("IBMPlexSansCondensed-SemiBold.ttf"));
    fonts.monoRegular = loadTypeface (monoDir.getChildFile ("JetBrainsMono-Regular.ttf"));
    if (fonts.sansBold == nullptr || fonts.sansSemiBold == nullptr || fonts.sansMedium == nullptr
        || fonts.condensedSemiBold == nullptr || fonts.monoRegular == nullptr)
        return fail ("could not load the fonts the pictures are lettered with");
    resgen::setFonts (fonts);

    for (const auto& [fileName, text] : resgen::makeDefaultsDocuments())
    {
        const auto file = dataDir.getChildFile (fileName);
        if (! writeIfChanged (file, text.data(), text.size()))
            return fail ("cannot write " + file.getFullPathName());
        jsonEntries.push_back ({ resourceNameFor (fileName), fileName, file });
    }

    {
        const auto file = resourcesDir.getChildFile ("EULA.md");
        if (! file.existsAsFile())
            return fail ("missing EULA.md");
        eulaEntries.push_back ({ resourceNameFor (file.getFileName()), file.getFileName(), file });
    }

    // Pictures render in parallel; each writes its own file.
    auto pictures = resgen::makePictures();
    std::map<juce::String, Entry> pictureEntries;
    {
        std::atomic<size_t> next { 0 };
        std::atomic<bool> failed { false };
        std::mutex lock;
        auto worker = [&]
        {
            for (size_t i = next++; i < pictures.size(); i = next++)
            {
                const auto& pic = pictures[i];
                juce::Image image (juce::Image::ARGB, pic.width, pic.height, true);
                {
                    juce::Graphics g (image);
                    pic.paint (g, image.getBounds().toFloat());
                }
                juce::MemoryOutputStream out;
                juce::PNGImageFormat png;
                const auto file = dataDir.getChildFile (pic.fileName);
                if (! png.writeImageToStream (image, out) || ! writeIfChanged (file, out.getData(), out.getDataSize()))
                {
                    failed = true;
                    continue;
                }
                const std::lock_guard<std::mutex> l (lock);
                pictureEntries[resourceNameFor (pic.fileName)] = { resourceNameFor (pic.fileName), pic.fileName, file };
            }
        };
        const auto numThreads = (size_t) juce::jlimit (1, 4, (int) std::thread::hardware_concurrency());
        std::vector<std::thread> threads;
        for (size_t t = 0; t < numThreads; ++t)
            threads.emplace_back (worker);
        for (auto& t : threads)
            t.join();
        if (failed)
            return fail ("could not render or write a picture");
    }

    // Resource order: the table's groups in their order.
    std::vector<Entry> all;
    auto takePicture = [&] (const juce::String& stem) -> bool
    {
        auto it = pictureEntries.find (stem + "_png");
        if (it == pictureEntries.end())
            return false;
        all.push_back (it->second);
        pictureEntries.erase (it);
        return true;
    };

    all.insert (all.end(), svgEntries.begin(), svgEntries.end());
    for (const auto& stem : pngOrder())
        if (! takePicture (stem))
            return fail ("no painter for " + stem);
    all.insert (all.end(), fontEntries.begin(), fontEntries.end());
    all.insert (all.end(), jsonEntries.begin(), jsonEntries.end());
    all.insert (all.end(), eulaEntries.begin(), eulaEntries.end());

    // The remaining pictures (family, core, asset, core icon, screw and stage
    // part pictures) keep the order the painters list them in, then the
    // Create core icons come between asset pictures and core icons.
    std::vector<Entry> rest;
    for (const auto& pic : pictures)
    {
        auto it = pictureEntries.find (resourceNameFor (pic.fileName));
        if (it != pictureEntries.end())
            rest.push_back (it->second);
    }
    size_t restIndex = 0;
    for (; restIndex < rest.size() && ! rest[restIndex].name.startsWith ("core_icon_"); ++restIndex)
        all.push_back (rest[restIndex]);
    all.insert (all.end(), createSvgEntries.begin(), createSvgEntries.end());
    for (; restIndex < rest.size(); ++restIndex)
        all.push_back (rest[restIndex]);

    // Names must be unique and their hashes distinct: the lookup switches on the hash.
    std::set<uint32_t> hashes;
    std::set<juce::String> names;
    for (const auto& e : all)
        if (! hashes.insert (nameHash (e.name)).second || ! names.insert (e.name).second)
            return fail ("resource name or hash clash: " + e.name);

    // Header.
    juce::String header;
    header << "// Generated by marivolute_resgen. Do not edit.\n#pragma once\n\nnamespace BinaryData\n{\n";
    std::vector<juce::MemoryBlock> blobs;
    for (const auto& e : all)
    {
        juce::MemoryBlock data;
        if (! e.source.loadFileAsData (data))
            return fail ("cannot read " + e.source.getFullPathName());
        header << "    extern const char* " << e.name << ";\n    const int " << e.name << "Size = " << (int) data.getSize() << ";\n\n";
        blobs.push_back (std::move (data));
    }
    header << "    const int namedResourceListSize = " << (int) all.size() << ";\n"
           << "    extern const char* namedResourceList[];\n"
           << "    extern const char* originalFilenames[];\n\n"
           << "    /** The bytes of the named resource and their count; null with size 0\n"
           << "        for a null, empty or unknown name. */\n"
           << "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n"
           << "    /** The file name a resource was made from, or null. */\n"
           << "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n"
           << "}\n";

    // Source: the bytes are pulled in by the assembler (fast to build); each
    // blob's content hash is part of the source text so a compiler cache can
    // never reuse an object built from older bytes.
    juce::String source;
    source << "// Generated by marivolute_resgen. Do not edit.\n#include \"BinaryData.h\"\n\n#include <cstring>\n\n";
    source << "__asm__ (\".section .rodata.marivolute_resources,\\\"a\\\"\\n\"\n";
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto sym = "marivolute_resource_" + juce::String ((int) i);
        source << "         \".balign 16\\n.globl " << sym << "\\n.hidden " << sym << "\\n" << sym << ":\\n\"\n"
               << "         \"/* " << juce::String::toHexString ((juce::int64) contentHash (blobs[i])) << " "
               << (int) blobs[i].getSize() << " */\\n\"\n"
               << "         \".incbin \\\"" << escapeForAsm (escapeForAsm (all[i].source.getFullPathName())) << "\\\"\\n.byte 0\\n\"\n";
    }
    source << "         \".previous\\n\");\n\n";
    source << "extern \"C\"\n{\n";
    for (size_t i = 0; i < all.size(); ++i)
        source << "    __attribute__ ((visibility (\"hidden\"))) extern const char marivolute_resource_" << (int) i << "[];\n";
    source << "}\n\nnamespace BinaryData\n{\n";
    for (size_t i = 0; i < all.size(); ++i)
        source << "const char* " << all[i].name << " = marivolute_resource_" << (int) i << ";\n";

    source << "\nconst char* getNamedResource (const char* resourceNameUTF8, int& numBytes)\n{\n"
           << "    numBytes = 0;\n    if (resourceNameUTF8 == nullptr || *resourceNameUTF8 == 0)\n        return nullptr;\n\n"
           << "    unsigned int hash = 0;\n    for (const char* p = resourceNameUTF8; *p != 0; ++p)\n"
           << "        hash = 31u * hash + (unsigned int) (int) (signed char) *p;\n\n"
           << "    // The hash only picks the candidate: the name must match too.\n"
           << "    switch (hash)\n    {\n";
    for (const auto& e : all)
        source << "        case 0x" << juce::String::toHexString ((juce::int64) nameHash (e.name)) << "u:\n"
               << "            if (std::strcmp (resourceNameUTF8, \"" << e.name << "\") != 0) return nullptr;\n"
               << "            numBytes = " << e.name << "Size; return " << e.name << ";\n";
    source << "        default: break;\n    }\n\n    return nullptr;\n}\n\n";

    source << "const char* namedResourceList[] =\n{\n";
    for (const auto& e : all)
        source << "    \"" << e.name << "\",\n";
    source << "};\n\nconst char* originalFilenames[] =\n{\n";
    for (const auto& e : all)
        source << "    \"" << e.originalName << "\",\n";
    source << "};\n\nconst char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n{\n"
           << "    if (resourceNameUTF8 == nullptr)\n        return nullptr;\n"
           << "    for (int i = 0; i < namedResourceListSize; ++i)\n"
           << "        if (std::strcmp (namedResourceList[i], resourceNameUTF8) == 0)\n"
           << "            return originalFilenames[i];\n    return nullptr;\n}\n}\n";

    const auto headerText = header.toStdString();
    const auto sourceText = source.toStdString();
    if (! writeIfChanged (outDir.getChildFile ("include/BinaryData.h"), headerText.data(), headerText.size())
        || ! writeIfChanged (outDir.getChildFile ("BinaryData.cpp"), sourceText.data(), sourceText.size()))
        return fail ("cannot write the BinaryData sources");

    // A stamp the build can depend on: it changes on every successful run.
    outDir.getChildFile ("resgen.stamp").replaceWithText (juce::String ((int) all.size()) + "\n", false, false, "\n");
    std::cout << "marivolute_resgen: " << all.size() << " resources" << std::endl;
    return 0;
}
