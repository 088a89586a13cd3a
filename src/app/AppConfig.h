#pragma once
// The application configuration file config.ini: the MySQL connection (host, port, user name,
// scrambled password), the root directory of the last opened project and the size limit of
// the analysis.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "util/TavikEncryption.h"

namespace vintrel {

class TAppIniFile;

/// Connection settings of the configuration.
class TAppConfigDatabase {
 public:
  std::string DbType = "MySQL";  ///< database kind; stored and read back only
  std::string Host;
  int32_t Port = 3306;
  std::string UserName;
  std::string Password;  ///< plain text in memory only; scrambled in the file
};

/// Reads and writes config.ini. The file is `DefaultConfigFileName()` (under the user's XDG
/// configuration directory) unless another one is given. Layout:
///   [database] type, host, port, username, password (scrambled; empty for an empty password)
///   [project]  dir, recent1 .. recent8 (the recently opened projects, newest first)
///   [analysis] max_file_chars (default 150000; a value outside 1..100000000 is not taken)
/// Other sections, keys and comments of the file are kept when it is written.
class TAppConfig {
 public:
  /// Defaults, nothing read; the file is the default place.
  TAppConfig();
  /// Defaults, nothing read; `configFileName` is the file (empty: the default place).
  explicit TAppConfig(std::string configFileName);

  TAppConfigDatabase FDatabase;
  std::string FLastOpenedProjectDir;
  /// The projects opened lately, newest first, without repeats (the last opened one first).
  std::vector<std::string> RecentProjectDirs;
  static constexpr std::size_t MaxRecentProjects = 8;
  /// Makes `dir` the last opened project and puts it first among the recent ones (an older
  /// entry of it goes; the oldest beyond MaxRecentProjects drop off). Nothing is saved.
  void RememberProject(const std::string& dir);
  /// Takes `dir` off the recent projects (the last opened project stays). Nothing is saved.
  void ForgetRecentProject(const std::string& dir);
  /// [analysis] max_file_chars: PHP files with more characters are not analysed.
  int32_t MaxFileChars = DefaultMaxFileChars;
  static constexpr int32_t DefaultMaxFileChars = 150000;
  /// The largest value of max_file_chars taken (its text is stored with the file's rows).
  static constexpr int32_t MaxMaxFileChars = 100000000;
  /// Fired after every `Load` and every `Save`.
  std::function<void()> FOnChangedEvent;

  /// The path of config.ini; empty when there is no home directory to put it in.
  std::string GetConfigFileName() const { return FConfigFileName; }
  /// Chooses another file (empty: the default place).
  void SetConfigFileName(const std::string& configFileName);
  /// Directory of the program's private MariaDB server that belongs to this configuration.
  std::string GetPrivateServerDir() const;

  /// The scrambler's keys; the configuration key scrambles the password.
  const TTavikEncryptionSettings& GetEncryptionSettings() const { return FEncryption; }
  void SetEncryptionSettings(const TTavikEncryptionSettings& settings) { FEncryption = settings; }

  /// Reads the keys when the file exists; each missing key keeps the value in memory, except
  /// password, dir and the recent projects, which become empty (a dir that the recent list
  /// lacks is put first on it). A port that is not an integer keeps the value
  /// in memory. A missing file changes nothing. Fires `FOnChangedEvent` in every case.
  /// Returns an error text when the file exists but cannot be read (values then unchanged).
  std::string Load();
  /// Writes the keys, creating the directory (mode 0700) and the file (mode 0600) when
  /// missing; other content of the file stays. Fires `FOnChangedEvent` in every case.
  /// Returns an error text, empty on success; on failure the file is left as it was.
  std::string Save();

 private:
  void ReadRecentProjects(const TAppIniFile& ini);
  bool WriteRecentProjects(TAppIniFile& ini) const;

  std::string FConfigFileName;
  TTavikEncryptionSettings FEncryption;
};

}  // namespace vintrel
