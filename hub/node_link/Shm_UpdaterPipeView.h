#pragma once

#include "shm_format/ShmLayout.h"

/** What the hub's readers and its reader thread see of a node-fed meter.

    Thread contract: update and tick run on the reader thread only, never at the same time as
    configure (the reader thread's pass is paused while the hub prepares). configure prepares
    everything update and tick touch, so neither allocates.
*/
class Shm_UpdaterPipeView
{
public:
    virtual ~Shm_UpdaterPipeView() = default;

    /** Prepares for playback; node-fed meters ignore the audio figures. */
    virtual void configure (double sampleRate, int blockSize, int channels) = 0;

    /** Takes a result read from the node's block (its payload and band-30 word). */
    virtual void update (const Shm_ResultData& result) = 0;

    /** Ages the working response by the elapsed time and publishes it. */
    virtual void tick (double elapsedSeconds) = 0;
};
