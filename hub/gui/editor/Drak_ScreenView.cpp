#include "Drak_ScreenView.h"

#include "Drak_PluginEditor.h"
#include "hub/gui/screens/Drak_ScreenInterface.h"
#include "hub/gui/screens/Drak_VuClickMarker.h"
#include "hub/gui/screens/QVTL_LufsScr.h"
#include "hub/gui/screens/QVTL_VuScr.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

#include <algorithm>
#include <set>

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::ScreenType;
using juce::qv::toInt;

constexpr int numCorrelationVariants =
    toInt (ScreenType::correlation3) - toInt (ScreenType::correlation30) + 1;
constexpr int numLoudnessVariants =
    toInt (ScreenType::loudnessVariant3) - toInt (ScreenType::loudnessVariant0) + 1;

constexpr juce::uint32 stripHintColour = 0x11ffffff;
constexpr juce::uint32 stripHoverColour = 0x22ffffff;

/** Gives a loudness screen the loudness type it shows; false for any other screen. */
bool showLoudnessType (juce::Component* screen, int type)
{
    auto* loudness = dynamic_cast<QVTL_LufsScr*> (screen);
    if (loudness == nullptr)
        return false;

    loudness->setLufsScreenType (type);
    return true;
}
} // namespace

//==============================================================================
void Drak_ScreenView::MeterHolder::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0 || getNumChildComponents() == 0)
        return;

    getChildComponent (0)->setTransform (
        juce::AffineTransform (1.0f,
                               0.0f,
                               0.0f,
                               0.0f,
                               (float) getHeight() / (float) Drak_ScreenInterface::designHeight,
                               0.0f));
}

//==============================================================================
Drak_ScreenView::Drak_ScreenView (Drak_PluginEditor& editor,
                                  int screenIndex,
                                  juce::QvVBlankComponentAnimator& animator)
    : mScreenIndex (screenIndex > 0 ? 1 : 0)
    , mSide (mScreenIndex)
    , mScreenTypeParam (ParamId::screenMeterType.of (mScreenIndex))
    , mMeterTypesParam (ParamId::screenMeterTypes.of (mScreenIndex))
    , mVuVariantParam (ParamId::vuVariant.of (mScreenIndex))
    , mCorrVariantParam (ParamId::correlationVariant.of (mScreenIndex))
    , mLufsVariantParam (ParamId::lufsVariant.of (mScreenIndex))
    , mEditor (editor)
    , mProcessor (editor.getProcessor())
    , mParams (editor.getParamsManager())
    , mAnimator (animator)
    , mDockId (juce::String ("M-DOCK-") + (mScreenIndex == 0 ? "L" : "R"))
    , mHolderId (juce::String ("M-HOLDER-") + (mScreenIndex == 0 ? "L" : "R"))
    , mDock (mScreenTypeParam, mMeterTypesParam, editor.getParamsManager())
{
    mThumbnails.max_load_factor (1.0f);

    mHolder.setComponentID (mHolderId);
    mHolder.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (mHolder);

    mDock.setComponentID (mDockId);
    addChildComponent (mDock);
    mDock.addMouseListener (this, true);

    onItemDropped = [this] (DragDropEntry_Meter entry) { handleMeterDrop (entry); };
    onItemUnlink = [this] { unlink(); };

    // Each registration delivers the current value at once: the saved screen is built here.
    for (auto id : { mCorrVariantParam,
                     mLufsVariantParam,
                     mScreenTypeParam,
                     ParamId::vuStyle,
                     ParamId::screenBrightness })
        registrations.push_back (mParams.addNonAutomatableParamListener (this, id));

    // this side's variant names a cell of this side's quad (only one side shows a single VU)
    showVuVariant (readInt (mVuVariantParam), false, mSide);
    setOpaque (true);
}

Drak_ScreenView::~Drak_ScreenView()
{
    registrations.clear();
    stopTimer (dockTimerId);
    mThumbnails.clear();

    // a cell in flight between the views is a child of the band
    for (auto* slot : { &mAlternateScreen, &mScreen })
        if (auto* vu = dynamic_cast<QVTL_VuScr*> (slot->get()))
            for (auto& cell : vu->mCells)
                if (cell != nullptr && cell->getParentComponent() != vu)
                    if (auto* parent = cell->getParentComponent())
                        parent->removeChildComponent (cell.get());

    mAlternateScreen.reset();
    mScreen.reset();
}

