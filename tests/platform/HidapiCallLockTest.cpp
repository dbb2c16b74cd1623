// hidapi's global state under the call lock, as several plug-in binaries in one host use it: each
// binary has a mutex of its own, which a second mutex stands for here.

#include "platform/HidapiCallLock.h"
#include "platform/HidapiBackend.h"

#include <gtest/gtest.h>
#include <hidapi.h>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using namespace juce::qv::platform;

// Another binary's flock on the library file, without blocking: true when it was free. (Other
// processes' brief holds may make it busy too, so only "busy" is a firm answer.)
bool libraryFileIsFree()
{
    Dl_info info {};
    EXPECT_NE (dladdr (reinterpret_cast<void*> (&hid_enumerate), &info), 0);
    const int fd = open (info.dli_fname, O_RDONLY | O_CLOEXEC);
    EXPECT_GE (fd, 0);
    const bool free = flock (fd, LOCK_EX | LOCK_NB) == 0;
    EXPECT_TRUE (free || errno == EWOULDBLOCK);
    close (fd);
    return free;
}

TEST (HidapiCallLock, ExcludesTheHoldsOfOtherBinariesThroughTheLibraryFile)
{
    std::mutex otherBinary, thirdBinary;

    {
        const HidapiCallLock lock (otherBinary);
        ASSERT_TRUE (lock.holdsLibraryFile());
        EXPECT_FALSE (libraryFileIsFree());
    }

    // released: a third binary gets it (a hold left behind would block here for good)
    const HidapiCallLock lock (thirdBinary);
    EXPECT_TRUE (lock.holdsLibraryFile());
}

// Unguarded, two of these enumerations at once free hidapi's error string twice and abort the
// process within a few thousand passes.
TEST (HidapiCallLock, EnumerationsFromSeveralBinariesAtOnceLeaveHidapiIntact)
{
    HidapiBackend backend;
    ASSERT_TRUE (backend.isAvailable());

    constexpr int passes = 3000;
    std::mutex otherBinary;
    std::atomic<int> found { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [&, t]
            {
                for (int i = 0; i < passes; ++i)
                {
                    if (t % 2 == 0)
                    {
                        found += (int) backend.enumerate (0x04d8, 0xf0a0).size();
                        continue;
                    }

                    const HidapiCallLock lock (otherBinary);
                    auto* list = hid_enumerate (0x04d8, 0xf0a0);
                    found += list != nullptr ? 1 : 0;
                    hid_free_enumeration (list);
                }
            });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (found.load(), 0); // no unit on a build machine
}
} // namespace
