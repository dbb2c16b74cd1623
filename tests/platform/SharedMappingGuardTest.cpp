// A shared mapping that another process shrinks: a guarded one survives the touch past the
// object's new end and says it lost its pages; anything else still ends the process as before.

#include "platform/SharedMappingGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using juce::qv::platform::SharedMappingGuard;

constexpr size_t pageBytes = 4096;
constexpr size_t mappingBytes = 4 * pageBytes;

/** A shared mapping of a memory file, as a segment is mapped: four pages, filled with 0x5a. */
struct SharedMapping
{
    SharedMapping()
    {
        fd = memfd_create ("qv-guard-test", 0);
        EXPECT_GE (fd, 0);
        EXPECT_EQ (ftruncate (fd, (off_t) mappingBytes), 0);
        address = static_cast<volatile unsigned char*> (
            mmap (nullptr, mappingBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        EXPECT_NE ((void*) address, MAP_FAILED);

        for (size_t i = 0; i < mappingBytes; ++i)
            address[i] = 0x5a;
    }

    ~SharedMapping()
    {
        munmap ((void*) address, mappingBytes);
        close (fd);
    }

    /** What another process does: the object keeps only its first page. */
    void shrinkToOnePage() const { EXPECT_EQ (ftruncate (fd, (off_t) pageBytes), 0); }

    int fd = -1;
    volatile unsigned char* address = nullptr;
};

bool processDidNotSurvive (int status)
{
    // killed by the bus error, or (under a sanitizer, whose handler comes first) ended with a report
    return WIFSIGNALED (status) || (WIFEXITED (status) && WEXITSTATUS (status) != 0);
}

void exitWithMarker (int) { _exit (42); }

/** The host's handler first, then a guard, then a fault in another mapping. */
void faultOutsideTheGuardUnderAHostHandler()
{
    struct sigaction host
    {
    };
    host.sa_handler = exitWithMarker;
    sigemptyset (&host.sa_mask);
    sigaction (SIGBUS, &host, nullptr);

    SharedMapping guarded;
    SharedMapping other;
    SharedMappingGuard guard;
    guard.guard ((void*) guarded.address, mappingBytes);

    other.shrinkToOnePage();
    const volatile unsigned char value = other.address[3 * pageBytes];
    _exit (value == 0 ? 0 : 1);
}
} // namespace

TEST (SharedMappingGuard, ATouchPastTheEndOfAShrunkObjectReadsZerosAndMarksTheMapping)
{
    SharedMapping mapping;
    SharedMappingGuard guard;
    guard.guard ((void*) mapping.address, mappingBytes);
    ASSERT_TRUE (guard.isGuarding());
    EXPECT_FALSE (guard.hasFaulted());

    mapping.shrinkToOnePage();

    // reads and writes past the new end go on, on private zero pages
    EXPECT_EQ (mapping.address[3 * pageBytes + 8], 0);
    mapping.address[2 * pageBytes] = 7;
    EXPECT_EQ (mapping.address[2 * pageBytes], 7);
    EXPECT_TRUE (guard.hasFaulted());

    guard.release();
    EXPECT_FALSE (guard.hasFaulted());
}

TEST (SharedMappingGuard, AReleasedGuardAndAnyOtherFaultStillEndTheProcess)
{
    // the touches run in processes of their own, which the fault must end
    const auto touchAfter = [] (bool guardIt, bool releaseFirst)
    {
        const auto child = fork();
        if (child == 0)
        {
            SharedMapping mapping;
            SharedMappingGuard guard;
            if (guardIt)
                guard.guard ((void*) mapping.address, mappingBytes);
            if (releaseFirst)
                guard.release();
            mapping.shrinkToOnePage();
            const volatile unsigned char value = mapping.address[3 * pageBytes];
            _exit (value == 0 ? 0 : 1);
        }

        int status = 0;
        waitpid (child, &status, 0);
        return status;
    };

    EXPECT_TRUE (processDidNotSurvive (touchAfter (false, false))) << "unguarded";
    EXPECT_TRUE (processDidNotSurvive (touchAfter (true, true))) << "guard released";

    const auto guarded = touchAfter (true, false);
    EXPECT_TRUE (WIFEXITED (guarded) && WEXITSTATUS (guarded) == 0) << "guarded";
}

TEST (SharedMappingGuard, AFaultOutsideEveryGuardGoesToTheHandlerInstalledBefore)
{
    // A process of its own, started afresh, so that the host's handler is there before ours.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (faultOutsideTheGuardUnderAHostHandler(), testing::ExitedWithCode (42), "");
}
