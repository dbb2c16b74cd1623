#pragma once

#include "gui_toolkit/qv_hint_bar.h"

class Drak_ParamsManager;

/** The hint line along the bottom of the hub's editor: it shows "HINT DESCRIPTION" and writes it
    when the pointer's hint ids change. A hinted host parameter (id 0, ENGAGE) gets its text here;
    every other id, and any hint of the non-automatable parameters, clears the line.

    Thread contract: message thread only.
*/
class Drak_HintBar : public juce::qv_hint_bar
{
public:
    static constexpr const char* engageHint =
        "<b>ENGAGE:</b>Engages the limiter. When limiter is not engaged, it's in true bypass.";

    explicit Drak_HintBar (Drak_ParamsManager& manager);
    ~Drak_HintBar() override;

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

private:
    Drak_ParamsManager& hubParams;
    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_HintBar)
};
