#pragma once
// Server errors that say more than their text does. A full disk reaches the program as "The
// table 'function_call' is full" or as an error number 28 inside another message; the user
// needs to hear that the disk of the server's data folder is full, and which folder that is.
#include <string>
#include <string_view>

namespace vintrel {

/// Where the server keeps its data, for messages about it.
struct TServerDataPlace {
  std::string DataDir;         ///< the server's @@datadir; empty when not known
  bool PrivateServer = false;  ///< the program's own server (its data beside config.ini)
  std::string Host;            ///< the configured server's host, empty for the private one
};

/// True when the error `errorNo` with the server's `text` means that a disk ran full: the
/// server's "table is full" (1114) and "disk full" (1021) errors, the file-system errors of
/// the server's own files (3 and 20 of the server's system layer) and every message that
/// carries the system's error 28 (ENOSPC: "errno: 28", "Errcode: 28", "error 28").
bool IsDiskFullError(unsigned errorNo, std::string_view text);

/// The message for a server error: for a full disk, which disk is full and what to do, with the
/// server's text kept at the end; any other error's text as it is.
std::string ServerErrorMessage(unsigned errorNo, const std::string& text, const TServerDataPlace& place);

}  // namespace vintrel
