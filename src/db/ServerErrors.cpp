#include "db/ServerErrors.h"

#include <cctype>

namespace vintrel {

namespace {

// The server's error numbers (mysqld_error.h) and those of its system layer (mysys_err.h).
constexpr unsigned kErDiskFull = 1021;        // "Disk full (%s); waiting for someone to free some space..."
constexpr unsigned kErRecordFileFull = 1114;  // "The table '%s' is full"
constexpr unsigned kEeDiskFull = 20;          // "Disk is full writing '%s' (Errcode: %M)..."

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

/// Whether `text` (lower case) carries the system's error 28 after one of the words that
/// introduce an error number: "errno: 28", "errcode: 28", "error 28", "errno 28".
bool HasErrno28(const std::string& text) {
  for (std::size_t at = text.find("28"); at != std::string::npos; at = text.find("28", at + 1)) {
    if (at + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 2]))) continue;
    std::size_t end = at;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == ':' || text[end - 1] == '=')) --end;
    if (end == at) continue;  // the number is part of a word or a longer number
    for (const std::string_view word : {"errno", "errcode", "error"})
      if (end >= word.size() && text.compare(end - word.size(), word.size(), word) == 0) return true;
  }
  return false;
}

}  // namespace

bool IsDiskFullError(unsigned errorNo, std::string_view text) {
  if (errorNo == kErDiskFull || errorNo == kErRecordFileFull || errorNo == kEeDiskFull) return true;
  const std::string lower = Lower(text);
  return lower.find("no space left on device") != std::string::npos || HasErrno28(lower);
}

std::string ServerErrorMessage(unsigned errorNo, const std::string& text, const TServerDataPlace& place) {
  if (!IsDiskFullError(errorNo, text)) return text;
  std::string disk;
  if (place.PrivateServer)
    disk = "The disk of the private database server's data folder" + (place.DataDir.empty() ? "" : " " + place.DataDir);
  else
    disk = "The disk of the database server's data folder" +
           (place.DataDir.empty() && place.Host.empty()
                ? std::string()
                : " (" + place.DataDir + (place.DataDir.empty() || place.Host.empty() ? "" : " ") +
                      (place.Host.empty() ? "" : "on " + place.Host) + ")");
  return disk + " is full: free some space there and try again (the server said: " + text + ")";
}

}  // namespace vintrel
