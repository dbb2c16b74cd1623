#pragma once

#include "QVTL_NeedleLaws.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The common base of the needle faces (PPM, VU1, VU2, dBFS): one channel of the VU/PPM/dBFS
    measurement as a needle turning over a cached picture of a meter face.

    A face reads nothing itself. Its owner (the VU screen) sizes it to 380 x round (380 x
    getAspectRatio()), calls renderFace, picks the variant, and once per display refresh feeds it
    (setLevel, setHoldLevel, setPeakText, setRmsLevel, setRmsText, in that order) and repaints.
    Every level first passes juce::qv::finiteMeterLevel with [floorLevelDb, ceilingLevelDb], then
    the display smoothing (state += (level - state) x 0.5), then the face's law
    (QVTL_NeedleLaw). Holds, falls and maxima belong to the response, not to the face.

    The pictures are drawn once at twice the component size into juce::ImageCache under fixed
    codes, shared by every face of a style in the process, and painted at half scale.

    Thread contract: message thread only (construction, sizing, feeding, painting, destruction).
    Nothing here blocks or allocates per refresh except the dBFS face's short value strings.
*/
class QVTL_AnalogMeterInterface : public juce::Component
{
public:
    /** The range every fed level is held to: NaN and -inf read as the floor (below every
        stop, and "-inf" as a text), +inf as the ceiling (past every stop, "+inf"). */
    static constexpr float floorLevelDb = -181.0f;
    static constexpr float ceilingLevelDb = 181.0f;

    ~QVTL_AnalogMeterInterface() override;

    /** Shows the active picture (a node is bound to the cell) or the inactive one; repaints. */
    virtual void setFaceVariant (bool active);

    virtual void setShowRmsNeedle (bool) {}
    virtual void setShowHoldNeedle (bool) {}
    virtual void setShowTextValues (bool) {}

    /** The needle's state returns to the floor, so the next refresh starts from the left stop. */
    virtual void resetPeak();

    /** Smooths the level (dB) into the needle's state and turns the needle by the face's law. */
    virtual void setLevel (float levelDb);

    virtual void setHoldLevel (float) {}
    virtual void setPeakText (float) {}
    virtual void setRmsLevel (float) {}
    virtual void setRmsText (float) {}

    /** Height / width of the face. */
    virtual float getAspectRatio() const = 0;

    /** Fills the face's pictures, from the image cache when they are there; call after the
        face has its final size. A face without a size renders nothing. */
    virtual void renderFace() = 0;

    //==============================================================================
    float getNeedleAngle() const noexcept { return needleAngle; }
    float getSmoothedLevel() const noexcept { return smoothedLevel; }
    juce::Point<float> getPivot() const noexcept { return pivot; }
    float getFaceScale() const noexcept { return faceScale; }
    const QVTL_NeedleLaw::Stops& getStops() const noexcept { return stops; }
    const juce::Path& getNeedlePath() const noexcept { return needlePath; }
    const juce::Font& getFaceFont() const noexcept { return faceFont; }
    const juce::Image& getActiveFace() const noexcept { return activeFace; }
    const juce::Image& getInactiveFace() const noexcept { return inactiveFace; }
    bool showsActiveFace() const noexcept { return currentFace == &activeFace; }

protected:
    using Law = float (*) (float) noexcept;

    /** family and style name the face's typeface in the toolkit's table of embedded faces. */
    QVTL_AnalogMeterInterface (const QVTL_NeedleLaw::Stops& stops,
                               Law law,
                               const char* family,
                               const char* style);

    /** One display-smoothing step of state towards a fed level; returns the new state. */
    float smoothTowards (float& state, float levelDb) const noexcept;

    /** The pivot and the upright main needle, for resized(). */
    void placeNeedle (juce::Point<float> newPivot, float tipY, float halfWidth);

    /** Draws a picture at half scale when it is valid. */
    static void drawPicture (juce::Graphics& g, const juce::Image& picture);

    /** Fills an upright needle path turned by angle about the pivot. */
    void fillNeedle (juce::Graphics& g, const juce::Path& needle, float angle, juce::Colour colour) const;

    /** The picture size: twice the component's. */
    juce::Rectangle<int> getPictureBounds() const noexcept;

    /** renderFace of the faces whose inactive picture is the active one darkened (dBFS, VU1,
        PPM): takes the pictures from the image cache when every code is there; otherwise draws
        the active picture (and the overlay, when the face has one), darkens it for the
        inactive one and caches them all. */
    void renderDarkenedPictures (juce::int64 activeCode,
                                 juce::int64 inactiveCode,
                                 const std::function<void (juce::Graphics&)>& drawActive,
                                 juce::Image* overlay = nullptr,
                                 juce::int64 overlayCode = 0,
                                 const std::function<void (juce::Graphics&)>& drawOverlay = {});

    const QVTL_NeedleLaw::Stops stops;
    const Law law;

    float faceScale = 1.0f;
    const float minLevel, maxLevel, minAngle, maxAngle;
    juce::Font faceFont;
    const float smoothing = 0.5f;
    juce::Image activeFace, inactiveFace;
    const juce::Image* currentFace = &inactiveFace;
    juce::Path needlePath;
    juce::Point<float> pivot;
    float needleAngle;
    float smoothedLevel = floorLevelDb;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_AnalogMeterInterface)
};
