#pragma once
// Where the program keeps its per-user files, following the XDG base directory convention.
#include <string>

namespace vintrel {

/// The effective user's entry of the password database: login name and home directory (each
/// empty when the database does not know them).
struct TUserAccount {
  std::string LoginName;
  std::string HomeDir;
};
TUserAccount CurrentUserAccount();

/// The user's configuration base directory: $XDG_CONFIG_HOME when it is set to an absolute
/// path, else the home directory + "/.config". The home directory is $HOME when set and not
/// empty, else the one in the password database. Empty when no home directory can be found.
std::string ConfigHomeDir();

/// The user's state base directory (files that outlive a session but are no settings, such as
/// the column layouts of the grids): $XDG_STATE_HOME when it is set to an absolute path, else
/// the home directory + "/.local/state". Empty when no home directory can be found.
std::string StateHomeDir();

/// The default place of the application configuration file:
/// ConfigHomeDir() + "/vintrel/config.ini". Empty when ConfigHomeDir() is empty.
std::string DefaultConfigFileName();

}  // namespace vintrel
