// The processor's reactions to commands nobody else took and to the settings of its own meters.

#include "Drak_ParamsManager.h"
#include "Drak_PluginInstance.h"

namespace
{
constexpr int engageIndex = 0;
constexpr int selectedPresetId = 9;

constexpr int kmeterScaleLeftId = 29;
constexpr int kmeterScaleRightId = 35;
constexpr int kmeterWeightingLeftId = 34;
constexpr int kmeterWeightingRightId = 40;
constexpr int spectrumScaleLeftId = 293;
constexpr int spectrumScaleRightId = 299;
constexpr int vuStyleId = 351;
constexpr int ledBarTypeLeftId = 364;
constexpr int ledBarTypeRightId = 365;
constexpr int lufsTargetLeftId = 377;
constexpr int lufsTargetRightId = 384;
constexpr int lufsShortMinLeftId = 378;
constexpr int lufsShortMinRightId = 385;
constexpr int lufsShortMaxLeftId = 379;
constexpr int lufsShortMaxRightId = 386;
constexpr int lufsIntegrationLeftId = 388;
constexpr int lufsIntegrationRightId = 390;
constexpr int lufsHoldWarningsLeftId = 389;
constexpr int lufsHoldWarningsRightId = 391;
constexpr int lufsResetLeftId = 453;
constexpr int lufsResetRightId = 454;
constexpr int lufsTruePeakResetLeftId = 455;
constexpr int lufsTruePeakResetRightId = 456;
constexpr int lufsMomentaryResetLeftId = 457;
constexpr int lufsMomentaryResetRightId = 458;
constexpr int firstLevelResetId = 459;
constexpr int lastLevelResetId = 474;

// The spectrum scale block carries its return speed in byte 8.
constexpr size_t spectrumSpeedByte = 8;

float spectrumReturnRateFor (const juce::var& value)
{
    const auto* block = value.getBinaryData();

    if (block == nullptr || block->getSize() <= spectrumSpeedByte)
        return -1.0f;

    switch ((juce::uint8) (*block)[spectrumSpeedByte])
    {
        case 0xA0:
            return 32.0f;
        case 0xD0:
            return 16.0f;
        default:
            return 8.0f;
    }
}

int integrationTimeMsFor (int choice)
{
    switch (choice)
    {
        case 0:
            return 5000;
        case 1:
            return 20000;
        case 2:
            return 45000;
        default:
            return -1;
    }
}
} // namespace

//==============================================================================
void Drak_PluginInstance::commandFallback (std::unique_ptr<juce::QvCommand>& command)
{
    if (command == nullptr)
        return;

    const auto& name = command->identifier;
    auto& params = *paramsManager;
    auto& snapshots = params.getSnapshots();

    if (name == juce::QvCommandIds::resetPreset)
    {
        beginHardwareBatch();
        params.beginChangeGesture (nullptr, engageIndex);
        params.setValue (nullptr, engageIndex, 1.0f);
        params.endChangeGesture (nullptr, engageIndex);
        params.setNonAutomatableValue (this, selectedPresetId, "Default");
        endHardwareBatch();
        return;
    }

    if (name == juce::QvCommandIds::paste || name == juce::QvCommandIds::pasteToAll)
    {
        beginHardwareBatch();

        if (snapshots.clipboardValid)
        {
            const float value = snapshots.clipboardValue;
            params.beginChangeGesture (nullptr, engageIndex);

            if (name == juce::QvCommandIds::pasteToAll)
                snapshots.fill (value);

            params.setValue (nullptr, engageIndex, value);
            params.endChangeGesture (nullptr, engageIndex);
        }

        endHardwareBatch();
        return;
    }

    if (name == juce::QvCommandIds::revertHardwareSettings)
    {
        if (requestHardwareRevert)
            requestHardwareRevert();
        return;
    }

    if (name == juce::QvCommandIds::showDeviceSelector)
    {
        // Kept for the next editor, whose menu bar opens the device chooser; an older one goes.
        pendingCommand = std::move (command);
        return;
    }

    using Flags = juce::FileBrowserComponent::FileChooserFlags;

    if (name == savePresetCommand)
    {
        openPresetChooser ({ "Save preset...",
                             getPresetFolder(),
                             presetPattern,
                             Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting },
                           [this] (const juce::File& chosen)
                           {
                               if (chosen != juce::File())
                                   savePresetFile (chosen);
                           });
        return;
    }

    if (name == loadPresetCommand)
    {
        openPresetChooser (
            { "Load preset...", getPresetFolder(), presetPattern, Flags::openMode | Flags::canSelectFiles },
            [this] (const juce::File& chosen)
            {
                if (chosen != juce::File())
                    loadPresetFile (chosen.getFullPathName());
            });
        return;
    }

    if (name == loadDrak1PresetCommand)
    {
        openPresetChooser ({ "Load Drak 1.0 preset...",
                             juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                             presetPattern,
                             Flags::openMode | Flags::canSelectFiles },
                           [this] (const juce::File& chosen)
                           {
                               if (chosen != juce::File())
                                   loadDrak1Preset (chosen);
                           });
        return;
    }
}

