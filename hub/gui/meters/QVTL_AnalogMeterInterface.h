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

    A face is designed 380 wide (its design units; the height is 380 x getAspectRatio, rounded)
    and drawn scaled to whatever size it is given: its geometry (pivot, needles, bezel, texts) is
    kept in design units and painted through getDesignToComponent.

    The pictures are drawn once per size and display scale, at the scale they are shown (twice
    the size until the first paint tells the scale), into juce::ImageCache under codes of the
    style, the size and the scale, so every face of a style and size in the process shares them;
    paint draws them pixel for pixel. A paint at another scale, or after a resize, draws the
    pictures again for what it finds (from the cache when they are there).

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

    /** Fills the face's pictures for its size at the current picture scale, from the image
        cache when they are there; call after the face has its final size. A face without a size
        renders nothing. */
    virtual void renderFace() = 0;

    /** Height / width rounded at the design width (380): 228 for 0.6. */
    static constexpr float designWidth = 380.0f;
    float getDesignHeight() const { return (float) juce::roundToInt (designWidth * getAspectRatio()); }

    void resized() override;

    /** The picture of the variant with what lies over the needles (the frame, the bezel) drawn
        into it once; then, within the region the needles (and texts) take, the picture, the
        needles and the front again. A frame thus redraws only where something moved. */
    void paint (juce::Graphics& g) final;

    //==============================================================================
    float getNeedleAngle() const noexcept { return needleAngle; }
    float getSmoothedLevel() const noexcept { return smoothedLevel; }
    /** In design units, like the needle and bezel paths. */
    juce::Point<float> getPivot() const noexcept { return pivot; }
    float getFaceScale() const noexcept { return faceScale; }
    const QVTL_NeedleLaw::Stops& getStops() const noexcept { return stops; }
    const juce::Path& getNeedlePath() const noexcept { return needlePath; }
    const juce::Font& getFaceFont() const noexcept { return faceFont; }
    const juce::Image& getActiveFace() const noexcept { return activeFace; }
    const juce::Image& getInactiveFace() const noexcept { return inactiveFace; }
    bool showsActiveFace() const noexcept { return currentFace == &activeFace; }
    /** From design units to the face's own coordinates. */
    const juce::AffineTransform& getDesignToComponent() const noexcept { return designToComponent; }
    /** Picture pixels per component unit of the pictures held (2 until a paint tells the scale). */
    float getPictureScale() const noexcept { return pictureScale; }
    /** The picture size for the face's size at the picture scale. */
    juce::Rectangle<int> getPictureBounds() const noexcept;
    /** The picture a face of a style code shows at a picture size, in juce::ImageCache: the code
        itself for the 760-pixel-wide picture of a face 380 wide at scale 2, a code derived from
        it for every other size. */
    static juce::int64 pictureCodeFor (juce::int64 styleCode, juce::Rectangle<int> picture) noexcept;

    /** Where the moving parts are, in whole pixels of the face's own coordinates, with a margin
        for their edges: what a refresh that moved them has to repaint (where they were and where
        they are). */
    virtual juce::RectangleList<int> getMovingRegion() const;

protected:
    using Law = float (*) (float) noexcept;

    /** family and style name the face's typeface in the toolkit's table of embedded faces. */
    QVTL_AnalogMeterInterface (const QVTL_NeedleLaw::Stops& stops,
                               Law law,
                               const char* family,
                               const char* style);

    /** One display-smoothing step of state towards a fed level; returns the new state. */
    float smoothTowards (float& state, float levelDb) const noexcept;

    /** Lays the face out in design units (getDesignHeight() high); resized() calls it. */
    virtual void layOutFace() = 0;

    /** What moves, drawn in the face's own coordinates: the needles (and the dBFS texts). */
    virtual void paintMovingParts (juce::Graphics& g) = 0;
    /** What lies over the needles, in the face's own coordinates: the frame, the bezel. */
    virtual void paintFront (juce::Graphics& g) = 0;
    /** True when the pictures cover the whole face (no transparent corners). */
    virtual bool hasOpaquePictures() const { return false; }

    /** Fills the black bezel (design units) over the face: from a picture of it at the size of
        the face's pictures, made once per picture size, or as a path while there is none. */
    void paintBezel (juce::Graphics& g, const juce::Path& bezel);

    /** Adds where an upright needle turned by an angle lies, with a margin, in the face's own
        coordinates. */
    void addNeedleRegion (juce::RectangleList<int>& region, const juce::Path& needle, float angle) const;

    /** Draws the pictures again for the picture size now wanted, from the cache where they are
        there; renderFace of every face but VU2 is this. */
    virtual void renderPictures() = 0;

    /** The pivot and the upright main needle, for layOutFace(). */
    void placeNeedle (juce::Point<float> newPivot, float tipY, float halfWidth);

    /** Before drawing the pictures: when the face has pictures that do not match its size at the
        scale g draws at, draws them again for that. */
    void matchPicturesTo (juce::Graphics& g);

    /** Draws a picture over the face's area, pixel for pixel when it matches the scale. */
    void drawPicture (juce::Graphics& g, const juce::Image& picture) const;

    /** Fills an upright needle path turned by angle about the pivot; g draws in design units. */
    void fillNeedle (juce::Graphics& g, const juce::Path& needle, float angle, juce::Colour colour) const;

    /** The design picture: a face 380 wide at scale 2 (760 wide), the frame the picture drawers
        draw in. */
    juce::Rectangle<int> getDesignPictureBounds() const;

    /** From design picture pixels to the pixels of a picture of getPictureBounds(). */
    juce::AffineTransform getDesignToPicture() const;

    /** The pictures of the faces whose inactive picture is the active one darkened (dBFS, VU1,
        PPM): takes them from the image cache when every code is there; otherwise draws the
        active picture (and the overlay, when the face has one), darkens it for the inactive one
        and caches them all. The drawers draw in design picture pixels. */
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
    juce::AffineTransform designToComponent;
    float pictureScale = 2.0f;
    bool rendered = false; // renderFace has run: paint keeps the pictures matched

private:
    /** The current picture with the front drawn into it, made again when the picture changes. */
    const juce::Image& getComposite();

    juce::Image composite, bezelPicture;
    juce::Image compositeSource; // the picture it was made from, held so that it stays that one

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_AnalogMeterInterface)
};
