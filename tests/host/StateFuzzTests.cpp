// Damaged hub states through the plug-in interface of every format, as a host restoring a damaged
// session passes them: nothing may crash or hang (run under the asan preset too), a state that can
// hold no complete tree changes nothing, and whatever a state leaves behind saves and loads back to
// itself. The VST3 cases also damage the private-data trailer that JUCE's wrapper appends.

#include "HostedPlugins.h"
#include "StateMutations.h"

#include <thread>

namespace
{
using namespace qvtest;

constexpr int casesPerFormat = 300;

/** One way into the hub's state: reading and writing our own bytes through a format's interface. */
struct StateAccess
{
    virtual ~StateAccess() = default;
    virtual juce::MemoryBlock read() = 0;
    virtual void write (const juce::MemoryBlock& ours) = 0;
};

//==============================================================================
// VST3: JUCE's host keeps the component state as base64 in XML; the component state is our state
// followed by the wrapper's trailer: 8 zero bytes, a private tree, its size as int64, the marker.
class Vst3Access : public StateAccess
{
public:
    explicit Vst3Access (juce::AudioPluginInstance& p) : instance (p) {}

    static constexpr const char* marker = "JUCEPrivateData";

    juce::MemoryBlock read() override
    {
        const auto component = readComponent();
        return juce::MemoryBlock (component.getData(), oursSize (component));
    }

    void write (const juce::MemoryBlock& ours) override
    {
        const auto component = readComponent();
        const auto size = oursSize (component);

        auto replaced = ours;
        replaced.append (static_cast<const char*> (component.getData()) + size, component.getSize() - size);
        writeComponent (replaced);
    }

    juce::MemoryBlock readComponent()
    {
        juce::MemoryBlock hosted;
        instance.getStateInformation (hosted);
        xml = juce::AudioProcessor::getXmlFromBinary (hosted.getData(), (int) hosted.getSize());

        juce::MemoryBlock component;
        if (xml != nullptr)
            if (auto* element = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (element->getAllSubText());
        return component;
    }

    void writeComponent (const juce::MemoryBlock& component)
    {
        if (xml == nullptr)
            readComponent();

        auto* element = xml->getChildByName ("IComponent");
        element->deleteAllTextElements();
        element->addTextElement (component.toBase64Encoding());

        juce::MemoryBlock hosted;
        juce::AudioProcessor::copyXmlToBinary (*xml, hosted);
        instance.setStateInformation (hosted.getData(), (int) hosted.getSize());
    }

    /** Where our state ends and the trailer begins. */
    static size_t oursSize (const juce::MemoryBlock& component)
    {
        const auto markerSize = std::strlen (marker);
        const auto size = component.getSize();
        juce::uint64 privateSize = 0;

        if (size < markerSize + 16)
            return size;

        std::memcpy (&privateSize, static_cast<const char*> (component.getData()) + size - markerSize - 8, 8);
        return size - markerSize - 16 - (size_t) privateSize;
    }

private:
    juce::AudioPluginInstance& instance;
    std::unique_ptr<juce::XmlElement> xml;
};

//==============================================================================
// LV2: JUCE's host keeps the state as a Turtle text in which our state is one base64 literal.
class Lv2Access : public StateAccess
{
public:
    explicit Lv2Access (juce::AudioPluginInstance& p) : instance (p) {}

    juce::MemoryBlock read() override
    {
        const auto [start, end] = findOurs (readText());
        juce::MemoryBlock ours;
        ours.fromBase64Encoding (text.substring (start, end));
        return ours;
    }

    void write (const juce::MemoryBlock& ours) override
    {
        const auto [start, end] = findOurs (readText());
        const auto replaced = text.replaceSection (start, end - start, ours.toBase64Encoding());
        instance.setStateInformation (replaced.toRawUTF8(), (int) replaced.getNumBytesAsUTF8());
    }

private:
    const juce::String& readText()
    {
        juce::MemoryBlock hosted;
        instance.getStateInformation (hosted);
        text = hosted.toString();
        return text;
    }

    /** The quoted literal that decodes to a hub state. */
    static std::pair<int, int> findOurs (const juce::String& turtle)
    {
        for (int open = turtle.indexOfChar ('"'); open >= 0;)
        {
            const auto close = turtle.indexOfChar (open + 1, '"');
            if (close < 0)
                break;

            juce::MemoryBlock decoded;
            if (decoded.fromBase64Encoding (turtle.substring (open + 1, close))
                && decoded.toString().startsWith ("QV_DIALRACK"))
                return { open + 1, close };

            open = turtle.indexOfChar (close + 1, '"');
        }

        ADD_FAILURE() << "no hub state in the LV2 state";
        return { 0, 0 };
    }

    juce::AudioPluginInstance& instance;
    juce::String text;
};

//==============================================================================
class Vst2Access : public StateAccess
{
public:
    explicit Vst2Access (Vst2Plugin& p) : plugin (p) {}

