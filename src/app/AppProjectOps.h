#pragma once
// Creating and opening a project: the steps the main window and the command line share. The
// caller chooses the directory, asks for confirmation when it wants to, shows the messages and
// prepares its own view afterwards.
#include <string>

namespace vintrel {

class TAppData;

/// Outcome of creating or opening a project.
struct TProjectOpResult {
  /// The message for the user; empty on success.
  std::string Error;
  /// Details to show with the message (the server's reason for "Can't connect to server").
  std::string Info;

  bool Ok() const { return Error.empty(); }
};

/// "Selected dir is already a project root, remove '.code' to start again" when `dir` already
/// has a storage directory; "Directory not accessible." when it is no existing directory;
/// "The file system root cannot be a project root" for "/"; otherwise empty. The window checks this before asking
/// "Create project?".
std::string CheckNewProjectDir(const std::string& dir);

/// Makes `dir` a project root and opens it:
///  1. refuses a directory that does not exist or already is a project root (CheckNewProjectDir);
///  2. sets the project's root to `dir` and clears its database name and options, so the new
///     project gets a database name of its own;
///  3. refuses a directory the user cannot write to: "Selected dir is readonly" (on Linux the
///     read-only attribute is access(W_OK) failing for the effective user: permissions, a
///     read-only mount);
///  4. connects: "Can't connect to server" with the reason in Info;
///  5. creates the storage directory and writes project.xml (which makes the database name;
///     a `vendor` directory of the root is marked as vendor code, "/vendor");
///  6. opens the project (OpenProject).
/// A project.xml that cannot be written is reported with the file helper's text: without it
/// the project would get another database name at every open. Asks nothing.
TProjectOpResult CreateProject(TAppData& appData, const std::string& dir);

/// Whether opening a project makes it the configuration's last project (the one "Reopen last
/// Project" opens): opening in the window, `create` and `snapshot` do; commands that only read
/// a project (query, export, validate, ...) leave it alone.
enum class TRememberProject { Yes, No };

/// Lets go of the open project: the project's settings and tables are emptied (TAppProject::
/// Reset) and the database object names no database and is disconnected, so that nothing of
/// this project reaches the next one. The configuration stays as it is.
void CloseProject(TAppData& appData);

/// Opens the project of `dir`: first lets go of an open one (CloseProject), then sets the project's root, loads what
/// its storage directory holds (errors of that load are not reported), connects ("Can't connect to server" with the
/// reason in Info), then, with TRememberProject::Yes, stores `dir` as the last opened project in the configuration and
/// saves it. Does not check that `dir` is a project root: the caller offers only such directories.
TProjectOpResult OpenProject(TAppData& appData, const std::string& dir,
                             TRememberProject remember = TRememberProject::Yes);

/// Gives the project in `dir` (a project root) a new, empty database of its own: a copied
/// project folder, whose project.xml names the database of the folder it was copied from.
/// Writes the new name into project.xml (the options stay), creates the database and records
/// `dir` as its owner, then opens the project. "<dir> is no project (it has no .code
/// directory)" for a directory that is none; "Can't connect to server" with the reason in Info.
TProjectOpResult NewProjectDataBase(TAppData& appData, const std::string& dir);

/// Lets the project in `dir` take its database over from the folder it belongs to (a project
/// folder that moved): records `dir` as the database's owner, so that runs of `dir` are no
/// longer refused and runs of the other folder are. Refused while a run uses the project or
/// the database.
TProjectOpResult UseProjectDataBaseHere(TAppData& appData, const std::string& dir);

}  // namespace vintrel
