#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace juce::qv::platform
{
/** A hardware meter unit played in-process, for tests and demos (SimulatedHidBackend plugs it).

    It behaves as the unit does on the wire: 64-byte input reports whose byte 0 is the unit's
    report identifier; a status poll (192) carries its screen types, brightness and system byte
    in bytes 1 to 4 and its connection identifier in bytes 9 to 12 (unsigned, little-endian);
    a message travels as three parts (112, 113, 114), 62 payload bytes each behind two header
    bytes. A 192 output report sets the unit's settings from its bytes 1 to 4, as the real unit
    takes the hub's settings reply. Every output report is recorded.

    Reports are sent only while the unit is open, and those not read when it closes are lost,
    as with a real device. With an automatic poll interval the unit polls by itself while open
    (for demos); otherwise it sends only what a test asks for.

    Thread contract: every member may be called from any thread.
*/
class SimulatedHidUnit
{
public:
    static constexpr int reportSize = 64;
    static constexpr std::uint8_t statusReportId = 192;
    static constexpr std::uint8_t firstMessagePartId = 112;
    static constexpr int numMessageParts = 3;
    static constexpr int messagePartPayloadBytes = reportSize - 2;
    static constexpr int messagePayloadBytes = numMessageParts * messagePartPayloadBytes;
    static constexpr std::uint16_t defaultVendorId = 0x04d8;
    static constexpr std::uint16_t defaultProductId = 0xf0a0;

    using Report = std::vector<std::uint8_t>;

    /** Bytes 1 to 4 of a status poll. */
    struct Settings
    {
        std::uint8_t leftScreenType = 0;
        std::uint8_t rightScreenType = 0;
        std::uint8_t brightness = 64;
        std::uint8_t systemByte = 0;

        bool operator== (const Settings& other) const noexcept;
    };

    explicit SimulatedHidUnit (std::uint32_t connectionId,
                               std::uint16_t vendorId = defaultVendorId,
                               std::uint16_t productId = defaultProductId);

    std::uint32_t getConnectionId() const noexcept { return connectionId; }
    std::uint16_t getVendorId() const noexcept { return vendorId; }
    std::uint16_t getProductId() const noexcept { return productId; }

    /** The status poll this unit sends with the given settings. */
    static Report makeStatusPoll (std::uint32_t connectionId, const Settings& settings);

    //==============================================================================
    // What the unit sends. Each returns false (and sends nothing) while the unit is not open.

    bool sendStatusPoll();

    /** The three parts of one message; the payload is cut or padded with zeros to 186 bytes. */
    bool sendMessage (const std::vector<std::uint8_t>& payload);

    /** Any report as it is, of any length. */
    bool sendReport (Report report);

    //==============================================================================
    // What the unit received and how it stands.

    std::vector<Report> getOutputReports() const;
    std::size_t getNumOutputReports() const;
    void clearOutputReports();
    Settings getSettings() const;
    bool isOpen() const;
    int getOpenCount() const;
    int getOpenAttempts() const;
    /** Reports sent and not yet read by the host. */
    std::size_t getNumPendingReports() const;

    //==============================================================================
    // How the unit behaves.

    void setSettings (const Settings& newSettings);

    /** The report sizes the unit declares (64 and 64 by default; -1 declares none). */
    void setReportSizes (int maxInputReportSize, int maxOutputReportSize);

    /** The next `count` attempts to open the unit fail, as when the system refuses access. */
    void refuseOpens (int count);

    /** Polls by itself every `intervalMs` while open; 0 (the default) turns that off. */
    void setAutoPollIntervalMs (int intervalMs);

    /** Lists the unit twice when enumerated, as a device with two top-level usages is. */
    void setListedTwice (bool twice);

private:
    // The device side, used by SimulatedHidBackend and its connections. An open returns a
    // session number (0: refused); reads, writes and the close of an older session fail or do
    // nothing, so a connection left over from before an unplug never touches a newer one.
    friend class SimulatedHidBackend;
    friend class SimulatedHidConnection;

    void plug (std::string newPath);
    void unplug();
    std::string getPath() const;
    int getListings() const;
    int tryOpen();
    void close (int session);
    void getReportSizes (int& input, int& output) const;
    int read (int session, std::uint8_t* buffer, int capacity, int timeoutMs);
    bool write (int session, const std::uint8_t* data, int length);

    bool queueLocked (Report report);
    Report statusPollLocked() const;
    bool isOpenLocked (int session) const noexcept { return plugged && open && session == currentSession; }

    const std::uint32_t connectionId;
    const std::uint16_t vendorId;
    const std::uint16_t productId;

    mutable std::mutex lock;
    std::condition_variable inputArrived;
    std::deque<Report> pending;
    std::vector<Report> received;
    Settings settings;
    std::string path;
    bool plugged = false;
    bool open = false;
    bool listedTwice = false;
    int openCount = 0;
    int currentSession = 0;
    int openAttempts = 0;
    int opensToRefuse = 0;
    int declaredInputSize = reportSize;
    int declaredOutputSize = reportSize;
    int autoPollIntervalMs = 0;
    std::int64_t lastAutoPollMs = 0;
};
} // namespace juce::qv::platform
