// Another process of the user removes, replaces, shrinks or overwrites the segment under the hub's
// name: the registry's next tick finds it lost and makes a sound one (or takes one another hub made
// meanwhile), and once the node has followed, the binding it had finds the node there again.

#include "NodeRegistryTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace regtest;

namespace
{
using SegmentRecovery = RegistryFixture;
using Check = juce::QvSharedMemoryReader::SegmentCheck;

ino_t inodeOf (const char* name)
{
    struct stat info
    {
    };
    const auto fd = shm_open (name, O_RDONLY, 0);
    if (fd < 0)
        return 0;
    fstat (fd, &info);
    close (fd);
    return info.st_ino;
}

enum class Damage
{
    removed,
    replacedByGarbage,
    shrunk,
    headerOverwritten,
    markedClosed,
    replacedByAnotherHub
};

TEST_F (SegmentRecovery, ALostSegmentIsReplacedAtTheNextTickAndItsBindingFoundAgain)
{
    const std::pair<Damage, const char*> cases[] = {
        { Damage::removed, "removed" },
        { Damage::replacedByGarbage, "replaced by garbage" },
        { Damage::shrunk, "shrunk" },
        { Damage::headerOverwritten, "header overwritten" },
        { Damage::markedClosed, "marked closed" },
        { Damage::replacedByAnotherHub, "replaced by another hub's segment" },
    };

    const auto meterSlot = ParamId::kMeterSlot.left;

    for (const auto& [damage, what] : cases)
    {
        SCOPED_TRACE (what);
        build();
        nodeAt (3, 0x333);
        bindSlot (meterSlot, 0x333);
        ASSERT_EQ (registry->getReader().findBoundSlot (0x333), 3);
        ASSERT_EQ (registry->getReader().checkSegment(), Check::sound);
        const auto listedBefore = listed (meterSlot);
        const auto oldInode = inodeOf (segment.c_str());

        auto* old = &*raw();
        ASSERT_NE (old, nullptr);
        switch (damage)
        {
            case Damage::removed:
                shm_unlink (segment.c_str());
                break;

            case Damage::replacedByGarbage:
            {
                shm_unlink (segment.c_str());
                shmtest::RawMapping garbage (segment.c_str(), true);
                std::memset (&*garbage, 0x5a, ShmFormat::headerSize);
                break;
            }

            case Damage::shrunk:
            {
                mapping.reset(); // the test's own view would fault too
                const auto fd = shm_open (segment.c_str(), O_RDWR, 0);
                ASSERT_EQ (ftruncate (fd, 64), 0);
                close (fd);
                break;
            }

            case Damage::headerOverwritten:
                std::memset (old->header.magic, 0x5a, sizeof (old->header.magic));
                break;

            case Damage::markedClosed:
                shmStore (old->header.closed, 1u);
                break;

            case Damage::replacedByAnotherHub:
            {
                shm_unlink (segment.c_str());
                shmtest::RawMapping other (segment.c_str(), true);
                shmtest::makeReady (*other, seconds.now.load());
                break;
            }
        }

        const auto underNameBefore = inodeOf (segment.c_str());
        EXPECT_EQ (registry->getReader().checkSegment(), Check::lost);

        registry->timerCallback();
        EXPECT_EQ (registry->getReader().checkSegment(), Check::sound);
        EXPECT_NE (inodeOf (segment.c_str()), oldInode);
        if (damage == Damage::replacedByAnotherHub)
        {
            EXPECT_EQ (inodeOf (segment.c_str()), underNameBefore) << "another hub's sound segment is taken";
        }

        // the node follows the name into the new segment, in another slot
        remap();
        nodeAt (9, 0x333);
        registry->timerCallback();
        EXPECT_EQ (registry->getReader().findBoundSlot (0x333), 9);
        EXPECT_EQ (nodeIdOf (meterSlot), 0x333);
        EXPECT_EQ (listed (meterSlot), listedBefore);

        params.set (meterSlot, juce::NodeEntry().toVar());
        registry.reset();
        mapping.reset();
        shm_unlink (segment.c_str());
    }
}
// Damage that goes on: the segment is lost again while the binding's recall still waits for its
// node; the binding is kept aside again and found once the node is back.
TEST_F (SegmentRecovery, ABindingStillBeingRecalledSurvivesTheNextLoss)
{
    const auto meterSlot = ParamId::kMeterSlot.left;
    build();
    nodeAt (3, 0x333);
    bindSlot (meterSlot, 0x333);
    ASSERT_EQ (registry->getReader().findBoundSlot (0x333), 3);

    mapping.reset();
    shm_unlink (segment.c_str());
    registry->timerCallback(); // lost: a new segment, the binding kept aside
    registry->timerCallback(); // sound: the recall starts, the node is not there yet
    EXPECT_EQ (nodeIdOf (meterSlot), 0);

    shm_unlink (segment.c_str());
    registry->timerCallback(); // lost again while the recall waits
    registry->timerCallback();

    nodeAt (5, 0x333);
    registry->timerCallback();
    for (int second = 0; second < 2 && nodeIdOf (meterSlot) != 0x333; ++second)
        Access::tickRecall (*registry, meterSlot);
    qvtest::pumpPending();

    EXPECT_EQ (nodeIdOf (meterSlot), 0x333);
    EXPECT_EQ (registry->getReader().findBoundSlot (0x333), 5);
}
} // namespace
