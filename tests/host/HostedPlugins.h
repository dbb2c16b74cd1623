#pragma once

// The plug-ins under test as the build left them, and the ways the host tests load them: VST3 and
// LV2 through JUCE's own plug-in hosting, VST2 through our small loader.

#include "QvMessagePump.h"
#include "Vst2Loader.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>

namespace qvtest
{
struct PluginUnderTest
{
    const char* label;
    const char* name;
    const char* artefacts;
    const char* fileStem;
    const char* lv2Uri;
    const char* vst2UniqueId;
    bool hasEngage;
};

inline const PluginUnderTest hubPlugin { "Hub",         "QV Dialrack",  QV_HUB_ARTEFACTS,
                                         "QV Dialrack", QV_HUB_LV2_URI, "Qdrk",
                                         true };

inline const PluginUnderTest nodePlugin {
    "Node", "QV Dialrack Node", QV_NODE_ARTEFACTS, "QV Dialrack Node", QV_NODE_LV2_URI, "Qdrn", false
};

inline juce::File artefact (const PluginUnderTest& p, const juce::String& relative)
{
    return juce::File (p.artefacts).getChildFile (relative);
}

enum class Format
{
    vst3,
    lv2
};

/** A plug-in in a format JUCE hosts, as a test parameter, named "HubVst3", "NodeLv2", ... */
struct HostedCase
{
    const PluginUnderTest* plugin;
    Format format;
};

inline std::string hostedCaseName (const testing::TestParamInfo<HostedCase>& info)
{
    return std::string (info.param.plugin->label) + (info.param.format == Format::vst3 ? "Vst3" : "Lv2");
}

/** Both plug-ins in both formats JUCE hosts. */
inline auto everyHostedCase()
{
    return testing::Values (HostedCase { &hubPlugin, Format::vst3 },
                            HostedCase { &hubPlugin, Format::lv2 },
                            HostedCase { &nodePlugin, Format::vst3 },
                            HostedCase { &nodePlugin, Format::lv2 });
}

/** A plug-in loaded through JUCE's hosting; the format object must outlive the instance. */
struct JuceHosted
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

inline JuceHosted loadJuceHosted (const PluginUnderTest& p, Format kind)
{
    JuceHosted hosted;
    juce::String identifier;

    if (kind == Format::vst3)
    {
        hosted.format = std::make_unique<juce::VST3PluginFormat>();
        identifier = artefact (p, "VST3/" + juce::String (p.fileStem) + ".vst3").getFullPathName();
    }
    else
    {
        hosted.format = std::make_unique<juce::LV2PluginFormat>();
        hosted.format->searchPathsForPlugins (juce::FileSearchPath (artefact (p, "LV2").getFullPathName()),
                                              true,
                                              false);
        identifier = p.lv2Uri;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    hosted.format->findAllTypesForFile (types, identifier);

    if (types.size() != 1)
    {
        ADD_FAILURE() << "found " << types.size() << " plug-ins in " << identifier;
        return hosted;
    }

    juce::String error;
    hosted.instance = hosted.format->createInstanceFromDescription (*types[0], 48000.0, 512, error);
    EXPECT_NE (hosted.instance, nullptr) << error;
    return hosted;
}

/** Opens the instance's editor as a host's window shows it (a hosted LV2 view joins only an editor
    that shows) and waits until it shows; null when there is none or it never shows. */
inline std::unique_ptr<juce::AudioProcessorEditor> openHostedEditor (juce::AudioPluginInstance& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    EXPECT_NE (editor, nullptr);
    if (editor == nullptr)
        return nullptr;
    editor->setVisible (true);
    editor->addToDesktop (0);
    const bool shows = pumpUntil ([&] { return editor->isShowing(); });
    EXPECT_TRUE (shows) << "the editor never showed";
    pumpPending();
    return editor;
}

/** Closes a hosted editor as a host does. JUCE's hosting of a VST3 view answers a move of the
    plug-in's own window with a message that refers to the view, and runs it later: everything the
    plug-in's window still does reaches the host, and those messages run, before the view goes. */
inline void closeHostedEditor (juce::AudioPluginInstance& instance,
                               std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    instance.editorBeingDeleted (editor.get());
    editor.reset();
    pumpPending();
}

/** A bare X server (Xvfb, no window manager) lacks the window-manager atoms that JUCE 7.0.5 looks up
    without creating them; its first window then fails with BadAtom and the process exits. Interning
    them first, as any window manager does, gives JUCE (ours and each plug-in's copy) the server it
    expects. The connection stays open: a server whose last client leaves resets and forgets its
    atoms. Call before any window opens. */
inline void internWindowManagerAtoms()
{
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto intern = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    // kept, so the connection stays reachable rather than leaked
    static void* display = nullptr;

    if (open != nullptr && intern != nullptr && display == nullptr)
    {
        if ((display = open (nullptr)) != nullptr)
        {
            for (auto* name : { "WM_PROTOCOLS",
                                "WM_TAKE_FOCUS",
                                "WM_DELETE_WINDOW",
                                "_NET_WM_PING",
                                "WM_CHANGE_STATE",
                                "WM_STATE",
                                "_NET_WM_WINDOW_TYPE",
                                "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN" })
                intern (display, name, 0);
        }
    }
}

inline std::unique_ptr<Vst2Plugin> loadVst2 (const PluginUnderTest& p)
{
    const auto path = artefact (p, "VST/" + juce::String (p.fileStem) + ".so").getFullPathName();
    std::string error;
    auto plugin = Vst2Plugin::load (path.toStdString(), error);
    EXPECT_NE (plugin, nullptr) << path << ": " << error;
    return plugin;
}
} // namespace qvtest
