/*
 * Tests HidReportDescriptor::parse on descriptors built byte by byte from a pointer and a length.
 * The tests check the valid flag, whether reports are numbered, and the largest input and output
 * report sizes in bytes. inCollection wraps a report body in a fixed application-collection prefix
 * and a closing byte, and concat joins the pieces.
 */
#include "platform/HidReportDescriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using juce::qv::platform::HidReportDescriptor;
using Bytes = std::vector<std::uint8_t>;

Bytes concat (std::initializer_list<Bytes> parts)
{
    // Parts are joined in the order given, with nothing between them.
    Bytes all;
    for (const auto& p : parts)
        for (const auto b : p)
            all.push_back (b);
    return all;
}

// Vendor page, application collection, 8-bit fields; `body` goes between the collection's ends.
Bytes inCollection (const Bytes& body)
{
    // The prefix sets up the fields that the body's reports use; the single trailing byte closes
    // the collection.
    return concat ({ { 0x06, 0x00, 0xff, 0x09, 0x01, 0xa1, 0x01, 0x15, 0x00, 0x26, 0xff, 0x00, 0x75, 0x08 },
                     body,
                     { 0xc0 } });
}

// input64 and output64 differ only in their last item, which is what makes one an input report and
// the other an output report.
const Bytes input64 { 0x95, 0x40, 0x09, 0x01, 0x81, 0x02 };
const Bytes output64 { 0x95, 0x40, 0x09, 0x01, 0x91, 0x02 };

TEST (HidReportDescriptor, ReadsTheLargestInputAndOutputReport)
{
    struct Case
    {
        const char* name;
        Bytes descriptor;
        bool numbered;
        int input;
        int output;
    };

    // A size of 0 means the descriptor has no report of that direction. A numbered report's size
    // includes its identifier byte, so 64 is one byte more than its fields and 33 is the larger
    // report plus its identifier.
    const Case cases[] = {
        { "unnumbered 64-byte reports", inCollection (concat ({ input64, output64 })), false, 64, 64 },
        { "numbered reports count their identifier byte",
          inCollection (concat ({ { 0x85, 0x01, 0x95, 0x3f, 0x81, 0x02, 0x95, 0x3f, 0x91, 0x02 } })),
          true,
          64,
          64 },
        { "the largest of several numbered reports",
          inCollection (
              concat ({ { 0x85, 0x01, 0x95, 0x08, 0x81, 0x02 }, { 0x85, 0x02, 0x95, 0x20, 0x81, 0x02 } })),
          true,
          33,
          0 },
        { "fields of one report add up, bits rounded up to bytes",
          inCollection ({ 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02 }),
          false,
          3,
          0 },
        { "pop restores the pushed field size",
          inCollection ({ 0xa4, 0x75, 0x10, 0xb4, 0x95, 0x04, 0x81, 0x02 }),
          false,
          4,
          0 },
        { "a long item is skipped whole",
          inCollection (concat ({ { 0xfe, 0x02, 0x10, 0x81, 0x02 }, input64 })),
          false,
          64,
          0 },
    };

    for (const auto& c : cases)
    {
        // Each case is built in full and parsed from its data pointer and size, the same way the
        // refusal cases below are.
        const auto parsed = HidReportDescriptor::parse (c.descriptor.data(), c.descriptor.size());
        EXPECT_TRUE (parsed.valid) << c.name;
        EXPECT_EQ (parsed.numberedReports, c.numbered) << c.name;
        EXPECT_EQ (parsed.maxInputReportSize, c.input) << c.name;
        EXPECT_EQ (parsed.maxOutputReportSize, c.output) << c.name;
    }
}

TEST (HidReportDescriptor, RefusesWhatIsMalformedOrImplausible)
{
    Bytes deepPush;
    // 17 nested pushes go deeper than the parser's stack.
    for (int i = 0; i < 17; ++i)
        deepPush.push_back (0xa4);

    // Each of these must give valid == false: bytes cut off inside an item, an unbalanced push or
    // pop, identifiers outside 1..255, and sizes too large, either alone or added together.
    const std::pair<const char*, Bytes> cases[] = {
        { "empty", {} },
        { "no report at all", inCollection ({}) },
        { "item data cut off", { 0x95, 0x40, 0x09, 0x01, 0x81 } },
        { "four-byte item cut off", { 0x97, 0x40, 0x00 } },
        { "long item cut off", { 0xfe, 0x05, 0x10, 0x00 } },
        { "pop without push", inCollection (concat ({ { 0xb4 }, input64 })) },
        { "push deeper than the stack", inCollection (concat ({ deepPush, input64 })) },
        { "report identifier 0", inCollection (concat ({ { 0x85, 0x00 }, input64 })) },
        { "report identifier above 255", inCollection (concat ({ { 0x86, 0x00, 0x01 }, input64 })) },
        { "a report of gigabytes",
          inCollection ({ 0x77, 0xff, 0xff, 0xff, 0xff, 0x97, 0xff, 0xff, 0xff, 0xff, 0x81, 0x02 }) },
        { "sizes that add up past the limit",
          inCollection ({ 0x75, 0x08, 0x96, 0x00, 0x10, 0x81, 0x02, 0x95, 0x01, 0x81, 0x02 }) },
    };

    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE (HidReportDescriptor::parse (bytes.data(), bytes.size()).valid) << name;

    // A null pointer with a nonzero length is refused, not read.
    EXPECT_FALSE (HidReportDescriptor::parse (nullptr, 10).valid);
}
} // namespace
