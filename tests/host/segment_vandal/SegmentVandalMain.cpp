// A hostile process of the same user for the tests: for a given time it removes, replaces, shrinks
// and overwrites whatever is under the segment's name, a few dozen times a second, then exits.
//
//   qv_segment_vandal <segment name> <seconds> [seed]

#include "shm_format/ShmLayout.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace
{
std::mt19937 chance;

uint32_t monotonicSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (uint32_t) t.tv_sec;
}

/** Maps what is under the name, as large as it is now, and lets the change write into it. */
template <typename Change>
void withMapping (const char* name, Change&& change)
{
    const auto fd = shm_open (name, O_RDWR, 0);
    if (fd < 0)
        return;

    struct stat info
    {
    };
    if (fstat (fd, &info) == 0 && info.st_size > 0)
    {
        const auto length = (size_t) std::min<off_t> (info.st_size, ShmFormat::totalSize);
        auto* address = mmap (nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (address != MAP_FAILED)
        {
            change (static_cast<unsigned char*> (address), length);
            munmap (address, length);
        }
    }
    close (fd);
}

void scribble (unsigned char* bytes, size_t length, size_t from, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[(from + i) % length] = (unsigned char) chance();
}

/** A new object under the name, full size, its header as the writer makes it. */
template <typename Header>
void replace (const char* name, Header&& writeHeader)
{
    shm_unlink (name);
    const auto fd = shm_open (name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return;

    if (ftruncate (fd, ShmFormat::totalSize) == 0)
    {
        auto* address = mmap (nullptr, ShmFormat::totalSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (address != MAP_FAILED)
        {
            writeHeader (*static_cast<Shm_Segment*> (address));
            munmap (address, ShmFormat::totalSize);
        }
    }
    close (fd);
}

void actOnce (const char* name)
{
    switch (chance() % 7)
    {
        case 0: // garbage over the header
            withMapping (name,
                         [] (unsigned char* b, size_t n) { scribble (b, n, 0, ShmFormat::headerSize); });
            break;

        case 1: // garbage here and there in the slots
            withMapping (name,
                         [] (unsigned char* b, size_t n)
                         {
                             for (int i = 0; i < 16; ++i)
                                 scribble (b, n, (size_t) chance() % n, 64);
                         });
            break;

        case 2: // shrunk under every mapping of it
        {
            const auto fd = shm_open (name, O_RDWR, 0);
            if (fd >= 0)
            {
                const off_t sizes[] = { 0, 64, 4096, ShmFormat::totalSize / 2 };
                if (ftruncate (fd, sizes[chance() % 4]) != 0)
                {
                }
                close (fd);
            }
            break;
        }

        case 3: // removed
            shm_unlink (name);
            break;

        case 4: // replaced by garbage of the right size
            replace (name,
                     [] (Shm_Segment& s)
                     { scribble (reinterpret_cast<unsigned char*> (&s), 4096, 0, 4096); });
            break;

        case 5: // replaced by a ready layout of another version whose hub stopped long ago
            replace (name,
                     [] (Shm_Segment& s)
                     {
                         std::memcpy (s.header.magic, ShmFormat::magic, sizeof (ShmFormat::magic));
                         s.header.version = ShmFormat::layoutVersion + 1;
                         s.header.totalSize = ShmFormat::totalSize;
                         s.header.hubHeartbeat = monotonicSeconds() - 60;
                         s.header.initState = ShmFormat::initStateReady;
                     });
            break;

        default: // the segment's own closed flag and version raised
            withMapping (name,
                         [] (unsigned char* b, size_t n)
                         {
                             if (n >= (size_t) ShmFormat::headerSize)
                             {
                                 auto& header = *reinterpret_cast<Shm_Header*> (b);
                                 header.closed = (uint32_t) chance();
                                 header.version = (uint32_t) chance();
                             }
                         });
            break;
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;

    // a test that dies takes its vandal with it
    prctl (PR_SET_PDEATHSIG, SIGKILL);

    const std::string name = argv[1];
    const auto seconds = std::atof (argv[2]);
    chance.seed (argc >= 4 ? (unsigned) std::atoi (argv[3]) : 35u);

    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds ((long long) (seconds * 1000.0));
    while (std::chrono::steady_clock::now() < end)
    {
        actOnce (name.c_str());
        std::this_thread::sleep_for (std::chrono::milliseconds (10 + (int) (chance() % 40)));
    }

    return 0;
}
