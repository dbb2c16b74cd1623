/*
 * Acts as a small VST2 test host: it opens a plug-in binary with dlopen, calls its VSTPluginMain
 * entry point with a host callback and drives the returned AEffect through its dispatcher and
 * function pointers. The callback answers only version, sample rate and block size, using
 * namespace-level values that prepare updates and that every loaded plug-in shares. load
 * dispatches effOpen, prepare switches processing on, and the destructor runs release, effClose
 * and dlclose in that order. Chunks are copied in both directions, so callers never hold the
 * plug-in's own buffers.
 */
#include "Vst2Loader.h"

#include <pluginterfaces/fst/fst.h>

#include <cstring>
#include <dlfcn.h>

namespace qvtest
{
namespace
{
    // These two values are shared by all instances, so the last prepare call wins; before any
    // prepare, the callback reports 48000 and 512.
    double hostSampleRate = 48000.0;
    int hostBlockSize = 512;

    // The callback ignores which effect is asking and answers 0 to every opcode except the three
    // below.
    t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
    {
        switch (opcode)
        {
            case audioMasterVersion:
                return kVstVersion;
            case audioMasterGetSampleRate:
                return (t_fstPtrInt) hostSampleRate;
            case audioMasterGetBlockSize:
                return hostBlockSize;
            default:
                return 0;
        }
    }

    using EntryPoint = AEffect* (*) (t_fstPtrInt (*) (AEffect*, int, int, t_fstPtrInt, void*, float));

    // fst declares the speaker list as a flexible array: allocate room for the channels we describe.
    struct Arrangement
    {
        // The vector zero-fills the header and one properties record per channel, so the speaker
        // records stay zeroed; a count of 1 is described as mono and any other count as stereo.
        explicit Arrangement (int numChannels)
            : storage (sizeof (VstSpeakerArrangement) + (size_t) numChannels * sizeof (VstSpeakerProperties))
        {
            auto* a = get();
            a->type = numChannels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
            a->numChannels = numChannels;
        }

        VstSpeakerArrangement* get() { return reinterpret_cast<VstSpeakerArrangement*> (storage.data()); }

