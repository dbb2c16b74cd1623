#include "Drak_ScreenView.h"

#include "hub/gui/screens/QVTL_ClockScr.h"
#include "hub/gui/screens/QVTL_CorrScrMB.h"
#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_IntroScr.h"
#include "hub/gui/screens/QVTL_KmtrScr.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"
#include "hub/gui/screens/QVTL_LufsScr.h"
#include "hub/gui/screens/QVTL_MetroScr.h"
#include "hub/gui/screens/QVTL_MsgScr.h"
#include "hub/gui/screens/QVTL_RtaScr.h"
#include "hub/gui/screens/QVTL_ServiceScr.h"
#include "hub/gui/screens/QVTL_VuScr.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "shared_names/ScreenType.h"

std::unique_ptr<juce::Component>
    Drak_ScreenView::createScreen (int screenType, int screenIndex, Drak_EditorServices& editor)
{
    auto& processor = editor.getProcessor();

    using juce::qv::ScreenType;

    if (! juce::qv::isScreenType (screenType))
        return nullptr;

    switch (juce::qv::toScreenType (screenType))
    {
        case ScreenType::intro:
            return std::make_unique<QVTL_IntroScr> (processor, screenIndex);
        case ScreenType::clock:
            return std::make_unique<QVTL_ClockScr> (editor, screenIndex);
        case ScreenType::metronome:
            return std::make_unique<QVTL_MetroScr> (processor, screenIndex);
        case ScreenType::kMeter:
            return std::make_unique<QVTL_KmtrScr> (processor, screenIndex);
        case ScreenType::levels:
            return std::make_unique<QVTL_LevelsScr> (editor, screenIndex);
        case ScreenType::loudnessVariant0: // one screen for the four; the view sets the variant
        case ScreenType::loudnessVariant1:
        case ScreenType::loudnessVariant2:
        case ScreenType::loudnessVariant3:
            return std::make_unique<QVTL_LufsScr> (processor, screenIndex);
        case ScreenType::spectrum:
            return std::make_unique<QVTL_RtaScr> (processor, screenIndex);
        case ScreenType::correlation30:
            return std::make_unique<QVTL_CorrScrMB<0>> (processor, screenIndex);
        case ScreenType::correlation10:
            return std::make_unique<QVTL_CorrScrMB<1>> (processor, screenIndex);
        case ScreenType::correlation3:
            return std::make_unique<QVTL_CorrScrMB<2>> (processor, screenIndex);
        case ScreenType::ledBar:
            return std::make_unique<QVTL_DorrScr> (editor, screenIndex);
        case ScreenType::message:
            return std::make_unique<QVTL_MsgScr> (editor.getParamsManager());
        case ScreenType::service:
            return std::make_unique<QVTL_ServiceScr> (editor.getParamsManager());
        case ScreenType::quadVu:
            // previews only, always of the left screen's slots; the view builds the shown ones
            return std::make_unique<QVTL_VuScr> (
                processor,
                0,
                (int) editor.getParamsManager().getNonAutomatableValue (Drak_ParamId::vuStyle),
                QVTL_VuScr::quadVariant,
                0,
                nullptr);

        case ScreenType::singleVu: // the view builds the single VU itself
            break;
    }

    return nullptr;
}
