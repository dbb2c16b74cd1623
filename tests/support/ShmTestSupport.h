#pragma once

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include "shm_format/ShmSeconds.h"
#include "shm_format/ShmSlotOps.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <semaphore.h>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>

namespace shmtest
{
/** A segment name no other test (or test run) uses; removed again when the test ends. */
class ScopedSegmentName
{
public:
    ScopedSegmentName()
    {
        static std::atomic<int> counter { 0 };
        name = "/com.quorvane.test." + std::to_string (getpid()) + "." + std::to_string (counter++);
    }

    ~ScopedSegmentName() { shm_unlink (name.c_str()); }

    const char* c_str() const { return name.c_str(); }
    juce::String str() const { return name; }

private:
    std::string name;
};

/** Seconds that move only when the test says so. */
struct FakeSeconds
{
    std::atomic<uint32_t> now { 100000 };

    ShmSecondsClock clock()
    {
        return [this] { return now.load(); };
    }
};

inline bool segmentExists (const char* name)
{
    const auto fd = shm_open (name, O_RDONLY, 0);
    if (fd < 0)
        return false;
    close (fd);
    return true;
}

inline ino_t inodeOf (const char* name)
{
    const auto fd = shm_open (name, O_RDONLY, 0);
    if (fd < 0)
        return 0;
    struct stat info
    {
    };
    fstat (fd, &info);
    close (fd);
    return info.st_ino;
}

/** A raw mapping of a segment, as another process holds it; it does not count as an attach. */
class RawMapping
{
public:
    explicit RawMapping (const char* name, bool create = false, off_t size = ShmFormat::totalSize)
    {
        fd = shm_open (name, O_RDWR | (create ? O_CREAT | O_EXCL : 0), 0600);
        if (fd < 0)
            return;
        if (create && ftruncate (fd, size) != 0)
            return;
        struct stat info
        {
        };
        fstat (fd, &info);
        length = (size_t) info.st_size;
        if (length < sizeof (Shm_Segment))
            return;
        auto* address = mmap (nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (address != MAP_FAILED)
            segment = static_cast<Shm_Segment*> (address);
    }

    ~RawMapping()
    {
        if (segment != nullptr)
            munmap (segment, length);
        if (fd >= 0)
            close (fd);
    }

    Shm_Segment* operator->() const { return segment; }
    Shm_Segment& operator*() const { return *segment; }
    explicit operator bool() const { return segment != nullptr; }
    int descriptor() const { return fd; }

private:
    int fd = -1;
    size_t length = 0;
    Shm_Segment* segment = nullptr;
};

/** Writes a ready layout into a raw mapping, as a hub of this version would. */
inline void makeReady (Shm_Segment& segment, uint32_t now)
{
    ShmSlotOps::initialiseLayout (segment, now);
    shmStore (segment.header.hubHeartbeat, now);
    shmStore (segment.header.initState, ShmFormat::initStateReady);
}

//==============================================================================
/** The node's side of the format, as far as the tests need it: claim a slot the way a node
    does, beat, read the hub's requests and write results. Usable in a forked child: it touches
    only the mapping. */
struct FakeNode
{
    Shm_Segment* segment = nullptr;
    int slot = -1;

    int claim (uint32_t nodeId, uint32_t alternateId, uint32_t now, const char* label = "")
    {
        for (int i = 0; i < ShmFormat::slotCount; ++i)
            if (claimAt (i, nodeId, alternateId, now, label))
                return i;

        return -1;
    }

    /** Claims one given slot, as a node does once it found it free. */
    bool claimAt (int index, uint32_t nodeId, uint32_t alternateId, uint32_t now, const char* label = "")
    {
        auto& s = segment->slots[index];
        uint8_t expected = 0;
        if (! __atomic_compare_exchange_n (&s.inUse,
                                           &expected,
                                           (uint8_t) 1,
                                           false,
                                           __ATOMIC_ACQ_REL,
                                           __ATOMIC_ACQUIRE))
            return false;

        shmStore (s.nodeId, nodeId);
        shmStore (s.alternateId, alternateId);
        shmStore (s.heartbeat, now);
        shmStore (s.colour, ShmFormat::defaultColour);
        shmStore (s.stereo, (uint8_t) 1);
        char bytes[ShmFormat::labelSize] = {};
        std::strncpy (bytes, label, ShmFormat::maxLabelBytes);
        shmCopyOut (s.label, bytes, sizeof (bytes));

        for (auto& entry : s.requests)
            ShmSlotOps::zeroRequestEntry (entry);
        for (auto& block : s.results)
            ShmSlotOps::zeroResultBlock (block);
        slot = index;
        return true;
    }

