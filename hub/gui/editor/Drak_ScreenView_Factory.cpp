#include "Drak_ScreenView.h"

#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_IntroScr.h"
#include "hub/gui/screens/QVTL_KmtrScr.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"
#include "hub/gui/screens/QVTL_MetroScr.h"
#include "hub/gui/screens/QVTL_MsgScr.h"
#include "hub/gui/screens/QVTL_ServiceScr.h"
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
        case ScreenType::metronome:
            return std::make_unique<QVTL_MetroScr> (processor, screenIndex);
        case ScreenType::kMeter:
            return std::make_unique<QVTL_KmtrScr> (processor, screenIndex);
        case ScreenType::levels:
            return std::make_unique<QVTL_LevelsScr> (editor, screenIndex);
        case ScreenType::ledBar:
            return std::make_unique<QVTL_DorrScr> (editor, screenIndex);
        case ScreenType::message:
            return std::make_unique<QVTL_MsgScr> (editor.getParamsManager());
        case ScreenType::service:
            return std::make_unique<QVTL_ServiceScr> (editor.getParamsManager());

        case ScreenType::singleVu: // the view builds the single VU itself
        case ScreenType::clock:
        case ScreenType::loudnessVariant0:
        case ScreenType::loudnessVariant1:
        case ScreenType::loudnessVariant2:
        case ScreenType::loudnessVariant3:
        case ScreenType::spectrum:
        case ScreenType::correlation30:
        case ScreenType::correlation10:
        case ScreenType::correlation3:
        case ScreenType::quadVu:
            break;
    }

    return nullptr;
}
