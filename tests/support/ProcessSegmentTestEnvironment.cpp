// Every hub built in this test binary opens a segment of its own (see QvProcessSegment.h).

#include "QvProcessSegment.h"

namespace
{
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment (new qvtest::ProcessSegmentEnvironment());
} // namespace
