#pragma once

/** What a VU screen needs of the band that holds both screen views: the place where it names the
    side whose cell click starts a variant change. The band derives from it and the screen finds it
    among its parents, so no screen includes the editor's headers; the views read it as the side
    that asked for the change. -1: no click.

    Thread contract: message thread only.
*/
struct Drak_VuClickMarker
{
    virtual ~Drak_VuClickMarker() = default;

    int mVuClickScreen = -1;
};