        std::vector<char> storage;
    };
} // namespace

std::unique_ptr<Vst2Plugin> Vst2Plugin::load (const std::string& path, std::string& error)
{
    // The object exists before any check, so an early return destroys it, and the destructor then
    // closes a library that was already opened.
    std::unique_ptr<Vst2Plugin> plugin (new Vst2Plugin());
    plugin->library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (plugin->library == nullptr)
    {
        error = dlerror();
        return {};
    }

    auto entry = reinterpret_cast<EntryPoint> (dlsym (plugin->library, "VSTPluginMain"));

    if (entry == nullptr)
    {
        error = "no VSTPluginMain";
        return {};
    }

    plugin->effect = entry (hostCallback);

    // The effect is cleared on failure so that the destructor skips release and effClose for it
    // and only calls dlclose.
    if (plugin->effect == nullptr || plugin->effect->magic != 0x56737450)
    {
        plugin->effect = nullptr;
        error = "VSTPluginMain returned no effect";
        return {};
    }

    // effOpen is sent only to an effect that passed the checks, which matches the destructor
    // sending effClose only when effect is non-null.
    plugin->dispatch (effOpen);
    return plugin;
}

Vst2Plugin::~Vst2Plugin()
{
    if (effect != nullptr)
    {
        release();
        dispatch (effClose);
    }

    if (library != nullptr)
        dlclose (library);
}

intptr_t Vst2Plugin::dispatch (int opcode, int index, intptr_t value, void* ptr, float opt) const
{
    return (intptr_t) effect->dispatcher (effect, opcode, index, (t_fstPtrInt) value, ptr, opt);
}

std::string Vst2Plugin::getEffectName() const
{
    char name[256] = {};
    dispatch (effGetEffectName, 0, 0, name);
    return name;
}

std::string Vst2Plugin::getVendorString() const
{
    char name[256] = {};
    dispatch (effGetVendorString, 0, 0, name);
    return name;
}

int Vst2Plugin::getVendorVersion() const { return (int) dispatch (effGetVendorVersion); }
int Vst2Plugin::getUniqueId() const { return effect->uniqueID; }
int Vst2Plugin::getNumInputs() const { return effect->numInputs; }
int Vst2Plugin::getNumOutputs() const { return effect->numOutputs; }
int Vst2Plugin::getNumParameters() const { return effect->numParams; }
int Vst2Plugin::getNumPrograms() const { return effect->numPrograms; }
bool Vst2Plugin::usesProgramChunks() const { return (effect->flags & effFlagsProgramChunks) != 0; }

std::string Vst2Plugin::getProgramName() const
{
    char name[256] = {};
    dispatch (effGetProgramName, 0, 0, name);
    return name;
}

bool Vst2Plugin::hasEditor() const { return (effect->flags & effFlagsHasEditor) != 0; }

std::pair<int, int> Vst2Plugin::openEditor (void* parentWindow)
{
    // A zero from effEditOpen counts as failure; otherwise the plug-in fills rect, and the size is
    // its width and height, e.g. left 0 and right 400 give a width of 400.
    if (dispatch (effEditOpen, 0, 0, parentWindow) == 0)
        return { 0, 0 };

    ERect* rect = nullptr;
    dispatch (effEditGetRect, 0, 0, &rect);

    if (rect == nullptr)
        return { 0, 0 };

    return { rect->right - rect->left, rect->bottom - rect->top };
}

void Vst2Plugin::idleEditor() { dispatch (effEditIdle); }

void Vst2Plugin::closeEditor() { dispatch (effEditClose); }

std::string Vst2Plugin::getParameterName (int index) const
{
    char text[256] = {};
    dispatch (effGetParamName, index, 0, text);
    return text;
}

std::string Vst2Plugin::getParameterDisplay (int index) const
{
    char text[256] = {};
    dispatch (effGetParamDisplay, index, 0, text);
    return text;
}

float Vst2Plugin::getParameter (int index) const { return effect->getParameter (effect, index); }

void Vst2Plugin::setParameter (int index, float normalisedValue)
{
    effect->setParameter (effect, index, normalisedValue);
}

bool Vst2Plugin::setSpeakerArrangement (int inputChannels, int outputChannels)
{
    // Both arrangements live until dispatch returns; the inputs go through the value argument and
    // the outputs through ptr.
    Arrangement in (inputChannels), out (outputChannels);
    return dispatch (effSetSpeakerArrangement, 0, (intptr_t) in.get(), out.get()) != 0;
}

void Vst2Plugin::prepare (double sampleRate, int blockSize)
{
    // The shared values are updated before dispatching, so any callback made during these calls
    // already reports the new rate and size.
    hostSampleRate = sampleRate;
    hostBlockSize = blockSize;
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
    dispatch (effSetBlockSize, 0, blockSize);
    dispatch (effMainsChanged, 0, 1);
    dispatch (effStartProcess);
    prepared = true;
}

void Vst2Plugin::release()
{
    // The prepared flag keeps stop and mains-off from being sent twice or without a prior prepare.
    if (! prepared)
        return;

    dispatch (effStopProcess);
    dispatch (effMainsChanged, 0, 0);
    prepared = false;
}

void Vst2Plugin::processReplacing (float** mainInputs,
                                   int numMainInputs,
                                   float** mainOutputs,
                                   int numMainOutputs,
                                   int numSamples)
{
    // Plug-in inputs beyond the caller's count read zeros. All extra outputs share one scratch
    // buffer, so a plug-in with 4 outputs driven with 2 writes its outputs 2 and 3 into the same
    // scratch.
    silence.assign ((size_t) numSamples, 0.0f);
    scratch.resize ((size_t) numSamples);

    std::vector<float*> inputs ((size_t) effect->numInputs, silence.data());
    std::vector<float*> outputs ((size_t) effect->numOutputs, scratch.data());

    for (int i = 0; i < numMainInputs && i < effect->numInputs; ++i)
        inputs[(size_t) i] = mainInputs[i];
    for (int i = 0; i < numMainOutputs && i < effect->numOutputs; ++i)
        outputs[(size_t) i] = mainOutputs[i];

    effect->processReplacing (effect, inputs.data(), outputs.data(), numSamples);
}

intptr_t Vst2Plugin::vendorSpecific (int index, intptr_t value, void* ptr)
{
    return dispatch (effVendorSpecific, index, value, ptr);
}

std::vector<char> Vst2Plugin::getChunk (bool programOnly) const
{
    void* data = nullptr;
    // The plug-in returns a size and a pointer to its own buffer. The bytes are copied, and a size
    // of zero or less, or a null pointer, yields an empty vector.
    const auto size = dispatch (effGetChunk, programOnly ? 1 : 0, 0, &data);

    if (size <= 0 || data == nullptr)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    return { bytes, bytes + size };
}

void Vst2Plugin::setChunk (const std::vector<char>& data, bool programOnly)
{
    // effSetChunk takes a non-const pointer, so the plug-in receives a private copy rather than
    // the caller's data.
    auto copy = data;
    dispatch (effSetChunk, programOnly ? 1 : 0, (intptr_t) copy.size(), copy.data());
}
} // namespace qvtest
