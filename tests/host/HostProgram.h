#pragma once

#include "QvMessagePump.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qvtest
{
/** A program started with this process's environment, changed by the given variables. One that
    is still running when it goes is asked to stop with SIGTERM (a host then frees its plug-ins
    and the segment) and killed when it does not end within seconds. */
class Program
{
public:
    Program (std::vector<std::string> arguments,
             const std::map<std::string, std::string>& changedEnvironment = {})
    {
        std::vector<std::string> environment;
        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string variable (*entry);
            if (changedEnvironment.count (variable.substr (0, variable.find ('='))) == 0)
                environment.push_back (variable);
        }
        for (const auto& [name, value] : changedEnvironment)
            environment.push_back (name + "=" + value);

        auto argv = pointersTo (arguments);
        auto envp = pointersTo (environment);
        if (posix_spawn (&pid, arguments[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
    }

    Program (const juce::File& file,
             const std::map<std::string, std::string>& changedEnvironment,
             const juce::StringArray& arguments = {})
        : Program (withFile (file, arguments), changedEnvironment)
    {
    }

    ~Program()
    {
        if (! isRunning())
            return;

        const auto running = pid;
        if (stop (SIGTERM, 10000) < 0)
        {
            kill (running, SIGKILL);
            waitpid (running, nullptr, 0);
        }
    }

    int getPid() const noexcept { return pid; }

    /** Sends the signal and waits for the program to end; its exit status, or -1. */
    int stop (int sig, int timeoutMs = 20000)
    {
        if (! isRunning())
            return -1;
        kill (pid, sig);
        return waitForExit (timeoutMs);
    }

    /** Waits for the program to end; its exit status (128 + the signal that ended it), or -1 when
        it did not start or did not end in time. */
    int waitForExit (int timeoutMs)
    {
        int status = 0;
        if (! isRunning() || ! pumpUntil ([&] { return waitpid (pid, &status, WNOHANG) == pid; }, timeoutMs))
            return -1;
        exited = true;
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

private:
    bool isRunning() const noexcept { return pid > 0 && ! exited; }

    static std::vector<std::string> withFile (const juce::File& file, const juce::StringArray& arguments)
    {
        std::vector<std::string> all { file.getFullPathName().toStdString() };
        for (const auto& argument : arguments)
            all.push_back (argument.toStdString());
        return all;
    }

    static std::vector<char*> pointersTo (std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;
        for (auto& s : strings)
            pointers.push_back (s.data());
        pointers.push_back (nullptr);
        return pointers;
    }

    pid_t pid = -1;
    bool exited = false;
};
} // namespace qvtest
