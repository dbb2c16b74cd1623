// The processor's reactions to commands nobody else took and to the settings of its own meters.

#include "Drak_ParamsManager.h"
#include "Drak_PluginInstance.h"
#include "Drak_ScreenCommand.h"
#include "hub/params/Drak_ParamIds.h"

#include "dsp_meter/MeterSettingCodes.h"

namespace
{
namespace ParamId = Drak_ParamId;

using juce::qv::dsp_meter::setting_codes::loudnessIntegrationTimeMsFor;
using juce::qv::dsp_meter::setting_codes::spectrumReturnRateFor;
} // namespace

//==============================================================================
void Drak_PluginInstance::commandFallback (std::unique_ptr<juce::QvCommand>& command)
{
    // A null command is ignored. Each branch below returns once the identifier matches, so at most
    // one action runs per command.
    if (command == nullptr)
        return;

    const auto& name = command->identifier;
    auto& params = *paramsManager;
    auto& snapshots = params.getSnapshots();

    if (name == juce::QvCommandIds::resetPreset)
    {
        // The engage value goes to 1 inside a begin/end gesture, and the selected preset becomes
        // "Default". Both changes sit inside one hardware batch bracket.
        beginHardwareBatch();
        params.beginChangeGesture (nullptr, ParamId::engage);
        params.setValue (nullptr, ParamId::engage, 1.0f);
        params.endChangeGesture (nullptr, ParamId::engage);
        params.setNonAutomatableValue (this, ParamId::selectedPreset, "Default");
        endHardwareBatch();
        return;
    }

    // Paste and paste-to-all share this path. The batch bracket opens and closes even when the
    // clipboard is invalid, in which case nothing in it changes.
    if (name == juce::QvCommandIds::paste || name == juce::QvCommandIds::pasteToAll)
    {
        beginHardwareBatch();

        if (snapshots.clipboardValid)
        {
            const float value = snapshots.clipboardValue;
            params.beginChangeGesture (nullptr, ParamId::engage);

            // Paste-to-all also fills the snapshots with the clipboard value before the live
            // engage value is set; plain paste sets only the live value.
            if (name == juce::QvCommandIds::pasteToAll)
                snapshots.fill (value);

            params.setValue (nullptr, ParamId::engage, value);
            params.endChangeGesture (nullptr, ParamId::engage);
        }

        endHardwareBatch();
        return;
    }

    if (name == juce::QvCommandIds::resetKMeterClips)
    {
        // Only a Drak_ScreenCommand carries a screen, so a plain command with this identifier does
        // nothing.
        if (const auto* forScreen = dynamic_cast<const Drak_ScreenCommand*> (command.get()))
            resetKMeterClips (forScreen->screen);
        return;
    }

    if (name == juce::QvCommandIds::revertHardwareSettings)
    {
        // The revert request is an optional callback; when it is unset the command is dropped.
        if (requestHardwareRevert)
            requestHardwareRevert();
        return;
    }

    if (name == juce::QvCommandIds::showDeviceSelector)
    {
        // Kept for the next editor, whose menu bar opens the device chooser; an older one goes.
        pendingCommand = std::move (command);
        // The caller's pointer is null after the move, because the command now belongs to
        // pendingCommand.
        return;
    }

    using Flags = juce::FileBrowserComponent::FileChooserFlags;

    // The chooser warns before overwriting. A cancelled choice arrives as an empty File and is
    // skipped, and savePresetFile puts the preset extension on whatever name was chosen.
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
                // loadPresetFile takes a full path string, which it also stores as the selected
                // preset.
                if (chosen != juce::File())
                    loadPresetFile (chosen.getFullPathName());
            });
        return;
    }

    if (name == loadDrak1PresetCommand)
    {
        // This chooser opens on the desktop rather than the preset folder, so without a launcher
        // openPresetChooser builds a plain FileChooser for it.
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
        // The guard checks only the processor. The wrapped callback still captures the raw this
        // pointer.
        if (weakThis.get() != nullptr)
            onChosen (chosen);
    };

    // Only one chooser is held. Any earlier one is destroyed first, even when a launcher takes
    // over the request.
    presetChooser.reset();

    if (launchPresetChooser)
    {
        // With a launcher set, no FileChooser is made here; the launcher gets the request and the
        // guarded completion.
        launchPresetChooser (request, std::move (completion));
        return;
    }

    // Only the preset folder goes through createPresetChooser, which uses presetPattern; any other
    // folder gets a FileChooser with the request's own pattern.
    presetChooser =
        request.folder == getPresetFolder()
            ? createPresetChooser (request.title, request.folder)
            : std::make_unique<juce::FileChooser> (request.title, request.folder, request.pattern);

    presetChooser->launchAsync (request.flags,
                                [completion] (const juce::FileChooser& chooser)
                                { completion (chooser.getResult()); });
}

