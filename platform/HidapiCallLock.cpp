#include "HidapiCallLock.h"

#include <hidapi.h>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
    }
}

HidapiCallLock::~HidapiCallLock()
{
    // Closing the only descriptor of this open releases its flock.
    if (fd >= 0)
        close (fd);
}

std::mutex& HidapiCallLock::forBinary() noexcept
{
    static std::mutex binaryLock;
    return binaryLock;
}
} // namespace juce::qv::platform
