/*
 * Builds hub states for load tests from one seeded juce::Random. Each call of next() draws a fresh
 * valid tree with validState, rolls 0 to 99 to pick one kind of damage, applies it to the tree or
 * to a separate settings-file tree, and serialises the result with Drak_HubState::toBinary; the
 * last kind instead mutates the serialised bytes with mutateState. damagedValue holds every bad
 * value the kinds share. Every draw comes from the one generator in a fixed order, so adding or
 * reordering a draw anywhere changes every later case of a seed. Cases that pick parameters need
 * at least one window id that is saved in state.
 */
#pragma once

// Damaged and out-of-range hub states, drawn from a seed: a valid state that names some screens,
// with values of the parameters a window reads replaced by ones of the wrong kind, out of their
// range, not finite, huge or negative; wrong-size blocks, over-long texts, arrays with junk,
// entries duplicated or missing, and whole streams mutated byte by byte. The same seed gives the
// same cases in the same order.

#include "StateMutations.h"

#include "framework/core/QvStateStream.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_HubState.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "shared_names/ScreenType.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace qvtest
{
// One case: the bytes to load, a readable account of the case, the parameters it touched and an
// optional settings file.
struct DamagedState
{
    // Either the serialised tree or, for the byte-mutation kind, the mutated stream.
    juce::MemoryBlock bytes;
    // Starts as "screens" followed by the shown type of each side; each damage step appends ",
    // ..." to it.
    std::string what;
    std::vector<int> damagedIds; // the parameters whose values were damaged
    juce::ValueTree settingsFile; // a damaged per-user settings tree, or invalid when the case has none
};

// Draws damaged hub states one at a time; the ids and the generator are fixed at construction, and
// the only state that changes between cases is the generator and the turn counter.
class DamagedHubStates
{
public:
    /** windowIds: the parameters whose values the window reads; the damage is drawn from them.
        settingsFileIds: those of them the hub keeps in its per-user settings file. */
    DamagedHubStates (juce::int64 seed, std::vector<int> windowIds, std::vector<int> settingsFileIds)
        : random (seed), readIds (std::move (windowIds)), settingsIds (std::move (settingsFileIds))
    {
        // Only saved ids have an entry in the settings tree that validState builds, so only they
        // can be damaged there; the others would find no entry and change nothing.
        for (auto id : readIds)
            if (Drak_ParamsManager::isSavedInState (id))
                savedReadIds.push_back (id);
    }

    // The ids that the tree-based cases damage, for a harness that checks them after a load.
    const std::vector<int>& getSavedWindowIds() const noexcept { return savedReadIds; }

    // The order matters for reproducibility: the valid tree is drawn first, then the kind, then
    // the damage, all from the same generator.
    DamagedState next()
    {
        DamagedState state;
        auto tree = validState (state.what);
        // Kind shares per 100 rolls: single value 45, several values 18, junk type lists 8,
        // duplicates 5, dropped parts 5, stray entries 4, identity and snapshots 5, unchanged 3,
        // settings file 3, byte mutation 4.
        const auto kind = random.nextInt (100);

        // Takes ids in turn rather than at random, so with 3 saved ids the single-value cases
        // damage ids 0, 1, 2, 0, ... and each one is damaged alone within a few cases.
        if (kind < 45)
        {
            // one value at a time, every parameter in turn
            damageEntry (tree, savedReadIds[(size_t) (nextInTurn++ % savedReadIds.size())], state);
        }
        else if (kind < 63)
        {
            // Makes 2 to 13 damages; pickSaved may return an id twice, in which case the later
            // value wins but damagedIds lists the id twice.
            for (int n = 2 + random.nextInt (12); n > 0; --n)
                damageEntry (tree, pickSaved(), state);
        }
        else if (kind < 71)
        {
            // Each side's type list is replaced with probability one half, so either side, both or
            // neither.
            for (auto id : { Drak_ParamId::screenMeterTypes.left, Drak_ParamId::screenMeterTypes.right })
                if (random.nextBool())
                    setEntry (tree, id, junkTypes(), state, "junk types");
        }
        else if (kind < 76)
        {
            duplicateEntries (tree, state);
        }
        else if (kind < 81)
        {
            dropParts (tree, state);
        }
        else if (kind < 85)
        {
            strayEntries (tree, state);
        }
        else if (kind < 90)
        {
            damageIdentityAndSnapshots (tree, state);
        }
        else if (kind < 93)
        {
            // The valid state itself, still serialised below, which checks that a plain load
            // passes.
            state.what += ", unchanged";
        }
        else if (kind < 96)
        {
            // Leaves the tree valid; the damage goes only into state.settingsFile.
            damageSettingsFile (state);
        }
        else
        {
            // Mutates the serialised form rather than the tree and returns at once, so damagedIds
            // stays empty for these cases.
            const auto mutation = mutateState (Drak_HubState::toBinary (tree), random);
            state.bytes = mutation.bytes;
            state.what += ", bytes: " + mutation.what;
            return state;
        }

        state.bytes = Drak_HubState::toBinary (tree);
        return state;
    }

    /** A value for the id that no valid state holds, or one of another kind; what says which. */
    juce::var damagedValue (int id, std::string& what)
    {
        using limits = std::numeric_limits<double>;
        // The range may be empty; case 11 and the default case then fall back to values around the
        // default or to a fixed span.
        const auto range = Drak_ParamsManager::getValueRange (id);
        const auto fallback = Drak_ParamsManager::getDefaultValue (id);

        // Draws 0 to 24; 0 to 23 are named cases and only 24 reaches the in-range default.
        switch (random.nextInt (25))
        {
            // Cases 0 to 10 are fixed extremes: non-finite doubles, huge doubles, the limits of
            // int and int64, -1 and a large double.
            case 0:
                what = "NaN";
                return limits::quiet_NaN();
            case 1:
                what = "+inf";
                return limits::infinity();
            case 2:
                what = "-inf";
                return -limits::infinity();
            case 3:
                what = "1e300";
                return 1.0e300;
            case 4:
                what = "-1e300";
                return -1.0e300;
            case 5:
                what = "INT_MAX";
                return std::numeric_limits<int>::max();
            case 6:
                what = "INT_MIN";
                return std::numeric_limits<int>::min();
            case 7:
                what = "INT64_MAX";
                return std::numeric_limits<juce::int64>::max();
            case 8:
                what = "INT64_MIN";
                return std::numeric_limits<juce::int64>::min();
            case 9:
                what = "-1";
                return -1;
            case 10:
                what = "1e9 as double";
                return 1.0e9;
            case 11:
            {
                // just beyond either end of the range, or a few steps off an unranged default
                const auto low = range ? range->getStart() : (double) fallback - 3.0;
                const auto high = range ? range->getEnd() : (double) fallback + 3.0;
                // For a range of 0 to 10 this gives -1, -2 or -3 below and 11, 12 or 13 above; it
                // is returned either as an int64 or plus 0.5, as -1.5 or 11.5.
                const auto beyond =
                    random.nextBool() ? low - 1.0 - random.nextInt (3) : high + 1.0 + random.nextInt (3);
                what = "beyond the range: " + std::to_string (beyond);
                return random.nextBool() ? juce::var ((juce::int64) beyond) : juce::var (beyond + 0.5);
            }
            case 12:
            {
                // Uniform between about -1e6 and 1e6.
                const auto d = (random.nextDouble() - 0.5) * 2.0e6;
                what = "double " + std::to_string (d);
                return d;
            }
            case 13:
                what = "bool";
                return random.nextBool();
            case 14:
                what = "numeric text";
                // An integer from -20 to 39 written as text.
                return juce::String (random.nextInt ({ -20, 40 }));
            case 15:
                what = "junk text";
                return junkText (1 + random.nextInt (64));
            case 16:
            {
                // about the reader's limit: over it the stream is refused whole
                const auto length = juce::QvStateStream::maxTextBytes - 1 + random.nextInt (3);
                what = "text of " + std::to_string (length) + " bytes";
                return juce::String::repeatedString ("W", length);
            }
            case 17:
                what = "empty text";
                return juce::String();
            case 18:
            {
                // From 0 to 79 bytes, so an empty block is possible.
                juce::MemoryBlock block ((size_t) random.nextInt (80));
                fillRandom (block);
                what = "block of " + std::to_string (block.getSize()) + " bytes";
                return block;
            }
            case 19:
            {
                what = "node entry of random fields";
                return randomNodeEntry();
            }
            case 20:
                what = "junk array";
                return junkTypes();
            case 21:
                what = "empty array";
                return juce::Array<juce::var>();
            case 22:
                what = "no value";
                // A void var, which makes setValue remove the value property altogether rather
                // than store it.
                return {};
            case 23:
            {
                // paths as a preset name may carry them: relative, outside the presets, very deep
                const char* paths[] = { "../../../etc/passwd",
                                        "/",
                                        "/nonexistent/x.preset",
                                        "~/a.preset",
                                        "Default/.." };
                // Values 0 to 4 pick a listed path; 5 builds one with 1500 "d/" segments, over
                // 3000 characters.
                const auto pick = random.nextInt ((int) std::size (paths) + 1);
                what = "path";
                return pick < (int) std::size (paths)
                           ? juce::String (paths[pick])
                           : "/" + juce::String::repeatedString ("d/", 1500) + "p.preset";
            }
            default:
            {
                // Lands anywhere between the ends, almost never on a step; with no range it spans
                // -1000 to 1000.
                const auto low = range ? range->getStart() : -1000.0;
                const auto high = range ? range->getEnd() : 1000.0;
                const auto d = low + random.nextDouble() * (high - low);
                what = "in range, not on a step: " + std::to_string (d);
                return d;
            }
        }
    }

private:
    static constexpr int numTypes = juce::qv::numScreenTypes;

    // Uniform over the saved window ids, so repeats are possible.
    int pickSaved() { return savedReadIds[(size_t) random.nextInt ((int) savedReadIds.size())]; }

    juce::String junkText (int length)
    {
        juce::String text;
        for (int i = 0; i < length; ++i)
        {
            // Mixes ASCII, whitespace, control and non-ASCII characters, including one outside the
            // basic plane and characters with meaning in format strings and escapes.
            const juce::juce_wchar pool[] = { 'A',    ' ',     '\t',   '\n', 0x7f, 0xe9,
                                              0x2028, 0x1f600, 0xfffd, '%',  '\\' };
            text += juce::String::charToString (pool[random.nextInt ((int) std::size (pool))]);
        }
        return text;
    }

    void fillRandom (juce::MemoryBlock& block)
    {
        // Each byte takes any of the 256 values.
        for (size_t i = 0; i < block.getSize(); ++i)
            block[i] = (char) random.nextInt (256);
    }

    juce::var randomNodeEntry()
    {
        juce::NodeEntry entry;
        // Each field is drawn either from a narrow span near plausible values or from the whole
        // int range.
        entry.slotIndex = random.nextInt ({ -1, juce::NodeEntry::numSegmentSlots });
        entry.nodeId = random.nextBool() ? random.nextInt() : random.nextInt (8);
        entry.colour = (juce::uint32) random.nextInt();
        entry.isStereo = random.nextBool() ? random.nextInt() : random.nextInt ({ -2, 6 });
        entry.setLabel (junkText (random.nextInt (40)));
        return entry.toVar();
    }

    /** Elements no valid list holds, among valid ones. */
    juce::var junkTypes()
    {
        juce::Array<juce::var> list;
        // One list in ten has exactly maxArrayElements elements; the others have 0 to 7.
        const auto count =
            random.nextInt (10) == 0 ? juce::QvStateStream::maxArrayElements : random.nextInt (8);

        for (int i = 0; i < count; ++i)
        {
            // Cases 6, 8 and 9 add valid type numbers; case 1 adds integers from -3 to numTypes +
            // 2, straddling both ends; the rest add values of the wrong kind or size.
            switch (random.nextInt (10))
            {
                case 0:
                    list.add (std::numeric_limits<double>::quiet_NaN());
                    break;
                case 1:
                    list.add (random.nextInt ({ -3, numTypes + 3 }));
                    break;
                case 2:
                    list.add (2.5);
                    break;
                case 3:
                    list.add ("4");
                    break;
                case 4:
                    list.add (juce::Array<juce::var> { 3, 9 });
                    break;
                case 5:
                    list.add ((juce::int64) 1 << 40);
                    break;
                case 6:
                    list.add (juce::qv::toInt (juce::qv::ScreenType::singleVu));
                    break;
                case 7:
                    list.add (1.0e300);
                    break;
                default:
                    list.add (random.nextInt (numTypes));
                    break;
            }
        }

        return list;
    }

    /** The valid state every case starts from: both screens name types drawn afresh, with the
        variants and flags that go with them. */
    juce::ValueTree validState (std::string& what)
    {
        // The three identity properties are the only properties of the root, which dropParts
        // relies on to strip them.
        juce::ValueTree root (Drak_HubState::rootType);
        root.setProperty (Drak_HubState::instanceIdProperty, 0, nullptr);
        root.setProperty (Drak_HubState::instanceLabelProperty, "Hub", nullptr);
        root.setProperty (Drak_HubState::instanceColourProperty, (int) 0xff336699, nullptr);

        // The snapshots are appended before the settings, so root children 0 to numSnapshots - 1
        // are the snapshots that damageIdentityAndSnapshots picks by index, each holding one param
        // child.
        for (int n = 0; n < Drak_ParamsManager::numSnapshots; ++n)
        {
            juce::ValueTree param (Drak_HubState::paramType);
            param.setProperty (Drak_HubState::nameProperty, "ENGAGE", nullptr);
            param.setProperty (Drak_HubState::paramIdProperty, 0, nullptr);
            param.setProperty (Drak_HubState::valueProperty, 1.0, nullptr);

            juce::ValueTree snapshot (Drak_HubState::snapshotType);
            snapshot.setProperty (Drak_HubState::snapshotNumberProperty, n, nullptr);
            snapshot.appendChild (param, nullptr);
            root.appendChild (snapshot, nullptr);
        }

        juce::ValueTree settings (Drak_HubState::settingsType);
        // One entry per saved parameter, holding its default; the damage routines find entries by
        // id.
        for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
        {
            if (! Drak_ParamsManager::isSavedInState (id))
                continue;

            juce::ValueTree entry (Drak_HubState::savedParamType);
            entry.setProperty (Drak_HubState::nameProperty, Drak_ParamsManager::getKey (id), nullptr);
            entry.setProperty (Drak_HubState::paramIdProperty, id, nullptr);
            entry.setProperty (Drak_HubState::valueProperty,
                               Drak_ParamsManager::getDefaultValue (id),
                               nullptr);
            settings.appendChild (entry, nullptr);
        }
        root.appendChild (settings, nullptr);

        namespace ParamId = Drak_ParamId;
        what = "screens";

        for (int side = 0; side < 2; ++side)
        {
            juce::Array<juce::var> types;
            // Up to three distinct random types; repeats are dropped, so the list may end up
            // shorter or empty.
            for (int n = random.nextInt (4); n > 0; --n)
                types.addIfNotAlreadyThere (random.nextInt (numTypes));

            // Moved or added to the end, so the last element is always the shown type; draws 5 and
            // 2 with shown 2 give [5, 2].
            const auto shown = random.nextInt (numTypes);
            types.removeFirstMatchingValue (shown);
            types.add (shown);
            what += " " + std::to_string (shown);

            setValue (settings, ParamId::screenMeterTypes.of (side), types);
            setValue (settings, ParamId::correlationVariant.of (side), random.nextInt (3));
            setValue (settings, ParamId::lufsVariant.of (side), random.nextInt (4));
        }

        // Two times in three the value is 4; otherwise 0 to 3.
        setValue (settings, ParamId::vuVariant.left, random.nextInt (3) == 0 ? random.nextInt (4) : 4);
        setValue (settings, ParamId::vuStyle, random.nextInt (3));
        setValue (settings, ParamId::snapshotVisible, random.nextBool());
        setValue (settings,
                  ParamId::singleVuNodeEntry,
                  random.nextBool() ? randomNodeEntry() : juce::NodeEntry::defaultVar());
        return root;
    }

    // Returns the first entry with that id, or an invalid tree when none has it; with duplicates
    // only the first is found.
    static juce::ValueTree entryOf (const juce::ValueTree& settings, int id)
    {
        for (const auto& entry : settings)
            if ((int) entry[Drak_HubState::paramIdProperty] == id)
                return entry;
        return {};
    }

    // Changes nothing when the id has no entry, so ids not saved in state are silently skipped.
    static void setValue (juce::ValueTree& settings, int id, const juce::var& value)
    {
        if (auto entry = entryOf (settings, id); entry.isValid())
        {
            if (value.isVoid())
                entry.removeProperty (Drak_HubState::valueProperty, nullptr);
            else
                entry.setProperty (Drak_HubState::valueProperty, value, nullptr);
        }
    }

    // Records the id and the description even when setValue found no entry for it.
    void setEntry (juce::ValueTree& root,
                   int id,
                   const juce::var& value,
                   DamagedState& state,
                   const std::string& what)
    {
        auto settings = root.getChildWithName (Drak_HubState::settingsType);
        setValue (settings, id, value);
        state.damagedIds.push_back (id);
        state.what += ", " + std::to_string (id) + " = " + what;
    }

    void damageEntry (juce::ValueTree& root, int id, DamagedState& state)
    {
        std::string what;
        const auto value = damagedValue (id, what);
        setEntry (root, id, value, state, what);
    }

    void duplicateEntries (juce::ValueTree& root, DamagedState& state)
    {
        auto settings = root.getChildWithName (Drak_HubState::settingsType);

        for (int n = 1 + random.nextInt (6); n > 0; --n)
        {
            const auto id = pickSaved();
            // The copy keeps the original's key and id but gets a damaged value.
            auto copy = entryOf (settings, id).createCopy();
            std::string what;
            copy.setProperty (Drak_HubState::valueProperty, damagedValue (id, what), nullptr);
            // Inserted at any position, so the copy may come before or after the original entry.
            settings.addChild (copy, random.nextInt (settings.getNumChildren() + 1), nullptr);
            state.damagedIds.push_back (id);
            state.what += ", " + std::to_string (id) + " twice, once " + what;
        }

        if (random.nextBool())
        {
            // The second settings child is appended after the first, so getChildWithName still
            // finds the original.
            root.appendChild (settings.createCopy(), nullptr);
            state.what += ", settings twice";
        }
    }

    void dropParts (juce::ValueTree& root, DamagedState& state)
    {
        auto settings = root.getChildWithName (Drak_HubState::settingsType);

        switch (random.nextInt (4))
        {
            case 0:
                root.removeChild (settings, nullptr);
                state.what += ", no settings";
                break;
            case 1:
                for (int i = root.getNumChildren() - 1; i >= 0; --i)
                    if (root.getChild (i).hasType (Drak_HubState::snapshotType))
                        root.removeChild (i, nullptr);
                state.what += ", no snapshots";
                break;
            case 2:
                // Removes the id, label and colour, the root's only properties.
                root.removeAllProperties (nullptr);
                state.what += ", no identity";
                break;
            default:
                // Removes up to 40 entries at random positions, stopping early once none are left.
                for (int n = 1 + random.nextInt (40); n > 0 && settings.getNumChildren() > 0; --n)
                    settings.removeChild (random.nextInt (settings.getNumChildren()), nullptr);
                state.what += ", entries missing";
                break;
        }
    }

    // Unlike the other kinds these entries are not added to damagedIds.
    void strayEntries (juce::ValueTree& root, DamagedState& state)
    {
        auto settings = root.getChildWithName (Drak_HubState::settingsType);

        for (int n = 1 + random.nextInt (6); n > 0; --n)
        {
            const auto id = pickSaved();
            juce::ValueTree entry (Drak_HubState::savedParamType);
            std::string what;

            switch (random.nextInt (4))
            {
                case 0: // another parameter's key under this id
                    // The id plus one wraps to 0 at the end of the table through the modulo.
                    entry.setProperty (
                        Drak_HubState::nameProperty,
                        Drak_ParamsManager::getKey ((id + 1) % Drak_ParamsManager::numParameters),
                        nullptr);
                    entry.setProperty (Drak_HubState::paramIdProperty, id, nullptr);
                    what = "a key of another id";
                    break;
                case 1:
                    entry.setProperty (Drak_HubState::nameProperty, Drak_ParamsManager::getKey (id), nullptr);
                    entry.setProperty (Drak_HubState::paramIdProperty, (double) id, nullptr);
                    what = "the id as a double";
                    break;
                case 2:
                    entry.setProperty (Drak_HubState::nameProperty, "", nullptr);
                    entry.setProperty (Drak_HubState::paramIdProperty,
                                       random.nextBool() ? -1 : 100000,
                                       nullptr);
                    what = "an id outside the table";
                    break;
                default: // a parameter that no state carries
                {
                    // Drawn from the whole table, without checking whether the id is saved in
                    // state.
                    const auto unsaved = random.nextInt (Drak_ParamsManager::numParameters);
                    entry.setProperty (Drak_HubState::nameProperty,
                                       Drak_ParamsManager::getKey (unsaved),
                                       nullptr);
                    entry.setProperty (Drak_HubState::paramIdProperty, unsaved, nullptr);
                    what = "id " + std::to_string (unsaved);
                    break;
                }
            }

            std::string valueWhat;
            // The value is damaged for the picked id, whatever id or key the entry itself carries.
            entry.setProperty (Drak_HubState::valueProperty, damagedValue (id, valueWhat), nullptr);
            settings.addChild (entry, random.nextInt (settings.getNumChildren() + 1), nullptr);
            state.what += ", stray entry: " + what + " = " + valueWhat;
        }
    }

    void damageIdentityAndSnapshots (juce::ValueTree& root, DamagedState& state)
    {
        std::string what;
        const juce::Identifier identity[] = { Drak_HubState::instanceIdProperty,
                                              Drak_HubState::instanceLabelProperty,
                                              Drak_HubState::instanceColourProperty };
        const auto& property = identity[random.nextInt (3)];
        // These properties belong to no parameter, so -1 is passed as the id.
        root.setProperty (property, damagedValue (-1, what), nullptr);
        state.what += ", " + property.toString().toStdString() + " = " + what;

        // Damages 0 to 3 snapshots, possibly the same one twice; each later damagedValue call
        // overwrites what, and only "snapshot damaged" is recorded.
        for (int n = random.nextInt (4); n > 0; --n)
        {
            auto snapshot = root.getChild (random.nextInt (Drak_ParamsManager::numSnapshots));
            snapshot.setProperty (Drak_HubState::snapshotNumberProperty, damagedValue (-1, what), nullptr);
            // The single param child that validState gives each snapshot.
            auto param = snapshot.getChild (0);
            param.setProperty (Drak_HubState::valueProperty, damagedValue (-1, what), nullptr);
            state.what += ", snapshot damaged";
        }
    }

    /** The settings file is read when a hub is built: the case replaces the file and the harness
        builds the hub anew. */
    void damageSettingsFile (DamagedState& state)
    {
        state.settingsFile = juce::ValueTree ("Dialrack");

        for (auto id : settingsIds)
        {
            std::string what;
            // Half the ids keep their default; damagedValue always sets what, so a non-empty what
            // marks exactly the damaged ones.
            const auto value =
                random.nextBool() ? damagedValue (id, what) : Drak_ParamsManager::getDefaultValue (id);
            state.settingsFile.setProperty (Drak_ParamsManager::getSettingsPropertyName (id), value, nullptr);
            if (! what.empty())
            {
                state.damagedIds.push_back (id);
                state.what += ", file " + std::to_string (id) + " = " + what;
            }
        }
    }

    // The single source of every draw; its seed fixes the sequence of cases.
    juce::Random random;
    std::vector<int> readIds, savedReadIds, settingsIds;
    // The turn counter for single-value cases, advanced only by them.
    size_t nextInTurn = 0;
};
} // namespace qvtest
