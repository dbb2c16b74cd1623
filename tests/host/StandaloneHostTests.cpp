// The stand-alone hub as a user starts it: its own process and window on the display, read back
// as X shows it, and closed with the window's close request.

#include "HostedPlugins.h"
#include "HubWindowShot.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
using namespace qvtest;

juce::File standaloneHub() { return artefact (hubPlugin, "Standalone/QV Dialrack"); }

/** A program started with this process's environment; killed if it is still running at the end. */
class Program
{
public:
    explicit Program (const juce::File& file)
    {
        const auto path = file.getFullPathName().toStdString();
        char* argv[] = { const_cast<char*> (path.c_str()), nullptr };
        if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid = -1;
    }

    ~Program()
    {
        if (pid > 0 && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    int getPid() const noexcept { return pid; }

    /** Waits for the program to end; its exit status, or -1 when it did not end in time. */
    int waitForExit (int timeoutMs)
    {
        int status = 0;
        const bool ended = pumpUntil ([&] { return waitpid (pid, &status, WNOHANG) == pid; }, timeoutMs);
        if (! ended)
            return -1;
        exited = true;
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

private:
    pid_t pid = -1;
    bool exited = false;
};

TEST (StandaloneHub, ShowsItsWindowAndClosesWhenAsked)
{
    ASSERT_TRUE (standaloneHub().existsAsFile()) << standaloneHub().getFullPathName();

    // started twice: the second start finds what the first one left and opens alike
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        Program app (standaloneHub());
        const auto pid = app.getPid();
        ASSERT_GT (pid, 0);

        unsigned long window = 0;
        ASSERT_TRUE (
            pumpUntil ([&] { return (window = x11::findWindowOf (pid, "QV Dialrack")) != 0; }, 30000))
            << "no window of the stand-alone hub";

        // the editor fills the window's content at its bottom, inside a border as wide as the sides
        const auto bounds = x11::windowBounds (window);
        ASSERT_GE (bounds.getWidth(), 1224);
        ASSERT_GE (bounds.getHeight(), 673);
        const auto border = (bounds.getWidth() - 1224) / 2;
        const auto shot = captureSettledWindow (window,
                                                { border, bounds.getHeight() - border - 673, 1224, 673 },
                                                showsHubFrame);
        keepCapture (shot, "hub_editor_Standalone_" + juce::String (round));
        expectHubWindow (shot);

        ASSERT_TRUE (x11::requestClose (window));
        EXPECT_EQ (app.waitForExit (20000), 0) << "ends by itself after the close request";
    }
}
} // namespace
