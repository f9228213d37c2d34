#include "Util/ImageHeader.h"

#include "PictureContent.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Time and peak memory of the checked loader (the one path user pictures
// are decoded by) for each class of picture a user may bring. Each decode
// runs in a child process forked for it: the child resets its peak resident
// size, decodes, and reports the wall and CPU time of the decode and how far
// its resident size rose above where it started. A child is held to 2 GiB
// more address space and 60 s of CPU, so a picture the loader does not bound
// cannot take the machine with it; such a run is reported as stopped.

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

[[noreturn]] void runChild (const Bytes& picture, int reportFd)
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
    const auto checked = marivolute::loadCheckedImage (picture.getData(), picture.getSize());
    const auto t1 = std::chrono::steady_clock::now();
    getrusage (RUSAGE_SELF, &after);

    report.wallMs = std::chrono::duration<double, std::milli> (t1 - t0).count();
    report.cpuMs = cpuMsOf (after) - cpuMsOf (before);
    report.peakGrowthBytes = statusBytes ("VmHWM") - startResident;
    report.fault = (int) checked.fault;
    report.width = checked.image.getWidth();
    report.height = checked.image.getHeight();
    [[maybe_unused]] const auto written = write (reportFd, &report, sizeof (report));
    _exit (0);
}

struct Outcome
{
    bool reported = false;
    ChildReport report;
    int signal = 0;
};

Outcome decodeInChild (const Bytes& picture)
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
        runChild (picture, fds[1]);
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
    }
    return "?";
}

void decodeClass (benchmark::State& state, const std::function<Bytes()>& make)
{
    const auto picture = make();
    if (picture.isEmpty())
    {
        state.SkipWithError ("the picture could not be generated");
        return;
    }

    double peakMiB = 0, cpuMs = 0;
    std::string label;
    for (auto _ : state)
    {
        const auto outcome = decodeInChild (picture);
        if (! outcome.reported)
        {
            label = outcome.signal == SIGXCPU ? "stopped at the bench's CPU limit"
                                              : "stopped by signal " + std::to_string (outcome.signal)
                                                    + " (the bench's memory limit, most likely)";
            state.SetIterationTime (0);
            continue;
        }
        const auto& r = outcome.report;
        state.SetIterationTime (r.wallMs / 1e3);
        peakMiB = std::max (peakMiB, (double) r.peakGrowthBytes / (1024.0 * 1024.0));
        cpuMs = std::max (cpuMs, r.cpuMs);
        label = faultName (r.fault);
        if (r.fault == (int) marivolute::ImageFault::none)
            label += " " + std::to_string (r.width) + "x" + std::to_string (r.height);
        // Allocations beyond the limit failed: the decoder may have skipped
        // what it could not hold, and the figures are the limit's, not its own.
        if ((double) r.peakGrowthBytes > 0.9 * (double) childExtraAddressSpace)
            label += " (held at the bench's memory limit)";
    }
    state.SetLabel (label);
    state.counters["file_KiB"] = (double) picture.getSize() / 1024.0;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["cpu_ms"] = cpuMs;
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

const bool registered = (registerPictureClasses(), true);
} // namespace picturedecodebench
