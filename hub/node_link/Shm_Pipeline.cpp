/*
 * Stores a pipeline's fixed identity and publishes its binding.
 */
#include "Shm_Pipeline.h"

Shm_Pipeline::Shm_Pipeline (int paramIdToUse,
                            int indexInGroup,
                            juce::QvSharedMemoryReader& readerToUse,
                            uint16_t bit) noexcept
    : paramId (paramIdToUse), index (indexInGroup), reader (readerToUse), meterTypeBit (bit)
{
}

void Shm_Pipeline::setBinding (int slot, uint32_t nodeId) noexcept
{
    // The node id goes first, so a reader that loads the slot first and sees the new one also sees
    // its node id.
    boundNodeId.store (nodeId, std::memory_order_release);
    boundSlot.store (slot, std::memory_order_release);
}
