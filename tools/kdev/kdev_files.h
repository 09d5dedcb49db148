// kdev's answer to a path that names no file: the path it tried on the host and the drive map it used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The program named at the head of each answer: "kdev", or "kshow" when kshow links these answers.
extern const char *KdevProgramName;

// Called by each subcommand that opens a game file, before it reads: true when the game path (or the
// alternative, when given) opens as the game would open it; otherwise prints
// "<program>: <path>: not found (tried <host path>; drives <map>)" on the standard error, so that "not a
// scene stream" and the like stay the answers for files that are there but are not the format.
bool KdevFileFound(const char *path, const char *alternative = nullptr);
// The same for a host file or folder named on the command line (kdev inv, the installation folders).
bool KdevHostFound(const char *shown, const std::string &host);

// kdev's answer to a wrong command line, defined beside its list of commands: one line that says what
// was wrong and gives the command's usage. Returns 1, the status to end with.
int KdevUsage();

// Maps <folder>/drives as the programs do; false (with the message printed) when there is none.
bool KdevMapDrives(const char *folder);
// Reads a host file named on the command line (a save, a replay) whole through the platform, at most
// limit bytes: true; otherwise prints "<program> <command>: <file>: <reason>" (a folder or a pipe is
// refused at once, never waited on) and gives false.
bool KdevReadHostFile(const char *command, const char *file, size_t limit, std::vector<uint8_t> &bytes);
