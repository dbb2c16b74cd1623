#pragma once

#include <cstddef>

namespace juce::qv::platform
{
/** Keeps a shared mapping that another process can shrink from killing this one.

    Any process of the user may truncate a shared-memory object we have mapped; touching a page
    past its new end raises SIGBUS, which would end the host and every plug-in in it. While a
    mapping is guarded, a fault inside it replaces the whole mapping by private zero pages (the
    access then goes on, reading zeros) and marks it faulted, so its owner can see that the object
    is gone and let it go. A fault anywhere else goes to the handler that was installed before.

    The handler is installed with the first guard and stays for the life of the process; so that
    it never points into unloaded code, the binary that installs it stays loaded.

    Thread contract: guard and release on any thread (not the audio thread; they never block);
    hasFaulted on any thread, the audio thread included. The owner releases a guard before it
    unmaps, and keeps other threads off the mapping while it does.
*/
class SharedMappingGuard
{
public:
    SharedMappingGuard() = default;
    ~SharedMappingGuard() { release(); }

    /** Guards the range (a mapping's whole length); replaces any range guarded before. Without a
        free place in the process's table (64 mappings) the range stays unguarded. */
    void guard (void* address, size_t length) noexcept;

    /** Before the mapping is unmapped. */
    void release() noexcept;

    /** True once a fault inside the range replaced it by zero pages. */
    bool hasFaulted() const noexcept;

    bool isGuarding() const noexcept { return entry >= 0; }

private:
    int entry = -1;

    SharedMappingGuard (const SharedMappingGuard&) = delete;
    SharedMappingGuard& operator= (const SharedMappingGuard&) = delete;
};
} // namespace juce::qv::platform
