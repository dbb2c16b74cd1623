// Guards the LV2 build of a plug-in against hosts that leave audio ports unconnected.
//
// A host may leave the ports of a bus it treats as disabled (our side-chain) unconnected, while
// the plug-in wrapper copies every declared audio input into its buffer on each block, and fills
// the outputs while suspended. Each instance therefore gets its own silent input buffer and its
// own scratch output buffer, connected to every audio port right after instantiation and whenever
// the host connects a port to null. Any real connection from the host replaces them.
//
// The wrapper's own descriptor function is renamed at compile time (QV_LV2_INNER_DESCRIPTOR); this
// file exports the real lv2_descriptor and forwards everything else unchanged, so the instance
// handle and every extension interface stay the wrapper's own.

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#ifndef QV_LV2_AUDIO_INPUTS
    #error "QV_LV2_AUDIO_INPUTS must give the number of audio input ports"
#endif
#ifndef QV_LV2_AUDIO_OUTPUTS
    #error "QV_LV2_AUDIO_OUTPUTS must give the number of audio output ports"
#endif

extern "C" const LV2_Descriptor* QV_LV2_INNER_DESCRIPTOR (uint32_t index);

namespace
{
constexpr uint32_t numAudioInputs = QV_LV2_AUDIO_INPUTS;
constexpr uint32_t numAudioOutputs = QV_LV2_AUDIO_OUTPUTS;
constexpr uint32_t numAudioPorts = numAudioInputs + numAudioOutputs;
constexpr int64_t fallbackBlockLength = 8192;
constexpr int64_t largestBlockLength = 1 << 20;

struct GuardBuffers
{
    std::atomic<LV2_Handle> handle { nullptr };
    std::unique_ptr<float[]> silence; // read by the wrapper, never written
    std::unique_ptr<float[]> scratch; // written by the wrapper, never read
};

// Looked up without a lock from connect_port, which hosts may call on the audio thread; slots are
// only claimed and released (under the mutex) in instantiate and cleanup.
constexpr int maxGuardedInstances = 256;
GuardBuffers guards[maxGuardedInstances];
std::mutex guardsLock;

const LV2_Descriptor* inner()
{
    static const LV2_Descriptor* descriptor = QV_LV2_INNER_DESCRIPTOR (0);
    return descriptor;
}

const void* findFeature (const LV2_Feature* const* features, const char* uri)
{
    if (features != nullptr)
        for (auto* const* f = features; *f != nullptr; ++f)
            if ((*f)->URI != nullptr && std::strcmp ((*f)->URI, uri) == 0)
                return (*f)->data;

    return nullptr;
}

// The host's maximum block length, read the same way the wrapper reads it; the buffers must hold
// a whole block.
int64_t maxBlockLength (const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
    const auto* options =
        static_cast<const LV2_Options_Option*> (findFeature (features, LV2_OPTIONS__options));

    if (map == nullptr || map->map == nullptr || options == nullptr)
        return fallbackBlockLength;

    const auto key = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const auto atomInt = map->map (map->handle, "http://lv2plug.in/ns/ext/atom#Int");
    const auto atomLong = map->map (map->handle, "http://lv2plug.in/ns/ext/atom#Long");

    for (auto* option = options; option->key != 0 || option->value != nullptr; ++option)
    {
        if (option->key != key || option->value == nullptr)
            continue;

        int64_t length = 0;

        if (option->type == atomInt && option->size == sizeof (int32_t))
            length = *static_cast<const int32_t*> (option->value);
        else if (option->type == atomLong && option->size == sizeof (int64_t))
            length = *static_cast<const int64_t*> (option->value);

        return (length > 0 && length <= largestBlockLength) ? length : fallbackBlockLength;
    }

    return fallbackBlockLength;
}

GuardBuffers* findGuard (LV2_Handle handle)
{
    for (auto& guard : guards)
        if (guard.handle.load (std::memory_order_acquire) == handle)
            return &guard;

    return nullptr;
}

void connectGuard (LV2_Handle handle, const GuardBuffers& guard, uint32_t port)
{
    auto* data = port < numAudioInputs ? guard.silence.get() : guard.scratch.get();
    inner()->connect_port (handle, port, data);
}

LV2_Handle instantiate (const LV2_Descriptor*,
                        double rate,
                        const char* bundlePath,
                        const LV2_Feature* const* features)
{
    auto handle = inner()->instantiate (inner(), rate, bundlePath, features);

    if (handle == nullptr)
        return nullptr;

    const auto length = (size_t) maxBlockLength (features);

    std::lock_guard<std::mutex> lock (guardsLock);

    for (auto& guard : guards)
    {
        if (guard.handle.load (std::memory_order_relaxed) != nullptr)
            continue;

        guard.silence.reset (new float[length]());
        guard.scratch.reset (new float[length]());
        guard.handle.store (handle, std::memory_order_release);

        for (uint32_t port = 0; port < numAudioPorts; ++port)
            connectGuard (handle, guard, port);

        break;
    }

    return handle;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    if (data == nullptr && port < numAudioPorts)
    {
        if (auto* guard = findGuard (handle))
        {
            connectGuard (handle, *guard, port);
            return;
        }
    }

    inner()->connect_port (handle, port, data);
}

void cleanup (LV2_Handle handle)
{
    inner()->cleanup (handle);

    std::lock_guard<std::mutex> lock (guardsLock);

    if (auto* guard = findGuard (handle))
    {
        guard->handle.store (nullptr, std::memory_order_release);
        guard->silence.reset();
        guard->scratch.reset();
    }
}

const LV2_Descriptor* guardedDescriptor()
{
    static const LV2_Descriptor descriptor = []
    {
        auto d = *inner();
        d.instantiate = instantiate;
        d.connect_port = connectPort;
        d.cleanup = cleanup;
        return d;
    }();

    return &descriptor;
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || inner() == nullptr)
        return nullptr;

    return guardedDescriptor();
}