void Drak_PluginInstance::resetKMeterClips (int screen)
{
    // When the screen's K-meter slot binds the hub, the hub's own engine resets its clips;
    // otherwise the screen's pipeline from nodesManager does.
    if (nodesManager.slotBindsHub (paramsManager->getNonAutomatableValue (ParamId::kMeterSlot.of (screen))))
        kmtrPipeline.getEngine().requestClipReset();
    else
        nodesManager.getKMeterPipeline (screen).getTypedUpdater().requestClipReset();
}

//==============================================================================
void Drak_PluginInstance::applyMeterSetting (int index, const juce::var& value)
{
    auto& kmeter = kmtrPipeline.getEngine();
    auto& loudness = lufsPipeline.getEngine();

    // Both screens' ids for a setting lead to the same single hub engine, so whichever screen
    // wrote last decides its state.
    switch (index)
    {
        case ParamId::kMeterMode.left:
        case ParamId::kMeterMode.right:
            kmeter.setScale ((unsigned int) (int) value);
            break;

        case ParamId::kMeterItur.left:
        case ParamId::kMeterItur.right:
            // Only the value 1 turns weighting on; 0, 2 or any other number leaves it off.
            kmeter.setWeighting ((int) value == 1);
            break;

        case ParamId::spectrumScale.left:
        case ParamId::spectrumScale.right:
        {
            // A rate of 0 or less means the value has no mapping, and the current return rate is
            // kept.
            const auto rate = spectrumReturnRateFor (value);
            if (rate > 0.0f)
                fftPipeline.getEngine().getResponse().setReturnRate (rate);
            break;
        }

        case ParamId::vuStyle:
        {
            // Each engine is compared on its own, so one already on the style is not reset.
            const int style = (int) value;
            for (auto& vu : vuPipelines)
                if (vu.getEngine().getStyle() != style)
                    vu.getEngine().setStyle (style);
            break;
        }

        case ParamId::ledBarType.left:
        case ParamId::ledBarType.right:
        {
            const int type = (int) value;
            // As with the VU style, the type is set only when it differs, so an engine already on
            // that type is not reset.
            if (dorrPipeline.getEngine().getType() != type)
                dorrPipeline.getEngine().setType (type);
            break;
        }

        case ParamId::lufsTarget.left:
        case ParamId::lufsTarget.right:
            loudness.setTarget ((float) (double) value);
            break;

        case ParamId::lufsShortMin.left:
        case ParamId::lufsShortMin.right:
            // The bounds are read as whole numbers, so a var of -18.7 becomes -18 through
            // truncation toward zero.
            loudness.setShortTermMin ((double) (int) value);
            break;

        case ParamId::lufsShortMax.left:
        case ParamId::lufsShortMax.right:
            loudness.setShortTermMax ((double) (int) value);
            break;

        case ParamId::lufsIntegrationTime.left:
        case ParamId::lufsIntegrationTime.right:
        {
            const int ms = loudnessIntegrationTimeMsFor ((int) value);
            // A time of 0 or less means the code has no mapping, and the current integration time
            // stays.
            if (ms > 0)
                loudness.setIntegrationTimeMs (ms);
            break;
        }

        case ParamId::lufsHoldAllWarnings.left:
        case ParamId::lufsHoldAllWarnings.right:
            loudness.setHoldWarnings ((bool) value);
            break;

        // The three reset ids work as triggers: any write, whatever its value, resets the engine.
        // Registering a listener again therefore resets the meter as well.
        case ParamId::resetLufs.left:
        case ParamId::resetLufs.right:
            loudness.reset();
            break;

        case ParamId::resetLufsTruePeak.left:
        case ParamId::resetLufsTruePeak.right:
            loudness.resetTruePeak();
            break;

        case ParamId::resetLufsMomentary.left:
        case ParamId::resetLufsMomentary.right:
            loudness.resetMomentary();
            break;

        default:
            // Each screen's level resets cover a range of ids, one per bar, so they are matched
            // with contains instead of case labels. Any bar's reset clears all levels of the hub
            // engine.
            if (ParamId::levelReset.left.contains (index) || ParamId::levelReset.right.contains (index))
                levelPipeline.getEngine().resetLevels();
            break;
    }
}
