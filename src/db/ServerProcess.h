#pragma once
// Process plumbing for the private database server: finding programs, running them with an
// argument vector (never through a shell), starting a detached daemon and checking whether a
// process still lives. Linux only (reads /proc).
#include <functional>
#include <string>
#include <vector>

namespace vintrel {

/// The directories searched for server programs: the entries of $PATH, then /usr/sbin,
/// /usr/local/sbin and /usr/libexec (each once, in that order).
std::vector<std::string> DefaultProgramSearchPath();

/// Full path of the first executable regular file named `name` in `dirs`; empty when none.
std::string FindExecutable(const std::string& name, const std::vector<std::string>& dirs);

/// Runs `argv` (argv[0] is the program's full path) and waits for it. Standard input is
/// /dev/null; standard output and error are appended to `logFile` (created 0600), and the
/// child's working directory is `workDir`. Returns the exit code, or -1 with `error` set when
/// the program could not be run or ended by a signal. `environment` ("NAME=value" each) adds
/// to or replaces variables of the program's environment: a value that a program written in
/// shell would split at its blanks (a path with a space) travels safely there.
int RunProgram(const std::vector<std::string>& argv, const std::string& workDir, const std::string& logFile,
               std::string& error, const std::vector<std::string>& environment = {});

/// Starts `argv` in a session of its own, not as our child (so it outlives us and never stays
/// behind as our zombie), with the same redirections as RunProgram and umask 077.
/// Returns its pid, or -1 with `error` set when it could not be started.
long SpawnDetached(const std::vector<std::string>& argv, const std::string& workDir, const std::string& logFile,
                   std::string& error);

/// True when process `pid` exists and has not ended (a zombie counts as ended).
bool ProcessAlive(long pid);

/// The argument vector of process `pid` from /proc; empty when unknown or ended.
std::vector<std::string> ProcessArguments(long pid);

/// Pids of all processes whose argument vector `match` accepts.
std::vector<long> FindProcesses(const std::function<bool(const std::vector<std::string>&)>& match);

}  // namespace vintrel
