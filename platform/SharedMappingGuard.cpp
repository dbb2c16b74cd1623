#include "SharedMappingGuard.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <dlfcn.h>
#include <mutex>
#include <sys/mman.h>

namespace juce::qv::platform
{
namespace
{
    enum RangeState : int
    {
        freeRange,
        claimedRange, // taken by a guard, bounds not set yet: the handler skips it
        guardedRange
    };

    struct GuardedRange
    {
        std::atomic<int> state { freeRange };
        std::atomic<std::uintptr_t> start { 0 };
        std::atomic<std::size_t> length { 0 };
        std::atomic<bool> faulted { false };
    };

    // Read by the signal handler: plain atomics, no locks, nothing that allocates.
    std::array<GuardedRange, 64> ranges;
    struct sigaction previousAction
    {
    };

    void passOn (int signal, siginfo_t* info, void* context)
    {
        if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction != nullptr)
        {
            previousAction.sa_sigaction (signal, info, context);
            return;
        }

        if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN
            && previousAction.sa_handler != nullptr)
        {
            previousAction.sa_handler (signal);
            return;
        }

        // The default action: returning re-runs the faulting access, which now ends the process
        // as it would have without us.
        struct sigaction standard
        {
        };
        standard.sa_handler = SIG_DFL;
        sigemptyset (&standard.sa_mask);
        sigaction (signal, &standard, nullptr);
    }

    void onBusError (int signal, siginfo_t* info, void* context)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (info != nullptr ? info->si_addr : nullptr);

        for (auto& range : ranges)
        {
            if (range.state.load (std::memory_order_acquire) != guardedRange)
                continue;

            const auto start = range.start.load (std::memory_order_relaxed);
            const auto length = range.length.load (std::memory_order_relaxed);

            if (address < start || address - start >= length)
                continue;

            // Zero pages in place of the lost object: the access goes on, and the owner, seeing
            // the mark, lets the mapping go. mmap is safe in a signal handler.
            const auto replaced = mmap (reinterpret_cast<void*> (start),
                                        length,
                                        PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                                        -1,
                                        0);
            if (replaced != MAP_FAILED)
            {
                range.faulted.store (true, std::memory_order_release);
                return;
            }
        }

        passOn (signal, info, context);
    }

    void installHandler()
    {
        static std::once_flag installed;
        std::call_once (installed,
                        []
                        {
                            // This binary may be a plug-in the host unloads later: keep it loaded,
                            // so the handler it installs stays callable.
                            Dl_info self {};
                            if (dladdr (reinterpret_cast<void*> (&onBusError), &self) != 0
                                && self.dli_fname != nullptr)
                                dlopen (self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);

                            struct sigaction action
                            {
                            };
                            action.sa_sigaction = onBusError;
                            action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
                            sigemptyset (&action.sa_mask);
                            sigaction (SIGBUS, &action, &previousAction);
                        });
    }
} // namespace

void SharedMappingGuard::guard (void* address, size_t length) noexcept
{
    release();

    if (address == nullptr || length == 0)
        return;

    installHandler();

    for (int i = 0; i < (int) ranges.size(); ++i)
    {
        auto& range = ranges[(size_t) i];
        int expected = freeRange;

        if (! range.state.compare_exchange_strong (expected, claimedRange, std::memory_order_acq_rel))
            continue;

        range.start.store (reinterpret_cast<std::uintptr_t> (address), std::memory_order_relaxed);
        range.length.store (length, std::memory_order_relaxed);
        range.faulted.store (false, std::memory_order_relaxed);
        range.state.store (guardedRange, std::memory_order_release);
        entry = i;
        return;
    }
}

void SharedMappingGuard::release() noexcept
{
    if (entry < 0)
        return;

    ranges[(size_t) entry].state.store (freeRange, std::memory_order_release);
    entry = -1;
}

bool SharedMappingGuard::hasFaulted() const noexcept
{
    return entry >= 0 && ranges[(size_t) entry].faulted.load (std::memory_order_acquire);
}
} // namespace juce::qv::platform
