/*
 * Implements the needle meter screen, showing one cell or a 2 x 2 quad of cells, each a
 * drag-and-drop container around a needle face. On every display frame refresh advances the
 * reference-shift glide, reads each cell's level record through the reader installed for its slot
 * (hub pipeline or node response, optionally louder channel) and feeds the face, repainting only
 * what moved. Parameter listeners registered in the constructor drive the shift, the needle and
 * text toggles, keep-max and slot changes. Mouse handlers turn cell clicks into writes of the
 * variant parameter and fade the dBFS reset button. The nested settings panel writes the style,
 * toggles and shift.
 */
#include "QVTL_VuScr.h"

#include "Drak_VuClickMarker.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/meters/QVTL_NeedleFaces.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace ParamId = Drak_ParamId;

// The reset button at (x, 24, w / 4, 50) therefore draws the pointer in from y -46 to y 144.
constexpr int resetAttraction = 70; // px around the reset button that bring it in

juce::NodeEntry entryOf (const juce::var& value) { return juce::NodeEntry::fromVar (value); }

/** In each pair, the left channel takes the louder of the two. */
void keepLouderChannel (QVTL_VuScr::Record& r) noexcept
{
    // Only pair[0] changes: peak {-20, -12} becomes {-12, -12}. The same is done for all five
    // arrays of the record.
    for (auto* pair : { r.peak, r.peakHold, r.rms, r.peakMax, r.rmsMax })
        pair[0] = juce::jmax (pair[0], pair[1]);
}

/** The smallest whole-pixel rectangle holding r scaled by s about the centre. */
juce::Rectangle<int> scaledAbout (juce::Rectangle<float> r, float s, juce::Point<float> centre)
{
    // Example: (100, 100, 200, 120) scaled by 2 about (200, 160) gives (0, 40, 400, 240).
    return r.transformedBy (juce::AffineTransform::scale (s, s, centre.x, centre.y))
        .getSmallestIntegerContainer();
}

int faceHeightOf (const QVTL_AnalogMeterInterface* face)
{
    // A missing face takes a 0.6 aspect ratio, so the height is always a rounded fraction of
    // faceWidth.
    return juce::roundToInt ((float) QVTL_VuScr::faceWidth
                             * (face != nullptr ? face->getAspectRatio() : 0.6f));
}
} // namespace

//==============================================================================
int QVTL_VuScr::referenceShiftParamOf (int style) noexcept
{
    // -1 means the style has no shift parameter; the constructor and the panel check shiftParamId
    // >= 0 before registering a listener or showing a slider. Style 1, negative styles and styles
    // above 3 all use the VU 1 parameter.
    switch (style)
    {
        case 0:
            return ParamId::ppmReferenceShift;
        case 2:
            return ParamId::vu2ReferenceShift;
        case 3:
            return -1;
        default:
            return ParamId::vu1ReferenceShift;
    }
}

float QVTL_VuScr::referenceLevelOf (int style) noexcept
{
    // Styles 1 and 2 share -22; style 3 and every value outside 0..2 give -40.
    switch (style)
    {
        case 0:
            return -22.5f;
        case 1:
        case 2:
            return -22.0f;
        default:
            return -40.0f;
    }
}

//==============================================================================
QVTL_VuScr::QVTL_VuScr (Drak_PluginInstance& hub,
                        int screen,
                        int style,
                        int variant,
                        int side,
                        QVTL_VuScr* partner)
    : Drak_ScreenInterface (juce::qv::toInt (variant == quadVariant ? juce::qv::ScreenType::quadVu
                                                                    : juce::qv::ScreenType::singleVu))
    , mStyle (style)
    , mScreenIndex (screen > 0 ? 1 : 0)
    // a variant outside 0..4 shows the cell it clamps to, never one past the four
    , mVariant (variant == quadVariant ? quadVariant : cellOfVariant (variant))
    , processor (hub)
    , params (hub.getDrakParamsManager())
    , registry (hub.getNodesManager())
    , slotIds { ParamId::quadVuSlots.of (mScreenIndex).at (0),
                ParamId::quadVuSlots.of (mScreenIndex).at (1),
                ParamId::quadVuSlots.of (mScreenIndex).at (2),
                ParamId::quadVuSlots.of (mScreenIndex).at (3) }
    , variantParamId (ParamId::vuVariant.of (mScreenIndex))
    , shiftParamId (referenceShiftParamOf (style))
    , firstCell (mVariant == quadVariant ? 0 : mVariant)
    , endCell (mVariant == quadVariant ? numCells : mVariant + 1)
    , channelSide (side > 0 ? 1 : 0)
    , partnered (partner != nullptr)
    , hubEngineA (hub.getVuPipeline (0))
    , hubEngineB (hub.getVuPipeline (1 + channelSide))
{
    // The initialisers have already clamped the screen index and channel side to 0 or 1 and set
    // [firstCell, endCell) to 0..4 for the quad or to the single cell. The second hub pipeline is
    // 1 + channelSide.
    const auto quad = mVariant == quadVariant;
    // dbfs holds for style 3 and for any value outside 0..2, such as -1; only those screens get a
    // reset button.
    const auto dbfs = style < 0 || style > 2;

    if (quad)
    {
        // Only the quad screen gets a settings panel and tab.
        panel = std::make_unique<VuScreen_SettingsPanel> (*this, mScreenIndex, style);
        tab = std::make_unique<QVTL_SettingsTab> (*this, *panel, animator);
    }

    if (dbfs)
    {
        resetButton = std::make_unique<QVTL_ConvexButton>();
        resetButton->setComponentID (resetButtonId);
        resetButton->setName (resetButtonName);
        resetButton->setClickingTogglesState (false);
        // The button starts transparent and, because addChildComponent adds it, also hidden;
        // fadeResetButton later animates only its alpha.
        resetButton->setAlpha (0.0f);
        addChildComponent (*resetButton);
        resetButton->setAlwaysOnTop (true);
    }

    setAlwaysOnTop (true);

    // The animator reports animation ends here, and actionListenerCallback uses that to hide the
    // faded-out reset button.
    animator.addActionListener (this);

    // With a partner, each cell shares the partner's record for the same cell index.
    for (int i = firstCell; i < endCell; ++i)
        buildCell (i, partner);

    // the tab and the panel above the cells, the screen hearing the mouse over both
    if (tab != nullptr)
        tab->addToScreen();

    if (shiftParamId >= 0)
    {
        glideLength = glideRefreshes;
        // the first call glides a new screen from 0 to the stored shift
        registrations.push_back (params.addNonAutomatableParamListener (this, shiftParamId));
    }

    if (resetButton != nullptr)
        resetButton->onClick = [this] { resetTextValues(); };

    // Each built cell listens to its own slot parameter; changes arrive in applySlot.
    for (int i = firstCell; i < endCell; ++i)
        registrations.push_back (params.addNonAutomatableParamListener (this, slotIds[i]));

    // These four listeners are registered for every style, so the faces follow the toggles even
    // where no reset button exists.
    for (auto id : { ParamId::dbfsShowHoldPeakNeedle,
                     ParamId::dbfsShowRmsNeedle,
                     ParamId::dbfsShowTextValues,
                     ParamId::vuTextValuesKeepMax })
        registrations.push_back (params.addNonAutomatableParamListener (this, id));
}

