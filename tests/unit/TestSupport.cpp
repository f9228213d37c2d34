#include "TestSupport.h"

#include <dlfcn.h>
#include <pthread.h>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long allocationCount = 0;
thread_local long lockCount = 0;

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
ScopedUserFolders::ScopedUserFolders()
{
    auto base = juce::File (std::getenv ("TMPDIR") != nullptr ? std::getenv ("TMPDIR") : "/tmp");
    char templ[] = "marivolute-test-XXXXXX";
    auto pattern = base.getChildFile (templ).getFullPathName();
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

AudioThreadGuard::AudioThreadGuard()
{
    allocationCount = 0;
    lockCount = 0;
    counting = true;
}

AudioThreadGuard::~AudioThreadGuard() { counting = false; }
long AudioThreadGuard::allocations() const { return allocationCount; }
long AudioThreadGuard::locks() const { return lockCount; }
} // namespace testsupport

//==============================================================================
// Global allocation hooks for the test executable.
void* operator new (std::size_t size)
{
    if (counting)
        ++allocationCount;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocationCount;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept { return operator new (size, t); }
void* operator new (std::size_t size, std::align_val_t al)
{
    if (counting)
        ++allocationCount;
    void* p = nullptr;
    if (posix_memalign (&p, std::max ((std::size_t) al, sizeof (void*)), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}
void* operator new[] (std::size_t size, std::align_val_t al) { return operator new (size, al); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

// Mutex hooks: every lock or try-lock of a pthread mutex (std::mutex and
// juce::CriticalSection both use them) is counted, then forwarded.
namespace
{
using MutexFn = int (*) (pthread_mutex_t*);
MutexFn realLock = nullptr;
MutexFn realTryLock = nullptr;

// Resolved before main, so the first counted lock does not go through dlsym.
__attribute__ ((constructor)) void resolveMutexFunctions()
{
    realLock = (MutexFn) dlsym (RTLD_NEXT, "pthread_mutex_lock");
    realTryLock = (MutexFn) dlsym (RTLD_NEXT, "pthread_mutex_trylock");
}
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    if (realLock == nullptr)
        resolveMutexFunctions();
    auto real = realLock;
    if (counting)
        ++lockCount;
    return real (m);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* m)
{
    if (realTryLock == nullptr)
        resolveMutexFunctions();
    auto real = realTryLock;
    if (counting)
        ++lockCount;
    return real (m);
}
