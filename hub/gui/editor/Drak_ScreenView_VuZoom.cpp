// The VU screens of a screen view: types 13 and 14, a cell's flight between the quad and its place
// alone, and the partner that shows the other channel of a stereo cell on the other view.

#include "Drak_MainView.h"
#include "Drak_ScreenView.h"

#include "hub/gui/screens/Drak_ScreenInterface.h"
#include "hub/gui/screens/Drak_VuClickMarker.h"
#include "hub/gui/screens/QVTL_VuScr.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::ScreenType;
using juce::qv::toInt;

// Reaches the VU screen through a component's screen interface, and gives null when there is no
// interface or it reports no VU screen. Every helper below goes through it, so a screen that is
// not a VU makes them do nothing.
QVTL_VuScr* vuOf (juce::Component* c) noexcept
{
    auto* screen = Drak_ScreenView::interfaceOf (c);
    return screen != nullptr ? screen->vuScreen() : nullptr;
}

// True for a VU screen built with a cell variant rather than the quad, as the partner screens
// built by flyPartnerCellIn and showPartnerCell are.
bool isSingleVu (juce::Component* c) noexcept
{
    auto* vu = vuOf (c);
    return vu != nullptr && vu->mVariant != QVTL_VuScr::quadVariant;
}

// The straight-line distance between two positions, which flyCell scales into the bend of a
// flight.
float distanceBetween (juce::Point<int> a, juce::Point<int> b) { return (float) a.getDistanceFrom (b); }

/** A rectangle of a view's screen where it lies in the band that holds both views. */
juce::Rectangle<int> inBand (juce::Rectangle<int> r, int side) noexcept
{
    // Callers pass a screen index (mScreenIndex or 1 - mScreenIndex) as the side, so a rectangle
    // given in either view's coordinates can be placed in the band.
    return r + Drak_MainView::viewBounds (side).getPosition();
}
} // namespace

// Each cell whose parent is no longer its own VU screen is detached from that parent but not added
// back to its screen. Both slots are searched, because the flying cell may belong to the waiting
// alternate (a partner flying in) or to the shown screen.
void Drak_ScreenView::takeBackFlyingCells()
{
    // a cell in flight between the views is a child of the band
    for (auto* slot : { &mAlternateScreen, &mScreen })
        if (auto* vu = vuOf (slot->get()))
            for (auto& cell : vu->mCells)
                if (cell != nullptr && cell->getParentComponent() != vu)
                    if (auto* parent = cell->getParentComponent())
                        parent->removeChildComponent (cell.get());
}

// A shown VU whose mScreenIndex differs from this view's is a partner, built with 1 -
// mScreenIndex; only then are both variant parameters reset.
void Drak_ScreenView::leavePartnerVu()
{
    // A partner of the other side's cell goes with the type written over it: both sides' cells
    // return to their quads first, so the other side leaves its single form too.
    if (auto* vu = vuOf (mScreen.get()); vu != nullptr && vu->mScreenIndex != mScreenIndex)
        releaseVuVariants();
}

// The parent counts as the band only when it is a Drak_VuClickMarker. Otherwise the result is
// null, and the animated partner flights return 0 before they build or move anything.
juce::Component* Drak_ScreenView::band() const
{
    auto* parent = getParentComponent();
    return dynamic_cast<Drak_VuClickMarker*> (parent) != nullptr ? parent : nullptr;
}

// Scans the band's children and returns the first Drak_ScreenView on another side. With no band or
// no such sibling, partnerScreen gives null.
Drak_ScreenView* Drak_ScreenView::partnerView() const
{
    auto* parent = band();
    if (parent == nullptr)
        return nullptr;

    for (auto* child : parent->getChildren())
        if (auto* view = dynamic_cast<Drak_ScreenView*> (child); view != nullptr && view->mSide != mSide)
            return view;

    return nullptr;
}