QVTL_VuScr::~QVTL_VuScr()
{
    // Listeners go first so that no callback reaches a screen being torn down. Animations are
    // cancelled next, and the display attachment last, so refresh stops before the faces are
    // reset.
    registrations.clear();
    animator.removeActionListener (this);
    animator.cancelAllAnimations();
    displayAttachment.reset();

    // the faces go before the cells that show them
    for (auto& face : mFaces)
        face.reset();
}

void QVTL_VuScr::buildCell (int i, QVTL_VuScr* partner)
{
    // The index runs over both screens: screen 1, cell 2 gives 6, and selects that cell's name and
    // colour parameters.
    const auto cellOnSide = mScreenIndex * numCells + i;

    // The zoom bounds stay empty until resized computes them.
    mCellZoomBounds[(size_t) i] = {};
    auto& cell = *(mCells[(size_t) i] = std::make_unique<VU_CONTAINER> (processor,
                                                                        slotIds[i],
                                                                        ParamId::vuConfigName (cellOnSide),
                                                                        ParamId::vuConfigRgb (cellOnSide)));
    addAndMakeVisible (cell);

    mFaces[(size_t) i] = QVTL_NeedleFaces::make (mStyle);

    const auto partnerRecord = partner != nullptr ? partner->getRecord (i) : nullptr;
    // Partner screens share one record per cell; a fresh record is used when the partner has none.
    records[(size_t) i] = partnerRecord != nullptr ? partnerRecord : std::make_shared<Record>();

    // The pointer refers to the registry's updater; each cell starts on a node reader without the
    // louder-channel merge.
    nodeResponses[(size_t) i] = &registry.getVuPipeline (mScreenIndex, i).getTypedUpdater();
    installReader (i, false, false);

    // the response takes it on its reader thread, and only when it is another style
    nodeResponses[(size_t) i]->setStyle ((juce::uint32) juce::jmax (0, mStyle));

    cell.setFace (mFaces[(size_t) i].get());
    // The screen listens to the mouse over the cell and all its children, which is how mouseDown
    // sees clicks on cells.
    cell.addMouseListener (this, true);
}

Drak_ParamsManager& QVTL_VuScr::drakParams() const noexcept { return processor.getDrakParamsManager(); }

//==============================================================================
void QVTL_VuScr::installReader (int cell, bool hub, bool louderChannel)
{
    sources[(size_t) cell] = hub ? (louderChannel ? Source::hubLouder : Source::hub)
                                 : (louderChannel ? Source::nodeLouder : Source::node);

    if (hub)
    {
        // Every hub reader reads the first hub pipeline, whichever cell it serves. The engine is
        // captured by reference, so the reader is valid only while this screen lives.
        readers[(size_t) cell] = [&engine = hubEngineA, louderChannel] (Record& out)
        {
            engine.readResponse (out);
            if (louderChannel)
                keepLouderChannel (out);
        };
        return;
    }

    readers[(size_t) cell] = [response = nodeResponses[(size_t) cell], louderChannel] (Record& out)
    {
        response->readResponse (out);
        if (louderChannel)
            keepLouderChannel (out);
    };
}

void QVTL_VuScr::setInternalMeterSlot (int n)
{
    // A single-cell view reinstalls only cell n, reading from the hub when the slot's node id is
    // one of the registry's own, and never merging channels. A screen that has not built cell n
    // installs nothing.
    if (n >= 0 && n < numCells)
    {
        singleSource = true;
        const auto id = (juce::uint32) entryOf (params.getNonAutomatableValue (slotIds[n])).nodeId;
        if (hasCell (n))
            installReader (n, registry.isOwnId (id), false);
        return;
    }

    // Any other value counts as a single source unless it is the quad variant. Role 1 merges the
    // louder channel, roles 0, 2 and 3 read plainly, and any other role keeps the cell's previous
    // reader.
    singleSource = n != quadVariant;

    for (int i = firstCell; i < endCell; ++i)
    {
        const auto entry = entryOf (params.getNonAutomatableValue (slotIds[i]));
        const auto own = registry.isOwnId ((juce::uint32) entry.nodeId);
        const auto role = entry.isStereo;

        if (role == 1)
            installReader (i, own, true);
        else if (role == 0 || role == 2 || role == 3)
            installReader (i, own, false);
    }
}