void Drak_PluginInstance::openPresetChooser (const PresetChooserRequest& request,
                                             PresetChosenCallback onChosen)
{
    // The completion may come after the processor is gone when a replaced launcher keeps it.
    auto completion = [weakThis = juce::WeakReference<juce::QvPluginInstance> (this),
                       onChosen = std::move (onChosen)] (const juce::File& chosen)
    {
        if (weakThis.get() != nullptr)
            onChosen (chosen);
    };

    presetChooser.reset();

    if (launchPresetChooser)
    {
        launchPresetChooser (request, std::move (completion));
        return;
    }

    presetChooser =
        request.folder == getPresetFolder()
            ? createPresetChooser (request.title, request.folder)
            : std::make_unique<juce::FileChooser> (request.title, request.folder, request.pattern);

    presetChooser->launchAsync (request.flags,
                                [completion] (const juce::FileChooser& chooser)
                                { completion (chooser.getResult()); });
}

//==============================================================================
void Drak_PluginInstance::applyMeterSetting (int index, const juce::var& value)
{
    auto& kmeter = kmtrPipeline.getEngine();
    auto& loudness = lufsPipeline.getEngine();

    switch (index)
    {
        case kmeterScaleLeftId:
        case kmeterScaleRightId:
            kmeter.setScale ((unsigned int) (int) value);
            break;

        case kmeterWeightingLeftId:
        case kmeterWeightingRightId:
            kmeter.setWeighting ((int) value == 1);
            break;

        case spectrumScaleLeftId:
        case spectrumScaleRightId:
        {
            const auto rate = spectrumReturnRateFor (value);
            if (rate > 0.0f)
                fftPipeline.getEngine().getResponse().setReturnRate (rate);
            break;
        }

        case vuStyleId:
        {
            // Each engine is compared on its own, so one already on the style is not reset.
            const int style = (int) value;
            for (auto& vu : vuPipelines)
                if (vu.getEngine().getStyle() != style)
                    vu.getEngine().setStyle (style);
            break;
        }

        case ledBarTypeLeftId:
        case ledBarTypeRightId:
        {
            const int type = (int) value;
            if (dorrPipeline.getEngine().getType() != type)
                dorrPipeline.getEngine().setType (type);
            break;
        }

        case lufsTargetLeftId:
        case lufsTargetRightId:
            loudness.setTarget ((float) (double) value);
            break;

        case lufsShortMinLeftId:
        case lufsShortMinRightId:
            loudness.setShortTermMin ((double) (int) value);
            break;

        case lufsShortMaxLeftId:
        case lufsShortMaxRightId:
            loudness.setShortTermMax ((double) (int) value);
            break;

        case lufsIntegrationLeftId:
        case lufsIntegrationRightId:
        {
            const int ms = integrationTimeMsFor ((int) value);
            if (ms > 0)
                loudness.setIntegrationTimeMs (ms);
            break;
        }

        case lufsHoldWarningsLeftId:
        case lufsHoldWarningsRightId:
            loudness.setHoldWarnings ((bool) value);
            break;

        case lufsResetLeftId:
        case lufsResetRightId:
            loudness.reset();
            break;

        case lufsTruePeakResetLeftId:
        case lufsTruePeakResetRightId:
            loudness.resetTruePeak();
            break;

        case lufsMomentaryResetLeftId:
        case lufsMomentaryResetRightId:
            loudness.resetMomentary();
            break;

        default:
            if (index >= firstLevelResetId && index <= lastLevelResetId)
                levelPipeline.getEngine().resetLevels();
            break;
    }
}
