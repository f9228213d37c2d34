/*
 * Supplies private user folders, a per-thread count of heap, lock and file calls, and a way to run
 * a test body in a forked child. Counting works by replacing malloc, operator new, the pthread
 * lock functions and file calls for the whole program; a replacement adds to the calling thread's
 * tally only while a guard is alive there, then forwards to the real function. A flag that the
 * scope objects flip splits the tally in two, so marked stretches are kept apart from the rest.
 * Sanitized builds count heap calls through the sanitizer's hooks instead.
 */
#include "TestSupport.h"

#include <dlfcn.h>
#include <pthread.h>
#include <cstdlib>
#include <new>

namespace
{
// What the guard counts, per thread. Plain thread-locals with constant
// initialisers: reading them allocates nothing, so the hooks below may use
// them from inside malloc.
struct Figures
{
    // heap counts releases too, so a new and its delete add 2 to heap and 1 to releases.
    long heap = 0, releases = 0, locks = 0, files = 0;
};

thread_local bool counting = false;
thread_local bool foreign = false;
thread_local Figures ours, theirs;

inline Figures& figures() noexcept { return foreign ? theirs : ours; }
inline void countHeap() noexcept { if (counting) ++figures().heap; }
inline void countRelease() noexcept { if (counting) { ++figures().heap; ++figures().releases; } }
[[maybe_unused]] inline void countLock() noexcept { if (counting) ++figures().locks; }
[[maybe_unused]] inline void countFile() noexcept { if (counting) ++figures().files; }

// had keeps an unset variable apart from one set to an empty string. The value is copied at once,
// since a later setenv may overwrite what getenv points to.
juce::String getEnv (const char* name, bool& had)
{
    const char* v = std::getenv (name);
    had = v != nullptr;
    return had ? juce::String (v) : juce::String();
}

void restoreEnv (const char* name, bool had, const juce::String& value)
{
    if (had)
        setenv (name, value.toRawUTF8(), 1);
    else
        unsetenv (name);
}
} // namespace

namespace testsupport
{
// The environment belongs to the whole process, so other threads see the private folders too, and
// nested objects must end in reverse order of creation for the old values to come back.
ScopedUserFolders::ScopedUserFolders()
{
    // Read before TMPDIR is redirected further down, so the new root lies in the caller's
    // temporary folder, for example /tmp/marivolute-test-a1B2c3.
    auto base = juce::File (std::getenv ("TMPDIR") != nullptr ? std::getenv ("TMPDIR") : "/tmp");
    char templ[] = "marivolute-test-XXXXXX";
    auto pattern = base.getChildFile (templ).getFullPathName();
    // mkdtemp overwrites the six X in place, so it needs a writable buffer; getNumBytesAsUTF8
    // leaves out the closing zero, hence the extra byte.
    juce::HeapBlock<char> buf (pattern.getNumBytesAsUTF8() + 1);
    strcpy (buf.get(), pattern.toRawUTF8());
    rootDir = juce::File (juce::String (mkdtemp (buf.get())));
    configHome().createDirectory();
    home().createDirectory();
    tmp().createDirectory();
    oldXdg = getEnv ("XDG_CONFIG_HOME", hadXdg);
    oldHome = getEnv ("HOME", hadHome);
    oldTmp = getEnv ("TMPDIR", hadTmp);
    setenv ("XDG_CONFIG_HOME", configHome().getFullPathName().toRawUTF8(), 1);
    setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
    setenv ("TMPDIR", tmp().getFullPathName().toRawUTF8(), 1);
}

ScopedUserFolders::~ScopedUserFolders()
{
    restoreEnv ("XDG_CONFIG_HOME", hadXdg, oldXdg);
    restoreEnv ("HOME", hadHome, oldHome);
    restoreEnv ("TMPDIR", hadTmp, oldTmp);
    rootDir.deleteRecursively();
}

// The tallies are cleared before counting is switched on. A second guard on the same thread would
// clear the first one's figures and, when it ends, switch off counting for both, so use one at a
// time.
AudioThreadGuard::AudioThreadGuard()
{
    ours = {};
    theirs = {};
    foreign = false;
    counting = true;
}

AudioThreadGuard::~AudioThreadGuard() { counting = false; }
// Includes frees: subtract releases() to get the calls that asked for memory.
long AudioThreadGuard::allocations() const { return ours.heap; }
long AudioThreadGuard::releases() const { return ours.releases; }
long AudioThreadGuard::locks() const { return ours.locks; }
long AudioThreadGuard::fileAccesses() const { return ours.files; }
long AudioThreadGuard::foreignAllocations() const { return theirs.heap; }
long AudioThreadGuard::foreignLocks() const { return theirs.locks; }
long AudioThreadGuard::foreignFileAccesses() const { return theirs.files; }

// The initialiser saves the previous value before the body changes the flag, and the destructor
// puts it back. Scopes can therefore nest: foreign, then ours inside it, then foreign again once
// the inner one ends.
AudioThreadGuard::ScopedForeign::ScopedForeign() : previous (foreign) { foreign = true; }
AudioThreadGuard::ScopedForeign::~ScopedForeign() { foreign = previous; }
AudioThreadGuard::ScopedOurs::ScopedOurs() : previous (foreign) { foreign = false; }
AudioThreadGuard::ScopedOurs::~ScopedOurs() { foreign = previous; }
} // namespace testsupport

