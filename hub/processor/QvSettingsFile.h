#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace juce
{
/** The per-user settings of the hub (editor size, hints, clock colours and formats, node chooser
    layout), shared by every hub instance of the process and kept across runs in one small file
    holding a "Dialrack" ValueTree in JUCE's binary stream format.

    Thread contract: the instance is created under JUCE's singleton lock from any thread;
    everything else runs on the message thread. Several hubs share the one tree; the last write wins.

    The file is always replaced whole through a temporary file, so a failed or interrupted write
    leaves the previous file in place.
*/
class QvSettingsFile
    : public AsyncUpdater
    , public DeletedAtShutdown
{
public:
    QvSettingsFile();
    ~QvSettingsFile() override;

    JUCE_DECLARE_SINGLETON (QvSettingsFile, false)

    static constexpr const char* treeType = "Dialrack";

    /** ~/.config/Quorvane/QV_Dialrack.qvs on Linux (the user application-data folder). */
    static File getDefaultLocation();

    /** The location hubs use: the default, or the override when one is set. */
    static File getLocation();

    /** Points every later attach() at another file; File() restores the default. Lets tests keep
        away from the user's real settings. */
    static void setLocationOverride (const File& file);

    /** What each hub does while it is built: takes the file's path, reads the file when it exists,
        otherwise creates its folder, starts an empty tree and writes it at once. A save that is
        still pending is written first, so a change made by another hub instance is not lost. */
    void attach();

    /** Far above the few hundred bytes the settings take; a larger file is not read at all. */
    static constexpr size_t maxFileBytes = 64 * 1024;

    /** Replaces the tree by the file's tree, read through the checked state reader
        (QvStateStream). A file that cannot be read, is empty or larger than maxFileBytes, is not
        one well-formed tree within the reader's bounds or is a tree of another type leaves a valid
        tree in place (the current one, else an empty one: the defaults) and logs a warning. */
    void loadFromFile();

    /** Writes the tree now. Nothing happens without a path or with an invalid tree. Returns true
        when the file was written. */
    bool saveNow();

    /** Sets one setting and requests a save, only when the value differs from the stored one (an
        equal value of the same type changes nothing). Returns true when it changed. */
    bool setSetting (const Identifier& name, const var& value);

    const ValueTree& getTree() const noexcept { return tree; }
    const String& getFilePath() const noexcept { return filePath; }

    void handleAsyncUpdate() override;

private:
    String filePath;
    ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (QvSettingsFile)
};

} // namespace juce
