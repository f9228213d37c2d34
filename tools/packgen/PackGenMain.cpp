// Build-time generator of the external asset pack: renders every picture the
// plug-in reads from the pack (knob, mix and switch sprite sheets, slider
// thumbs, faceplate panels, engine thumbnails) and writes "manifest.json"
// with each file's size, digest and image size.
//
// usage: marivolute_packgen <packFolder> [--jobs N]
//        marivolute_packgen --contact <packFolder> <out.png>    (every file, to look at)
//        marivolute_packgen --previews <packFolder> <out.png>   (the role previews)

#include "PackArt.h"

#include "Assets/AssetRepository.h"
#include "Assets/EngineArtwork.h"
#include "Util/Digest.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
using marivolute::factoryart::PackFile;

struct Written
{
    juce::String path, sha256;
    juce::int64 size = 0;
    int width = 0, height = 0;
    bool ok = false;
};

/** Replaces file with bytes through a temporary sibling, unless it already
    holds exactly these bytes (an unchanged file keeps its time stamp). */
bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.getSize() == (juce::int64) bytes.getSize() && file.loadFileAsData (existing) && existing == bytes)
        return true;
    // Several workers may create the same folder at once; whoever loses the
    // race finds it made by the other, which is just as good.
    const auto parent = file.getParentDirectory();
    if (! parent.createDirectory() && ! parent.isDirectory())
        return false;
    const auto temp = file.getSiblingFile ("." + file.getFileName() + ".part");
    {
        juce::FileOutputStream out (temp);
        if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk() || ! out.write (bytes.getData(), bytes.getSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (temp.getSize() != (juce::int64) bytes.getSize() || ! temp.moveFileTo (file))
    {
        temp.deleteFile();
        return false;
    }
    return true;
}

/** Cost order: the big sheets first so the threads finish together. */
juce::int64 costOf (const PackFile& f) { return (juce::int64) f.width * f.height; }

/** A contact sheet of a generated pack, to look at: every file scaled into a
    cell, then frames of one knob, mix and switch sheet at full size, then
    three panels at half size, where their rings and captions can be read. */
int writeContactSheet (const juce::File& packDir, const juce::File& out)
{
    namespace fa = marivolute::factoryart;
    const auto files = fa::packFiles();
    const int cell = 220, columns = 10;
    const int rows = ((int) files.size() + columns - 1) / columns;
    const int panelRowH = fa::panelHeight / 2 + 10;
    juce::Image sheet (juce::Image::ARGB, columns * cell, rows * cell + 3 * 320 + panelRowH, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff404448));
    auto load = [&packDir] (const juce::String& path) { return juce::ImageFileFormat::loadFrom (packDir.getChildFile (path)); };
    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto image = load (files[i].path);
        const juce::Rectangle<float> r ((float) ((int) i % columns * cell) + 4.0f, (float) ((int) i / columns * cell) + 4.0f, (float) cell - 8.0f, (float) cell - 8.0f);
        g.drawImage (image, r, juce::RectanglePlacement::centred);
    }
    auto frames = [&] (const juce::String& path, const fa::SheetGeometry& geo, std::initializer_list<int> picks, int row)
    {
        const auto image = load (path);
        int x = 0;
        for (int k : picks)
        {
            const juce::Rectangle<int> src (geo.padding + (k % geo.columns) * geo.stride, geo.padding + (k / geo.columns) * geo.stride, geo.frameWidth, geo.frameHeight);
            g.drawImage (image.getClippedImage (src), juce::Rectangle<float> ((float) x, (float) (rows * cell + row * 320), 300.0f, 300.0f), juce::RectanglePlacement::centred);
            x += 310;
        }
    };
    frames (fa::knobArtPath (4, false), fa::knobSheet, { 0, 8, 25, 50, 75, 91 }, 0);
    frames (fa::knobArtPath (13, true), fa::knobSheet, { 0, 8, 25, 50, 75, 91 }, 1);
    frames (fa::switchArtPath (1), fa::switchSheet, { 0, 4, 8, 12, 17, 24 }, 2);
    int x = 0;
    for (const auto& [index, lightOn] : { std::pair { 0, false }, std::pair { 2, true }, std::pair { 5, false } })
    {
        g.drawImage (load (fa::backpanelArtPath (index, lightOn)),
                     juce::Rectangle<float> ((float) x, (float) (rows * cell + 3 * 320), (float) fa::panelWidth / 2.0f, (float) fa::panelHeight / 2.0f));
        x += fa::panelWidth / 2 + 30;
    }
    // The stream opens at the end of an existing file: rewind before cutting it.
    juce::FileOutputStream stream (out);
    return stream.openedOk() && stream.setPosition (0) && stream.truncate().wasOk() && juce::PNGImageFormat().writeImageToStream (sheet, stream) ? 0 : 1;
}

/** Every role's factory preview through the plug-in's own painters, alone
    and on a miniature faceplate, for variant indices 0 to 5. */
