#pragma once

#include <mutex>

namespace juce::qv::platform
{
/** The right to call the hidapi functions that change the library's process-wide state:
    hid_init, hid_enumerate and hid_open_path each free and replace its one global error string
    without a lock, so two such calls at once free that string twice.

    Every plug-in binary carries its own copy of this code and of its statics, while a host that
    loads several of them (each format of the hub is a binary of its own) maps one hidapi for all:
    the mutex of one binary keeps out that binary's threads only. The lock therefore also takes an
    exclusive flock on the hidapi library file, opened anew for each hold: flock locks taken
    through separate opens of a file exclude each other, within one process too (and across
    processes, which costs no more than a brief wait). When the file cannot be opened only the
    mutex holds.

    Thread contract: any thread; blocks while another holder runs, so hold it around the call only.
*/
class HidapiCallLock
{
public:
    /** threadLock: the mutex shared by the callers of one binary (forBinary()). */
    explicit HidapiCallLock (std::mutex& threadLock);
    ~HidapiCallLock();

    /** This binary's mutex for the lock. */
    static std::mutex& forBinary() noexcept;

    /** True when the hold covers the other binaries too. */
    bool holdsLibraryFile() const noexcept { return fd >= 0; }

    HidapiCallLock (const HidapiCallLock&) = delete;
    HidapiCallLock& operator= (const HidapiCallLock&) = delete;

private:
    std::lock_guard<std::mutex> threadHold;
    int fd = -1;
};
} // namespace juce::qv::platform
