// Starting programs (directly, with an argument list, never through a shell) and ending
// the user's processes by executable file name.
#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts program detached: own session, no terminal, standard streams on /dev/null.
// True when the program was started.
bool StartProcess(const std::string& program, const std::vector<std::string>& args);
// Runs program with args (standard streams on /dev/null) and waits at most timeoutMs for
// it; its exit code, or -1 when it could not start, was killed, or ran too long (it is
// then killed).
int RunProcess(const std::string& program, const std::vector<std::string>& args, int timeoutMs);
// Splits a parameter text into arguments: blanks separate, double quotes group.
std::vector<std::string> SplitParameterText(const std::string& text);
// Sends SIGTERM to every process of this user, other than this one, whose executable file
// name (of /proc/PID/exe, without " (deleted)") equals exeName without case. Does not wait.
// Returns how many were signalled.
int KillProcessesByName(const std::string& exeName);
// The file program names: itself when it holds '/', else the first executable on PATH;
// empty when there is none.
std::string FindProgram(const std::string& program);

}  // namespace platform