int writePreviewSheet (const juce::File& packDir, const juce::File& out)
{
    setenv ("MARIVOLUTE_ASSET_PACK_DIR", packDir.getFullPathName().toRawUTF8(), 1);
    const char* const roles[] = { "rate_knob_off", "depth_knob_on", "mix_knob", "slider_thumb", "hq_switch_off",
                                  "hq_switch_on", "background_off", "background_on", "engine_thumbnail" };
    const int cellW = 300, cellH = 200;
    juce::Image sheet (juce::Image::ARGB, cellW * 6, cellH * 2 * (int) std::size (roles), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff151619));
    for (int r = 0; r < (int) std::size (roles); ++r)
        for (int index = 0; index < 6; ++index)
            for (int inFace = 0; inFace < 2; ++inFace)
            {
                const juce::Rectangle<int> area (index * cellW, (r * 2 + inFace) * cellH, cellW, cellH);
                g.setColour (juce::Colour (0xff24262b));
                g.drawRect (area);
                marivolute::drawFactoryRolePreview (g, area.reduced (4), roles[r], index, inFace == 1);
            }
    juce::FileOutputStream stream (out);
    return stream.openedOk() && stream.setPosition (0) && stream.truncate().wasOk() && juce::PNGImageFormat().writeImageToStream (sheet, stream) ? 0 : 1;
}

int fail (const juce::String& message)
{
    std::cerr << "marivolute_packgen: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return fail ("usage: marivolute_packgen <packFolder> [--jobs N] | --contact <packFolder> <out.png>");
    if (juce::String (argv[1]) == "--previews" && argc >= 4)
        return writePreviewSheet (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]),
                                  juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    if (juce::String (argv[1]) == "--contact" && argc >= 4)
        return writeContactSheet (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]),
                                  juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));

    const auto packDir = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    int jobs = (int) std::thread::hardware_concurrency();
    for (int i = 2; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--jobs")
            jobs = juce::String (argv[i + 1]).getIntValue();
    jobs = juce::jlimit (1, 16, jobs);

    if (! packDir.createDirectory())
        return fail ("cannot create " + packDir.getFullPathName());

    auto files = marivolute::factoryart::packFiles();
    std::vector<size_t> order (files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort (order.begin(), order.end(), [&files] (size_t a, size_t b) { return costOf (files[a]) > costOf (files[b]); });

    std::vector<Written> written (files.size());
    std::atomic<size_t> next { 0 };
    std::mutex printLock;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    auto worker = [&]
    {
        for (;;)
        {
            const size_t n = next.fetch_add (1);
            if (n >= order.size())
                return;
            const auto& file = files[order[n]];
            auto& result = written[order[n]];
            result.path = file.path;

            const auto image = packgen::renderPackFile (file);
            juce::MemoryOutputStream png;
            if (! image.isValid() || image.getWidth() != file.width || image.getHeight() != file.height
                || ! juce::PNGImageFormat().writeImageToStream (image, png))
            {
                const std::lock_guard<std::mutex> l (printLock);
                std::cerr << "marivolute_packgen: could not render " << file.path << std::endl;
                continue;
            }
            const auto bytes = png.getMemoryBlock();
            result.ok = writeIfChanged (packDir.getChildFile (file.path), bytes);
            result.size = (juce::int64) bytes.getSize();
            result.sha256 = marivolute::sha256Hex (bytes);
            result.width = image.getWidth();
            result.height = image.getHeight();
        }
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < jobs; ++i)
        threads.emplace_back (worker);
    for (auto& t : threads)
        t.join();

    juce::Array<juce::var> assets;
    for (const auto& w : written)
    {
        if (! w.ok)
            return fail ("could not write " + w.path);
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("id", w.path);
        entry->setProperty ("relativePath", w.path);
        entry->setProperty ("sha256", w.sha256);
        entry->setProperty ("sizeBytes", w.size);
        entry->setProperty ("width", w.width);
        entry->setProperty ("height", w.height);
        assets.add (juce::var (entry));
    }
    auto* manifest = new juce::DynamicObject();
    manifest->setProperty ("schemaVersion", 1);
    manifest->setProperty ("packName", "Marivolute Factory Art");
    manifest->setProperty ("assetPackVersion", juce::String (assetPackVersionRequired));
    manifest->setProperty ("assets", assets);
    const auto text = juce::JSON::toString (juce::var (manifest)) + "\n";

    // The manifest is written last, and always, so its time stamp tells the
    // build the pack is complete.
    const auto manifestFile = packDir.getChildFile ("manifest.json");
    manifestFile.deleteFile();
    if (! writeIfChanged (manifestFile, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())))
        return fail ("could not write " + manifestFile.getFullPathName());

    std::cout << "marivolute_packgen: " << files.size() << " files in " << packDir.getFullPathName() << " ("
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s, " << jobs
              << " threads)" << std::endl;
    return 0;
}