void QVTL_VuScr::refreshContainerImages (int n)
{
    // Each component's always-on-top flag is cleared and set again, in the order cell, panel, tab
    // button, reset button; null components are skipped.
    const auto toFront = [] (juce::Component* c)
    {
        if (c == nullptr)
            return;
        c->setAlwaysOnTop (false);
        c->setAlwaysOnTop (true);
    };

    // The cell is touched only if this screen built it: any cell on the quad, or only cell n on
    // the single view n.
    if (n >= 0 && n < numCells && (mVariant == quadVariant || mVariant == n))
        toFront (mCells[(size_t) n].get());

    toFront (panel.get());
    toFront (tab != nullptr ? &tab->button : nullptr);
    toFront (resetButton.get());
}

void QVTL_VuScr::updateVBlankAttachment()
{
    // The screen gets per-frame refresh calls only while it is visible; hiding it drops the
    // attachment.
    if (isVisible())
        displayAttachment = std::make_unique<juce::VBlankAttachment> (this, [this] { refresh(); });
    else
        displayAttachment.reset();
}

void QVTL_VuScr::visibilityChanged() { updateVBlankAttachment(); }

//==============================================================================
void QVTL_VuScr::refresh()
{
    // Glide example: current 0, target 6, three steps give step 2, so the frames produce 2, 4 and
    // then exactly 6.
    auto t = targetShift;

    if (stepsLeft >= 1)
    {
        --stepsLeft;
        // the last step lands on the target exactly
        t = stepsLeft == 0 ? targetShift : currentShift + shiftStep;
        currentShift = t;
    }

    // Both hub engines get the same shift on every frame, whether or not a glide is running.
    hubEngineA.getEngine().setShift (t);
    hubEngineB.getEngine().setShift (t);

    // Only what moved is drawn again: each face's moving parts where they were and where they
    // are now. Both screens refresh every display frame under the frame's glass, so a whole
    // repaint would redraw (and blend the glass over) both openings each time.
    const auto feed = [t] (QVTL_AnalogMeterInterface& face, const Record& r, int c)
    {
        // The region is taken before the levels change and joined with the region after, so both
        // the old and the new needle positions are repainted. Only the peak level gets the shift
        // added.
        auto moved = face.getMovingRegion();
        face.setLevel (r.peak[c] + t);
        face.setHoldLevel (r.peakHold[c]);
        face.setPeakText (r.peakMax[c]);
        face.setRmsLevel (r.rms[c]);
        face.setRmsText (r.rmsMax[c]);
        moved.add (face.getMovingRegion());

        for (const auto& area : moved)
            face.repaint (area);
    };

    if (partnered)
    {
        // the partner fills the shared record; this side only shows its channel of it
        if (auto* face = mFaces[(size_t) firstCell].get())
            feed (*face, *records[(size_t) firstCell], channelSide);
    }
    else
    {
        for (int i = firstCell; i < endCell; ++i)
        {
            // Each node response receives the frame's shift before it is read.
            nodeResponses[(size_t) i]->setShift (t);

            auto& record = *records[(size_t) i];
            if (readers[(size_t) i])
                readers[(size_t) i](record);

            const auto role = channelRoles[(size_t) i];
            // Role 2 shows channel 0 and role 3 channel 1. Otherwise a single source shows this
            // screen's side, so role 0 on the right shows channel 1, while the quad shows channel
            // 0.
            const auto c = role == 2 ? 0 : (role == 3 ? 1 : (singleSource ? channelSide : 0));

            if (auto* face = mFaces[(size_t) i].get())
                feed (*face, record, c);
        }
    }
}

void QVTL_VuScr::resetTextValues()
{
    // The reset clears both hub engines and, for each built cell, the face's peak, the node
    // response's levels and the shared record.
    hubEngineA.getEngine().reset();
    hubEngineB.getEngine().reset();

    for (int i = firstCell; i < endCell; ++i)
    {
        if (auto* face = mFaces[(size_t) i].get())
            face->resetPeak();

        nodeResponses[(size_t) i]->resetLevels();
        Record::setToFloor (records[(size_t) i].get(), 1);
    }
}

//==============================================================================
template <typename Change>
void QVTL_VuScr::changeFaces (Change&& change)
{
    // a refresh redraws only what moves, so what shows or hides parts of a face redraws it whole
    for (auto& face : mFaces)
    {
        if (face != nullptr)
        {
            change (*face);
            face->repaint();
        }
    }
}

void QVTL_VuScr::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    // Styles without a shift parameter skip this branch, because -1 never equals a real index.
    if (index == shiftParamId && shiftParamId >= 0)
    {
        applyShiftValue (value);
    }
    else if (index == ParamId::dbfsShowHoldPeakNeedle)
    {
        // The value is captured by reference, which holds only because changeFaces runs at once.
        changeFaces ([&value] (QVTL_AnalogMeterInterface& face) { face.setShowHoldNeedle ((bool) value); });
    }
    else if (index == ParamId::dbfsShowRmsNeedle)
    {
        changeFaces ([&value] (QVTL_AnalogMeterInterface& face) { face.setShowRmsNeedle ((bool) value); });
    }
    else if (index == ParamId::dbfsShowTextValues)
    {
        // The flag is kept for mouseMove, which fades the reset button in only while text values
        // show.
        showTextValues = (bool) value;
        changeFaces ([this] (QVTL_AnalogMeterInterface& face) { face.setShowTextValues (showTextValues); });

        // Switching text values off hides the button at once and clears resetButtonShown, so the
        // next approach starts a fresh fade-in.
        if (! showTextValues && resetButton != nullptr)
        {
            animator.cancelAnimation (resetButton.get());
            resetButton->setAlpha (0.0f);
            resetButton->setVisible (false);
            resetButtonShown = false;
        }
    }
    else if (index == ParamId::vuTextValuesKeepMax)
    {
        const auto keep = (bool) value;
        // Keep-max reaches both hub engines and every built cell's node response.
        hubEngineA.getEngine().setKeepMax (keep);
        hubEngineB.getEngine().setKeepMax (keep);

        for (int i = firstCell; i < endCell; ++i)
            nodeResponses[(size_t) i]->setKeepMax (keep);
    }
    else if (ParamId::quadVuSlots.of (mScreenIndex).contains (index))
    {
        // The cell is the offset from the first slot id, so slotIds[0] + 2 is cell 2; applySlot
        // ignores cells this screen has not built.
        applySlot (index - slotIds[0], value);
    }
}

