/*
 * Keeps one side's screen in step with its screen-type parameter, turns dropped meter tiles and
 * unlink clicks into writes of the side's list of meter types, renders the dock's thumbnails on
 * timers and slides the dock from the bottom strip. Parameter callbacks lead to applyScreenType,
 * which reuses, swaps, discards or builds mScreen and mAlternateScreen and then calls
 * refreshThumbnails. refreshThumbnails starts preview timers, and timerCallback snapshots a screen
 * into mThumbnails before handPreviewsToDock passes the finished set on. Each screen slot is
 * paired with its own timer id (timerIdOf, swapScreens), so a moved screen keeps its pending
 * preview. Pointer events set mDockShown and start animateDock, and the animator's start and end
 * messages then show or hide the dock and resize its hover area.
 */
#include "Drak_ScreenView.h"

#include "Drak_PluginEditor.h"
#include "hub/gui/screens/Drak_ScreenInterface.h"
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

// Counts the correlation types on the assumption that they run consecutively from correlation30 to
// correlation3; a variant v in [0, count) names type correlation30 + v.
constexpr int numCorrelationVariants =
    toInt (ScreenType::correlation3) - toInt (ScreenType::correlation30) + 1;
// Same span count for the loudness types; variant v in [0, count) names loudnessVariant0 + v.
constexpr int numLoudnessVariants =
    toInt (ScreenType::loudnessVariant3) - toInt (ScreenType::loudnessVariant0) + 1;

// Strip tints painted by paintOverChildren: the hint while the pointer is over the view, the hover
// colour while it is over the strip itself.
constexpr juce::uint32 stripHintColour = 0x11ffffff;
constexpr juce::uint32 stripHoverColour = 0x22ffffff;

// Converts the raw int to a ScreenType before asking, so any int may be passed.
bool isVuType (int type) noexcept { return juce::qv::isVuScreen (juce::qv::toScreenType (type)); }
} // namespace

//==============================================================================
void Drak_ScreenView::MeterHolder::resized()
{
    // With no size or no screen there is nothing to scale, and a zero height would collapse the
    // screen to a zero scale.
    if (getWidth() <= 0 || getHeight() <= 0 || getNumChildComponents() == 0)
        return;

    // Scales only vertically: x stays 1, y becomes holder height over design height, so a holder
    // half the design height draws its only screen at half height while the dock is open.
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
    // Side is already clamped here: any positive screenIndex became 1, zero or negative 0, and
    // every parameter id above was taken for that side.
    mThumbnails.max_load_factor (1.0f);

    mHolder.setComponentID (mHolderId);
    // The holder ignores clicks itself but lets its screen receive them.
    mHolder.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (mHolder);

    mDock.setComponentID (mDockId);
    // Added hidden; it becomes visible only when the animator reports the start of an opening
    // slide.
    addChildComponent (mDock);
    // Pointer moves over the dock reach this view too, so staying on the open dock counts as
    // staying in the hover area.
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
    // The view declares that it paints its whole area, so JUCE does not paint the parent behind
    // it.
    setOpaque (true);
}

Drak_ScreenView::~Drak_ScreenView()
{
    // Listeners go first so no parameter callback can reach a view whose screens are being torn
    // down.
    registrations.clear();
    stopTimer (dockTimerId);
    mThumbnails.clear();

    // Flying VU cells are taken back before the screens they belong to are destroyed.
    takeBackFlyingCells();
    mAlternateScreen.reset();
    mScreen.reset();
}

int Drak_ScreenView::readInt (int parameter) const
{
    // Non-automatable values are vars; the cast truncates them to int.
    return (int) mParams.getNonAutomatableValue (parameter);
}

Drak_ScreenInterface* Drak_ScreenView::interfaceOf (juce::Component* screen) noexcept
{
    // Null for a null pointer or any component that is not a screen.
    return dynamic_cast<Drak_ScreenInterface*> (screen);
}

bool Drak_ScreenView::takesTypeInPlace (juce::Component* screen, int type)
{
    auto* screenInterface = interfaceOf (screen);
    // Asking is also the request: a screen that accepts the type switches its layout, which is why
    // callers sometimes ignore the result.
    return screenInterface != nullptr && screenInterface->showTypeInPlace (type);
}

