// Hubs built in this test binary open the real editor window, as the plug-in's entry point sets up.

#include "hub/gui/editor/Drak_PluginEditor.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <gtest/gtest.h>

namespace
{
struct EditorFactoryEnvironment : ::testing::Environment
{
    void SetUp() override { Drak_PluginEditor::install(); }
    void TearDown() override { Drak_PluginInstance::setEditorFactory (nullptr); }
};

[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment (new EditorFactoryEnvironment());
} // namespace