void QVTL_VuScr::applyShiftValue (const juce::var& value)
{
    // The value is rounded to a whole number: 2.6 becomes 3.
    const auto f = (float) juce::roundToInt ((double) value);

    // Writing the current target again does not restart a running glide.
    if (juce::approximatelyEqual (f, targetShift))
        return;

    if (glideLength >= 1)
    {
        targetShift = f;
        stepsLeft = glideLength;
        // The step starts from wherever the glide is now: from 4 to -2 over 3 steps gives a step
        // of -2.
        shiftStep = (f - currentShift) / (float) glideLength;
    }
    else
    {
        // Without a glide length the shift jumps straight to the target.
        currentShift = targetShift = f;
        stepsLeft = 0;
    }
}

void QVTL_VuScr::applySlot (int cell, const juce::var& value)
{
    if (! hasCell (cell))
        return;

    const auto entry = entryOf (value);

    if (auto* face = mFaces[(size_t) cell].get())
        face->setFaceVariant (entry.nodeId != 0);

    channelRoles[(size_t) cell] = entry.isStereo;
    // The node or role of a slot changed, so the readers are chosen again for the variant now
    // stored.
    setInternalMeterSlot ((int) params.getNonAutomatableValue (variantParamId));
}

//==============================================================================
void QVTL_VuScr::createSnapshot (juce::Image& target, const juce::Rectangle<int>& thumbnailArea)
{
    // A screen never laid out takes the design size first; that resize lays out the faces, so the
    // face has a width below.
    if (getWidth() < 1 || getHeight() < 1)
        setBounds (0, 0, designWidth, designHeight);

    auto* face = mFaces[(size_t) firstCell].get();
    if (face == nullptr || face->getWidth() < 1)
        return;

    // The snapshot is twice the thumbnail width: a 100-wide thumbnail and a 400-wide face give
    // scale 0.5, which is 200 px.
    const auto scale =
        (float) juce::roundToInt (2.0f * (float) thumbnailArea.getWidth()) / (float) face->getWidth();
    target = face->createComponentSnapshot (face->getLocalBounds(), true, scale);
}

void QVTL_VuScr::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}

void QVTL_VuScr::resized()
{
    const auto w = getWidth(), h = getHeight();
    // A zero-sized screen keeps its previous layout.
    if (w <= 0 || h <= 0)
        return;

    const auto W = (float) w, H = (float) h;

    for (int i = firstCell; i < endCell; ++i)
    {
        auto* face = mFaces[(size_t) i].get();
        const auto fh = faceHeightOf (face);
        // Face and cell first take the unscaled face size; the scaling comes below.
        face->setSize (faceWidth, fh);
        mCells[(size_t) i]->setSize (faceWidth, fh);
    }

    const auto singleHeight = faceHeightOf (mFaces[(size_t) firstCell].get());
    const juce::Point<float> centre (W / 2.0f, H / 2.0f);
    const juce::Rectangle<float> single ((float) juce::roundToInt ((W - (float) faceWidth) / 2.0f),
                                         (float) juce::roundToInt ((H - (float) singleHeight) / 2.0f),
                                         (float) faceWidth,
                                         (float) singleHeight);
    // The single view centres the face and scales it about the screen centre to the full width.
    // With W 1200 and faceWidth 400 the scale is 3, so the bounds are 1200 wide.
    mSingleZoomBounds = scaledAbout (single, W / (float) faceWidth, centre);

    // For 1200 x 800 the cell centres are x 332.95 and 867.05, and y 222.15 and 578.85.
    const float columns[2] { W / 3.15f - 48.0f, W - W / 3.15f + 48.0f };
    const float rows[2] { H / 3.25f - 24.0f, H - H / 3.25f + 25.0f };
    // Each quad face is scaled to 48% of the screen width: W 1200 and faceWidth 400 give 1.44.
    const auto p = W * 0.48f / (float) faceWidth;

    for (int i = firstCell; i < endCell; ++i)
    {
        // Cell 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right.
        const juce::Point<float> c (columns[i % 2], rows[i / 2]);
        const auto fh = (float) faceHeightOf (mFaces[(size_t) i].get());
        // The corner centres the unscaled face on c.
        const juce::Point<int> corner (juce::roundToInt (c.x - (float) faceWidth / 2.0f),
                                       juce::roundToInt (c.y - fh / 2.0f));
        const auto quadPlace = scaledAbout (
            juce::Rectangle<float> ((float) corner.x, (float) corner.y, (float) faceWidth, std::floor (fh)),
            p,
            c);

        mCellZoomBounds[(size_t) i] = quadPlace;

        auto& cell = *mCells[(size_t) i];
        cell.setTopLeftPosition (corner);
        // The cell is first placed unscaled and then grown about c; the cell's own resized then
        // scales the face to match by a transform.
        cell.setBounds (scaledAbout (cell.getBounds().toFloat(), p, c));
        mFaces[(size_t) i]->renderFace();
    }

    if (resetButton != nullptr)
        resetButton->setBounds ((w - w / 4) / 2, 24, w / 4, 50);

    if (tab != nullptr)
        tab->layOut (w, h);
}