//==============================================================================
void Drak_ScreenView::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index == mScreenTypeParam)
    {
        // The list write made by drops and unlink ends here, as the manager sets this parameter to
        // the list's last entry.
        applyScreenType ((int) value);
    }
    else if (index == mCorrVariantParam)
    {
        // a variant from a state may be any int: one outside the family changes nothing
        const auto variant = (int) value;
        // Example: variant 1 gives correlation30 + 1; variant 7 is out of range, so wanted equals
        // current and nothing is pushed.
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
                    // SafePointer guards against the view being deleted before the queued call
                    // runs.
                    if (view != nullptr)
                        view->mParams.pushScreenMeterType (view->mMeterTypesParam, wanted);
                });
        }
    }
    else if (index == mLufsVariantParam)
    {
        // Same mapping as the correlation branch, but pushed at once rather than queued.
        const auto variant = (int) value;
        const auto current = readInt (mScreenTypeParam);
        const auto wanted = juce::isPositiveAndBelow (variant, numLoudnessVariants)
                                ? toInt (ScreenType::loudnessVariant0) + variant
                                : current;

        // Only a shown loudness screen follows its variant; on any other type the variant waits
        // for the next loudness drop.
        if (juce::qv::isLoudnessScreen (juce::qv::toScreenType (current)) && wanted != current)
            mParams.pushScreenMeterType (mMeterTypesParam, wanted);
    }
    else if (index == ParamId::vuStyle)
    {
        // A VU screen is rebuilt through the screen-type path so it takes the new style; for other
        // types only the VU thumbnails need a new render.
        if (isVuType (mAppliedType))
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
    // The single VU is never remembered as the requested type; every other type is, even one that
    // shows no screen.
    if (type != toInt (ScreenType::singleVu))
        mRequestedType = type;

    // VU types take their own path in full, including the partner and zoom handling.
    if (isVuType (type))
    {
        applyVuScreenType (type);
        return;
    }

    // a screen of several types (the loudness screen) changes its layout in place
    if (type == mAppliedType || takesTypeInPlace (mScreen.get(), type))
    {
        // The screen stays and its preview timer id is kept; only the recorded type and thumbnails
        // change.
        mAppliedType = type;
        refreshThumbnails();
        return;
    }

    // Any partner VU shown here is released before its screen can be discarded below.
    leavePartnerVu();
    discardScreen (mScreen);

    // The screen a partner replaced comes back only for its own type: a type written directly (a
    // dock pick, a state load) may name another one.
    if (mAlternateScreen != nullptr && ! showsType (mAlternateScreen.get(), type))
        discardScreen (mAlternateScreen);

    // An alternate that survived shows this type, so it is reused instead of building a new
    // screen.
    const auto takenOver = mAlternateScreen != nullptr;
    if (takenOver)
    {
        mScreen = std::move (mAlternateScreen);
        // The timer id moves with the screen, and the alternate slot's id drops to 0.
        mScreenTimerId = std::exchange (mAlternateTimerId, 0);
    }

    // the intro and unknown types show no screen
    const auto showsScreen = juce::qv::isScreenType (type) && type != toInt (ScreenType::intro);

    if (showsScreen && ! takenOver)
    {
        mScreen = createScreen (type, mScreenIndex, mEditor);
        // A fresh id makes a pending timer of the discarded screen positive but unmatched, so
        // timerCallback drops it.
        mScreenTimerId = mScreen != nullptr ? nextPreviewTimerId() : 0;
        takesTypeInPlace (mScreen.get(), type);
    }

    // createScreen may return null, and then nothing is added to the holder.
    if (showsScreen && mScreen != nullptr)
        showScreen();

    // Recorded even when no screen is shown, so a repeat of the same type returns early above.
    mAppliedType = type;
    // with no screen shown there is nothing to step back from
    setUnlinkEnabled (showsScreen);
    refreshThumbnails();
}

bool Drak_ScreenView::showsType (juce::Component* screen, int type)
{
    auto* screenInterface = interfaceOf (screen);
    // True either when the screen can switch to the type in place or when it already shows exactly
    // that type.
    return screenInterface != nullptr
           && (screenInterface->showTypeInPlace (type) || screenInterface->mScreenType == type);
}

void Drak_ScreenView::discardScreen (std::unique_ptr<juce::Component>& slot)
{
    // An empty slot needs nothing; its timer id is left as it is.
    if (slot == nullptr)
        return;

    // Hidden and detached from its parent before deletion, so the holder never points at a
    // destroyed child.
    slot->setVisible (false);
    if (auto* parent = slot->getParentComponent())
        parent->removeChildComponent (slot.get());

    // Clears the id paired with this slot, so a preview still pending for it matches no live
    // screen.
    timerIdOf (slot) = 0;
    slot.reset();
}

int& Drak_ScreenView::timerIdOf (const std::unique_ptr<juce::Component>& slot) noexcept
{
    // Chosen by the slot's address: any slot other than mAlternateScreen maps to mScreenTimerId.
    return &slot == &mAlternateScreen ? mAlternateTimerId : mScreenTimerId;
}