int Drak_ScreenView::readInt (int parameter) const
{
    return (int) mParams.getNonAutomatableValue (parameter);
}

Drak_ScreenInterface* Drak_ScreenView::interfaceOf (juce::Component* screen) noexcept
{
    return dynamic_cast<Drak_ScreenInterface*> (screen);
}

//==============================================================================
// The VU screens

namespace
{
QVTL_VuScr* vuOf (juce::Component* c) noexcept { return dynamic_cast<QVTL_VuScr*> (c); }

bool isSingleVu (juce::Component* c) noexcept
{
    auto* vu = vuOf (c);
    return vu != nullptr && vu->mVariant != QVTL_VuScr::quadVariant;
}

float distanceBetween (juce::Point<int> a, juce::Point<int> b) { return (float) a.getDistanceFrom (b); }
} // namespace

juce::Component* Drak_ScreenView::band() const
{
    auto* parent = getParentComponent();
    return dynamic_cast<Drak_VuClickMarker*> (parent) != nullptr ? parent : nullptr;
}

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

bool Drak_ScreenView::showsCellAlone() const noexcept
{
    return mVuVariant >= 0 && mVuVariant < QVTL_VuScr::numCells && vuOf (mScreen.get()) != nullptr;
}

void Drak_ScreenView::finishVuType (int type)
{
    mAppliedType = type;
    setUnlinkEnabled (true);
    refreshThumbnails();
}

