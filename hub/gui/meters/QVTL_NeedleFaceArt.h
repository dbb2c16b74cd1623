#pragma once

#include "QVTL_NeedleLaws.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <vector>

/** Geometry and picture steps that the needle faces share: needles and marks turned about a
    pivot, the rounded window with its polyline corners, the bezel with its pivot hood, the
    movement seen through the arch of the white faces, and the cache of face pictures.

    Angles are radians, 0 straight up, clockwise positive (juce::Path::addCentredArc's
    convention). Message thread only, like the faces.
*/
namespace QVTL_NeedleFaceArt
{
/** The upright rectangle from the pivot's height up to tipY, halfWidth either side of the
    pivot, started at its lower left corner, with its corners rounded by halfWidth. */
juce::Path makeNeedle (juce::Point<float> pivot, float tipY, float halfWidth);

/** A scale mark: the upright rectangle halfWidth either side of the pivot between the two
    radii, corners rounded by cornerRadius (none for 0), turned by angle about the pivot. */
juce::Path makeMark (juce::Point<float> pivot,
                     float angle,
                     float innerRadius,
                     float outerRadius,
                     float halfWidth,
                     float cornerRadius);

/** Continues path with the outline of a rounded rectangle with the given edges, from a line to
    the start of its bottom edge's left end, up the left edge, along the top and down the right
    edge to the right end of the bottom edge; each corner a polyline through points every
    0.05 rad. The caller closes the sub-path. */
void continueWithRoundedWindow (juce::Path& path, juce::Rectangle<float> edges, float cornerRadius);

/** The closed rounded rectangle of continueWithRoundedWindow as a path of its own. */
juce::Path makeRoundedWindow (juce::Rectangle<float> edges, float cornerRadius);

/** Appends source to path as one continuation: its first point is reached with a line. */
void continueWith (juce::Path& path, const juce::Path& source);

/** An open polyline through the points with its corners rounded by radius
    (juce::Path::createPathWithRoundedCorners). */
juce::Path makeRoundedPolyline (const std::vector<juce::Point<float>>& points, float radius);

/** 1 - N^2 for an angle at place N in [-1, 1] between a face's stop angles: 0 at the scale's
    ends, 1 in its middle. The scales bend their mark ends with it. */
float scaleBulge (float angle, const QVTL_NeedleLaw::Stops& stops) noexcept;

/** The area between a rectangle and a hole inside it (even-odd); the hole's corners are rounded
    by holeCorner (0: square). */
juce::Path makeFrameRing (juce::Rectangle<float> outer, juce::Rectangle<float> hole, float holeCorner = 0.0f);

juce::Path makeQuad (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d);

struct GradientStop
{
    double position;
    juce::uint32 argb;
};

/** A gradient from one point to another (radial: centred on from, reaching to) with the stops. */
juce::ColourGradient makeGradient (juce::Point<float> from,
                                   juce::Point<float> to,
                                   bool radial,
                                   std::initializer_list<GradientStop> stops);

/** The black frame of the white faces (even-odd): everything outside the window of a w x h
    face, and a hood over the pivot at its bottom centre. s is the face scale. */
juce::Path makeBezel (float w, float h, float s);

/** Layers 1 to 6 of a white face picture (dBFS, VU1) of the given size: plate, top shade, the
    plate's inner shadow (plateShadowSize is its radius and spread), the movement behind its
    arch with the arch's shadow, and the inner shade. */
void drawWhitePlate (juce::Graphics& g, juce::Rectangle<int> picture, int plateShadowSize);

/** The embedded 400 x 110 movement picture; invalid when it cannot be decoded. */
juce::Image getMovementPicture();

/** One face picture and its code in juce::ImageCache. */
struct CachedPicture
{
    juce::int64 code;
    juce::Image& picture;
};

/** Looks every code up and stores what it finds into its picture (an invalid image when the
    code is not cached); true when all were found. */
bool findInCache (std::initializer_list<CachedPicture> pictures);

/** Adds each picture to the cache under its code. */
void addToCache (std::initializer_list<CachedPicture> pictures);

/** A cleared ARGB picture of the size. */
juce::Image makePicture (juce::Rectangle<int> size);

/** The inactive picture of the white faces and PPM: the active one drawn into a new cleared
    picture, all of it then covered with 0x99000000, transparent pixels included. */
juce::Image makeDarkenedCopy (const juce::Image& active);
} // namespace QVTL_NeedleFaceArt