// The new screen is constructed before the slot's old one is discarded. It gets the stored VU
// style, the variant and this view's own index; screenIndex is this view's index for its own
// screens and 1 - mScreenIndex for a partner. Each build gets a fresh preview timer id and is made
// opaque, but it is not added or shown here: callers do that through showScreen,
// addAlternateHidden or showPartnerCell.
void Drak_ScreenView::buildVuScreen (std::unique_ptr<juce::Component>& slot,
                                     int screenIndex,
                                     int variant,
                                     juce::Component* partner)
{
    std::unique_ptr<juce::Component> screen = std::make_unique<QVTL_VuScr> (mProcessor,
                                                                            screenIndex,
                                                                            readInt (ParamId::vuStyle),
                                                                            variant,
                                                                            mScreenIndex,
                                                                            vuOf (partner));

    discardScreen (slot);
    slot = std::move (screen);
    timerIdOf (slot) = nextPreviewTimerId();
    slot->setOpaque (true);
}

// Needs both a cell number in mVuVariant (0 up to numCells - 1) and a VU on show. It decides
// between singleVu and quadVu in applyVuScreenType and settleVuTypeLater.
bool Drak_ScreenView::showsCellAlone() const noexcept
{
    return mVuVariant >= 0 && mVuVariant < QVTL_VuScr::numCells && vuOf (mScreen.get()) != nullptr;
}

// Ends every branch of applyVuScreenType, so the applied type is recorded before the final check
// compares it with the form on show.
void Drak_ScreenView::finishVuType (int type)
{
    mAppliedType = type;
    setUnlinkEnabled (true);
    refreshThumbnails();
}

void Drak_ScreenView::applyVuScreenType (int type)
{
    // For the whole call, showVuVariant moves the variant without pushing a type, so rebuilding
    // screens here never writes a type back mid-apply. Any push that is still needed comes from
    // settleVuTypeLater.
    const juce::ScopedValueSetter<bool> applying (mApplyingVuType, true);
    const auto style = readInt (ParamId::vuStyle);
    const auto single = toInt (ScreenType::singleVu);

    // Single is requested while an alternate waits. If the shown screen is already a partner
    // single, only a style change is acted on; otherwise the waiting alternate is swapped to the
    // front.
    if (mAlternateScreen != nullptr && type == single)
    {
        if (isSingleVu (mScreen.get()))
        {
            auto* shown = vuOf (mScreen.get());
            if (shown->mStyle != style)
            {
                // a partner of another style: built again with the style in force
                const auto variant = shown->mVariant;
                // With mScreen discarded and mVuVariant reset to quad, showVuVariant takes the
                // quad-to-cell path. Whenever -1 differs from mSide, showCellAlone with animate
                // false ends in showPartnerCell, which builds mScreen again in the current style
                // with the old variant.
                discardScreen (mScreen);
                mVuVariant = QVTL_VuScr::quadVariant;
                showVuVariant (variant, false, -1);
                finishVuType (single);
            }

            // The quad waiting behind the partner is rebuilt too when its style is old, and it is
            // added back hidden.
            if (auto* waiting = vuOf (mAlternateScreen.get()); waiting != nullptr && waiting->mStyle != style)
            {
                buildVuScreen (mAlternateScreen, mScreenIndex, QVTL_VuScr::quadVariant, nullptr);
                addAlternateHidden();
            }
        }
        else
        {
            // Otherwise the shown screen is hidden, and the waiting alternate is swapped to the
            // front and shown.
            if (mScreen != nullptr)
                mScreen->setVisible (false);

            swapScreens();
            showScreen();
            finishVuType (single);
        }
    }
    else if (mAlternateScreen != nullptr)
    {
        // Any other type with an alternate waiting: the shown screen is thrown away and the
        // waiting one comes back. If that one is no VU or has another style, a quad in the current
        // style replaces it.
        discardScreen (mScreen);
        swapScreens();

        if (auto* vu = vuOf (mScreen.get()); vu == nullptr || vu->mStyle != style)
            buildVuScreen (mScreen, mScreenIndex, QVTL_VuScr::quadVariant, nullptr);

        showScreen();
        finishVuType (type);
    }
    else
    {
        // No alternate: the shown VU is kept only when it has the current style and is a quad or
        // shows a cell alone. Anything else, such as a partner left on its own, is replaced by a
        // new quad.
        auto* vu = vuOf (mScreen.get());
        // a partner left without the screen it replaced is no quad to come back to
        const auto reusable = vu != nullptr && vu->mStyle == style
                              && (vu->mVariant == QVTL_VuScr::quadVariant || showsCellAlone());

        if (! reusable)
            buildVuScreen (mScreen, mScreenIndex, QVTL_VuScr::quadVariant, nullptr);

        showScreen();

        // A cell that was alone is shown alone again on the screen now in place. With mVuVariant
        // reset to quad, showVuVariant takes the quad-to-cell path, and with partner side mSide
        // and no animation it reaches showOwnCellAlone, which hides the other cells of a freshly
        // built quad.
        if (mVuVariant != QVTL_VuScr::quadVariant)
        {
            const auto previous = mVuVariant;
            mVuVariant = QVTL_VuScr::quadVariant;
            showVuVariant (previous, false, mSide);
        }

        finishVuType (type);
    }

    // a type that names the other form than the one shown is put right once this call is over
    if (mAppliedType != (showsCellAlone() ? single : toInt (ScreenType::quadVu)))
        settleVuTypeLater();
}

