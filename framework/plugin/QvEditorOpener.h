#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace juce
{
/** How a plug-in's processor opens its editor. The editor library sits on top of the processor's,
    so it installs a factory once per process (the plug-in entry point does); without one the
    plug-in has no editor. The opener keeps the editors it made until each goes, also one a wrapper
    builds without making it the active one.

    Processor and Params are the concrete processor and its parameter manager, which the factory
    hands to the editor; each pair has its own factory.

    Thread contract: install and isInstalled from any thread (an atomic); open, close and the
    counts on the message thread.
*/
template <typename Processor, typename Params>
class QvEditorOpener
{
public:
    using Factory = AudioProcessorEditor* (*) (Processor&, Params&);

    static void install (Factory factory) noexcept { installed.store (factory); }
    static bool isInstalled() noexcept { return installed.load() != nullptr; }

    /** A new editor, kept until close; null without a factory. */
    AudioProcessorEditor* open (Processor& processor, Params& params)
    {
        const auto factory = installed.load();
        if (factory == nullptr)
            return nullptr;

        auto* editor = factory (processor, params);
        editors.add (editor);
        return editor;
    }

    /** Called for an editor that goes. */
    void close (AudioProcessorEditor* editor) { editors.removeAllInstancesOf (editor); }

    int getNumOpen() const noexcept { return editors.size(); }

private:
    static inline std::atomic<Factory> installed { nullptr };
    Array<AudioProcessorEditor*> editors;
};

} // namespace juce
