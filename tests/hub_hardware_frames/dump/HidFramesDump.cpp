// Prints every frame group over the hub's default table: the frame as constructed and after the
// first pass, as the unit would receive it. Its output is kept as frames_default.golden.

#include "../FramesTestSupport.h"

#include <iostream>

namespace
{
void printBytes (const char* title, const framestest::NamedGroup& named)
{
    std::cout << "  " << title << "\n";
    const int size = named.group->getHidFrameSize();
    for (int offset = 0, row = 0; offset < size; ++row)
    {
        const int length = std::min (named.rowLengths[(size_t) row % named.rowLengths.size()], size - offset);
        char label[16];
        std::snprintf (label, sizeof (label), "%4d  ", offset);
        std::cout << "  " << label << framestest::frameHex (*named.group, offset, length) << "\n";
        offset += length;
    }
}
} // namespace

int main()
{
    std::cout
        << "# Frame groups over the hub's default table (clock defaults at 23:59), in the order the\n"
           "# hardware bridge builds them. Offsets are decimal byte offsets into the frame; the report\n"
           "# carries the identifier in byte 0 and the frame from byte 1.\n";

    auto manager = framestest::makeDefaultTable();
    for (auto& named : framestest::makeAllGroups (*manager))
    {
        auto& group = *named.group;
        std::cout << "\nreport " << group.reportId << "  " << named.name << "  " << group.getHidFrameSize()
                  << " bytes\n";
        printBytes ("constructed", named);
        group.updateHidFrameIfChanged();
        printBytes ("first pass", named);
    }
    return 0;
}