//==============================================================================
bool QVTL_VuScr::panelOpen() const noexcept { return tab != nullptr && tab->button.getToggleState(); }

bool QVTL_VuScr::overCellControls (const juce::MouseEvent& e, int cell) const
{
    auto* c = mCells[(size_t) cell].get();
    // The position is converted into the cell's coordinates before the cell tests its own
    // controls.
    return c != nullptr && c->isOverOwnControl (e.getEventRelativeTo (c).getPosition());
}

void QVTL_VuScr::clickCell (int cell, int newVariant)
{
    // A cell whose slot holds no node ignores clicks.
    if (! juce::NodeEntry::holdsNode (params.getNonAutomatableValue (slotIds[cell])))
        return;

    auto* marker = findParentComponentOfClass<Drak_VuClickMarker>();

    // The marker holds this screen index only during the write and is set to -1 once the write
    // returns.
    if (marker != nullptr)
        marker->mVuClickScreen = mScreenIndex;

    // the screen view shows the change; this screen may be gone when the write returns
    params.setNonAutomatableValue (nullptr, variantParamId, newVariant);

    if (marker != nullptr)
        marker->mVuClickScreen = -1;
}

void QVTL_VuScr::mouseDown (const juce::MouseEvent& e)
{
    // Clicks are ignored while the pointer is over the dock strip or while the view is animating.
    if (mMouseOverDockStrip || mViewAnimating)
        return;

    const auto p = e.getEventRelativeTo (this).getPosition();

    // While the panel is open, or on the tab, a click never switches the view.
    if (tab != nullptr && (panelOpen() || tab->button.getBounds().contains (p)))
        return;

    // The variant is read from the parameter, not from mVariant. On the quad, a click on any
    // cell's controls ends the handling first; otherwise the cell under the pointer becomes the
    // single view. On a single view, a click off its controls returns to the quad.
    const auto v = (int) params.getNonAutomatableValue (variantParamId);

    if (v == quadVariant)
    {
        for (int i = firstCell; i < endCell; ++i)
            if (overCellControls (e, i))
                return;

        for (int i = firstCell; i < endCell; ++i)
        {
            if (mCells[(size_t) i]->getBounds().contains (p))
            {
                clickCell (i, i);
                return;
            }
        }
    }
    else if (v >= 0 && v < numCells)
    {
        // A single view that is not this screen's built cell ignores the click.
        if (hasCell (v) && ! overCellControls (e, v))
            clickCell (v, quadVariant);
    }
}

void QVTL_VuScr::fadeResetButton (bool in)
{
    // Fading in makes the button visible first; fading out leaves it visible until the animation
    // end hides it.
    if (in)
        resetButton->setVisible (true);

    // The target is the button's own bounds, so only its alpha moves, with the tab's reversal
    // timing.
    QVTL_SettingsTab::slide (animator, *resetButton, resetButton->getBounds(), in ? 1.0f : 0.0f);
}

void QVTL_VuScr::mouseMove (const juce::MouseEvent& e)
{
    if (resetButton == nullptr)
        return;

    const auto p = e.getEventRelativeTo (this).getPosition();
    const auto near = resetButton->getBounds().expanded (resetAttraction).contains (p);

    if (near && ! resetButtonShown)
    {
        resetButtonShown = true;
        // The flag is set even while text values are off, so the button stays hidden until the
        // pointer leaves and comes back.
        if (showTextValues)
            fadeResetButton (true);
    }
    else if (! near && resetButtonShown)
    {
        resetButtonShown = false;
        fadeResetButton (false);
    }
}

