#include "Util/ImageHeader.h"
#include "Util/AtomicFiles.h"
#include "Util/Digest.h"
#include "Assets/UserAssetStore.h"
#include "Create/Model/CreateSession.h"
#include "Create/Workspace/AssetImportWorker.h"

#include "BenchSupport.h"
#include "PictureContent.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Time and peak memory of the checked loader (the one path user pictures
// are decoded by) for each class of picture a user may bring, of a whole
// import (a photo file to the PNG in the store), and of four panels closed
// in turn while each imports a photo. Each run is a child process forked for
// it: the child resets its peak resident size, does the work, and reports
// its wall and CPU time and how far its resident size rose above where it
// started. A child is held to 2 GiB more address space and 60 s of CPU, so a
// picture the loader does not bound cannot take the machine with it; such a
// run is reported as stopped.

namespace picturedecodebench
{
using Bytes = juce::MemoryBlock;

constexpr rlim_t childExtraAddressSpace = rlim_t (2) << 30;
constexpr rlim_t childCpuSeconds = 60;

struct ChildReport
{
    double wallMs = 0, cpuMs = 0;
    long long peakGrowthBytes = 0;
    int fault = -1, width = 0, height = 0;
};

long long statusBytes (const char* key)
{
    long long kib = -1;
    if (FILE* f = std::fopen ("/proc/self/status", "r"))
    {
        char line[256];
        const auto keyLength = std::strlen (key);
        while (std::fgets (line, sizeof (line), f) != nullptr)
            if (std::strncmp (line, key, keyLength) == 0 && line[keyLength] == ':')
            {
                kib = std::atoll (line + keyLength + 1);
                break;
            }
        std::fclose (f);
    }
    return kib < 0 ? -1 : kib * 1024;
}

double cpuMsOf (const rusage& r)
{
    return (double) (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + (double) (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

/** What the work of a child gives back besides its time and memory. */
struct WorkResult
{
    int fault = -1, width = 0, height = 0;
};

using Work = std::function<WorkResult()>;

[[noreturn]] void runChild (const Work& work, int reportFd)
{
    const rlimit noCore { 0, 0 };
    setrlimit (RLIMIT_CORE, &noCore);
    const rlimit cpu { childCpuSeconds, childCpuSeconds + 1 };
    setrlimit (RLIMIT_CPU, &cpu);
    if (const auto vm = statusBytes ("VmSize"); vm > 0)
    {
        const rlimit as { (rlim_t) vm + childExtraAddressSpace, (rlim_t) vm + childExtraAddressSpace };
        setrlimit (RLIMIT_AS, &as);
    }

    // The peak starts again from what the child holds now (Linux 4.0 on).
    if (FILE* f = std::fopen ("/proc/self/clear_refs", "w"))
    {
        std::fputs ("5", f);
        std::fclose (f);
    }
    const auto startResident = statusBytes ("VmRSS");

    ChildReport report;
    rusage before {}, after {};
    getrusage (RUSAGE_SELF, &before);
    const auto t0 = std::chrono::steady_clock::now();
    const auto result = work();
    const auto t1 = std::chrono::steady_clock::now();
    getrusage (RUSAGE_SELF, &after);

    report.wallMs = std::chrono::duration<double, std::milli> (t1 - t0).count();
    report.cpuMs = cpuMsOf (after) - cpuMsOf (before);
    report.peakGrowthBytes = statusBytes ("VmHWM") - startResident;
    report.fault = result.fault;
    report.width = result.width;
    report.height = result.height;
    [[maybe_unused]] const auto written = write (reportFd, &report, sizeof (report));
    _exit (0);
}

struct Outcome
{
    bool reported = false;
    ChildReport report;
    int signal = 0;
};

Outcome runInChild (const Work& work)
{
    Outcome outcome;
    int fds[2];
    if (pipe (fds) != 0)
        return outcome;
    // Freed memory the child would inherit as resident and reuse unseen.
    malloc_trim (0);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close (fds[0]);
        runChild (work, fds[1]);
    }
    close (fds[1]);
    if (pid > 0)
    {
        outcome.reported = read (fds[0], &outcome.report, sizeof (outcome.report)) == (ssize_t) sizeof (outcome.report);
        int status = 0;
        waitpid (pid, &status, 0);
        if (WIFSIGNALED (status))
            outcome.signal = WTERMSIG (status);
    }
    close (fds[0]);
    return outcome;
}

const char* faultName (int fault)
{
    switch ((marivolute::ImageFault) fault)
    {
        case marivolute::ImageFault::none:                return "decoded";
        case marivolute::ImageFault::unreadable:          return "refused: unreadable";
        case marivolute::ImageFault::fileTooLarge:        return "refused: file too large";
        case marivolute::ImageFault::tooLarge:            return "refused: too large";
        case marivolute::ImageFault::progressiveTooLarge: return "refused: progressive too large";
        case marivolute::ImageFault::emptyFrame:          return "refused: empty frame";
        case marivolute::ImageFault::unsupportedColour:   return "refused: colour model";
        case marivolute::ImageFault::tooMuchWork:         return "refused: too much work";
        case marivolute::ImageFault::cancelled:           return "cancelled";
    }
    return "?";
}

/** Runs work in a child once an iteration (after prepare, in the parent)
    and reports its time, CPU time and peak; label names the outcome. */
void measureInChildren (benchmark::State& state, const Work& work, const std::function<std::string (const WorkResult&)>& label,
                        const std::function<void()>& prepare = {})
{
    double peakMiB = 0, cpuMs = 0;
    std::string text;
    for (auto _ : state)
    {
        if (prepare)
            prepare();
        const auto outcome = runInChild (work);
        if (! outcome.reported)
        {
            text = outcome.signal == SIGXCPU ? "stopped at the bench's CPU limit"
                                             : "stopped by signal " + std::to_string (outcome.signal)
                                                   + " (the bench's memory limit, most likely)";
            state.SetIterationTime (0);
            continue;
        }
        const auto& r = outcome.report;
        state.SetIterationTime (r.wallMs / 1e3);
        peakMiB = std::max (peakMiB, (double) r.peakGrowthBytes / (1024.0 * 1024.0));
        cpuMs = std::max (cpuMs, r.cpuMs);
        text = label ({ r.fault, r.width, r.height });
        // Allocations beyond the limit failed: the decoder may have skipped
        // what it could not hold, and the figures are the limit's, not its own.
        if ((double) r.peakGrowthBytes > 0.9 * (double) childExtraAddressSpace)
            text += " (held at the bench's memory limit)";
    }
    state.SetLabel (text);
    state.counters["peak_MiB"] = peakMiB;
    state.counters["cpu_ms"] = cpuMs;
}

void decodeClass (benchmark::State& state, const std::function<Bytes()>& make)
{
    const auto picture = make();
    if (picture.isEmpty())
    {
        state.SkipWithError ("the picture could not be generated");
        return;
    }
    measureInChildren (
        state,
        [&picture] {
            const auto checked = marivolute::loadCheckedImage (picture.getData(), picture.getSize());
            return WorkResult { (int) checked.fault, checked.image.getWidth(), checked.image.getHeight() };
        },
        [] (const WorkResult& r) {
            auto text = std::string (faultName (r.fault));
            if (r.fault == (int) marivolute::ImageFault::none)
                text += " " + std::to_string (r.width) + "x" + std::to_string (r.height);
            return text;
        });
    state.counters["file_KiB"] = (double) picture.getSize() / 1024.0;
}

struct PictureClass
{
    std::string name;
    std::function<Bytes()> make;
    int iterations;
};

void registerPictureClasses()
{
    struct Size { const char* name; int w, h; };
    const Size sizes[] = { { "12MP", 4000, 3000 }, { "24MP", 6000, 4000 }, { "67MP", 8192, 8192 } };

    std::vector<PictureClass> classes;
    for (const auto& s : sizes)
        for (const bool progressive : { false, true })
            for (const bool fullChroma : { false, true })
            {
                const std::string name = std::string (progressive ? "progressive" : "baseline") + "_" + s.name + "_"
                                       + (fullChroma ? "444" : "420");
                classes.push_back ({ name,
                                     [s, progressive, fullChroma] {
                                         return picturecontent::photoJpeg (s.w, s.h, progressive, fullChroma);
                                     },
                                     3 });
            }

    // The largest progressive picture the loader takes: its coefficients
    // are kept whole, so this is the worst peak of any accepted JPEG.
    classes.push_back ({ "progressive_40MP_444", [] { return picturecontent::photoJpeg (8000, 5000, true, true); }, 3 });
    classes.push_back ({ "png_8192x8192", [] { return picturecontent::artPng (8192, 8192); }, 3 });
    classes.push_back ({ "png_64x48_20_ztxt", [] { return picturecontent::artPngWithTextChunks (64, 48, 20); }, 3 });
    classes.push_back ({ "png_64x48_900_ztxt", [] { return picturecontent::artPngWithTextChunks (64, 48, 900); }, 1 });
    for (const int repeats : { 150, 1000 })
        classes.push_back ({ repeats == 150 ? "progressive_flat_24MP_scan_x150" : "progressive_flat_24MP_scan_x1000",
                             [repeats] {
                                 const auto flat = picturecontent::flatProgressiveJpeg (6000, 4000);
                                 return picturefixtures::withRepeatedLastScan (flat, repeats);
                             },
                             3 });

    for (const auto& c : classes)
        benchmark::RegisterBenchmark ((std::string ("BM_PictureDecode/") + c.name).c_str(),
                                      [make = c.make] (benchmark::State& state) { decodeClass (state, make); })
            ->UseManualTime()
            ->Unit (benchmark::kMillisecond)
            ->Iterations (c.iterations);
}

//==============================================================================
// Imports: a photo file to its PNG in the store, as the worker of My Assets
// does it (one read, the decode, the layout check, the PNG encoding, the
// digest and the write), and four panels closed in turn during imports.

/** A photo file in the scratch folder, written once. */
juce::File photoFile (const std::string& name, int w, int h, bool progressive, bool fullChroma)
{
    benchsupport::useScratchFolders();
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("photos/" + juce::String (name) + ".jpg");
    if (! file.existsAsFile())
    {
        file.getParentDirectory().createDirectory();
        const auto bytes = picturecontent::photoJpeg (w, h, progressive, fullChroma);
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }
    return file;
}

void emptyTheStore()
{
    marivolute::getUserAssetsFolder().deleteRecursively();
}

/** What the store holds after one import into an empty store: its one PNG's
    size, read from the file's header; a failure otherwise. */
WorkResult storedPicture (bool imported)
{
    const auto stored = marivolute::getUserAssetsFolder().findChildFiles (juce::File::findFiles, false, "*.png");
    const auto header = stored.size() == 1 ? marivolute::readImageHeader (stored.getFirst()) : std::nullopt;
    if (! imported || ! header || header->format != marivolute::ImageHeaderFormat::png)
        return { 1 };
    return { 0, header->width, header->height };
}

WorkResult importAsMyAssetsDoes (const juce::File& photo, const marivolute::StillWanted& stillWanted = {})
{
    marivolute::EngineAssetRef ref;
    ref.role = "library_asset";
    ref.layout = "single";
    return storedPicture (CreateSession::storeAssetFile (photo, ref, stillWanted).error.isEmpty());
}

/** The store's former conversion, for comparison: JUCE's PNG encoder (zlib's
    default level, libpng's adaptive filters, RGBA for a decoded photo) into
    memory, then the digest of those bytes and one atomic write. Asked
    whether still wanted only before the encoding, as it was. */
WorkResult importThroughJuceEncoder (const juce::File& photo, const std::atomic<bool>* unwanted = nullptr)
{
    juce::MemoryBlock bytes;
    if (marivolute::readPictureFile (photo, bytes) != marivolute::ImageFault::none)
        return { 1 };
    const auto decoded = marivolute::loadCheckedImage (bytes.getData(), bytes.getSize());
    if (! decoded.image.isValid() || (unwanted != nullptr && unwanted->load()))
        return { 1 };
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    if (! format.writeImageToStream (decoded.image, png))
        return { 1 };
    const auto hex = marivolute::sha256Hex (png.getData(), png.getDataSize());
    return storedPicture (marivolute::writeBytesFileAtomically (marivolute::getUserAssetsFolder().getChildFile (hex + ".png"),
                                                                png.getData(), png.getDataSize()));
}

std::string importLabel (const WorkResult& r)
{
    return r.fault == 0 ? "stored a PNG of " + std::to_string (r.width) + "x" + std::to_string (r.height) : std::string ("failed");
}

constexpr int panelCloseMs = 150;

/** Four panels in turn: each starts importing the photo and is closed
    150 ms later; the run ends when every job has ended. */
WorkResult fourPanelsClosedMidImport (const juce::File& photo)
{
    using marivolute::create::AssetImportWorker;
    marivolute::ThemePreloadOwner owner;
    for (int i = 0; i < 4; ++i)
    {
        auto panel = std::make_unique<AssetImportWorker> (owner);
        panel->start ("Importing...", [photo] (const AssetImportWorker::StillWanted& stillWanted) {
            importAsMyAssetsDoes (photo, stillWanted);
            return std::function<void()>();
        });
        std::this_thread::sleep_for (std::chrono::milliseconds (panelCloseMs));
    }
    while (AssetImportWorker::getJobsInFlight() > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    owner.cancelAndJoinAll();
    return { 0 };
}

/** The same four closes as imports ran before the queue: a thread each,
    the decode never asking, the encoding skipped once unwanted. */
WorkResult fourPanelsClosedMidImportAsBefore (const juce::File& photo)
{
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<std::atomic<bool>>> flags;
    for (int i = 0; i < 4; ++i)
    {
        flags.push_back (std::make_unique<std::atomic<bool>> (false));
        threads.emplace_back ([photo, flag = flags.back().get()] { importThroughJuceEncoder (photo, flag); });
        std::this_thread::sleep_for (std::chrono::milliseconds (panelCloseMs));
        flags.back()->store (true);
    }
    for (auto& t : threads)
        t.join();
    return { 0 };
}

void registerImports()
{
    struct Photo { const char* name; int w, h; bool progressive, fullChroma; };
    const Photo photos[] = { { "12MP_phone", 4000, 3000, false, false },
                             { "24MP", 6000, 4000, false, false },
                             { "40MP", 8000, 5000, false, false },
                             { "40MP_progressive_444", 8000, 5000, true, true } };
    for (const auto& p : photos)
    {
        for (const bool former : { false, true })
            benchmark::RegisterBenchmark ((std::string ("BM_PictureImport/") + (former ? "juce_encoder_" : "") + p.name).c_str(),
                                          [p, former] (benchmark::State& state) {
                                              const auto photo = photoFile (p.name, p.w, p.h, p.progressive, p.fullChroma);
                                              measureInChildren (
                                                  state,
                                                  [photo, former] { return former ? importThroughJuceEncoder (photo) : importAsMyAssetsDoes (photo); },
                                                  importLabel, emptyTheStore);
                                              state.counters["file_KiB"] = (double) photo.getSize() / 1024.0;
                                          })
                ->UseManualTime()
                ->Unit (benchmark::kMillisecond)
                ->Iterations (3);
    }

    for (const bool former : { false, true })
        benchmark::RegisterBenchmark (former ? "BM_PictureImportFourPanelsClosed/a_thread_each_as_before"
                                             : "BM_PictureImportFourPanelsClosed/one_queue",
                                      [former] (benchmark::State& state) {
                                          const auto photo = photoFile ("40MP_progressive_444", 8000, 5000, true, true);
                                          measureInChildren (
                                              state,
                                              [photo, former] { return former ? fourPanelsClosedMidImportAsBefore (photo) : fourPanelsClosedMidImport (photo); },
                                              [] (const WorkResult&) { return std::string ("40 MP progressive 4:4:4, each closed after 150 ms"); },
                                              emptyTheStore);
                                      })
            ->UseManualTime()
            ->Unit (benchmark::kMillisecond)
            ->Iterations (2);
}

const bool registered = (registerPictureClasses(), registerImports(), true);
} // namespace picturedecodebench
