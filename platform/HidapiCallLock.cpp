#include "HidapiCallLock.h"

#include <hidapi.h>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
    #define QV_THREAD_SANITIZER 1
#elif defined(__has_feature)
    #if __has_feature(thread_sanitizer)
        #define QV_THREAD_SANITIZER 1
    #endif
#endif

#ifdef QV_THREAD_SANITIZER
    #include <sanitizer/tsan_interface.h>
#endif

namespace juce::qv::platform
{
namespace
{
    // The file of the loaded hidapi, as the loader names it (no copy kept: nothing here outlives
    // the hold, not even at process exit).
    int openLibraryFile() noexcept
    {
        Dl_info info {};

        if (dladdr (reinterpret_cast<void*> (&hid_enumerate), &info) == 0 || info.dli_fname == nullptr
            || info.dli_fname[0] == '\0')
            return -1;

        return open (info.dli_fname, O_RDONLY | O_CLOEXEC);
    }

    // The thread sanitizer knows nothing of flock: a hold on the file is told to it as the
    // acquisition and release of one token, so holds through other mutexes count as ordered.
    [[maybe_unused]] char libraryFileToken = 0;

    void noteFileHeld() noexcept
    {
#ifdef QV_THREAD_SANITIZER
        __tsan_acquire (&libraryFileToken);
#endif
    }

    void noteFileReleased() noexcept
    {
#ifdef QV_THREAD_SANITIZER
        __tsan_release (&libraryFileToken);
#endif
    }
} // namespace

HidapiCallLock::HidapiCallLock (std::mutex& threadLock) : threadHold (threadLock), fd (openLibraryFile())
{
    if (fd < 0)
        return;

    int result = 0;

    do
        result = flock (fd, LOCK_EX);
    while (result != 0 && errno == EINTR);

    if (result != 0)
    {
        close (fd);
        fd = -1;
        return;
    }

    noteFileHeld();
}

HidapiCallLock::~HidapiCallLock()
{
    // Closing the only descriptor of this open releases its flock.
    if (fd >= 0)
    {
        noteFileReleased();
        close (fd);
    }
}

std::mutex& HidapiCallLock::forBinary() noexcept
{
    static std::mutex binaryLock;
    return binaryLock;
}
} // namespace juce::qv::platform