void QVTL_VuScr::mouseExit (const juce::MouseEvent& e)
{
    // Exits into a child still lie inside the screen and are ignored.
    if (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    if (resetButton != nullptr && resetButtonShown)
    {
        resetButtonShown = false;
        fadeResetButton (false);
    }
}

void QVTL_VuScr::actionListenerCallback (const juce::String& message)
{
    if (resetButton == nullptr || ! message.contains (resetButtonId))
        return;

    using Animator = juce::QvVBlankComponentAnimator;
    // The button is hidden only if it is still meant to be hidden when the fade ends; a pointer
    // that came back meanwhile keeps it visible.
    if (Animator::getAnimationEventType (message) == Animator::animEnd && ! resetButtonShown)
        resetButton->setVisible (false);
}

//==============================================================================
// The cell

QVTL_VuScr::VU_CONTAINER::VU_CONTAINER (Drak_PluginInstance& hub, int slot, int name, int colour)
    : DragAndDropTarget_Meter (hub, slot, name, -1, colour)
    , mScreenNodeParamId (ParamId::screenNodeEntry.of (ParamId::quadVuSlots.left.contains (slot) ? 0 : 1))
{
    // the first call finds no face and does nothing
    screenNodeRegistration = params.addNonAutomatableParamListener (this, mScreenNodeParamId);
}

// The registration is dropped first, so that no parameter call arrives during destruction.
QVTL_VuScr::VU_CONTAINER::~VU_CONTAINER() { screenNodeRegistration.reset(); }

void QVTL_VuScr::VU_CONTAINER::setFace (QVTL_AnalogMeterInterface* face)
{
    // The old face is only hidden and detached; the screen owns the faces.
    if (mFace != nullptr)
    {
        mFace->setVisible (false);
        removeChildComponent (mFace);
    }

    mFace = face;

    if (mFace != nullptr)
    {
        addAndMakeVisible (*mFace);
        // The face goes behind the container's other children.
        mFace->toBack();
        // The tags are refreshed for the new face, since parameterHook does nothing while no face
        // is set.
        parameterHook (mScreenNodeParamId, params.getNonAutomatableValue (mScreenNodeParamId));
    }
}

void QVTL_VuScr::VU_CONTAINER::resized()
{
    // The base class lays out its own children before the face and label are fitted to them.
    DragAndDropTarget_Meter::resized();

    if (mFace == nullptr)
        return;

    mFace->setTopLeftPosition (0, 0);
    // The face keeps its own size and is drawn scaled: a cell 576 wide over a face 400 wide gives
    // 1.44.
    faceScale = mFace->getWidth() > 0 ? (float) getWidth() / (float) mFace->getWidth() : 1.0f;
    mFace->setTransform (juce::AffineTransform::scale (faceScale));

    // The channel label is rebuilt only when a side was set, because its box depends on the
    // description label's new bounds.
    if (channelLabelSide == 0 || channelLabelSide == 1)
        setChannelLabel (channelLabel, channelLabelSide);

    // The tags are rebuilt with their current visibility, since their positions depend on the
    // cell's size.
    setTags (mainTag.shown, screenTag.shown);
}

void QVTL_VuScr::VU_CONTAINER::parameterHook (int index, const juce::var&)
{
    // Only this cell's slot parameter and its screen-node parameter are handled.
    if ((index != slotParamId && index != mScreenNodeParamId) || mFace == nullptr)
        return;

    const auto u = (juce::uint32) entryOf (params.getNonAutomatableValue (slotParamId)).nodeId;
    const auto t = (juce::uint32) entryOf (params.getNonAutomatableValue (mScreenNodeParamId)).nodeId;

    // The main tag shows when the slot's node is one of the registry's own; the screen tag shows
    // when the slot's node equals the screen node. Id 0 shows neither.
    setTags (u != 0 && registry.isOwnId (u), u != 0 && u == t);
}

void QVTL_VuScr::VU_CONTAINER::setChannelLabel (const juce::String& text, int side)
{
    channelLabel = text;
    channelLabelSide = side;
    labelShown = text.isNotEmpty();
    labelBackground.clear();
    labelGlyphs.clear();
    labelOutline.clear();
    labelBox = {};

    auto& name = getDescLabel();
    auto& button = getRemoveButton();
    const auto l = name.getBounds().toFloat();

    if (! labelShown)
    {
        // Without a label, the remove button sits 5 px left of the description label.
        button.setTopLeftPosition (juce::roundToInt (l.getX()) - button.getWidth() - 5, button.getY());
        repaint();
        return;
    }

    const auto font = name.getFont();
    const auto h = l.getHeight();
    // The box is at least as wide as it is high: with h 20, text 30 wide gives 40 and text 5 wide
    // gives 20.
    const auto e = juce::jmax (h, font.getStringWidthFloat (text) + 10.0f);
    labelBox = { l.getX() - e - 5.0f, l.getY(), e, h };

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font,
                          text,
                          labelBox.getX(),
                          labelBox.getY(),
                          labelBox.getWidth(),
                          labelBox.getHeight(),
                          juce::Justification::centred,
                          1);
    glyphs.createPath (labelGlyphs);

    const auto g = juce::jmax (1.0f, name.getOutlineThickness());
    const auto c = name.getCornerRadius();
    labelOutlineThickness = g;

    // The fill is inset by the whole thickness and the outline path by half, so the stroke's outer
    // edge meets the box. A 40 x 20 box with thickness 2 gives 36 x 16 and 38 x 18.
    const auto inner = labelBox.reduced (g);
    const auto outer = labelBox.reduced (g / 2.0f);

    if (c > 0.0f)
    {
        // The corner is clamped to half of the inner sides, and the outline radius is larger by
        // half the thickness so that it follows the fill's curve.
        const auto corner = juce::jmin (c, inner.getWidth() / 2.0f, inner.getHeight() / 2.0f);
        labelBackground.addRoundedRectangle (inner, corner);
        labelOutline.addRoundedRectangle (outer, g / 2.0f + corner);
    }
    else
    {
        labelBackground.addRectangle (inner);
        labelOutline.addRectangle (outer);
    }

    // With a label, the remove button moves to 5 px left of the label box.
    button.setTopLeftPosition (juce::roundToInt (labelBox.getX()) - button.getWidth() - 5, button.getY());
    repaint();
}

void QVTL_VuScr::VU_CONTAINER::Tag::clear()
{
    box = {};
    background.clear();
    outline.clear();
    glyphs.clear();
    shown = false;
}

void QVTL_VuScr::VU_CONTAINER::Tag::build (const juce::String& text, float x, float y, const juce::Font& font)
{
    // The tag is 1.2 times as wide as its text.
    box = { x, y, font.getStringWidthFloat (text) * 1.2f, tagHeight };
    background.addRoundedRectangle (box, tagCorner);
    // The outline is a 1 px stroke around the background shape; paint fills it in black.
    juce::PathStrokeType (1.0f).createStrokedPath (outline, background);

    juce::GlyphArrangement arrangement;
    arrangement.addFittedText (font,
                               text,
                               box.getX(),
                               box.getY(),
                               box.getWidth(),
                               box.getHeight(),
                               juce::Justification::centred,
                               1);
    arrangement.createPath (glyphs);
    shown = true;
}

void QVTL_VuScr::VU_CONTAINER::Tag::paint (juce::Graphics& g, juce::Colour fill, juce::Colour text) const
{
    if (! shown)
        return;

    const auto fillIfAny = [&g] (const juce::Path& p, juce::Colour c)
    {
        // Empty paths are skipped, so a Tag built without an outline paints none.
        if (p.isEmpty())
            return;
        g.setColour (c);
        g.fillPath (p);
    };

    fillIfAny (background, fill);
    fillIfAny (outline, juce::Colour (0xff000000));
    fillIfAny (glyphs, text);
}