// Sizes the alternate to the design area and listens to mouse events on it and all its children.
// It is added to the holder as a hidden child; showing it is left to the caller.
void Drak_ScreenView::addAlternateHidden()
{
    mAlternateScreen->setBounds (0, 0, Drak_ScreenInterface::designWidth, Drak_ScreenInterface::designHeight);
    mAlternateScreen->addMouseListener (this, true);
    mAlternateScreen->setOpaque (true);
    mHolder.addChildComponent (*mAlternateScreen);
}

void Drak_ScreenView::settleVuTypeLater()
{
    // Deferred to the message loop, so it runs after the current call has finished. The
    // SafePointer skips a view deleted in the meantime, and nothing happens once the applied type
    // is no VU type. While an alternate waits behind a partner single, no type is pushed.
    juce::MessageManager::callAsync (
        [view = juce::Component::SafePointer<Drak_ScreenView> (this)]
        {
            if (view == nullptr)
                return;

            if (! juce::qv::isVuScreen (juce::qv::toScreenType (view->mAppliedType)))
                return;

            if (view->mAlternateScreen == nullptr || ! isSingleVu (view->mScreen.get()))
                view->pushVuType (toInt (view->showsCellAlone() ? ScreenType::singleVu : ScreenType::quadVu));
        });
}

// Writes the type unless the meter-types list already ends with it and the screen-type parameter
// already holds it. Example: a list ending in singleVu, screen type singleVu and type singleVu
// writes nothing. In that case a view whose applied type still differs applies the type itself.
void Drak_ScreenView::pushVuType (int type)
{
    const auto list = mParams.getNonAutomatableValue (mMeterTypesParam);
    const auto* types = list.getArray();
    const auto listEndsWithIt = types != nullptr && ! types->isEmpty() && (int) types->getLast() == type;

    if (! listEndsWithIt || readInt (mScreenTypeParam) != type)
    {
        mParams.pushScreenMeterType (mMeterTypesParam, type);
        return;
    }

    // nothing to write; the view alone may still show the other type
    if (mAppliedType != type)
        applyScreenType (type);
}

// Flags both screens' interfaces. It is set to true just before every flight starts and back to
// false in vuAnimationEnded.
void Drak_ScreenView::setViewAnimating (bool animating)
{
    for (auto* screen : { mScreen.get(), mAlternateScreen.get() })
        if (auto* screenInterface = interfaceOf (screen))
            screenInterface->mViewAnimating = animating;
}

// The bend grows with the distance flown. A cell 30 px right and 40 px down of its target flies 50
// px, giving a bend of 62.5 with the caller's sign. The cell is tagged with this view's cell id,
// then animated over vuZoomMs to the target bounds and final alpha.
void Drak_ScreenView::flyCell (juce::Component& cell,
                               juce::Rectangle<int> target,
                               float finalAlpha,
                               float bendSign)
{
    const auto bend = bendSign * distanceBetween (cell.getPosition(), target.getPosition()) * 1.25f;
    cell.setComponentID (mVuCellIds[mScreenIndex]);
    mAnimator.animateComponent (&cell, target, vuZoomMs, false, false, finalAlpha, 0.0, 0.0, bend);
}

// Reads the node bound to the single VU. No node, or a mono node, gives "mono". With fullRule off,
// or with isStereo 1, the label follows this view (index 0 gives L, otherwise R). With fullRule
// on, isStereo 2 gives L and any other value gives R, whichever view asks.
juce::String Drak_ScreenView::channelLabel (bool fullRule) const
{
    const auto entry = juce::NodeEntry::fromVar (mParams.getNonAutomatableValue (ParamId::singleVuNodeEntry));
    const auto byView = mScreenIndex == 0 ? "L" : "R";

    if (entry.nodeId == 0 || entry.isStereo == 0)
        return "mono";

    if (! fullRule || entry.isStereo == 1)
        return byView;

    return entry.isStereo == 2 ? "L" : "R";
}

