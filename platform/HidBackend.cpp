/*
 * Keeps one HID backend per process behind a mutex. It is either the one a caller selects first or
 * a hidapi backend created lazily by the first getForProcess. Once set, it never changes.
 */
#include "HidBackend.h"

#include "HidapiBackend.h"

#include <mutex>

namespace juce::qv::platform
{
namespace
{
    std::mutex processBackendLock;
    std::shared_ptr<HidBackend> processBackend; // guarded by processBackendLock
} // namespace

std::shared_ptr<HidBackend> HidBackend::getForProcess()
{
    const std::lock_guard<std::mutex> lock (processBackendLock);

    if (processBackend == nullptr)
        processBackend = std::make_shared<HidapiBackend>();

    return processBackend;
}

bool HidBackend::selectForProcess (std::shared_ptr<HidBackend> backend)
{
    const std::lock_guard<std::mutex> lock (processBackendLock);

    // Refused once any backend exists, including one that getForProcess has already created. A
    // null backend is also refused.
    if (processBackend != nullptr || backend == nullptr)
        return false;

    processBackend = std::move (backend);
    return true;
}
} // namespace juce::qv::platform