    juce::MemoryBlock read() override
    {
        const auto chunk = plugin.getChunk (false);
        return chunk.empty() ? juce::MemoryBlock() : juce::MemoryBlock (chunk.data(), chunk.size());
    }

    void write (const juce::MemoryBlock& ours) override
    {
        const auto* bytes = static_cast<const char*> (ours.getData());
        plugin.setChunk (std::vector<char> (bytes, bytes + ours.getSize()), false);
    }

private:
    Vst2Plugin& plugin;
};

//==============================================================================
/** The state once the plug-in's own message thread has delivered what a load handed over: a load
    shows its values at once, but the hub's rules between parameters apply on delivery. */
juce::MemoryBlock settledState (StateAccess& access)
{
    auto previous = access.read();
    const auto end = juce::Time::getMillisecondCounter() + 5000;

    for (int sameInARow = 0; sameInARow < 5 && juce::Time::getMillisecondCounter() < end;)
    {
        std::this_thread::yield();
        auto current = access.read();
        sameInARow = current == previous ? sameInARow + 1 : 0;
        previous = std::move (current);
    }

    return previous;
}

void fuzz (StateAccess& access, juce::int64 seed)
{
    const auto valid = access.read();
    ASSERT_TRUE (valid.toString().startsWith ("QV_DIALRACK"));

    juce::Random random (seed);

    for (int i = 0; i < casesPerFormat; ++i)
    {
        const auto mutation = mutateState (valid, random);
        SCOPED_TRACE (testing::Message() << "case " << i << ": " << mutation.what);

        if (mutation.mustBeRefused)
        {
            // from a state that its own deliveries leave unchanged
            access.write (valid);
            const auto before = access.read();
            access.write (mutation.bytes);
            ASSERT_EQ (access.read(), before);
            continue;
        }

        access.write (mutation.bytes);
        const auto after = settledState (access);

        access.write (after);
        ASSERT_EQ (settledState (access), after) << "a loaded state does not save back to itself";
    }
}

TEST (StateFuzz, DamagedHubStatesThroughVst3)
{
    auto hosted = loadJuceHosted (hubPlugin, Format::vst3);
    ASSERT_NE (hosted.instance, nullptr);
    Vst3Access access (*hosted.instance);
    fuzz (access, 3);

    // A trailer whose size claims more than the state holds: the wrapper must not read before it.
    const auto component = access.readComponent();
    const auto markerSize = std::strlen (Vst3Access::marker);
    const auto sizeAt = component.getSize() - markerSize - 8;

    for (const juce::uint64 claimed : { (juce::uint64) component.getSize() - markerSize - 15,
                                        (juce::uint64) component.getSize(),
                                        (juce::uint64) 1 << 40,
                                        ~(juce::uint64) 0 })
    {
        SCOPED_TRACE (claimed);
        auto damaged = component;
        std::memcpy (static_cast<char*> (damaged.getData()) + sizeAt, &claimed, sizeof (claimed));

        access.writeComponent (damaged);
        EXPECT_EQ (access.readComponent(), component);
    }
}

TEST (StateFuzz, DamagedHubStatesThroughLv2)
{
    auto hosted = loadJuceHosted (hubPlugin, Format::lv2);
    ASSERT_NE (hosted.instance, nullptr);
    Lv2Access access (*hosted.instance);
    fuzz (access, 2);
}

TEST (StateFuzz, DamagedHubStatesThroughVst2)
{
    auto plugin = loadVst2 (hubPlugin);
    ASSERT_NE (plugin, nullptr);
    Vst2Access access (*plugin);
    fuzz (access, 1);
}
//==============================================================================
// A state far beyond what the hub ever saves (a damaged or planted session of tens of megabytes):
// refused whole, by its size, in every format.
juce::MemoryBlock farTooLargeState (const juce::MemoryBlock& valid)
{
    auto large = valid;
    large.setSize (64 * 1024 * 1024, true);
    return large;
}

void expectRefusedWhole (StateAccess& access)
{
    const auto before = access.read();
    access.write (farTooLargeState (before));
    EXPECT_EQ (access.read(), before);
}

TEST (StateFuzz, AStateFarOverTheSizeLimitIsRefusedWholeThroughVst3)
{
    auto hosted = loadJuceHosted (hubPlugin, Format::vst3);
    ASSERT_NE (hosted.instance, nullptr);
    Vst3Access access (*hosted.instance);
    expectRefusedWhole (access);
}

TEST (StateFuzz, AStateFarOverTheSizeLimitIsRefusedWholeThroughLv2)
{
    auto hosted = loadJuceHosted (hubPlugin, Format::lv2);
    ASSERT_NE (hosted.instance, nullptr);
    Lv2Access access (*hosted.instance);
    expectRefusedWhole (access);
}

TEST (StateFuzz, AStateFarOverTheSizeLimitIsRefusedWholeThroughVst2)
{
    auto plugin = loadVst2 (hubPlugin);
    ASSERT_NE (plugin, nullptr);
    Vst2Access access (*plugin);
    expectRefusedWhole (access);
}
} // namespace
