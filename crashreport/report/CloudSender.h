#pragma once

// Sends the report archive to the cloud drive: reads the server addresses and the account from
// the sender's XML configuration, logs in, makes sure /<software>/<version> exists and uploads
// the archive into it. Every failure ends the attempt without a word: a crash report never
// bothers the user with the drive's troubles.

#include <string>

namespace crashreport {

// Relative to the program's folder.
extern const char* const kSenderConfigPath;  // "PluginsConfig/TzBugReport/SendYUNPAN.xml"

// The computer name the drive records for the session: "user@host" (a part unknown is empty).
std::string SessionComputerName();

// Sends zipPath; returns whether the upload was attempted after a successful login and folder
// check (for tests; the dialog ignores it). Never throws.
bool SendReportToCloud(const std::string& configPath, const std::string& softName,
                       const std::string& softVersion, const std::string& zipPath);

}  // namespace crashreport
