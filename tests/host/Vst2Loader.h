#pragma once

#include <memory>
#include <string>
#include <vector>

struct _fstEffect;

namespace qvtest
{
/** A minimal VST 2.4 host for our own plug-in builds: loads the .so, opens the effect through
    VSTPluginMain and offers the dispatcher calls the tests need. The host answers only the few
    host opcodes a plug-in asks for at start-up. Not thread-safe; one instance per test. */
class Vst2Plugin
{
public:
    static std::unique_ptr<Vst2Plugin> load (const std::string& path, std::string& error);
    ~Vst2Plugin();

    std::string getEffectName() const;
    std::string getVendorString() const;
    int getVendorVersion() const;
    int getUniqueId() const;
    int getNumInputs() const;
    int getNumOutputs() const;
    int getNumParameters() const;
    int getNumPrograms() const;
    bool usesProgramChunks() const;
    std::string getProgramName() const;

    std::string getParameterName (int index) const;
    std::string getParameterDisplay (int index) const;
    float getParameter (int index) const;
    void setParameter (int index, float normalisedValue);

    /** Offers main bus layouts (channel counts 1 or 2); true when the plug-in accepts them. */
    bool setSpeakerArrangement (int inputChannels, int outputChannels);

    void prepare (double sampleRate, int blockSize);
    void release();
    /** Processes the main bus's channels; the plug-in's further inputs (the side-chain) get silence
        and its further outputs a scratch buffer, as a host passes a pointer for every pin. */
    void processReplacing (float** mainInputs,
                           int numMainInputs,
                           float** mainOutputs,
                           int numMainOutputs,
                           int numSamples);

    /** The host's vendor-specific call (effVendorSpecific). */
    intptr_t vendorSpecific (int index, intptr_t value, void* ptr = nullptr);

    std::vector<char> getChunk (bool programOnly) const;
    void setChunk (const std::vector<char>& data, bool programOnly);

    bool hasEditor() const;

    /** Opens the editor inside the native (X11) parent window; returns its width and height as the
        plug-in reports them, both 0 when it did not open. */
    std::pair<int, int> openEditor (void* parentWindow);
    void idleEditor();
    void closeEditor();

private:
    Vst2Plugin() = default;
    intptr_t
        dispatch (int opcode, int index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) const;

    std::vector<float> silence, scratch;
    void* library = nullptr;
    _fstEffect* effect = nullptr;
    bool prepared = false;
};
} // namespace qvtest
