#pragma once
// The code file viewer without the window: which file and line a record of a table points at,
// the file's text as lines from the snapshot, whether the file on disk is gone or changed since
// the snapshot, the findings of a result table on the file and the marks they put on lines,
// the styled runs of each line (the highlighting), finding a text in the lines, and the token
// list of the text with the mapping between code lines and tokens.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

/// The finding's text, with " (ignored)" for an ignored one.
std::string CodeFindingText(const TCodeFinding& finding);

/// A line that carries findings: their texts one per line, and whether all are ignored.
struct TCodeLineMark {
  int LineNr = 0;
  std::string Text;
  bool IsIgnored = false;
  bool operator==(const TCodeLineMark&) const = default;
};

/// One mark per line (above 0) that carries findings, by line; the findings of a line in their
/// order.
std::vector<TCodeLineMark> CodeLineMarks(const std::vector<TCodeFinding>& findings);

/// Builds the view of `source` in `projectDir`: the snapshot's text of the file (or, when the
/// snapshot holds none, the file on disk), split into lines; the state of the file on disk
/// against the snapshot's MD5; and, when `results` is given, its findings on this file.
TCodeFileView BuildCodeFileView(TCodeDbData& codeData, const std::string& projectDir, const TCodeFileSource& source,
                                const TRecordTable* results = nullptr);

/// The lines of a text; "\r\n", "\n" and "\r" end a line; a final line break adds no line.
std::vector<std::string> SplitCodeLines(const std::string& text);

/// How a piece of code is drawn.
enum TCodeStyle : std::uint8_t {
  csPlain,
  csKeyword,
  csVariable,
  csString,      ///< quoted strings, heredocs and nowdocs
  csComment,     ///< "//", "#" and "/* */" comments
  csDocComment,  ///< "/** */" comments
  csNumber,
  csTag,         ///< "<?php", "<?=", "<?" and "?>"
  csInlineHtml,  ///< the text outside the PHP tags
};

/// A run of one line drawn in one style: `Start` and `Length` count the line's bytes (one byte
/// is one character).
struct TCodeSpan {
  int Start = 0;
  int Length = 0;
  TCodeStyle Style = csPlain;
  bool operator==(const TCodeSpan&) const = default;
};
using TCodeLineSpans = std::vector<TCodeSpan>;

/// The styled runs of every line of `code` (the lines of SplitCodeLines, at the same index),
/// from the PHP tokenizer's tokens: a token's run reaches to the next token, a comment, string
/// or heredoc that spans lines gives a run on each. A word glued to a number (the "x1F" of
/// "0x1F") is part of the number. Plain text has no run; neighbouring runs of one style are one.
std::vector<TCodeLineSpans> HighlightCode(std::string_view code);

/// Where a text was found: line (from 1; 0: not found), start byte in the line and length.
struct TCodeMatch {
  int LineNr = 0;
  int Start = 0;
  int Length = 0;
  bool Wrapped = false;  ///< found only past the end (forward) or the start (backward)
  bool Found() const { return LineNr > 0; }
  bool operator==(const TCodeMatch&) const = default;
};

/// Looks for `text` in `lines` from line `fromLine` (from 1), byte `fromChar` of it: forward, the
/// first place at or after it; backward, the last place before it. When there is none the
/// search goes on from the other end of the text (Wrapped). Without `matchCase` ASCII letters
/// match in either case. An empty text or no lines: not found.
TCodeMatch FindInCode(const std::vector<std::string>& lines, std::string_view text, int fromLine, int fromChar,
                      bool forward, bool matchCase);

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
