#pragma once
// The code file viewer without the window: which file and line a record of a table points at,
// the file's text as lines from the snapshot, whether the file on disk is gone or changed since
// the snapshot, the findings of a result table on the file, and the token list of the text with
// the mapping between code lines and tokens.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/TokenData.h"

namespace vintrel {

class TCodeDbData;
class TRecordTable;

/// The file, line and message a record points at.
struct TCodeFileSource {
  std::int64_t FileId = 0;
  std::string FileName;  ///< relative to the project root, with a leading "/"
  int LineNr = 0;
  std::string Message;
};

/// The current record of `table`: the file table gives its own file with its error line and
/// message; the node table `code_file_id`; a validation result table its `file_name`,
/// `file_id`, `line_nr` and the catalogue text of its rule as message; any other table
/// `file_id` and `line_nr`. File names come from the snapshot when the record has none.
TCodeFileSource CodeFileSourceOf(TCodeDbData& codeData, const TRecordTable& table);

enum TCodeFileState {
  cfsUnchanged,  ///< the file on disk is the one of the snapshot
  cfsChanged,    ///< its MD5 differs from the snapshot's
  cfsMissing,    ///< it no longer exists (or cannot be read)
};

struct TCodeFinding {
  int LineNr = 0;
  int CharNr = 0;
  std::string GroupName;
  std::string RuleName;
  std::string Text;  ///< the rule's text from the catalogue, or the result's message
  bool IsIgnored = false;
};

struct TCodeFileView {
  TCodeFileSource Source;
  std::string Path;                ///< project directory + file name, as the file system's bytes
  std::string Code;                ///< the text shown
  std::vector<std::string> Lines;  ///< line n at index n - 1
  int SelectedLine = 0;            ///< the line to show (0: none, the first line is shown)
  bool CanCopyLine = false;        ///< a line above 0
  bool CanShowTokens = false;      ///< no message
  TCodeFileState State = cfsUnchanged;
  /// Empty for an unchanged file; else what the window shows above the code.
  std::string Notice;
  /// Findings of the result table on this file, by line.
  std::vector<TCodeFinding> Findings;
};

/// Builds the view of `source` in `projectDir`: the snapshot's text of the file (or, when the
/// snapshot holds none, the file on disk), split into lines; the state of the file on disk
/// against the snapshot's MD5; and, when `results` is given, its findings on this file.
TCodeFileView BuildCodeFileView(TCodeDbData& codeData, const std::string& projectDir, const TCodeFileSource& source,
                                const TRecordTable* results = nullptr);

/// The lines of a text; "\r\n", "\n" and "\r" end a line; a final line break adds no line.
std::vector<std::string> SplitCodeLines(const std::string& text);

/// Tokenizes the text into the token table (whitespace left out); `onProgress` is raised with
/// a percentage while the passes run.
void TokenizeCode(const std::string& code, TTokenData& tokenData, const std::function<void(int)>& onProgress = nullptr);
/// The token record (from 1) of a code line: the first token on the line, or when the line has
/// none the last token before it; 0 when there is none.
int TokenRecNoOfLine(const TTokenData& tokenData, int lineNr);
/// The code line of token record `recNo` (from 1); 0 outside the table.
int LineOfTokenRecNo(const TTokenData& tokenData, int recNo);

/// "File \"<path>\" not found."
std::string FileNotFoundText(const std::string& path);

}  // namespace vintrel
