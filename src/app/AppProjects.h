#pragma once
// The open project: its root directory, the name of its MySQL database and its options, kept in
// the storage directory ".code" inside the root (project.xml).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "rules/IgnoreList.h"
#include "rules/ValidationDataSets.h"
#include "structure/DataSetNodeDef.h"
#include "util/tavik_functions.h"

namespace vintrel {

class TAppProject {
 public:
  /// The project root directory as the user chose it.
  std::string FDir;
  /// Name of the project's MySQL database: "vnt-" + 10 hex digits + "-" + up to 20 characters
  /// of the project name.
  std::string FDataBaseName;
  /// Fired after every `LoadProject`.
  std::function<void()> FOnChangedEvent;

  /// Vendor directories, one per line (CR LF), each "/" + the directory relative to the root.
  std::string VendorDirs;
  /// True exactly when `VendorDirs` is not empty.
  bool UseVendorSubdir = false;
  /// PHP mixed with HTML is analysed as PHP runs it, the inline HTML passed over (project.xml:
  /// `<analyse_mixed_html>1</analyse_mixed_html>`); off by default, such files are refused.
  bool AnalyseMixedHtml = false;
  /// Extra PHP file extensions, one per line, as typed.
  std::string PhpExtensions;
  /// Document file extensions, one per line, as typed.
  std::string DocExtensions;

  /// Back to no project: root, database name and options empty, the rule, structure and
  /// ignore tables emptied. Fires nothing.
  void Reset();

  /// The last part of `FDir` ("\" counts as "/"); empty when `FDir` ends with a separator.
  std::string GetName() const;
  /// `FDir` + "/.code".
  std::string GetStorageDir() const;
  /// True when `dir` + "/.code" is an existing directory: exactly then `dir` is a project root.
  static bool IsProjectDir(const std::string& dir);
  /// Path of project.xml in the storage directory.
  std::string GetProjectFileName() const;

  /// The text of project.xml for the current values (CR LF after every line).
  std::string GetProjectXml() const;
  /// Writes project.xml, first making a database name when there is none and creating the
  /// storage directory when it is missing. Returns the file helper's error text, empty on success.
  std::string SaveProject();
  /// Reads project.xml into the options and the database name; a file without a database name
  /// is saved again with a new one. Without project.xml options and database name become empty.
  /// Fires `FOnChangedEvent` in every case. Always returns empty text.
  std::string LoadProject();
  /// The project's rule values: one row per rule of the catalogue (except the structure set)
  /// once coderules.xml was loaded; empty before.
  std::unique_ptr<TDataSetValidationRule> FDataSetValidationRule = std::make_unique<TDataSetValidationRule>();
  /// storage directory + "/coderules.xml".
  std::string GetValidationConfigFileName() const;
  /// Writes the rule table to coderules.xml; `errorMsg` is the file writer's text, empty on success.
  void SaveValidationConfig(std::string& errorMsg);
  /// Reads coderules.xml into the rule table when the file exists (defaults for every rule it
  /// does not name); without the file the table keeps what it had. A value that is not a
  /// whole number ends the load with the conversion message in `errorMsg`.
  void LoadValidationConfig(std::string& errorMsg);

  /// The node definitions and name parameters of structure.xml.
  std::unique_ptr<TDataSetNodeDef> FDataSetNodeDef = std::make_unique<TDataSetNodeDef>();
  std::unique_ptr<TDataSetNodeParam> FDataSetNodeParam = std::make_unique<TDataSetNodeParam>();
  /// The ignore list of ignore.xml.
  std::unique_ptr<TDataSetIgnore> FDataSetIgnore = std::make_unique<TDataSetIgnore>();
  /// storage directory + "/structure.xml": written from / read into the two structure tables.
  /// A file that does not parse is reported (naming the file) and left as it is.
  std::string SaveStructure();
  std::string LoadStructure();
  /// storage directory + "/ignore.xml".
  void SaveIgnore(std::string& errorMsg);
  void LoadIgnore(std::string& errorMsg);

  /// Loads everything the storage directory holds for the project (project.xml, structure.xml,
  /// coderules.xml, ignore.xml); stops at the first error text and returns it.
  std::string Load();

  /// `FDataBaseName`, first replaced by a new name (in memory) when it is not a name this
  /// program makes: "vnt-" followed only by a-z, 0-9, "_" and "-", at most 64 characters.
  std::string GetDataBaseName();
  /// "vnt-" + `CreateId()` + "-" + the first 20 characters of the project name lower-cased and
  /// filtered to a-z, 0-9, "_" and "-".
  std::string CreateDataBaseName() const;
  /// 10 random lower-case hex digits: the start of the MD5 of a new GUID's text.
  static std::string CreateId();
  /// A new random GUID in its usual text form: "{" 8-4-4-4-12 upper-case hex digits "}".
  static std::string CreateGuidText();

  /// Option value as written into project.xml: "<" -> "&lt;", ">" -> "&gt;".
  static std::string SetContentValue(std::string_view value);
  /// The reverse: "&lt;" -> "<", "&gt;" -> ">".
  static std::string GetContentValue(std::string_view value);

  /// "1" for true, "0" for false.
  static std::string BooleanToString(bool value);
  /// True for "1" and for "true" in any letter case; false for everything else.
  static bool StringToBoolean(std::string_view value);

  /// The file kinds a snapshot takes, without the dot.
  static TStringArray GetAllFileExtensions();
  static TStringArray GetPHPFileExtensions();
  static TStringArray GetDocFileExtensions();
};

}  // namespace vintrel