void QVTL_VuScr::VU_CONTAINER::setTags (bool main, bool screen)
{
    mainTag.clear();
    screenTag.clear();

    if (! main && ! screen)
    {
        repaint();
        return;
    }

    // The style comes from the parameter, not from the screen's own style.
    const auto style = (int) params.getNonAutomatableValue (ParamId::vuStyle);
    const auto w = (float) getWidth();
    const auto dbfs = style == 3;
    auto mx = 16.0f, my = 16.0f;

    // Styles 1 and 3 scale the margins with the width: w 380 gives mx 14 and my 18. Other styles
    // use 16. mx is the vertical margin and my the x position.
    if (style == 1 || dbfs)
    {
        mx = w * 14.0f / 380.0f;
        my = w * 18.0f / 380.0f;
    }

    const juce::Font font (tagFontHeight);
    const auto H = (float) getHeight();

    if (main)
    {
        // dBFS puts the tags at the top; other styles put them at the bottom, lifting the main tag
        // by tagLift when the screen tag is also shown.
        auto y = dbfs ? mx : H - mx - tagHeight;
        if (! dbfs && screen)
            y -= tagLift;
        mainTag.build ("main", my, y, font);
    }

    if (screen)
        screenTag.build ("screen", my, dbfs ? tagHeight + mx + 8.0f : H - mx - tagHeight, font);

    repaint();
}

void QVTL_VuScr::VU_CONTAINER::paintOverChildren (juce::Graphics& g)
{
    DragAndDropTarget_Meter::paintOverChildren (g);

    // The fill is the description label's background colour made fully opaque.
    const auto fill =
        getDescLabel().findColour (juce::Label::backgroundColourId).withAlpha ((juce::uint8) 0xff);
    const auto text = textColourFor (fill);

    if (labelShown && getDescLabel().isVisible())
    {
        // The channel label is painted through a temporary Tag with no outline path; the outline
        // is stroked separately with its own thickness.
        Tag label;
        label.background = labelBackground;
        label.glyphs = labelGlyphs;
        label.shown = true;
        label.paint (g, fill, text);

        if (! labelOutline.isEmpty())
        {
            g.setColour (juce::Colour (0xff000000));
            g.strokePath (labelOutline, juce::PathStrokeType (labelOutlineThickness));
        }
    }

    mainTag.paint (g, fill, text);
    screenTag.paint (g, fill, text);

    // The dimming overlay covers everything drawn before it.
    if (mDimmed)
        g.fillAll (juce::Colour (dimColour));
}

//==============================================================================
// The settings panel

QVTL_VuScr::VuScreen_SettingsPanel::VuScreen_SettingsPanel (QVTL_VuScr& screen, int, int style)
    : QVTL_SettingsPanelFrame (screen, &screen.drakParams(), Look::cardInOutline)
    , vuOwner (screen)
    , shiftParamId (referenceShiftParamOf (style))
    , styleHandOver (
          std::make_shared<juce::ThreadBarierNonAutomatableParameter> (&screen.params, ParamId::vuStyle))
    , styleBinding (screen.params, ParamId::vuStyle, [this] (const juce::var& value) { showStyle (value); })
    , peakHoldBinding (peakHoldToggle,
                       screen.params,
                       ParamId::dbfsShowHoldPeakNeedle,
                       QVTL_ToggleBinding::Written::asBool)
    , rmsBinding (rmsToggle, screen.params, ParamId::dbfsShowRmsNeedle, QVTL_ToggleBinding::Written::asBool)
    , textValuesBinding (textValuesToggle,
                         screen.params,
                         ParamId::dbfsShowTextValues,
                         QVTL_ToggleBinding::Written::asBool)
    , keepMaxBinding (keepMaxToggle,
                      screen.params,
                      ParamId::vuTextValuesKeepMax,
                      QVTL_ToggleBinding::Written::asBool)
{
    title = titleText;
    cornerSize = 10.0f;

    // keep max applies to the text values: it can be switched only while they show
    textValuesBinding.onWritten = [this] (const juce::var& on) { keepMaxToggle.setEnabled ((bool) on); };
    textValuesBinding.onShown = [this] (const juce::var& on)
    {
        keepMaxToggle.setEnabled ((bool) on);
        repaint();
    };

    // Each toggle has the one position "ok" and starts hidden; showStyle shows them for dBFS.
    for (auto* row : { &peakHoldToggle, &rmsToggle, &textValuesToggle, &keepMaxToggle })
    {
        row->setLabels ({ "ok" });
        addChildComponent (*row);
    }

    if (shiftParamId >= 0)
    {
        // The slider steps by 1 between minShift and maxShift and starts at the stored shift,
        // rounded.
        referenceSlider.setRangeWithReturnValue (
            juce::NormalisableRange<double> (minShift, maxShift, 1.0),
            (double) juce::roundToInt ((double) params->getNonAutomatableValue (shiftParamId)));
        // The slider's binding exists only for styles with a shift parameter, and it follows at
        // once.
        shiftBinding.emplace (referenceSlider, screen.params, shiftParamId);
        addAndMakeVisible (referenceSlider);
        shiftBinding->follow();
    }

    styleSwitch.setLabels ({ "PPM", "VU 1", "VU 2", "DBFS" });
    styleSwitch.onChange = [this] { styleChosen(); };
    addAndMakeVisible (styleSwitch);

    backButton.onClick = [this] { close(); };
    addAndMakeVisible (backButton);

    // the style first: its first call sees the toggles as they were built
    for (auto* binding : followedBindings())
        binding->follow();

    setOpaque (false);
}

QVTL_VuScr::VuScreen_SettingsPanel::~VuScreen_SettingsPanel()
{
    // the panel goes while its hand-over delivers the new style: it is let go once that is over
    juce::MessageManager::callAsync ([keep = std::move (styleHandOver)] {});
}