//==============================================================================
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define MARIVOLUTE_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  // Clang reports sanitizers through __has_feature, GCC through the macros tested first. With
  // neither, the name stays undefined, which #if reads as 0.
  #define MARIVOLUTE_SANITIZED 1
 #endif
#endif

#if MARIVOLUTE_SANITIZED
// The sanitizer owns malloc, operator new and the pthread functions; replacing
// them would hide allocations and locks from it. Its own hooks see every heap
// call; locks and file access go uncounted here.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
void onSanitizerMalloc (const volatile void*, std::size_t) { countHeap(); }
void onSanitizerFree (const volatile void*) { countRelease(); }

__attribute__ ((constructor)) void installSanitizerHooks()
{
    __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree);
}
} // namespace

// locks() and fileAccesses() stay at 0 in this build, so a test has to ask here before it reads a
// zero as proof.
bool testsupport::AudioThreadGuard::countsLocksAndFiles() noexcept { return false; }

#else

bool testsupport::AudioThreadGuard::countsLocksAndFiles() noexcept { return true; }

// The C heap: glibc's own entry points do the work.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

// Forwarding to __libc_malloc needs no dlsym, which may itself allocate and would come back here
// before a real pointer is known.
void* malloc (std::size_t size)
{
    countHeap();
    return __libc_malloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    countHeap();
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    countHeap();
    return __libc_realloc (p, size);
}

void free (void* p)
{
    if (p != nullptr)
        countRelease();
    __libc_free (p);
}
}

// operator new and delete: counted once here, then through the C heap without
// counting again.
namespace
{
// operator new must return a non-null pointer even for size 0, while malloc may return null there,
// so one byte is requested.
void* allocateUncounted (std::size_t size) noexcept { return __libc_malloc (size == 0 ? 1 : size); }
// Counts the release itself, once, then goes straight to __libc_free; calling free here would
// count it a second time.
void releaseUncounted (void* p) noexcept
{
    if (p != nullptr)
        countRelease();
    __libc_free (p);
}
} // namespace

