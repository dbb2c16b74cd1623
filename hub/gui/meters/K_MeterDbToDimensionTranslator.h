#pragma once

/** The law that turns a level into a position along a meter and back. */
class DbToDimensionTranslator
{
public:
    virtual ~DbToDimensionTranslator() = default;

    virtual float dbToDimension (float db) const noexcept = 0;
    virtual float dimensionToDb (float position) const noexcept = 0;
};

/** The K-meter's scale: from -24 at position 0 to +K (full scale) at the full length, linear in
    dB. Mode 0 is K-12 (36 dB of scale), 1 K-14 (38 dB), any other value K-20 (44 dB). Levels
    above +K stay at the full length, levels below -24 at 0; a NaN level counts as below the
    scale.

    Plain value, shared by the K-meter's bars and ruler; message thread only.
*/
class K_MeterDbToDimensionTranslator : public DbToDimensionTranslator
{
public:
    float dbToDimension (float db) const noexcept override;
    float dimensionToDb (float position) const noexcept override;

    /** Full scale of the mode on the K scale: 12, 14 or 20 dB. */
    float getFullScaleDb() const noexcept;
    /** Decibels the scale spans: 36, 38 or 44. */
    float getRangeDb() const noexcept;

    static constexpr float bottomDb = -24.0f;

    int mode = 1;
    float length = 400.0f;
};