void Drak_ScreenView::applyVuScreenType (int type)
{
    const juce::ScopedValueSetter<bool> applying (mApplyingVuType, true);
    const auto style = readInt (ParamId::vuStyle);
    const auto single = toInt (ScreenType::singleVu);

    const auto showAlternateHidden = [this]
    {
        mAlternateScreen->setBounds (0,
                                     0,
                                     Drak_ScreenInterface::designWidth,
                                     Drak_ScreenInterface::designHeight);
        mAlternateScreen->addMouseListener (this, true);
        mAlternateScreen->setOpaque (true);
        mHolder.addChildComponent (*mAlternateScreen);
    };

    if (mAlternateScreen != nullptr && type == single)
    {
        if (isSingleVu (mScreen.get()))
        {
            auto* shown = vuOf (mScreen.get());
            if (shown->mStyle != style)
            {
                // a partner of another style: built again with the style in force
                const auto variant = shown->mVariant;
                discardScreen (mScreen);
                mVuVariant = QVTL_VuScr::quadVariant;
                showVuVariant (variant, false, -1);
                finishVuType (single);
            }

            if (auto* waiting = vuOf (mAlternateScreen.get()); waiting != nullptr && waiting->mStyle != style)
            {
                buildVuScreen (mAlternateScreen, mScreenIndex, QVTL_VuScr::quadVariant, nullptr);
                showAlternateHidden();
            }
        }
        else if (mScreen != nullptr)
        {
            mScreen->setVisible (false);
            swapScreens();
            showScreen();
            finishVuType (single);
        }
        else
        {
            swapScreens();
            showScreen();
            finishVuType (single);
        }
    }
    else if (mAlternateScreen != nullptr)
    {
        discardScreen (mScreen);
        swapScreens();

        if (auto* vu = vuOf (mScreen.get()); vu == nullptr || vu->mStyle != style)
            buildVuScreen (mScreen, mScreenIndex, QVTL_VuScr::quadVariant, nullptr);

        showScreen();
        finishVuType (type);
    }
    else
    {
        auto* vu = vuOf (mScreen.get());
        // a partner left without the screen it replaced is no quad to come back to
        const auto reusable = vu != nullptr && vu->mStyle == style
                              && (vu->mVariant == QVTL_VuScr::quadVariant || showsCellAlone());

        if (! reusable)
            buildVuScreen (mScreen, mScreenIndex, QVTL_VuScr::quadVariant, nullptr);

        showScreen();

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

void Drak_ScreenView::settleVuTypeLater()
{
    juce::MessageManager::callAsync (
        [view = juce::Component::SafePointer<Drak_ScreenView> (this)]
        {
            if (view == nullptr)
                return;

            const auto applied = view->mAppliedType;
            if (applied != toInt (ScreenType::singleVu) && applied != toInt (ScreenType::quadVu))
                return;

            if (view->mAlternateScreen == nullptr || ! isSingleVu (view->mScreen.get()))
                view->pushVuType (toInt (view->showsCellAlone() ? ScreenType::singleVu : ScreenType::quadVu));
        });
}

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

void Drak_ScreenView::setViewAnimating (bool animating)
{
    for (auto* screen : { mScreen.get(), mAlternateScreen.get() })
        if (auto* screenInterface = interfaceOf (screen))
            screenInterface->mViewAnimating = animating;
}

void Drak_ScreenView::flyCell (juce::Component& cell,
                               juce::Rectangle<int> target,
                               float finalAlpha,
                               float bendSign)
{
    const auto bend = bendSign * distanceBetween (cell.getPosition(), target.getPosition()) * 1.25f;
    cell.setComponentID (mVuCellIds[mScreenIndex]);
    mAnimator.animateComponent (&cell, target, vuZoomMs, false, false, finalAlpha, 0.0, 0.0, bend);
}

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

    mVuVariant = variant;

    // an instant change ends as a flight does: the side's type follows what the window shows
    if (settleWith != 0 && ! mApplyingVuType)
        pushVuType (settleWith);
}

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

    if (mAlternateScreen == nullptr)
    {
        buildVuScreen (mScreen, mScreenIndex, QVTL_VuScr::quadVariant, nullptr);
        showScreen();
        return mRequestedType;
    }

    if (! animate)
    {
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

    mAlternateScreen->setVisible (true);

    const auto ownX = mScreenIndex == 0 ? leftViewX : rightViewX;
    const auto otherX = mScreenIndex == 0 ? rightViewX : leftViewX;
    const auto single = vu->mSingleZoomBounds;
    const auto quadPlace = vu->mCellZoomBounds[(size_t) i];

    cell->setVisible (false);
    mScreen->setVisible (false);
    cell->setBounds (single.withPosition (single.getX() + ownX, single.getY() + viewsY));
    cell->setTransform (getTransform());
    cell->setAlpha (1.0f);
    stage->addAndMakeVisible (cell);
    vu->refreshContainerImages (QVTL_VuScr::quadVariant);

    mZoomCell = QVTL_VuScr::quadVariant;
    setViewAnimating (true);
    flyCell (*cell,
             quadPlace.withPosition (quadPlace.getX() + otherX, quadPlace.getY() + viewsY),
             0.4f,
             current > 3 || mScreenIndex == 0 ? 1.0f : -1.0f);
    return 0;
}

int Drak_ScreenView::showCellAlone (int variant, bool animate, int partnerSide)
{
    const auto i = QVTL_VuScr::cellOfVariant (variant);

    if (partnerSide == mSide)
    {
        auto* vu = vuOf (mScreen.get());
        auto* cell = vu != nullptr ? vu->mCells[(size_t) i].get() : nullptr;
        if (cell == nullptr)
            return 0;

        if (animate)
        {
            vu->refreshContainerImages (variant);
            vu->setInternalMeterSlot (variant);
            setViewAnimating (true);
            mZoomCell = variant;
            const auto bendSign = variant > 3 || (i == 2 && mScreenIndex == 0) ? 1.0f : -1.0f;
            flyCell (*cell, vu->mSingleZoomBounds, 1.0f, bendSign);
            return 0;
        }

        vu->setInternalMeterSlot (variant);
        if (vu->mVariant == QVTL_VuScr::quadVariant)
            for (int k = 0; k < QVTL_VuScr::numCells; ++k)
                if (k != i && vu->mCells[(size_t) k] != nullptr)
                    vu->mCells[(size_t) k]->setVisible (false);

        cell->setAlwaysOnTop (false);
        cell->setAlwaysOnTop (true);
        vu->refreshContainerImages (variant);
        cell->setBounds (vu->mSingleZoomBounds);
        cell->setChannelLabel (channelLabel (false), mScreenIndex);
        return toInt (ScreenType::singleVu);
    }

    // the other view's cell, shown here with this side's channel
    auto* other = partnerView();
    auto* partner = other != nullptr ? other->mScreen.get() : nullptr;
    const auto otherIndex = 1 - mScreenIndex;

    if (animate)
    {
        auto* stage = band();
        if (stage == nullptr)
            return 0;

        buildVuScreen (mAlternateScreen, otherIndex, variant, partner);
        mAlternateScreen->setBounds (0,
                                     0,
                                     Drak_ScreenInterface::designWidth,
                                     Drak_ScreenInterface::designHeight);
        mHolder.addChildComponent (*mAlternateScreen);
        mAlternateScreen->addMouseListener (this, true);
        mAlternateScreen->setAlwaysOnTop (true);

        auto* vu = vuOf (mAlternateScreen.get());
        auto* cell = vu->mCells[(size_t) i].get();
        if (cell == nullptr)
            return 0;

        const auto ownX = mScreenIndex == 0 ? leftViewX : rightViewX;
        const auto otherX = mScreenIndex == 0 ? rightViewX : leftViewX;
        const auto quadPlace = vu->mCellZoomBounds[(size_t) i];
        const auto single = vu->mSingleZoomBounds;

        cell->setVisible (false);
        cell->setTransform (getTransform());
        cell->setBounds (quadPlace.withPosition (quadPlace.getX() + otherX, quadPlace.getY() + viewsY));
        cell->setAlpha (0.4f);
        stage->addAndMakeVisible (cell);
        vu->refreshContainerImages (variant);

        setViewAnimating (true);
        mZoomCell = variant;
        flyCell (*cell,
                 single.withPosition (single.getX() + ownX, single.getY() + viewsY),
                 1.0f,
                 variant > 3 || mScreenIndex != 0 ? 1.0f : -1.0f);
        return 0;
    }

    buildVuScreen (mScreen, otherIndex, variant, partner);
    auto* vu = vuOf (mScreen.get());
    auto* cell = vu->mCells[(size_t) i].get();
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
    auto settleWith = mRequestedType;

    if (mZoomCell >= 0 && mZoomCell < QVTL_VuScr::numCells)
    {
        if (isSingleVu (mAlternateScreen.get()))
        {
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
            for (int k = 0; k < QVTL_VuScr::numCells; ++k)
                if (k != mZoomCell)
                    vu->mCells[(size_t) k]->setVisible (false);

            vu->mCells[(size_t) mZoomCell]->setChannelLabel (channelLabel (true), mScreenIndex);
        }

        settleWith = toInt (ScreenType::singleVu);
    }
    else
    {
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

//==============================================================================
void Drak_ScreenView::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index == mScreenTypeParam)
    {
        applyScreenType ((int) value);
    }
    else if (index == mCorrVariantParam)
    {
        // a variant from a state may be any int: one outside the family changes nothing
        const auto variant = (int) value;
        const auto current = readInt (mScreenTypeParam);
        const auto wanted = juce::isPositiveAndBelow (variant, numCorrelationVariants)
                                ? toInt (ScreenType::correlation30) + variant
                                : current;

        if (juce::qv::isCorrelationScreen (juce::qv::toScreenType (current)) && wanted != current)
        {
            // after this callback: the variant's writer is still inside its own call
            juce::MessageManager::callAsync (
                [view = juce::Component::SafePointer<Drak_ScreenView> (this), wanted]
                {
                    if (view != nullptr)
                        view->mParams.pushScreenMeterType (view->mMeterTypesParam, wanted);
                });
        }
    }
    else if (index == mLufsVariantParam)
    {
        const auto variant = (int) value;
        const auto current = readInt (mScreenTypeParam);
        const auto wanted = juce::isPositiveAndBelow (variant, numLoudnessVariants)
                                ? toInt (ScreenType::loudnessVariant0) + variant
                                : current;

        if (juce::qv::isLoudnessScreen (juce::qv::toScreenType (current)) && wanted != current)
            mParams.pushScreenMeterType (mMeterTypesParam, wanted);
    }
    else if (index == ParamId::vuStyle)
    {
        if (mAppliedType == toInt (ScreenType::singleVu) || mAppliedType == toInt (ScreenType::quadVu))
            nonAutomatableParamValueChanged (mScreenTypeParam, mAppliedType);
        else
            refreshThumbnails();
    }
    else if (index == ParamId::screenBrightness)
    {
        applyBrightness (value);
    }
}

void Drak_ScreenView::applyScreenType (int type)
{
    if (type != toInt (ScreenType::singleVu))
        mRequestedType = type;

    if (type == toInt (ScreenType::singleVu) || type == toInt (ScreenType::quadVu))
    {
        applyVuScreenType (type);
        return;
    }

    // a loudness screen changes its layout in place for another loudness type
    const auto loudness = juce::qv::isLoudnessScreen (juce::qv::toScreenType (type));
    if (type == mAppliedType || (loudness && showLoudnessType (mScreen.get(), type)))
    {
        mAppliedType = type;
        refreshThumbnails();
        return;
    }

    // A partner of the other side's cell goes with the type written over it: both sides' cells
    // return to their quads first, so the other side leaves its single form too.
    if (auto* vu = vuOf (mScreen.get()); vu != nullptr && vu->mScreenIndex != mScreenIndex)
        releaseVuVariants();

    discardScreen (mScreen);

    // The screen a partner replaced comes back only for its own type: a type written directly (a
    // dock pick, a state load) may name another one.
    if (mAlternateScreen != nullptr && ! showsType (mAlternateScreen.get(), type))
        discardScreen (mAlternateScreen);

    const auto takenOver = mAlternateScreen != nullptr;
    if (takenOver)
    {
        mScreen = std::move (mAlternateScreen);
        mScreenTimerId = std::exchange (mAlternateTimerId, 0);
    }

    // the intro and unknown types show no screen
    const auto showsScreen = juce::qv::isScreenType (type) && type != toInt (ScreenType::intro);

    if (showsScreen && ! takenOver)
    {
        mScreen = createScreen (type, mScreenIndex, mEditor);
        mScreenTimerId = mScreen != nullptr ? nextPreviewTimerId() : 0;
        showLoudnessType (mScreen.get(), type);
    }

    if (showsScreen && mScreen != nullptr)
        showScreen();

    mAppliedType = type;
    // with no screen shown there is nothing to step back from
    setUnlinkEnabled (showsScreen);
    refreshThumbnails();
}

bool Drak_ScreenView::showsType (juce::Component* screen, int type)
{
    if (juce::qv::isLoudnessScreen (juce::qv::toScreenType (type)))
        return showLoudnessType (screen, type);

    auto* screenInterface = interfaceOf (screen);
    return screenInterface != nullptr && screenInterface->mScreenType == type;
}

void Drak_ScreenView::releaseVuVariants()
{
    // this view's own call from the main view finds the partner on its way out and leaves it
    const juce::ScopedValueSetter<bool> leaving (mReleasingPartner, true);

    for (auto id : { ParamId::vuVariant.left, ParamId::vuVariant.right })
        if (readInt (id) != QVTL_VuScr::quadVariant)
            mParams.setNonAutomatableValue (this, id, QVTL_VuScr::quadVariant);
}

void Drak_ScreenView::discardScreen (std::unique_ptr<juce::Component>& slot)
{
    if (slot == nullptr)
        return;

    slot->setVisible (false);
    if (auto* parent = slot->getParentComponent())
        parent->removeChildComponent (slot.get());

    timerIdOf (slot) = 0;
    slot.reset();
}

int& Drak_ScreenView::timerIdOf (const std::unique_ptr<juce::Component>& slot) noexcept
{
    return &slot == &mAlternateScreen ? mAlternateTimerId : mScreenTimerId;
}

void Drak_ScreenView::swapScreens() noexcept
{
    std::swap (mScreen, mAlternateScreen);
    std::swap (mScreenTimerId, mAlternateTimerId);
}

void Drak_ScreenView::showScreen()
{
    mScreen->setBounds (0, 0, Drak_ScreenInterface::designWidth, Drak_ScreenInterface::designHeight);
    mScreen->addMouseListener (this, true);
    mScreen->setOpaque (true);
    mScreen->setVisible (true);
    mHolder.addChildComponent (*mScreen);
}

int Drak_ScreenView::nextPreviewTimerId() noexcept
{
    // positive, so never the dock's 0 nor a type's ~t
    mLastPreviewTimerId = mLastPreviewTimerId < std::numeric_limits<int>::max() ? mLastPreviewTimerId + 1 : 1;
    return mLastPreviewTimerId;
}

int Drak_ScreenView::getPreviewTimerId (const juce::Component* screen) const noexcept
{
    if (screen == nullptr)
        return 0;
    if (screen == mScreen.get())
        return mScreenTimerId;
    if (screen == mAlternateScreen.get())
        return mAlternateTimerId;
    return 0;
}

void Drak_ScreenView::applyBrightness (const juce::var& value)
{
    auto b = juce::jlimit (0.0, 1.0, (double) value / 100.0);
    if (b <= 0.003)
        b = 0.0;

    mDimmed = b < 0.9999;

    if (mDimmed)
    {
        const auto a = juce::jlimit (0.0, 1.0, 0.5 - 0.5 * b);
        const auto alpha = a == 0.0 ? 0 : (a == 1.0 ? 255 : juce::roundToInt (a * 255.0));
        mDimColour = juce::Colours::black.withAlpha ((juce::uint8) alpha);
    }
    else
    {
        mDimColour = juce::Colours::transparentBlack;
    }

    repaint();
}

//==============================================================================
void Drak_ScreenView::handleMeterDrop (DragDropEntry_Meter entry)
{
    namespace MeterType = juce::qv::MeterType;

    auto type = 0;

    switch (entry.meterTypes)
    {
        case MeterType::noMeterSlot:
            // a tile naming no screen type asks for nothing
            if (! juce::qv::isScreenType (entry.screenType))
                return;
            type = entry.screenType;
            break;
        case MeterType::kMeter:
            type = toInt (ScreenType::kMeter);
            break;
        case MeterType::levels:
            type = toInt (ScreenType::levels);
            break;
        case MeterType::loudness:
        {
            const auto variant = readInt (mLufsVariantParam);
            type = toInt (ScreenType::loudnessVariant0) + (variant >= 1 && variant <= 3 ? variant : 0);
            break;
        }
        case MeterType::spectrum:
            type = toInt (ScreenType::spectrum);
            break;
        case MeterType::correlation30:
        case MeterType::correlation10:
        case MeterType::correlation3:
        {
            const auto variant = readInt (mCorrVariantParam);
            type =
                toInt (variant == 2 ? ScreenType::correlation3
                                    : (variant == 1 ? ScreenType::correlation10 : ScreenType::correlation30));
            break;
        }
        case MeterType::vu:
            type = toInt ((juce::uint32) readInt (mVuVariantParam) < 4u ? ScreenType::singleVu
                                                                        : ScreenType::quadVu);
            break;
        case MeterType::ledBar:
            type = toInt (ScreenType::ledBar);
            break;
        default:
            break;
    }

    if (type != readInt (mScreenTypeParam))
        mParams.pushScreenMeterType (mMeterTypesParam, type);
}

void Drak_ScreenView::unlink()
{
    const auto list = mParams.getNonAutomatableValue (mMeterTypesParam);

    if (const auto* types = list.getArray(); types != nullptr && types->size() >= 2)
    {
        juce::Array<juce::var> shortened (*types);
        shortened.removeLast();
        mParams.setNonAutomatableValue (nullptr, mMeterTypesParam, shortened);
        return;
    }

    mParams.setNonAutomatableValue (nullptr,
                                    mMeterTypesParam,
                                    Drak_ParamsManager::getDefaultValue (mMeterTypesParam));
}

//==============================================================================
void Drak_ScreenView::refreshThumbnails()
{
    const auto list = mParams.getNonAutomatableValue (mMeterTypesParam);
    const auto* types = list.getArray();

    if (types == nullptr)
        return;

    for (const auto& element : *types)
    {
        const auto type = (int) element;
        if (type == toInt (ScreenType::intro))
            continue;

        auto render = mThumbnails.count (type) == 0;

        if (type == toInt (ScreenType::singleVu) || type == toInt (ScreenType::quadVu))
        {
            const auto style = readInt (ParamId::vuStyle);
            if (style != mVuThumbStyle)
            {
                mVuThumbStyle = style;
                render = true;
            }
        }

        if (! render)
            continue;

        const auto typeOf = [] (juce::Component* screen)
        {
            auto* screenInterface = interfaceOf (screen);
            return screenInterface != nullptr ? screenInterface->mScreenType : -1;
        };

        if (typeOf (mScreen.get()) == type)
            startTimer (mScreenTimerId, previewDelayMs);
        else if (typeOf (mAlternateScreen.get()) == type)
            startTimer (mAlternateTimerId, previewDelayMs);
        else
            startTimer (~type, previewDelayMs);
    }

    handPreviewsToDock();
}

void Drak_ScreenView::handPreviewsToDock()
{
    const auto list = mParams.getNonAutomatableValue (mMeterTypesParam);
    const auto* types = list.getArray();

    if (types == nullptr)
        return;

    std::set<int> wanted;
    for (const auto& element : *types)
        if ((int) element != toInt (ScreenType::intro))
            wanted.insert ((int) element);

    // a preview that arrived after its type left the list is not shown
    for (auto it = mThumbnails.begin(); it != mThumbnails.end();)
        it = wanted.count (it->first) != 0 ? std::next (it) : mThumbnails.erase (it);

    if (mThumbnails.size() == wanted.size())
        mDock.setThumbnails (mThumbnails);
}

void Drak_ScreenView::timerCallback (int timerID)
{
    stopTimer (timerID);

    if (timerID == dockTimerId)
    {
        if (mDockShown)
            animateDock (mHolder, mDock, mDockHiddenBounds, mDockShownBounds, mAnimator);
        else
            animateDock (mHolder, mDock, mDockShownBounds, mDockHiddenBounds, mAnimator);
        return;
    }

    const juce::Rectangle<int> thumbnailArea (0, 0, previewWidth, 40);

    for (auto* live : { mScreen.get(), mAlternateScreen.get() })
    {
        if (live == nullptr || timerID != getPreviewTimerId (live))
            continue;

        if (auto* screen = interfaceOf (live))
        {
            screen->createSnapshot (screen->mPreviewImage, thumbnailArea);
            mThumbnails[screen->mScreenType] = screen->mPreviewImage;
            handPreviewsToDock();
        }
        return;
    }

    if (timerID > 0)
        return; // a screen that has gone since

    const auto type = ~timerID;
    const auto temporary = createScreen (type, mScreenIndex, mEditor);
    // a loudness preview shows the layout of its own type, as the shown screen would
    showLoudnessType (temporary.get(), type);

    if (auto* screen = interfaceOf (temporary.get()))
    {
        screen->createSnapshot (screen->mPreviewImage, thumbnailArea);
        mThumbnails[type] = screen->mPreviewImage;
    }
    else
    {
        mThumbnails[type] = createComponentSnapshot (getLocalBounds(), true, 1.0f / 6.0f);
    }

    handPreviewsToDock();
}

//==============================================================================
void Drak_ScreenView::resized()
{
    DragAndDropTarget_Screen::resized();

    const auto w = getWidth(), h = getHeight();

    mHolder.setBounds (0, 0, w, h);
    mDockShownBounds = { 0, h - dockHeight, w, dockHeight };
    mDockHiddenBounds = { 0, h, w, dockHeight };
    mDockHoverArea = { 0, h - stripHeight, w, stripHeight };
    mDockStrip = mDockHoverArea;
    mDock.setBounds (mDockHiddenBounds);
    repaint();
}

void Drak_ScreenView::paint (juce::Graphics& g) { paintFrame (g); }

void Drak_ScreenView::paintOverChildren (juce::Graphics& g)
{
    if (mDragOver)
        g.fillAll (juce::Colour (dragShadeColour));

    if (mMouseOver && ! mDock.isVisible())
    {
        g.setColour (juce::Colour (mStripHovered ? stripHoverColour : stripHintColour));
        g.fillRect (mDockStrip);
    }

    if (mDimmed)
        g.fillAll (mDimColour);
}

//==============================================================================
juce::Point<int> Drak_ScreenView::positionOf (const juce::MouseEvent& e)
{
    return e.getEventRelativeTo (this).getPosition();
}

void Drak_ScreenView::setStripFlags (const juce::MouseEvent& e)
{
    const auto overStrip = mDockHoverArea.contains (positionOf (e));

    for (auto* screen : { mScreen.get(), mAlternateScreen.get() })
        if (auto* screenInterface = interfaceOf (screen))
            screenInterface->mMouseOverDockStrip = overStrip;
}

void Drak_ScreenView::closeDockIfLeft (juce::Point<int> position)
{
    if (mDockHoverArea.contains (position) || ! mDockShown)
        return;

    mDockShown = false;

    // leaving while it still opens turns it back at once; an open dock waits for the pointer
    if (mAnimator.findTask (&mDock) != nullptr)
        animateDock (mHolder, mDock, mDockShownBounds, mDockHiddenBounds, mAnimator);
    else if (! isTimerRunning (dockTimerId))
        startTimer (dockTimerId, dockCloseDelayMs);
}

void Drak_ScreenView::mouseMove (const juce::MouseEvent& e)
{
    DragAndDropTarget_Screen::mouseMove (e);

    const auto position = positionOf (e);
    mMouseOver = true;
    mStripHovered = mDockStrip.contains (position);
    setStripFlags (e);

    if (mDockHoverArea.contains (position))
    {
        if (isTimerRunning (dockTimerId))
        {
            stopTimer (dockTimerId);
            mDockShown = true;
        }
    }
    else
    {
        closeDockIfLeft (position);
    }

    repaint();
}

void Drak_ScreenView::mouseEnter (const juce::MouseEvent& e)
{
    DragAndDropTarget_Screen::mouseEnter (e);

    const auto position = positionOf (e);
    mMouseOver = true;
    mStripHovered = mDockStrip.contains (position);

    if (mDockHoverArea.contains (position) && isTimerRunning (dockTimerId))
    {
        mDockShown = true;
        stopTimer (dockTimerId);
    }

    setStripFlags (e);
    repaint();
}

void Drak_ScreenView::mouseExit (const juce::MouseEvent& e)
{
    DragAndDropTarget_Screen::mouseExit (e);

    const auto position = positionOf (e);
    setStripFlags (e);
    mStripHovered = mDockStrip.contains (position);

    if (! getLocalBounds().contains (position))
        mMouseOver = false;

    closeDockIfLeft (position);
    repaint();
}

void Drak_ScreenView::mouseDown (const juce::MouseEvent& e)
{
    if (! mDockStrip.contains (positionOf (e)))
        return;

    mDockShown = true;
    animateDock (mHolder, mDock, mDockHiddenBounds, mDockShownBounds, mAnimator);
}

void Drak_ScreenView::animateDock (juce::Component& holder,
                                   juce::Component& dock,
                                   juce::Rectangle<int> from,
                                   juce::Rectangle<int> to,
                                   juce::QvVBlankComponentAnimator& animator)
{
    const juce::Rectangle<int> holderTarget (0, 0, getWidth(), to.getY());
    const auto span = (double) (from.getY() - to.getY());
    auto durationMs = dockSlideMs;
    auto moveHolder = true;

    if (animator.findTask (&dock) != nullptr)
    {
        animator.cancelAnimation (&dock);
        durationMs = juce::roundToInt (dockSlideMs * (double) (dock.getY() - to.getY()) / span);
    }

    if (animator.findTask (&holder) != nullptr)
    {
        animator.cancelAnimation (&holder);
        moveHolder = juce::roundToInt (dockSlideMs * (double) (holder.getHeight() - to.getY()) / span) > 0;
    }

    if (moveHolder)
        animator.animateComponent (&holder, holderTarget, durationMs, false, true, 1.0f, 1.0, 0.0, 0.0f);

    if (durationMs > 0)
        animator.animateComponent (&dock, to, durationMs, false, true, 1.0f, 1.0, 0.0, 0.0f);
}

void Drak_ScreenView::actionListenerCallback (const juce::String& message)
{
    if (message.contains (mVuCellIds[mScreenIndex]))
    {
        if (juce::QvVBlankComponentAnimator::getAnimationEventType (message) == 1)
            vuAnimationEnded();
        return;
    }

    if (! message.contains (mDockId))
        return;

    const auto event = juce::QvVBlankComponentAnimator::getAnimationEventType (message);
    const auto w = getWidth(), h = getHeight();

    if (event == 0 && mDockShown)
    {
        mDockHoverArea = { 0, h - dockHeight, w, dockHeight };
        mDock.setVisible (true);
    }
    else if (event == 1 && ! mDockShown)
    {
        mDockHoverArea = { 0, h - stripHeight, w, stripHeight };
        mDock.setVisible (false);
    }
}