void* operator new (std::size_t size)
{
    countHeap();
    if (void* p = allocateUncounted (size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    countHeap();
    return allocateUncounted (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept { return operator new (size, t); }
void* operator new (std::size_t size, std::align_val_t al)
{
    countHeap();
    void* p = nullptr;
    // Saved because without a guard it is false and must stay so. It is restored before the throw,
    // or a failed allocation would leave the guard blind from then on.
    const bool wasCounting = counting;
    counting = false; // posix_memalign may call into the hooks above
    // posix_memalign accepts only powers of two that are multiples of sizeof (void*): on a 64-bit
    // build an alignment of 4 is raised to 8, while 64 passes unchanged.
    const int failed = posix_memalign (&p, std::max ((std::size_t) al, sizeof (void*)), size == 0 ? 1 : size);
    counting = wasCounting;
    if (failed != 0)
        throw std::bad_alloc();
    return p;
}
void* operator new[] (std::size_t size, std::align_val_t al) { return operator new (size, al); }
void operator delete (void* p) noexcept { releaseUncounted (p); }
void operator delete[] (void* p) noexcept { releaseUncounted (p); }
void operator delete (void* p, std::size_t) noexcept { releaseUncounted (p); }
void operator delete[] (void* p, std::size_t) noexcept { releaseUncounted (p); }
// Blocks from posix_memalign are released with the ordinary free, so the aligned forms share the
// path of the plain ones.
void operator delete (void* p, std::align_val_t) noexcept { releaseUncounted (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { releaseUncounted (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { releaseUncounted (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { releaseUncounted (p); }

// Locks and file access: every call is counted, then forwarded to the next
// definition (the C library's). std::mutex, std::recursive_mutex,
// juce::CriticalSection, std::shared_mutex, condition variables and
// juce::WaitableEvent all end up in these.
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <cstdarg>
#include <cstdio>

namespace
{
// RTLD_NEXT looks past this definition to the next in the search order; an ordinary lookup could
// find the counting function and recurse without end.
template <typename Fn>
Fn nextDefinition (const char* name) noexcept
{
    // dlsym may allocate on first use; nothing of it is counted.
    const bool wasCounting = counting;
    counting = false;
    auto fn = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
    counting = wasCounting;
    return fn;
}

// Resolved once, before main, so a counted call never goes through dlsym.
#define MARIVOLUTE_FORWARD(ret, name, params, args, counter)                 \
    using name##_fn = ret (*) params;                                        \
    name##_fn real_##name = nullptr;                                         \
    __attribute__ ((constructor)) void resolve_##name()                      \
    {                                                                        \
        if (real_##name == nullptr)                                          \
            real_##name = nextDefinition<name##_fn> (#name);                 \
    }                                                                        \
    }                                                                        \
    extern "C" ret name params                                               \
    {                                                                        \
        if (real_##name == nullptr)                                          \
            resolve_##name();                                                \
        counter();                                                           \
        return real_##name args;                                             \
    }                                                                        \
    namespace                                                                \
    {

// Each use closes the anonymous namespace, defines the exported function at global scope and opens
// the namespace again, so these lines have to stay inside it. The counter rises before the call,
// so failed attempts count as well: a trylock that finds the mutex taken adds 1. Unlocking is not
// intercepted. The null test covers a call made by another constructor before this one has run.
MARIVOLUTE_FORWARD (int, pthread_mutex_lock, (pthread_mutex_t* m), (m), countLock)
MARIVOLUTE_FORWARD (int, pthread_mutex_trylock, (pthread_mutex_t* m), (m), countLock)
MARIVOLUTE_FORWARD (int, pthread_mutex_timedlock, (pthread_mutex_t* m, const struct timespec* t), (m, t), countLock)
MARIVOLUTE_FORWARD (int, pthread_rwlock_rdlock, (pthread_rwlock_t* l), (l), countLock)
MARIVOLUTE_FORWARD (int, pthread_rwlock_wrlock, (pthread_rwlock_t* l), (l), countLock)
MARIVOLUTE_FORWARD (int, pthread_rwlock_tryrdlock, (pthread_rwlock_t* l), (l), countLock)
MARIVOLUTE_FORWARD (int, pthread_rwlock_trywrlock, (pthread_rwlock_t* l), (l), countLock)
MARIVOLUTE_FORWARD (int, pthread_spin_lock, (pthread_spinlock_t* l), (l), countLock)
MARIVOLUTE_FORWARD (int, pthread_spin_trylock, (pthread_spinlock_t* l), (l), countLock)
MARIVOLUTE_FORWARD (int, pthread_cond_wait, (pthread_cond_t* c, pthread_mutex_t* m), (c, m), countLock)
MARIVOLUTE_FORWARD (int, pthread_cond_timedwait, (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t), (c, m, t), countLock)
MARIVOLUTE_FORWARD (int, sem_wait, (sem_t* s), (s), countLock)
MARIVOLUTE_FORWARD (int, sem_timedwait, (sem_t* s, const struct timespec* t), (s, t), countLock)
MARIVOLUTE_FORWARD (int, sem_trywait, (sem_t* s), (s), countLock)

MARIVOLUTE_FORWARD (FILE*, fopen, (const char* path, const char* mode), (path, mode), countFile)
MARIVOLUTE_FORWARD (FILE*, fopen64, (const char* path, const char* mode), (path, mode), countFile)
MARIVOLUTE_FORWARD (int, stat, (const char* path, struct stat* st), (path, st), countFile)
MARIVOLUTE_FORWARD (int, lstat, (const char* path, struct stat* st), (path, st), countFile)
MARIVOLUTE_FORWARD (int, stat64, (const char* path, struct stat64* st), (path, st), countFile)
MARIVOLUTE_FORWARD (int, access, (const char* path, int mode), (path, mode), countFile)
MARIVOLUTE_FORWARD (int, unlink, (const char* path), (path), countFile)
MARIVOLUTE_FORWARD (int, rename, (const char* from, const char* to), (from, to), countFile)
MARIVOLUTE_FORWARD (int, mkdir, (const char* path, mode_t mode), (path, mode), countFile)

#undef MARIVOLUTE_FORWARD

// open and its relatives take a mode only when they create a file.
using OpenFn = int (*) (const char*, int, ...);
using OpenAtFn = int (*) (int, const char*, int, ...);
OpenFn realOpen = nullptr, realOpen64 = nullptr;
OpenAtFn realOpenAt = nullptr, realOpenAt64 = nullptr;

__attribute__ ((constructor)) void resolveOpen()
{
    realOpen = nextDefinition<OpenFn> ("open");
    realOpen64 = nextDefinition<OpenFn> ("open64");
    realOpenAt = nextDefinition<OpenAtFn> ("openat");
    realOpenAt64 = nextDefinition<OpenAtFn> ("openat64");
}

mode_t modeArgument (int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (args, int) : 0;
}
} // namespace

extern "C" int open (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    if (realOpen == nullptr)
        resolveOpen();
    countFile();
    // The mode is passed on in any case; the C library ignores it when nothing is created, so a
    // plain read-only open just carries a 0.
    return realOpen (path, flags, mode);
}

extern "C" int open64 (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    if (realOpen64 == nullptr)
        resolveOpen();
    countFile();
    return realOpen64 (path, flags, mode);
}

extern "C" int openat (int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    if (realOpenAt == nullptr)
        resolveOpen();
    countFile();
    return realOpenAt (dir, path, flags, mode);
}

extern "C" int openat64 (int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    if (realOpenAt64 == nullptr)
        resolveOpen();
    countFile();
    return realOpenAt64 (dir, path, flags, mode);
}

#endif

//==============================================================================
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{
// The child runs body on a copy of the parent's memory, so nothing it changes is seen here: only
// its result, an exception or its way of dying comes back. Just the calling thread exists in the
// child, and a lock held by another thread at the fork stays held. A timeout of 0 means none, as
// alarm (0) sets no timer.
ChildOutcome runInChildProcess (const std::function<bool()>& body, int timeoutSeconds, size_t memoryLimitBytes)
{
    const pid_t child = ::fork();
    if (child < 0)
        return { false, "fork failed" };

    if (child == 0)
    {
        ::alarm ((unsigned) timeoutSeconds);
#if ! MARIVOLUTE_SANITIZED
        // The sanitizers reserve terabytes of address space up front; a
        // limit on it would fail their first allocation.
        if (long pages = 0; std::FILE* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld", &pages) == 1)
            {
                // statm starts with the address space in pages: 50000 pages of 4096 bytes are
                // 204800000. RLIMIT_AS covers the whole address space, so what the fork inherited
                // is added to the allowance; the bare limit could fail the first allocation.
                const auto now = (rlim_t) pages * (rlim_t) ::sysconf (_SC_PAGESIZE);
                const rlimit limit { now + memoryLimitBytes, now + memoryLimitBytes };
                ::setrlimit (RLIMIT_AS, &limit);
            }
            std::fclose (statm);
        }
#else
        juce::ignoreUnused (memoryLimitBytes);
#endif
        // A body that outgrows the limit gets std::bad_alloc from operator new and, unless it
        // catches that itself, ends as "threw". _exit skips exit handlers and static destructors,
        // and does not flush stdio buffers copied from the parent, whose text would appear twice.
        bool passed = false;
        try
        {
            passed = body();
        }
        catch (...)
        {
            ::_exit (3);
        }
        ::_exit (passed ? 0 : 1);
    }

    int status = 0;
    // A signal handled in the parent can interrupt waitpid with EINTR; the child has not been
    // collected then, so the wait is repeated.
    while (::waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return { false, "waitpid failed" };

    if (WIFEXITED (status))
    {
        const int code = WEXITSTATUS (status);
        // 0, 1 and 3 are the codes the child uses above; another one means that something in body
        // ended the process, and 7 is reported as "exit 7".
        return { code == 0, code == 0 ? "" : code == 1 ? "returned false" : code == 3 ? "threw" : "exit " + juce::String (code) };
    }
    // alarm sends SIGALRM, whose default action ends the child, so that signal stands for the
    // timeout; a segmentation fault reads "signal 11".
    if (WIFSIGNALED (status))
        return { false, WTERMSIG (status) == SIGALRM ? juce::String ("hung") : "signal " + juce::String (WTERMSIG (status)) };
    return { false, "ended oddly" };
}
} // namespace testsupport
