#pragma once

#include "DrakNode_ShmWriters.h"

#include "dsp_meter/MEngine.h"

/** The engines whose results go to the hub, one per meter type the hub can ask for. */
struct DrakNode_ResultSources
{
    template <typename Record>
    using Engine = juce::qv::dsp_meter::MEngine<2, Record>;

    Engine<DrakNode_Records::VU>& vu;
    Engine<DrakNode_Records::LUFS>& loudness;
    Engine<DrakNode_Records::CORR>& correlation30;
    Engine<DrakNode_Records::CORR>& correlation10;
    Engine<DrakNode_Records::CORR>& correlation3;
    Engine<DrakNode_Records::KMTR>& kMeter;
    Engine<DrakNode_Records::RTA>& spectrum;
    Engine<DrakNode_Records::LVL>& levels;
    Engine<DrakNode_Records::DORR>& ledBar;
};
