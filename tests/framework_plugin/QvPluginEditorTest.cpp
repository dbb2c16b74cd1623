/*
 * Checks the editor-parameter calls of QvPluginEditor, built on a minimal QvPluginInstance.
 * Records added with addEditorParameter are read, set and listened to by index under the same
 * rules the manager applies to non-automatable values: out-of-range indices are ignored, an
 * excluded listener is skipped, equal values still notify, duplicate registrations are counted,
 * and clearing drops every record together with its registrations.
 */
#include "framework/plugin/QvPluginEditor.h"
#include "FrameworkTestListeners.h"

#include <gtest/gtest.h>

#include <vector>

using namespace juce;
using qvtest::RecordingValueListener;

namespace
{
// A minimal processor with one stereo output bus and a fresh manager; createEditor returns nullptr
// because the fixture builds the QvPluginEditor itself.
struct Processor : QvPluginInstance
{
    Processor()
        : QvPluginInstance (std::make_unique<QvParamsManager>(),
                            BusesProperties().withOutput ("Output", AudioChannelSet::stereo()),
                            "QV Dialrack Node")
    {
    }

    bool hasEditor() const override { return true; }
    AudioProcessorEditor* createEditor() override { return nullptr; }
};

struct EditorParametersTest : ::testing::Test
{
    // Three records: bool false, double 1.0 and a void var, at indices 0, 1 and 2.
    EditorParametersTest()
    {
        editor.addEditorParameter (false);
        editor.addEditorParameter (1.0);
        editor.addEditorParameter (var());
    }

    Processor processor;
    // Declared after processor, so the editor is built after it and destroyed before it.
    QvPluginEditor editor { processor };
    RecordingValueListener a, b, c;
    std::vector<QvParamsManager::NonAutomatableListenerHandle> handles;
};
} // namespace

TEST_F (EditorParametersTest, RecordsAreIndexedInAdditionOrder)
{
    EXPECT_EQ (editor.getNumEditorParameters(), 3);
    EXPECT_DOUBLE_EQ ((double) editor.getEditorParameter (1), 1.0);
    EXPECT_TRUE (editor.getEditorParameter (2).isVoid());
    // Index 3 is past the end and reads as the int -1 result, as in the manager.
    EXPECT_EQ ((int) editor.getEditorParameter (3), -1);
}

TEST_F (EditorParametersTest, OutOfRangeIndexChangesNothingAndCallsNobody)
{
    for (auto* l : { &a, &b })
        handles.push_back (editor.addEditorParameterListener (l, 1, true));

    for (int index : { 3, -1 })
    {
        editor.setEditorParameter (nullptr, index, 5.0);
        EXPECT_EQ (editor.getNumEditorParameters(), 3);
    }
    EXPECT_TRUE (a.calls.empty());
    EXPECT_TRUE (b.calls.empty());
    EXPECT_DOUBLE_EQ ((double) editor.getEditorParameter (1), 1.0);
}

TEST_F (EditorParametersTest, ExcludedListenerIsSkippedAndOthersHearEvenAnEqualValue)
{
    for (auto* l : { &a, &b, &c })
        handles.push_back (editor.addEditorParameterListener (l, 1, true));

    // b is left out, and a and c hear 1.0 even though index 1 already holds 1.0.
    editor.setEditorParameter (&b, 1, 1.0);

    EXPECT_EQ (a.calls.size(), 1u);
    EXPECT_TRUE (b.calls.empty());
    ASSERT_EQ (c.calls.size(), 1u);
    EXPECT_EQ (c.calls[0].index, 1);
    EXPECT_DOUBLE_EQ ((double) c.calls[0].value, 1.0);
}

TEST_F (EditorParametersTest, ListenersFollowTheManagerRegistrationRules)
{
    auto first = editor.addEditorParameterListener (&a, 1, false);
    auto second = editor.addEditorParameterListener (&a, 1, false);
    // Each registration with false makes its own initial call, although the listener ends up in
    // the list once.
    EXPECT_EQ (a.calls.size(), 2u) << "initial call each time";

    editor.setEditorParameter (nullptr, 1, 2.0);
    EXPECT_EQ (a.calls.size(), 3u) << "registered once";

    first.reset();
    second.reset();
    editor.setEditorParameter (nullptr, 1, 3.0);
    EXPECT_EQ (a.calls.size(), 3u);
}

TEST_F (EditorParametersTest, ClearingRemovesEveryRecord)
{
    auto handle = editor.addEditorParameterListener (&a, 0, true);
    editor.clearEditorParameters();
    EXPECT_EQ (editor.getNumEditorParameters(), 0);
    // Index 0 no longer exists, so this set must change nothing and notify no one.
    editor.setEditorParameter (nullptr, 0, true);

    // a registration on a record that is gone is already undone
    EXPECT_FALSE (handle.isRegistered());
    handle.reset();
}