void Drak_ScreenView::swapScreens() noexcept
{
    std::swap (mScreen, mAlternateScreen);
    // Ids are swapped with the screens, keeping each screen paired with its own preview timer.
    std::swap (mScreenTimerId, mAlternateTimerId);
}

void Drak_ScreenView::showScreen()
{
    // Requires a non-null mScreen; it is laid out at design size and the holder's transform does
    // the scaling.
    mScreen->setBounds (0, 0, Drak_ScreenInterface::designWidth, Drak_ScreenInterface::designHeight);
    // Pointer moves over the screen reach the view, so the strip and dock logic still works on top
    // of the screen.
    mScreen->addMouseListener (this, true);
    mScreen->setOpaque (true);
    mScreen->setVisible (true);
    // Adding triggers the holder's childrenChanged and resized, which applies the scale at once.
    mHolder.addChildComponent (*mScreen);
}

int Drak_ScreenView::nextPreviewTimerId() noexcept
{
    // positive, so never the dock's 0 nor a type's ~t
    mLastPreviewTimerId = mLastPreviewTimerId < std::numeric_limits<int>::max() ? mLastPreviewTimerId + 1 : 1;
    // Example: after INT_MAX the next id is 1, so ids stay positive after wrapping.
    return mLastPreviewTimerId;
}

int Drak_ScreenView::getPreviewTimerId (const juce::Component* screen) const noexcept
{
    // Zero is also the dock's timer id, but callers compare it only against live screens.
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
    // The parameter is a percentage: 50 gives b = 0.5, and anything at or below 0.3% snaps to
    // fully dark.
    auto b = juce::jlimit (0.0, 1.0, (double) value / 100.0);
    if (b <= 0.003)
        b = 0.0;

    // Only full brightness, to within rounding, leaves the view undimmed.
    mDimmed = b < 0.9999;

    if (mDimmed)
    {
        // Shade opacity runs from 0.5 at b = 0 to 0 at b = 1.
        const auto a = juce::jlimit (0.0, 1.0, 0.5 - 0.5 * b);
        // Examples: b = 0.5 gives a = 0.25 and alpha 64; b = 0 gives a = 0.5 and alpha 128.
        const auto alpha = a == 0.0 ? 0 : (a == 1.0 ? 255 : juce::roundToInt (a * 255.0));
        mDimColour = juce::Colours::black.withAlpha ((juce::uint8) alpha);
    }
    else
    {
        mDimColour = juce::Colours::transparentBlack;
    }

    // The shade is drawn in paintOverChildren, so a repaint alone applies it.
    repaint();
}

//==============================================================================
void Drak_ScreenView::handleMeterDrop (DragDropEntry_Meter entry)
{
    namespace MeterType = juce::qv::MeterType;

    // A meter type not listed below leaves 0 here, which is then written like any other type.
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
            // Variants 1 to 3 offset the first loudness type; 0 or anything out of range gives
            // loudnessVariant0 itself.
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
            // All three correlation tiles end up alike: the side's variant decides, with 2 giving
            // correlation3, 1 correlation10 and any other value correlation30.
            const auto variant = readInt (mCorrVariantParam);
            type =
                toInt (variant == 2 ? ScreenType::correlation3
                                    : (variant == 1 ? ScreenType::correlation10 : ScreenType::correlation30));
            break;
        }
        case MeterType::vu:
            // The unsigned cast turns negative variants into huge values, so only 0 to 3 pick the
            // single VU and everything else picks the quad.
            type = toInt ((juce::uint32) readInt (mVuVariantParam) < 4u ? ScreenType::singleVu
                                                                        : ScreenType::quadVu);
            break;
        case MeterType::ledBar:
            type = toInt (ScreenType::ledBar);
            break;
        default:
            break;
    }

    // Writes through the side's list rather than the screen type, and skips the write when the
    // type is already shown.
    if (type != readInt (mScreenTypeParam))
        mParams.pushScreenMeterType (mMeterTypesParam, type);
}

void Drak_ScreenView::unlink()
{
    // Example: list [a, b, c] becomes [a, b], and the screen type falls back to b.
    const auto list = mParams.getNonAutomatableValue (mMeterTypesParam);

    if (const auto* types = list.getArray(); types != nullptr && types->size() >= 2)
    {
        juce::Array<juce::var> shortened (*types);
        shortened.removeLast();
        mParams.setNonAutomatableValue (nullptr, mMeterTypesParam, shortened);
        return;
    }

    // A one-entry list or a value that is not an array resets to the parameter's default.
    mParams.setNonAutomatableValue (nullptr,
                                    mMeterTypesParam,
                                    Drak_ParamsManager::getDefaultValue (mMeterTypesParam));
}