// Only the two changes between the quad and a cell do any work; a change from one cell to another,
// or to the same variant, just records it. While releaseVuVariants runs, the variant is recorded
// with no screen change at all.
void Drak_ScreenView::showVuVariant (int variant, bool animate, int partnerSide)
{
    const auto current = mVuVariant;
    auto settleWith = 0;

    if (mReleasingPartner)
    {
        mVuVariant = variant;
        return;
    }

    if (variant == QVTL_VuScr::quadVariant && current != QVTL_VuScr::quadVariant)
        settleWith = returnToQuad (current, animate);
    else if (variant != QVTL_VuScr::quadVariant && current == QVTL_VuScr::quadVariant)
        settleWith = showCellAlone (variant, animate, partnerSide);

    // Flights return 0, so nothing is pushed for them here; vuAnimationEnded pushes once the
    // flight lands.
    mVuVariant = variant;

    // an instant change ends as a flight does: the side's type follows what the window shows
    if (settleWith != 0 && ! mApplyingVuType)
        pushVuType (settleWith);
}

// Puts the cell of the current variant back in its quad place. An own quad shows all its cells
// again without labels and then flies or sets the cell back; a partner single brings back the
// screen it replaced. It returns mRequestedType for an instant change, and 0 for a flight or when
// there is nothing to move.
int Drak_ScreenView::returnToQuad (int current, bool animate)
{
    auto* vu = vuOf (mScreen.get());
    if (vu == nullptr)
        return 0;

    const auto i = QVTL_VuScr::cellOfVariant (current);
    auto* cell = vu->mCells[(size_t) i].get();

    if (vu->mVariant == QVTL_VuScr::quadVariant)
    {
        if (cell == nullptr)
            return 0;

        vu->refreshContainerImages (QVTL_VuScr::quadVariant);
        for (auto& c : vu->mCells)
        {
            c->setChannelLabel ({}, mScreenIndex);
            c->setVisible (true);
        }
        vu->setInternalMeterSlot (QVTL_VuScr::quadVariant);

        if (animate)
        {
            setViewAnimating (true);
            mZoomCell = QVTL_VuScr::quadVariant;
            // The bend is negative only for view 0 returning variant 2.
            flyCell (*cell,
                     vu->mCellZoomBounds[(size_t) i],
                     1.0f,
                     mScreenIndex == 0 && current == 2 ? -1.0f : 1.0f);
            return 0;
        }

        cell->setBounds (vu->mCellZoomBounds[(size_t) i]);
        cell->setTransform ({});
        return mRequestedType;
    }

    // a partner single: the screen it replaced comes back
    if (cell == nullptr)
        return 0;

    // With no waiting screen to return to, a new own quad takes the partner's place.
    if (mAlternateScreen == nullptr)
    {
        buildVuScreen (mScreen, mScreenIndex, QVTL_VuScr::quadVariant, nullptr);
        showScreen();
        return mRequestedType;
    }

    if (! animate)
    {
        // Instant: the waiting screen is shown, and the partner's cell goes back to its quad
        // bounds with no transform and no label.
        mAlternateScreen->setVisible (true);
        cell->setVisible (true);
        vu->refreshContainerImages (QVTL_VuScr::quadVariant);
        cell->setBounds (vu->mCellZoomBounds[(size_t) i]);
        cell->setTransform ({});
        cell->setChannelLabel ({}, mScreenIndex);
        return mRequestedType;
    }

    auto* stage = band();
    if (stage == nullptr)
        return 0;

    // Animated: the waiting screen shows at once. The partner's cell moves into the band at its
    // single place in this view, taking this view's transform so it looks unchanged, then flies to
    // its quad place in the other view and fades to 0.4.
    mAlternateScreen->setVisible (true);

    cell->setVisible (false);
    mScreen->setVisible (false);
    cell->setBounds (inBand (vu->mSingleZoomBounds, mScreenIndex));
    cell->setTransform (getTransform());
    cell->setAlpha (1.0f);
    stage->addAndMakeVisible (cell);
    vu->refreshContainerImages (QVTL_VuScr::quadVariant);

    mZoomCell = QVTL_VuScr::quadVariant;
    setViewAnimating (true);
    flyCell (*cell,
             inBand (vu->mCellZoomBounds[(size_t) i], 1 - mScreenIndex),
             0.4f,
             current > 3 || mScreenIndex == 0 ? 1.0f : -1.0f);
    return 0;
}