    Shm_NodeSlot& mySlot() const { return segment->slots[slot]; }

    void beat (uint32_t now) const { shmStore (mySlot().heartbeat, now); }

    /** The request mask of live hub entries (high halves of their request words). */
    uint32_t wantedMask (uint32_t now) const
    {
        uint32_t mask = 0;
        for (auto& entry : mySlot().requests)
        {
            if (shmLoad (entry.requester) == 0 || ShmSeconds::isBehindBy (now, shmLoad (entry.stamp), 301))
                continue;
            Shm_RequestData data;
            if (ShmSlotOps::readRequestData (entry, data))
                mask |= data.requestWord >> 16;
        }
        return mask;
    }

    void write (uint16_t meterTypeBit, const Shm_ResultData& data, uint32_t maskHigh = 0) const
    {
        const auto block = ShmFormat::blockIndexForBit (meterTypeBit);
        const auto tag = (uint32_t) meterTypeBit | ((maskHigh != 0 ? maskHigh : meterTypeBit) << 16);
        ShmSlotOps::writeResult (mySlot().results[block], tag, data);
    }
};

//==============================================================================
/** Runs a function in a forked child. The child touches only what the function touches and
    leaves with _exit, so the parent's test state is never run twice. */
class ChildProcess
{
public:
    explicit ChildProcess (std::function<int()> body)
    {
        const auto parent = getpid();
        pid = fork();
        if (pid == 0)
        {
            // A parent that dies in the middle of a test (a failed assertion, a sanitizer abort)
            // takes its fake node with it instead of leaving it to hold CTest's output pipe.
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit (1);
            _exit (body());
        }
    }

    ~ChildProcess()
    {
        if (pid > 0 && ! reaped)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    /** The child's exit code, or -1 when it did not exit normally. */
    int join()
    {
        int status = 0;
        waitpid (pid, &status, 0);
        reaped = true;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    bool started() const { return pid > 0; }

private:
    pid_t pid = -1;
    bool reaped = false;
};

/** A block of memory parent and child both see, for flags and counters. */
template <typename T>
class SharedBlock
{
public:
    SharedBlock()
    {
        auto* address = mmap (nullptr, sizeof (T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        value = new (address) T();
    }

    ~SharedBlock()
    {
        value->~T();
        munmap (value, sizeof (T));
    }

    T* operator->() const { return value; }
    T& operator*() const { return *value; }

private:
    T* value = nullptr;
};

/** A count one process raises and another waits for, in memory both see. */
class SharedSemaphore
{
public:
    SharedSemaphore() { sem_init (&semaphore, 1, 0); }
    ~SharedSemaphore() { sem_destroy (&semaphore); }

    void post() { sem_post (&semaphore); }

    /** False when nothing came within the bound (the other process is gone or stuck). */
    bool wait (int timeoutMs = 5000)
    {
        timespec deadline {};
        clock_gettime (CLOCK_REALTIME, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += (long) (timeoutMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }

        for (;;)
        {
            if (sem_timedwait (&semaphore, &deadline) == 0)
                return true;
            if (errno != EINTR)
                return false;
        }
    }

private:
    sem_t semaphore;
};

/** Waits for a condition another thread or process makes true, checking it again and again
    (yielding between checks) until it holds; the bound only stops a hang. */
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::yield();
    }

    return true;
}

/** The calling thread's kernel id, for waitUntilBlocked. */
inline pid_t currentThreadId() { return (pid_t) syscall (SYS_gettid); }

/** Waits until the thread sleeps in the kernel, as it does while it waits for a lock, read from
    its state in /proc. Returns early, with true, once finished() holds instead: the caller checks
    which of the two it was. */
inline bool waitUntilBlocked (pid_t threadId, const std::function<bool()>& finished)
{
    const auto statPath = "/proc/self/task/" + std::to_string (threadId) + "/stat";

    return waitFor (
        [&]
        {
            if (finished())
                return true;

            // "tid (name) S ...": the state follows the closing parenthesis of the name
            std::ifstream stat (statPath);
            std::string line;
            std::getline (stat, line);
            const auto nameEnd = line.rfind (')');
            return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
        });
}
} // namespace shmtest
