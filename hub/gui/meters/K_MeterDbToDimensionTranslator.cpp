/*
 * Maps dB linearly from bottomDb at 0 to the mode's full scale at length, and back, clamping both
 * ways.
 */
#include "K_MeterDbToDimensionTranslator.h"

#include <algorithm>

float K_MeterDbToDimensionTranslator::getFullScaleDb() const noexcept
{
    return mode == 0 ? 12.0f : (mode == 1 ? 14.0f : 20.0f);
}

float K_MeterDbToDimensionTranslator::getRangeDb() const noexcept { return getFullScaleDb() - bottomDb; }

float K_MeterDbToDimensionTranslator::dbToDimension (float db) const noexcept
{
    const float range = getRangeDb();
    const float d = db - getFullScaleDb();
    // Written negated so a NaN level also returns 0.
    if (! (d >= -range))
        return 0.0f;

    // Mode 1, length 400: 0 dB gives (-14 + 38) × 400 / 38 ≈ 252.6.
    return (std::min (d, 0.0f) + range) * length / range;
}

float K_MeterDbToDimensionTranslator::dimensionToDb (float position) const noexcept
{
    const float p = position < 0.0f ? 0.0f : std::min (position, length);
    return p * getRangeDb() / length + bottomDb;
}
