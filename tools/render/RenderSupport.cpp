#include "RenderSupport.h"

#include "Assets/PreviewFrames.h"
#include "Util/ThemePreloadOwner.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace marivolute::render
{
int fail (const juce::String& message)
{
    std::cerr << "marivolute-render: " << message << "\n";
    return 1;
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> p)
{
    const auto now = juce::Time::getCurrentTime();
    const auto pos = p.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, pos, now, 1, false);
}

namespace
{
bool reject (const juce::String& message)
{
    fail (message);
    return false;
}
} // namespace

bool Options::parse (const juce::StringArray& args, const juce::StringArray& allowed)
{
    for (int i = 0; i < args.size(); i += 2)
    {
        const auto& name = args[i];

        if (! name.startsWith ("--") || ! allowed.contains (name.substring (2)))
            return reject ("unexpected argument \"" + name + "\"");

        if (i + 1 >= args.size())
            return reject (name + " needs a value");

        values.set (name.substring (2), args[i + 1]);
    }
    return true;
}

std::optional<int> Options::getInt (const juce::String& name, int min, int max) const
{
    const auto text = get (name).trim();

    if (text.isEmpty() || ! text.containsOnly ("-0123456789") || text.length() > 9)
    {
        fail ("--" + name + " needs a whole number from " + juce::String (min) + " to " + juce::String (max));
        return std::nullopt;
    }

    const int value = text.getIntValue();
    if (value < min || value > max)
    {
        fail ("--" + name + " must be from " + juce::String (min) + " to " + juce::String (max));
        return std::nullopt;
    }
    return value;
}

TemporaryUserFolders::TemporaryUserFolders (const juce::String& name)
{
    // Made exclusively: renders run side by side (several scenes at once,
    // other builds' renders) and a name merely free a moment ago may be taken
    // by the time it is made, after which two scenes would share one user's
    // library and the first to end would delete it under the other.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + "-XXXXXX")
                       .getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (1);
    }
    root = juce::File (juce::String (pattern));
    startWatcher();
    for (const char* sub : { "config", "home", "tmp" })
        root.getChildFile (sub).createDirectory();
    ::setenv ("XDG_CONFIG_HOME", root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    ::setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    ::setenv ("TMPDIR", root.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
}

TemporaryUserFolders::~TemporaryUserFolders()
{
    // The art workers serve the whole process and outlive the processor: a
    // decode picked up just before the last processor went reads its file
    // and logs it afterwards, into these folders. Deleted under it, the log
    // made them again (a folder left for each such run); they end first.
    ThemePreloadOwner::getInstance().cancelAndJoinAll();
    root.deleteRecursively();

    if (watcherPipe >= 0)
    {
        // The word that the folder is gone: the watcher leaves without
        // touching a path that another program could have taken since.
        if (! root.exists())
        {
            const char done = 1;
            [[maybe_unused]] const auto written = ::write (watcherPipe, &done, 1);
        }
        ::close (watcherPipe);
    }
    if (watcher > 0)
    {
        int status = 0;
        while (::waitpid (watcher, &status, 0) < 0 && errno == EINTR) {}
    }
}

void TemporaryUserFolders::startWatcher()
{
    // Everything the child needs is made before the fork: the render has
    // threads, so the child may call only async-signal-safe functions.
    const auto path = root.getFullPathName().toStdString();
    const char* const argv[] = { "rm", "-rf", "--", path.c_str(), nullptr };
    const char* const envp[] = { nullptr };

    int fds[2];
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return;

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Its own session, so the terminal's Ctrl+C or a kill of the
        // render's process group does not take the watcher with it.
        ::setsid();
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
            ::sigaction (signal, &ignore, nullptr);
        // The pipe as standard input, nothing else held open: no lock file,
        // display connection or caller's output pipe lives on in the watcher.
        ::dup2 (fds[0], 0);
        const int devnull = ::open ("/dev/null", O_RDWR);
        if (devnull >= 0)
        {
            ::dup2 (devnull, 1);
            ::dup2 (devnull, 2);
        }
        ::close_range (3, ~0u, 0);

        char word = 0;
        ssize_t n;
        while ((n = ::read (0, &word, 1)) < 0 && errno == EINTR) {}
        if (n == 1)
            ::_exit (0);
        ::execve ("/bin/rm", const_cast<char* const*> (argv), const_cast<char* const*> (envp));
        ::_exit (127);
    }

    ::close (fds[0]);
    if (pid < 0)
    {
        ::close (fds[1]);
        return;
    }
    watcher = (int) pid;
    watcherPipe = fds[1];
}

void usePackFolder (const juce::String& folder)
{
    if (folder.isNotEmpty())
    {
        ::setenv ("MARIVOLUTE_ASSET_PACK_DIR", juce::File::getCurrentWorkingDirectory()
                                                   .getChildFile (folder).getFullPathName().toRawUTF8(), 1);
        return;
    }

#ifdef MARIVOLUTE_RENDER_ASSET_PACK_DIR
    // The build's own pack, unless the environment names another.
    ::setenv ("MARIVOLUTE_ASSET_PACK_DIR", MARIVOLUTE_RENDER_ASSET_PACK_DIR, 0);
#endif
}

bool writePng (const juce::Image& image, const juce::File& target)
{
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return reject ("could not encode the PNG");

    if (! target.getParentDirectory().isDirectory())
        return reject ("no folder " + target.getParentDirectory().getFullPathName());

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (png.getData(), png.getDataSize()))
            return reject ("could not write " + target.getFullPathName());
        out.flush();
        if (out.getStatus().failed())
            return reject ("could not write " + target.getFullPathName());
    }

    if (temp.getFile().getSize() != (juce::int64) png.getDataSize() || ! temp.overwriteTargetFileWithTemporary())
        return reject ("could not write " + target.getFullPathName());

    return true;
}

void paintComponent (juce::Graphics& g, juce::Component& component)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (component.getPosition());
    g.reduceClipRegion (component.getLocalBounds());
    component.paintEntireComponent (g, true);
}
void paintWithArtPreviews (juce::Image& image, const std::function<void (juce::Graphics&)>& paint)
{
    // A picture shown only once another has arrived (one drawn over it) is
    // asked for by a later paint: paint again while paints ask for more.
    auto& previews = PreviewFrames::getInstance();
    for (int pass = 0;; ++pass)
    {
        const int made = previews.getMakeCount();
        image.clear (image.getBounds());
        {
            juce::Graphics g (image);
            paint (g);
        }
        if (! previews.waitUntilIdle (120000))
        {
            std::cerr << "marivolute-render: art previews still on their way after 120 s; painted without them\n";
            return;
        }
        if (previews.getMakeCount() == made || pass == 4)
            return;
    }
}
} // namespace marivolute::render