//==============================================================================
void Drak_ScreenView::refreshThumbnails()
{
    const auto list = mParams.getNonAutomatableValue (mMeterTypesParam);
    const auto* types = list.getArray();

    // A list that is not an array schedules nothing and hands nothing to the dock.
    if (types == nullptr)
        return;

    for (const auto& element : *types)
    {
        const auto type = (int) element;
        if (type == toInt (ScreenType::intro))
            continue;

        // Only types with no preview yet are rendered, except VU types after a style change.
        auto render = mThumbnails.count (type) == 0;

        if (isVuType (type))
        {
            const auto style = readInt (ParamId::vuStyle);
            // mVuThumbStyle records the style VU previews were last rendered in; a change forces a
            // new render.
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

        // Live screens render from themselves under their own ids; any other type renders from a
        // temporary screen under ~type, for example ~5 = -6.
        if (typeOf (mScreen.get()) == type)
            startTimer (mScreenTimerId, previewDelayMs);
        else if (typeOf (mAlternateScreen.get()) == type)
            startTimer (mAlternateTimerId, previewDelayMs);
        else
            startTimer (~type, previewDelayMs);
    }

    // Called even when nothing was scheduled, so cached previews reach the dock at once.
    handPreviewsToDock();
}

void Drak_ScreenView::handPreviewsToDock()
{
    const auto list = mParams.getNonAutomatableValue (mMeterTypesParam);
    const auto* types = list.getArray();

    if (types == nullptr)
        return;

    // The set removes duplicate types, so its size counts distinct entries.
    std::set<int> wanted;
    for (const auto& element : *types)
        if ((int) element != toInt (ScreenType::intro))
            wanted.insert ((int) element);

    // a preview that arrived after its type left the list is not shown
    for (auto it = mThumbnails.begin(); it != mThumbnails.end();)
        it = wanted.count (it->first) != 0 ? std::next (it) : mThumbnails.erase (it);

    // After the erase every key is in wanted, so equal sizes mean each listed type has a preview.
    if (mThumbnails.size() == wanted.size())
        mDock.setThumbnails (mThumbnails);
}

void Drak_ScreenView::timerCallback (int timerID)
{
    // Each timer fires once, and a new request starts it again.
    stopTimer (timerID);

    if (timerID == dockTimerId)
    {
        // The direction follows mDockShown as it stands now, so a pointer that came back in time
        // reverses the slide.
        if (mDockShown)
            animateDock (mHolder, mDock, mDockHiddenBounds, mDockShownBounds, mAnimator);
        else
            animateDock (mHolder, mDock, mDockShownBounds, mDockHiddenBounds, mAnimator);
        return;
    }

    // The snapshot area is previewWidth by 40.
    const juce::Rectangle<int> thumbnailArea (0, 0, previewWidth, 40);

    // Matches the id against both live screens, so a screen moved between slots still renders its
    // own preview.
    for (auto* live : { mScreen.get(), mAlternateScreen.get() })
    {
        if (live == nullptr || timerID != getPreviewTimerId (live))
            continue;

        if (auto* screen = interfaceOf (live))
        {
            screen->createSnapshot (screen->mPreviewImage, thumbnailArea);
            // Stored under the screen's own type, which may differ from the type the timer was
            // started for.
            mThumbnails[screen->mScreenType] = screen->mPreviewImage;
            handPreviewsToDock();
        }
        // Returns even when the match is not a screen, so the temporary path never runs for a live
        // id.
        return;
    }

    // A positive id that matched no live screen belongs to one discarded or replaced meanwhile.
    if (timerID > 0)
        return; // a screen that has gone since

    // Bitwise not reverses the encoding: ~(-6) = 5.
    const auto type = ~timerID;
    // The temporary screen lives only for this call and is destroyed on return.
    const auto temporary = createScreen (type, mScreenIndex, mEditor);
    // a screen of several types renders the layout of the type asked for, as the shown one would
    takesTypeInPlace (temporary.get(), type);

    if (auto* screen = interfaceOf (temporary.get()))
    {
        screen->createSnapshot (screen->mPreviewImage, thumbnailArea);
        mThumbnails[type] = screen->mPreviewImage;
    }
    else
    {
        // No screen class exists for the type, so a sixth-scale snapshot of this whole view is
        // stored instead.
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
    // Shown dock: its bottom 100 px; hidden dock: the same height just below the view.
    mDockShownBounds = { 0, h - dockHeight, w, dockHeight };
    mDockHiddenBounds = { 0, h, w, dockHeight };
    // While the dock is closed, the hover area is the bottom 16 px strip.
    mDockHoverArea = { 0, h - stripHeight, w, stripHeight };
    mDockStrip = mDockHoverArea;
    // Each resize places the dock at its hidden bounds.
    mDock.setBounds (mDockHiddenBounds);
    repaint();
}

void Drak_ScreenView::paint (juce::Graphics& g) { paintFrame (g); }

void Drak_ScreenView::paintOverChildren (juce::Graphics& g)
{
    // Drag shade, strip tint and dimming are drawn in that order, so the dimming covers the rest.
    if (mDragOver)
        g.fillAll (juce::Colour (dragShadeColour));

    // The strip tint shows only while the pointer is over the view and the dock is hidden.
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
    // Events from the screen or the dock are converted to this view's coordinates.
    return e.getEventRelativeTo (this).getPosition();
}

void Drak_ScreenView::setStripFlags (const juce::MouseEvent& e)
{
    // Screens are told about the hover area, which covers the whole dock while it is open.
    const auto overStrip = mDockHoverArea.contains (positionOf (e));

    for (auto* screen : { mScreen.get(), mAlternateScreen.get() })
        if (auto* screenInterface = interfaceOf (screen))
            screenInterface->mMouseOverDockStrip = overStrip;
}

void Drak_ScreenView::closeDockIfLeft (juce::Point<int> position)
{
    // The hover area grows to the dock's height while the dock is open, so moving onto the dock
    // keeps it open.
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

    // Coming back while the close delay runs cancels the close and marks the dock shown again.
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

    // Same cancelling as mouseMove, for a pointer that re-enters straight into the hover area.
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

    // Moving onto a child keeps the position inside the bounds, so mMouseOver stays set.
    if (! getLocalBounds().contains (position))
        mMouseOver = false;

    closeDockIfLeft (position);
    repaint();
}

void Drak_ScreenView::mouseDown (const juce::MouseEvent& e)
{
    // Only a click on the strip opens the dock.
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
    // The holder's height ends at the dock's target top, squeezing the screen above the dock.
    const juce::Rectangle<int> holderTarget (0, 0, getWidth(), to.getY());
    // Signed full distance: 100 for opening and -100 for closing.
    const auto span = (double) (from.getY() - to.getY());
    auto durationMs = dockSlideMs;
    auto moveHolder = true;

    if (animator.findTask (&dock) != nullptr)
    {
        animator.cancelAnimation (&dock);
        // Example: closing to y = h while the dock sits at h - 40 gives 250 × (-40) / (-100) = 100
        // ms.
        durationMs = juce::roundToInt (dockSlideMs * (double) (dock.getY() - to.getY()) / span);
    }

    if (animator.findTask (&holder) != nullptr)
    {
        animator.cancelAnimation (&holder);
        // The holder moves only if it still has distance left toward the target.
        moveHolder = juce::roundToInt (dockSlideMs * (double) (holder.getHeight() - to.getY()) / span) > 0;
    }

    if (moveHolder)
        animator.animateComponent (&holder, holderTarget, durationMs, false, true, 1.0f, 1.0, 0.0, 0.0f);

    // Zero time left means the dock is already in place.
    if (durationMs > 0)
        animator.animateComponent (&dock, to, durationMs, false, true, 1.0f, 1.0, 0.0, 0.0f);
}

void Drak_ScreenView::actionListenerCallback (const juce::String& message)
{
    using Animator = juce::QvVBlankComponentAnimator;

    if (message.contains (mVuCellIds[mScreenIndex]))
    {
        // Only the end of a cell flight matters to the VU logic; other events for it are ignored.
        if (Animator::getAnimationEventType (message) == Animator::animEnd)
            vuAnimationEnded();
        return;
    }

    // Messages from the other view's dock or holder do not carry this id and are ignored.
    if (! message.contains (mDockId))
        return;

    const auto event = Animator::getAnimationEventType (message);
    const auto w = getWidth(), h = getHeight();

    // Opening makes the dock visible as the slide starts and widens the hover area to the whole
    // dock.
    if (event == Animator::animStart && mDockShown)
    {
        mDockHoverArea = { 0, h - dockHeight, w, dockHeight };
        mDock.setVisible (true);
    }
    else if (event == Animator::animEnd && ! mDockShown)
    {
        mDockHoverArea = { 0, h - stripHeight, w, stripHeight };
        mDock.setVisible (false);
    }
}
