/*
 * Holds the program's shared colour tables. Two of them are literal arrays, indexed by the slots
 * declared in the header. The third holds the role colours: makeRoleColours builds it once at
 * static initialisation by asking colourOf for each role in enum order. All three are const once
 * built.
 */
#include "QVTL_Colours.h"

using juce::Colour;

// clang-format off
const std::array<Colour, 16> QVTL_GuiColours {
    Colour (0xffe6dac6), Colour (0xff000000), Colour (0xff0b0909), Colour (0xff1b1919),
    Colour (0xff3b3b3b), Colour (0xff6a6a6a), Colour (0xff151515), Colour (0xffd8d8d8),
    Colour (0xff888888), Colour (0xff2b2b2b), Colour (0xff090909), Colour (0xff411a19),
    Colour (0xff4f2828), Colour (0xff00dd00), Colour (0xff00dd00), Colour (0xffc72c22),
};

// Entries 13 and 14 are 4 and 5 with another alpha; 16 to 19 are white and black with an alpha.
const std::array<Colour, 35> QVTL_MeterColours {
    Colour (0xff43464d), Colour (0xffb3b6bd), Colour (0xff242424), Colour (0xffd9d9d9),
    Colour (0xff98cfc9), Colour (0xff4c7470), Colour (0xffc1ab26), Colour (0xffc1ab26),
    Colour (0xffe0e0e0), Colour (0xffffe11f), Colour (0xffee1122), Colour (0xff363636),
    Colour (0xff101010), Colour (0xcc98cfc9), Colour (0x4c4c7470), Colour (0x80000000),
    Colour (0x0affffff), Colour (0x33000000), Colour (0x40ffffff), Colour (0x80000000),
    Colour (0xffffffff), Colour (0xff353434), Colour (0xffbbbbbb), Colour (0xff606060),
    Colour (0xd9ffe11f), Colour (0xffd00000), Colour (0x33d00000), Colour (0xffd60000),
    Colour (0x80820000), Colour (0xff0a7029), Colour (0xff053820), Colour (0xfffad02c),
    Colour (0xff7d6816), Colour (0xffd60000), Colour (0xff6b0000),
};
// clang-format on

namespace
{
// A switch without default: the compiler names a role left without its colour.
Colour colourOf (QVTL_RoleColourId::Role role)
{
    using namespace QVTL_RoleColourId;

    // clang-format off
    switch (role)
    {
        case menuBackground:            return Colour (0xff36383d);
        case menuBar:                   return Colour (0xff252629);
        case menuText:                  return Colour (0xffb3b6bd);
        case unitAccent:                return Colour (0xff0092ff);
        case menuHighlightTop:          return Colour (0xff414141);
        case menuHighlightMiddle:       return Colour (0xff282828);
        case menuHighlightBottom:       return Colour (0xff1e1e1e);
        case plainText:                 return Colour (0xffffffff);
        case plainBackground:           return Colour (0xff000000);
        case plainOutline:              return Colour (0x66ffffff);
        case pressedShade:              return Colour (0x88000000);
        case hoverShade:                return Colour (0x44000000);
        case crossButton:               return Colour (0xffffeeee);
        case crossButtonTouched:        return Colour (0xccbbaaaa);
        case panelCardLight:            return Colour (0xdd323030);
        case panelCardDark:             return Colour (0xdd111111);
        case needleScale:               return Colour (0xff494949);
        // numRoles is a count, not a role. It is listed so that the switch covers every
        // enumerator, and it falls through to the empty Colour below.
        case numRoles:                  break;
    }
    // clang-format on
    return {};
}

// Fills the table so that entry i is the colour of role i. This relies on the roles being numbered
// 0, 1, 2, … in declaration order, since the enum gives them no explicit values, so casting the
// index names the matching role.
std::array<Colour, QVTL_RoleColourId::numRoles> makeRoleColours()
{
    std::array<Colour, QVTL_RoleColourId::numRoles> colours;
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = colourOf ((QVTL_RoleColourId::Role) i);
    return colours;
}
} // namespace

// Filled by a function call during dynamic initialisation of this unit, so readers must not depend
// on it from other units' static initialisers.
const std::array<Colour, QVTL_RoleColourId::numRoles> QVTL_RoleColours = makeRoleColours();
