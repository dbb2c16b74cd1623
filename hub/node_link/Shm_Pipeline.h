#pragma once

#include "QvSharedMemoryReader.h"
#include "Shm_UpdaterPipeView.h"

#include <atomic>

/** One node-fed meter position of the hub: which node slot and meter type it reads, the last
    result read for it, and its updater.

    The binding (message thread) sets slot, node and meter type; the reader thread reads them
    at every pass, so they are atomics. The record buffer belongs to the reader thread.
*/
class Shm_Pipeline
{
public:
    Shm_Pipeline (int paramId, int index, juce::QvSharedMemoryReader& reader, uint16_t meterTypeBit) noexcept;
    virtual ~Shm_Pipeline() = default;

    virtual Shm_UpdaterPipeView& getUpdater() noexcept = 0;

    int getParamId() const noexcept { return paramId; }
    int getIndex() const noexcept { return index; }
    juce::QvSharedMemoryReader& getReader() noexcept { return reader; }

    int getBoundSlot() const noexcept { return boundSlot.load (std::memory_order_acquire); }
    uint32_t getBoundNodeId() const noexcept { return boundNodeId.load (std::memory_order_acquire); }
    void setBinding (int slot, uint32_t nodeId) noexcept;
    void clearBinding() noexcept { setBinding (-1, 0); }

    uint16_t getMeterTypeBit() const noexcept { return meterTypeBit.load (std::memory_order_acquire); }
    void setMeterTypeBit (uint16_t bit) noexcept { meterTypeBit.store (bit, std::memory_order_release); }

    /** The last result the reader thread read for this pipeline (reader thread only). */
    Shm_ResultData& getRecordBuffer() noexcept { return recordBuffer; }

private:
    const int paramId;
    const int index;
    juce::QvSharedMemoryReader& reader;
    Shm_ResultData recordBuffer {};
    std::atomic<uint32_t> boundNodeId { 0 };
    std::atomic<int> boundSlot { -1 };
    std::atomic<uint16_t> meterTypeBit;

    Shm_Pipeline (const Shm_Pipeline&) = delete;
    Shm_Pipeline& operator= (const Shm_Pipeline&) = delete;
};