void QVTL_VuScr::VuScreen_SettingsPanel::styleChosen()
{
    const auto chosen = styleSwitch.getSelectedIndex();

    // Choosing the style already stored writes nothing and keeps the bindings following.
    if ((int) params->getNonAutomatableValue (ParamId::vuStyle) == chosen)
        return;

    // the new style rebuilds the screen, and this panel with it: the panel stops listening first
    for (auto* binding : followedBindings())
        binding->stopFollowing();
    if (shiftBinding.has_value())
        shiftBinding->stopFollowing();

    // The write goes through the shared hand-over object, which the destructor keeps alive past
    // the panel.
    styleHandOver->setValue (chosen);
}

void QVTL_VuScr::VuScreen_SettingsPanel::showStyle (const juce::var& value)
{
    // The clamp sends 7 to 3 and -5 to -1.
    const auto style = juce::jlimit (-1, 3, (int) value);
    styleSwitch.showSelection (style);

    const auto dbfs = style == 3;
    peakHoldToggle.setVisible (dbfs);
    rmsToggle.setVisible (dbfs);
    textValuesToggle.setVisible (dbfs);
    // shown whenever the others are; disabled and dimmed while text values are off
    keepMaxToggle.setVisible (dbfs);

    shownStyle = style;
    // A new style changes which rows exist, so the layout and the rows are rebuilt at once.
    resized();
    repaint();
}

void QVTL_VuScr::VuScreen_SettingsPanel::rebuildRows()
{
    // The style row always comes first. The three dBFS toggles are added only without a shift
    // parameter and with style 3 shown; the slider row is added whenever a shift parameter exists.
    rows.clear();
    rows.push_back ({ "VU METER STYLE", &styleSwitch, 2.0f });

    if (shiftParamId < 0 && shownStyle == 3)
    {
        rows.push_back ({ "Peak hold needle", &peakHoldToggle, 4.0f });
        rows.push_back ({ "RMS needle", &rmsToggle, 4.0f });
        rows.push_back ({ "Show text values", &textValuesToggle, 4.0f });
        // the keep-max row's label is drawn in paint: it dims with the text values
    }
    else if (shiftParamId >= 0)
    {
        rows.push_back ({ "REFERENCE LEVEL", &referenceSlider, 4.0f });
    }
}

void QVTL_VuScr::VuScreen_SettingsPanel::resized()
{
    const auto w = getWidth();
    const auto s = 1.0f; // the owner's layout scale

    cornerSize = 5.0f;
    // The outline is built with corner 5, and then the corner is scaled by s, which is also 5 at s
    // 1.
    rebuildOutline();
    cornerSize = 5.0f * s;

    // With s 1 the card starts at (170, 10) and the title bar is (180, 60, w - 360, 40).
    const auto cardX = (float) (int) (160.0f + 10.0f * s);
    const auto cardY = (float) juce::roundToInt (10.0f * s);
    titleBar = { cardX + 10.0f * s,
                 cardY + 50.0f * s,
                 (float) w - 340.0f - 20.0f * s,
                 (float) juce::roundToInt (40.0f * s) };
    labelColumn = (float) juce::roundToInt (10.0f * s + 180.0f);

    const auto bar = titleBar.toNearestInt();
    // The back button sits 20 px left of the title bar, at x 120.
    backButton.setBounds (bar.getX() - 20 - 40, bar.getY(), 40, 40);

    // On a 1000-wide panel the title bar ends at 820, so the switch is at (610, 110, 200, 40).
    styleSwitch.setBounds (bar.getRight() - 10 - 200, bar.getBottom() + 10, 200, 40);
    auto bottom = styleSwitch.getBottom();

    if (shiftParamId < 0 && shownStyle == 3)
    {
        auto y = styleSwitch.getBottom() + 10;
        for (auto* row : { &peakHoldToggle, &rmsToggle, &textValuesToggle, &keepMaxToggle })
        {
            // The toggles are right-aligned with the style switch, 50 x 40 each and 10 apart: y
            // 160, 210, 260, 310, ending at 350.
            row->setBounds (styleSwitch.getRight() - 50, y, 50, 40);
            y = row->getBottom() + 10;
        }
        bottom = keepMaxToggle.getBottom();
    }
    else if (shiftParamId >= 0)
    {
        // The slider starts 100 px right of the switch and is 100 wide at s 1, so its right edge
        // meets the switch's right edge.
        referenceSlider.setBounds (styleSwitch.getX() + 100,
                                   styleSwitch.getBottom() + 10,
                                   juce::roundToInt (100.0f * s),
                                   juce::roundToInt (40.0f * s));
        bottom = referenceSlider.getBottom();
    }

    // The card ends 10 below the last control: a bottom of 350 gives a card 350 high starting at y
    // 10.
    card = { cardX, cardY, (float) w - 340.0f, (float) bottom + 10.0f * s - cardY };
    rebuildRows();
}

void QVTL_VuScr::VuScreen_SettingsPanel::paint (juce::Graphics& g)
{
    QVTL_SettingsPanelFrame::paint (g);

    // The keep-max label exists only for dBFS without a shift parameter, matching the rows built
    // in rebuildRows.
    if (shiftParamId >= 0 || shownStyle != 3)
        return;

    const auto on = textValuesToggle.getSelectedIndex() == 0;
    const auto text = QVTL_GuiColours[QVTL_GuiColourId::text];
    // The label is dimmed to alpha 0x4c whenever the text-values toggle's selected index is not 0.
    g.setColour (on ? text : text.withAlpha ((juce::uint8) 0x4c));
    g.setFont (juce::Font (textHeight));
    // The label takes the label column and the keep-max toggle's row, and is a quarter of the
    // panel wide.
    g.drawText ("Text values - keep max",
                juce::Rectangle<int> (juce::roundToInt (labelColumn),
                                      keepMaxToggle.getY(),
                                      juce::roundToInt ((float) getWidth() / 4.0f),
                                      keepMaxToggle.getHeight()),
                juce::Justification::centredLeft,
                true);
}
