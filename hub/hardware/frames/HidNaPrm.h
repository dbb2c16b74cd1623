#pragma once

#include "HidFieldBlock.h"

#include <array>

/** A frame group: one packed frame of a screen content, the report identifier it travels under,
    and the blocks whose bindings keep the frame current from the parameters.

    The scheduler asks updateHidFrameIfChanged on the device thread and, when it returns true,
    sends the frame as one report (writeReport). Blocks are visited in the order they were added
    and each block's bindings in binding order, with no early exit.

    Threads: construction and destruction on the message thread while no report is being built;
    everything else on the device thread, where nothing waits or allocates.
*/
class HidNaPrm
{
public:
    static constexpr int reportSize = 64;

    explicit HidNaPrm (int reportIdentifier) noexcept : reportId (reportIdentifier) {}
    virtual ~HidNaPrm() = default;

    /** Writes the fields whose bindings are dirty; true if any was written. */
    virtual bool updateHidFrameIfChanged();

    /** Writes every field and clears every dirty flag. */
    virtual void updateHidFrameAll();

    virtual const void* getHidFrame() const = 0;
    virtual int getHidFrameSize() const = 0;

    /** The report as sent: byte 0 the low byte of reportId, the frame behind it, zeros after. */
    void writeReport (std::array<uint8_t, reportSize>& report) const noexcept;

    const int reportId;

protected:
    template <typename Block, typename... Args>
    Block& addBlock (Args&&... args)
    {
        auto block = std::make_unique<Block> (std::forward<Args> (args)...);
        auto& added = *block;
        blocks.push_back (std::move (block));
        return added;
    }

private:
    std::vector<std::unique_ptr<HidFieldBlock>> blocks;

    JUCE_DECLARE_NON_COPYABLE (HidNaPrm)
};

/** A group whose frame is one packed structure of its own. */
template <typename Frame>
class HidFrameGroup : public HidNaPrm
{
public:
    using HidNaPrm::HidNaPrm;

    const void* getHidFrame() const override { return &frame; }
    int getHidFrameSize() const override { return (int) sizeof (Frame); }

protected:
    Frame frame {};
};