int Drak_ScreenView::showCellAlone (int variant, bool animate, int partnerSide)
{
    // Uses the own cell when the partner side is this view's side; otherwise the other view's cell
    // comes in as a partner.
    if (partnerSide == mSide)
        return showOwnCellAlone (variant, animate);

    // the other view's cell, shown here with this side's channel
    return animate ? flyPartnerCellIn (variant) : showPartnerCell (variant);
}

int Drak_ScreenView::showOwnCellAlone (int variant, bool animate)
{
    const auto i = QVTL_VuScr::cellOfVariant (variant);
    auto* vu = vuOf (mScreen.get());
    auto* cell = vu != nullptr ? vu->mCells[(size_t) i].get() : nullptr;
    // Returns 0 when there is no VU or no cell at that index.
    if (cell == nullptr)
        return 0;

    if (animate)
    {
        // Animated: the images and meter slot switch to the variant first, and the cell flies to
        // its single place. Hiding the other cells and setting the label wait for
        // vuAnimationEnded.
        vu->refreshContainerImages (variant);
        vu->setInternalMeterSlot (variant);
        setViewAnimating (true);
        mZoomCell = variant;
        const auto bendSign = variant > 3 || (i == 2 && mScreenIndex == 0) ? 1.0f : -1.0f;
        flyCell (*cell, vu->mSingleZoomBounds, 1.0f, bendSign);
        return 0;
    }

    vu->setInternalMeterSlot (variant);
    // Instant: the other cells of an own quad are hidden.
    if (vu->mVariant == QVTL_VuScr::quadVariant)
        for (int k = 0; k < QVTL_VuScr::numCells; ++k)
            if (k != i && vu->mCells[(size_t) k] != nullptr)
                vu->mCells[(size_t) k]->setVisible (false);

    // Clearing and then setting the always-on-top flag moves the cell above its siblings; setting
    // true while it is already true would leave the order unchanged.
    cell->setAlwaysOnTop (false);
    cell->setAlwaysOnTop (true);
    vu->refreshContainerImages (variant);
    cell->setBounds (vu->mSingleZoomBounds);
    cell->setChannelLabel (channelLabel (false), mScreenIndex);
    return toInt (ScreenType::singleVu);
}

juce::Component* Drak_ScreenView::partnerScreen() const
{
    auto* other = partnerView();
    return other != nullptr ? other->mScreen.get() : nullptr;
}

// Builds the partner, hidden, into the alternate slot for the other index and this variant. Its
// cell then goes into the band at its quad place in the other view, faded to 0.4, and flies to its
// single place here at full alpha. The alternate becomes visible only in vuAnimationEnded.
int Drak_ScreenView::flyPartnerCellIn (int variant)
{
    auto* stage = band();
    if (stage == nullptr)
        return 0;

    buildVuScreen (mAlternateScreen, 1 - mScreenIndex, variant, partnerScreen());
    addAlternateHidden();
    mAlternateScreen->setAlwaysOnTop (true);

    const auto i = (size_t) QVTL_VuScr::cellOfVariant (variant);
    auto* vu = vuOf (mAlternateScreen.get());
    auto* cell = vu->mCells[i].get();
    if (cell == nullptr)
        return 0;

    // from its place in the other view's quad to its place alone here
    cell->setVisible (false);
    cell->setTransform (getTransform());
    cell->setBounds (inBand (vu->mCellZoomBounds[i], 1 - mScreenIndex));
    cell->setAlpha (0.4f);
    stage->addAndMakeVisible (cell);
    vu->refreshContainerImages (variant);

    setViewAnimating (true);
    mZoomCell = variant;
    flyCell (*cell,
             inBand (vu->mSingleZoomBounds, mScreenIndex),
             1.0f,
             variant > 3 || mScreenIndex != 0 ? 1.0f : -1.0f);
    return 0;
}

