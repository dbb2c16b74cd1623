/*
 * Keeps the node's label and colour in step with their parameters. DrakNode_LabelResolver turns a
 * text into the final label: it is cut to the byte limit, or it falls back to the track name or a
 * slot default when the text is empty. The writer's listener stores what was typed, runs it
 * through the resolver and writes the result back to the label parameter when the two differ.
 * Colour and stereo go into atomics. Labels that other threads read are replaced by swapping under
 * spin locks.
 */
#include "DrakNode_ShmWriter.h"

#include "DrakNodeLabelText.h"
#include "DrakNodeParamIds.h"

void DrakNode_LabelResolver::setLabel (const juce::String& text)
{
    // An empty text leaves no working label behind, and setDefaultLabel picks the track name or
    // the slot default instead.
    if (text.isEmpty())
    {
        workingLabel = {};
        setDefaultLabel();
        return;
    }

    resolve (text);
}

void DrakNode_LabelResolver::setDefaultLabel()
{
    if (trackName.isNotEmpty())
        resolve (trackName);
    else
        resolve (slotIndex < 0 ? juce::String ("DNode") : "DNode " + juce::String (slotIndex + 1));
}

int DrakNode_LabelResolver::countLabelPrefixMatches (const juce::String&) const
{
    // Because this returns 0, resolve never appends a "-n" suffix.
    return 0; // no segment: no other slot to compare with
}

void DrakNode_LabelResolver::setTrackName (const juce::String& name)
{
    // An empty name stays empty, so setDefaultLabel then falls through to "DNode".
    trackName = DrakNodeLabelText::cutToBytes (name, 127);
}

void DrakNode_LabelResolver::resolve (const juce::String& base)
{
    workingLabel = DrakNodeLabelText::cutToBytes (base);
    // The numbered text is cut again, so the suffix can never push the label past the limit.
    if (const auto n = countLabelPrefixMatches (workingLabel); n > 0)
        workingLabel = DrakNodeLabelText::cutToBytes (workingLabel + "-" + juce::String (n + 1));

    // The copy is made before the lock is taken, so only a swap happens while it is held, and a
    // reader on the host's thread waits just for that.
    auto next = workingLabel;
    {
        const juce::SpinLock::ScopedLockType lock (finalLabelLock);
        finalLabel.swapWith (next);
    } // the old text is released here, outside the lock
}

juce::String DrakNode_LabelResolver::getFinalLabel() const
{
    // Returns a copy taken under the lock, so a state save on another thread never sees a
    // half-replaced string.
    const juce::SpinLock::ScopedLockType lock (finalLabelLock);
    return finalLabel;
}

//==============================================================================
DrakNode_ShmWriter::DrakNode_ShmWriter (DrakNodePluginInstance& processorToUse,
                                        juce::QvParamsManager& paramsToUse)
    : processor (processorToUse)
    , params (paramsToUse)
    , labelHandOver (&paramsToUse, DrakNodeParamId::instanceLabel)
    , colourHandOver (&paramsToUse, DrakNodeParamId::instanceColour)
{
    labelListener = params.addNonAutomatableParamListener (this, DrakNodeParamId::instanceLabel, true);
    colourListener = params.addNonAutomatableParamListener (this, DrakNodeParamId::instanceColour, true);
    stereoListener = params.addNonAutomatableParamListener (this, DrakNodeParamId::isNodeStereo, false);
}

DrakNode_ShmWriter::~DrakNode_ShmWriter()
{
    // disconnect runs before the timer stops. The listener handles are released afterwards, when
    // the members are destroyed.
    disconnect();
    stopTimer();
}

void DrakNode_ShmWriter::connect (bool) { juce::ignoreUnused (processor); }

void DrakNode_ShmWriter::disconnect() {}

void DrakNode_ShmWriter::timerCallback() { connect (false); }

void DrakNode_ShmWriter::setStoredLabel (const juce::String& label)
{
    // The cut is done outside the lock. After the swap, cut holds the old label and frees it
    // outside the lock as well.
    auto cut = DrakNodeLabelText::cutToBytes (label);
    {
        const juce::SpinLock::ScopedLockType lock (storedLabelLock);
        storedLabel.swapWith (cut);
    }
}

juce::String DrakNode_ShmWriter::getStoredLabel() const
{
    const juce::SpinLock::ScopedLockType lock (storedLabelLock);
    return storedLabel;
}

void DrakNode_ShmWriter::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    switch (index)
    {
        case DrakNodeParamId::instanceLabel:
        {
            const auto text = value.toString();
            // A text equal to the final label changes nothing. This also ends a second pass if the
            // write-back below reaches this listener again.
            if (text == labelResolver.getFinalLabel())
                return;

            // The typed text is kept even when the final label differs. For example, an empty text
            // stores "" while the final label and the parameter become the track name or "DNode".
            setStoredLabel (text);
            labelResolver.setLabel (text);
            if (labelResolver.getFinalLabel() != text)
                params.setNonAutomatableValue (this,
                                               DrakNodeParamId::instanceLabel,
                                               labelResolver.getFinalLabel());
            return;
        }
        case DrakNodeParamId::instanceColour:
            // The value goes through int and the alpha is forced opaque, so 0x0098CFC9 is stored
            // as 0xFF98CFC9.
            colour.store (static_cast<juce::uint32> (static_cast<int> (value)) | 0xFF000000u);
            return;
        case DrakNodeParamId::isNodeStereo:
            stereo.store (static_cast<bool> (value));
            return;
        default:
            return;
    }
}
