#pragma once

#include "HidConfig.h"
#include "HidNaPrm.h"

/** One VU channel of the configuration frame: its name (8 bytes at most) and colour.

    It also keeps the name's full text for the device thread (getFullName): a copy made on the
    thread that sets the name, swapped in under a lock that the setting side holds only for the
    swap. No juce::String is shared between the threads.
*/
class HidVuCfg : public HidFieldBlock
{
public:
    /** indexes: name, colour. */
    HidVuCfg (juce::QvParamsManager& manager,
              HidConfig::VU_CFG_gpt& record,
              const std::array<int, 2>& indexes,
              int screen);

    /** Any thread: the full text of the name as last converted. */
    juce::String getFullName() const;

private:
    void publishFullName (const juce::String& name);

    mutable juce::SpinLock fullNameLock;
    std::string fullName; // guarded by fullNameLock
};

/** Reports 212 (screen 0), 213 (screen 1) and 192 (any other screen argument, over the screen-1
    keys): the four channels of a VU screen (names and colours 335-342 left, 343-350 right) and
    the style (351, shared by both screens, bits 0-1), in a 49-byte frame.

    The group keeps two frames: the written one, which its bindings keep current and getHidFrame
    returns, and the sent one, which the scheduler fills from the written one (channel records
    reordered, the first label rewritten through writeFrameName) and sends; the group itself
    writes only the style byte of the sent frame.

    Threads: the frames, getChannelName and writeFrameName belong to the device thread.
*/
class HidNaPrms_VuCfg : public HidNaPrm
{
public:
    HidNaPrms_VuCfg (juce::QvParamsManager& manager, int screen);

    const void* getHidFrame() const override { return &frames.written; }
    int getHidFrameSize() const override { return (int) sizeof (frames.written); }

    const HidConfig::VU_CFG_FRAME& getWrittenFrame() const noexcept { return frames.written; }
    HidConfig::VU_CFG_FRAME& getSentFrame() noexcept { return frames.sent; }

    /** The current name of channel 0-3 in full, or "undef" for any other channel. */
    juce::String getChannelName (int channel) const;

    /** Writes the label into channel 0's name in the sent frame: its first 8 characters, at most
        8 bytes, NUL-filled. */
    void writeFrameName (const juce::String& label) noexcept;

private:
    struct Frames
    {
        HidConfig::VU_CFG_FRAME written, sent;
    };

    Frames frames {};
    std::array<HidVuCfg*, 4> channels {};
};