// Instant partner: it replaces the shown screen directly, so no waiting screen is kept, and the
// no-alternate branch of applyVuScreenType later rebuilds a quad. Its cell is undimmed, placed
// alone and labelled by this view's index.
int Drak_ScreenView::showPartnerCell (int variant)
{
    buildVuScreen (mScreen, 1 - mScreenIndex, variant, partnerScreen());
    auto* vu = vuOf (mScreen.get());
    auto* cell = vu->mCells[(size_t) QVTL_VuScr::cellOfVariant (variant)].get();
    if (cell == nullptr)
        return 0;

    mScreen->setBounds (0, 0, Drak_ScreenInterface::designWidth, Drak_ScreenInterface::designHeight);
    cell->mDimmed = false;
    cell->repaint();
    mScreen->setVisible (true);
    mHolder.addAndMakeVisible (*mScreen);
    mScreen->addMouseListener (this, true);
    mScreen->setAlwaysOnTop (true);
    cell->setBounds (vu->mSingleZoomBounds);
    cell->setTransform ({});
    cell->setChannelLabel (mScreenIndex == 0 ? "L" : "R", mScreenIndex);
    vu->addAndMakeVisible (cell);
    return toInt (ScreenType::singleVu);
}

void Drak_ScreenView::vuAnimationEnded()
{
    // Every path ends by pushing a type. A cell number in mZoomCell marks a flight to a single
    // place, settled as singleVu; any other value marks a return to the quad, settled with
    // mRequestedType.
    auto settleWith = mRequestedType;

    if (mZoomCell >= 0 && mZoomCell < QVTL_VuScr::numCells)
    {
        if (isSingleVu (mAlternateScreen.get()))
        {
            // A partner has flown in: its cell leaves the band for its own screen at its single
            // place with the full label rule, and the alternate carrying it is shown.
            auto* vu = vuOf (mAlternateScreen.get());
            if (auto* c = vu->mCells[(size_t) mZoomCell].get())
            {
                c->mDimmed = false;
                c->repaint();
                c->setVisible (false);
                c->setTransform ({});
                c->setTopLeftPosition (vu->mSingleZoomBounds.getPosition());
                mAlternateScreen->setVisible (true);
                c->setChannelLabel (channelLabel (true), mScreenIndex);
                c->setAlpha (1.0f);
                vu->addAndMakeVisible (c);
            }
        }
        else if (auto* vu = vuOf (mScreen.get()); vu != nullptr && vu->mVariant == QVTL_VuScr::quadVariant)
        {
            // An own quad has been zoomed: the other cells are hidden, and the zoomed cell gets
            // its label.
            for (int k = 0; k < QVTL_VuScr::numCells; ++k)
                if (k != mZoomCell)
                    vu->mCells[(size_t) k]->setVisible (false);

            vu->mCells[(size_t) mZoomCell]->setChannelLabel (channelLabel (true), mScreenIndex);
        }

        settleWith = toInt (ScreenType::singleVu);
    }
    else
    {
        // A return flight looks at the shown screen first and then at the alternate.
        auto* vu = vuOf (mScreen.get()) != nullptr ? vuOf (mScreen.get()) : vuOf (mAlternateScreen.get());

        if (vu != nullptr && vu->mVariant == QVTL_VuScr::quadVariant)
        {
            for (auto& c : vu->mCells)
                c->setChannelLabel ({}, mScreenIndex);
        }
        else if (vu != nullptr)
        {
            // the partner's cell that flew home goes back into its screen, which leaves
            if (auto* c = vu->mCells[(size_t) vu->getFirstCell()].get())
            {
                c->setChannelLabel ({}, mScreenIndex);
                c->setVisible (false);
                c->setTransform ({});
                c->setTopLeftPosition (0, 0);
                vu->addChildComponent (c);
            }
        }
    }

    setViewAnimating (false);
    pushVuType (settleWith);
}

void Drak_ScreenView::releaseVuVariants()
{
    // this view's own call from the main view finds the partner on its way out and leaves it
    const juce::ScopedValueSetter<bool> leaving (mReleasingPartner, true);

    // Sets each variant parameter to quad unless it already is. Any showVuVariant call made during
    // this only records the variant.
    for (auto id : { ParamId::vuVariant.left, ParamId::vuVariant.right })
        if (readInt (id) != QVTL_VuScr::quadVariant)
            mParams.setNonAutomatableValue (this, id, QVTL_VuScr::quadVariant);
}
