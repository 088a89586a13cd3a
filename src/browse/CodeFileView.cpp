/*
 * Serves the code file viewer without its window: it turns a table's current record into a file,
 * line and message, builds the shown text from the snapshot or the disk with the file's state, and
 * gathers a result table's findings on that file into per-line marks. TLineStarts splits text the
 * same way for SplitCodeLines and HighlightCode, so the highlight spans of line n sit at the same
 * index as line n. FindInCode searches those lines with wrap-around, and the token functions fill
 * a token table and map between code lines and token record numbers.
 */
#include "browse/CodeFileView.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>

#include "analysis/PHPCodeTokenizer.h"
#include "analysis/TokenList.h"
#include "rules/PHPCodeRuleData.h"
#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"
#include "util/TavikFileHelper.h"
#include "util/Utf8.h"

namespace vintrel {

namespace {

// A missing or null field gives 0; an int64 value is taken as it is, any other value through
// AsInteger.
std::int64_t IntOf(const TRecordTable& table, const char* name) {
  const TField* field = table.FindField(name);
  if (field == nullptr || field->IsNull()) return 0;
  const TFieldValue value = field->AsVariant();
  if (const std::int64_t* number = std::get_if<std::int64_t>(&value)) return *number;
  return field->AsInteger();
}

std::string TextOf(const TRecordTable& table, const char* name) {
  const TField* field = table.FindField(name);
  return field == nullptr ? std::string() : field->AsString();
}

bool BoolOf(const TRecordTable& table, const char* name) {
  const TField* field = table.FindField(name);
  return field != nullptr && field->AsBoolean();
}

// One rule catalogue is built on first use and shared by all calls; an unknown group or rule gives
// "".
std::string RuleText(const std::string& group, const std::string& rule) {
  static const TCodeRuleSpec spec;
  const TCodeRule* found = spec.GetRule(group, rule);
  return found ? found->Text : std::string();
}

}  // namespace

std::string FileNotFoundText(const std::string& path) { return "File \"" + path + "\" not found."; }

TCodeFileSource CodeFileSourceOf(TCodeDbData& codeData, const TRecordTable& table) {
  TCodeFileSource source;
  if (table.IsEmpty()) return source;
  const std::string& name = table.Name();
  if (name == "DataSetFile") {
    source.FileId = IntOf(table, "id");
    source.FileName = TextOf(table, "name");
    source.Message = TextOf(table, "error_msg");
    // The file table gives a line only when the file has an error, and returns before the snapshot
    // name lookup since it carries its own name.
    source.LineNr = BoolOf(table, "has_error") ? static_cast<int>(IntOf(table, "error_line_nr")) : 0;
    return source;
  }
  if (name == "DataSetNode") {
    source.FileId = IntOf(table, "code_file_id");
    source.LineNr = static_cast<int>(IntOf(table, "line_nr"));
  } else if (table.FindField("group_name") != nullptr) {
    source.FileId = IntOf(table, "file_id");
    source.FileName = TextOf(table, "file_name");
    source.LineNr = static_cast<int>(IntOf(table, "line_nr"));
    source.Message = RuleText(TextOf(table, "group_name"), TextOf(table, "rule_name"));
  } else {
    source.FileId = IntOf(table, "file_id");
    source.LineNr = static_cast<int>(IntOf(table, "line_nr"));
  }
  // The name is looked up in the snapshot only for a positive id that came without a name.
  if (source.FileName.empty() && source.FileId > 0) source.FileName = codeData.GetFileName(source.FileId);
  return source;
}

namespace {

/// Where each line of a text starts and its length without the line break: "\r\n", "\n" and
/// "\r" end a line; a final line break adds no line.
struct TLineStarts {
  std::vector<std::size_t> Start;
  std::vector<std::size_t> Length;

  explicit TLineStarts(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A "\r\n" pair ends one line, because its '\n' is skipped: "a\r\nb\n" gives starts {0, 3}
      // and lengths {1, 1}, with no line after the final break.
      if (text[i] != '\n' && text[i] != '\r') continue;
      Add(start, i);
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    // The last line without a line break is added here.
    if (start < text.size()) Add(start, text.size());
  }
  void Add(std::size_t start, std::size_t end) {
    Start.push_back(start);
    Length.push_back(end - start);
  }
  /// The offset of a token's line and character (both from 1), within `size`.
  std::size_t OffsetOf(int lineNr, std::uint32_t charNr, std::size_t size) const {
    if (lineNr < 1 || static_cast<std::size_t>(lineNr) > Start.size()) return lineNr < 1 ? 0 : size;
    return std::min(size, Start[static_cast<std::size_t>(lineNr - 1)] + (charNr > 0 ? charNr - 1 : 0));
  }
};

}  // namespace

std::vector<std::string> SplitCodeLines(const std::string& text) {
  const TLineStarts starts(text);
  std::vector<std::string> lines;
  lines.reserve(starts.Start.size());
  for (std::size_t i = 0; i < starts.Start.size(); ++i) lines.push_back(text.substr(starts.Start[i], starts.Length[i]));
  return lines;
}

TCodeFileView BuildCodeFileView(TCodeDbData& codeData, const std::string& projectDir, const TCodeFileSource& source,
                                const TRecordTable* results) {
  TCodeFileView view;
  view.Source = source;
  // The file name is appended to projectDir with no separator added here.
  view.Path = projectDir + FileNameBytes(source.FileName);
  view.SelectedLine = source.LineNr;
  view.CanCopyLine = source.LineNr > 0;
  view.CanShowTokens = source.Message.empty();
  const std::string snapshotMd5 = source.FileId > 0 ? codeData.GetFileMd5(source.FileId) : std::string();
  std::error_code ec;
  // The error_code overload keeps a file system error from throwing; it only makes the file count
  // as absent.
  const bool exists = !source.FileName.empty() && std::filesystem::is_regular_file(view.Path, ec);
  const std::string diskMd5 = exists ? TTavikFileHelper::Md5File(view.Path) : std::string();
  // A file whose MD5 cannot be taken is treated as missing, the same as one that is gone.
  if (!exists || diskMd5.empty()) {
    view.State = cfsMissing;
    view.Notice = FileNotFoundText(FileNameText(view.Path)) + " The code below is the one of the snapshot.";
  } else if (!snapshotMd5.empty() && diskMd5 != snapshotMd5) {
    view.State = cfsChanged;
    view.Notice = "File \"" + FileNameText(view.Path) +
                  "\" changed since the snapshot. The code below is the one of the snapshot.";
  }
  view.Code = source.FileId > 0 ? codeData.GetFileContent(source.FileId) : std::string();
  // The disk is read only when the source has no file id; a file id with no snapshot content
  // leaves the code empty.
  if (view.Code.empty() && source.FileId <= 0 && exists) {
    // Nothing in the snapshot: the file as it is now.
    view.Code = TTavikFileHelper::FileToStr(view.Path);
  }
  if (view.Code.empty() && view.State == cfsMissing) view.Notice = FileNotFoundText(view.Path);
  view.Lines = SplitCodeLines(view.Code);
  if (view.SelectedLine > static_cast<int>(view.Lines.size())) view.SelectedLine = static_cast<int>(view.Lines.size());

  if (results != nullptr && results->Active()) {
    const TField* fileName = results->FindField("file_name");
    const TField* fileId = results->FindField("file_id");
    // A missing line or char column gives -1, and the findings then get 0 there.
    const int lineField = results->FindField("line_nr") ? results->FieldByName("line_nr").Index() : -1;
    const int charField = results->FindField("char_nr") ? results->FieldByName("char_nr").Index() : -1;
    auto text = [&](std::uint32_t row, const char* name) {
      const TField* field = results->FindField(name);
      return field ? std::string(results->CellOfRow(row, field->Index()).Text) : std::string();
    };
    // Every finding of the table, also those that the result tab's filter hides.
    for (std::uint32_t row = 0; row < results->PhysicalRowCount(); ++row) {
      if (results->RowDeleted(row)) continue;
      // Rows are matched by file name when the table has that column; the file id is used only
      // when it does not.
      const bool sameFile =
          (fileName != nullptr && results->CellOfRow(row, fileName->Index()).Text == source.FileName) ||
          (fileName == nullptr && fileId != nullptr && results->CellOfRow(row, fileId->Index()).Int == source.FileId);
      if (!sameFile) continue;
      TCodeFinding finding;
      finding.LineNr = lineField >= 0 ? static_cast<int>(results->CellOfRow(row, lineField).Int) : 0;
      finding.CharNr = charField >= 0 ? static_cast<int>(results->CellOfRow(row, charField).Int) : 0;
      finding.GroupName = text(row, "group_name");
      finding.RuleName = text(row, "rule_name");
      // The catalogue text of the rule is preferred; the row's own msg is the fallback when the
      // catalogue has none.
      finding.Text = RuleText(finding.GroupName, finding.RuleName);
      if (finding.Text.empty()) finding.Text = text(row, "msg");
      const TField* ignored = results->FindField("is_ignored");
      finding.IsIgnored = ignored != nullptr && results->CellOfRow(row, ignored->Index()).Bool;
      view.Findings.push_back(std::move(finding));
    }
    // The stable sort keeps table order among findings on the same line and character.
    std::stable_sort(view.Findings.begin(), view.Findings.end(), [](const TCodeFinding& a, const TCodeFinding& b) {
      return a.LineNr != b.LineNr ? a.LineNr < b.LineNr : a.CharNr < b.CharNr;
    });
  }
  return view;
}

std::string CodeFindingText(const TCodeFinding& finding) {
  return finding.IsIgnored ? finding.Text + " (ignored)" : finding.Text;
}

std::vector<TCodeLineMark> CodeLineMarks(const std::vector<TCodeFinding>& findings) {
  std::map<int, TCodeLineMark> marks;
  for (const TCodeFinding& finding : findings) {
    // Findings with no line give no mark.
    if (finding.LineNr < 1) continue;
    const auto [it, added] = marks.try_emplace(finding.LineNr, TCodeLineMark{finding.LineNr, "", true});
    TCodeLineMark& mark = it->second;
    if (!added) mark.Text += '\n';
    mark.Text += CodeFindingText(finding);
    mark.IsIgnored = mark.IsIgnored && finding.IsIgnored;
  }
  std::vector<TCodeLineMark> result;
  result.reserve(marks.size());
  // The map is ordered by line, so the marks come out in ascending line order.
  for (auto& [line, mark] : marks) result.push_back(std::move(mark));
  return result;
}

namespace {

// Kinds not listed, tkWord among them, are plain here; HighlightCode may restyle them by context.
TCodeStyle StyleOfToken(ETokenKind kind) {
  switch (kind) {
    case tkKeyword:
      return csKeyword;
    case tkVar:
      return csVariable;
    case tkNumber:
      return csNumber;
    case tkSqstr:
    case tkDqstr:
    case tkHeredoc:
    case tkNowdoc:
    case tkDocStart:
      return csString;
    case tkCmt:
      return csComment;
    case tkDoc:
      return csDocComment;
    case tkOpenTag:
    case tkShortOpenTag:
    case tkCloseTag:
      return csTag;
    default:
      return csPlain;
  }
}

/// Adds the run [start, end) of the text to the lines it covers.
void AddRun(const TLineStarts& lines, std::size_t start, std::size_t end, TCodeStyle style,
            std::vector<TCodeLineSpans>& spans) {
  // Plain runs add nothing, which is why plain text has no span.
  if (style == csPlain || start >= end) return;
  // upper_bound minus one is the line whose start is the last one at or before `start`; a start
  // before the first line gives -1, which the loop raises to 0.
  const std::ptrdiff_t first =
      std::upper_bound(lines.Start.begin(), lines.Start.end(), start) - lines.Start.begin() - 1;
  for (std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(first, 0));
       i < lines.Start.size() && lines.Start[i] < end; ++i) {
    const std::size_t from = std::max(start, lines.Start[i]);
    const std::size_t to = std::min(end, lines.Start[i] + lines.Length[i]);
    // A part that covers only a line break gives no span, as line lengths leave the break out.
    if (from >= to) continue;
    const TCodeSpan span{static_cast<int>(from - lines.Start[i]), static_cast<int>(to - from), style};
    TCodeLineSpans& line = spans[i];
    // A span that starts where the previous one of the same style ends extends it instead of
    // adding one.
    if (!line.empty() && line.back().Style == style && line.back().Start + line.back().Length == span.Start)
      line.back().Length += span.Length;
    else
      line.push_back(span);
  }
}

}  // namespace

std::vector<TCodeLineSpans> HighlightCode(std::string_view code) {
  const TLineStarts lines(code);
  // One span list per line, so the index matches SplitCodeLines even for lines with no runs.
  std::vector<TCodeLineSpans> spans(lines.Start.size());
  TTokenList tokens;
  TPHPCodeTokenizer().Execute(code, tokens);
  bool inPhp = false;
  TCodeStyle previous = csPlain;
  ETokenKind previousKind = tkNone;
  std::size_t previousEnd = 0;
  const int count = static_cast<int>(tokens.Count());
  for (int i = 0; i < count; ++i) {
    const TToken* token = tokens.TokenAt(i);
    const std::size_t start = lines.OffsetOf(token->LineNr, token->CharNr, code.size());
    const TToken* next = i + 1 < count ? tokens.TokenAt(i + 1) : nullptr;
    // A run reaches to the next token's start, never before its own start; the last token's run
    // reaches the end of the text.
    const std::size_t end =
        next != nullptr ? std::max(start, lines.OffsetOf(next->LineNr, next->CharNr, code.size())) : code.size();
    const ETokenKind kind = token->Type.Kind();
    TCodeStyle style = StyleOfToken(kind);
    // Open tags switch PHP on and a close tag switches it off; the tags themselves keep csTag, and
    // every other token outside PHP becomes inline HTML.
    if (style == csTag)
      inPhp = kind != tkCloseTag;
    else if (!inPhp)
      style = csInlineHtml;
    else if (kind == tkWord && previous == csNumber && previousEnd == start)
      style = csNumber;
    else if (previousKind == tkShortOpenTag && previousEnd == start && token->Content == "=")
      style = csTag;  // "<?="
    AddRun(lines, start, end, style, spans);
    // Style, kind and end of this token are kept for the next token's checks.
    previous = style;
    previousKind = kind;
    previousEnd = end;
  }
  return spans;
}

namespace {

// Only A to Z change, so the lowered text has the same bytes at the same positions and a match in
// it is a match position in the original line.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

/// The first (forward) or last place of `text` in `line` in [from, to) of its starts; -1: none.
int FindInLine(const std::string& line, const std::string& text, int from, int to, bool forward) {
  // `last` is the last start at which `text` still fits and that lies before `to`; a text longer
  // than the line makes it negative, so nothing is found.
  const int last = std::min(to - 1, static_cast<int>(line.size()) - static_cast<int>(text.size()));
  if (from > last) return -1;
  const std::size_t at =
      forward ? line.find(text, static_cast<std::size_t>(from)) : line.rfind(text, static_cast<std::size_t>(last));
  if (at == std::string::npos) return -1;
  const int place = static_cast<int>(at);
  // `to` bounds only where a match starts, so a match may run past it: in "abcabc" backward with
  // `to` 4, "bc" is found at 1.
  return place >= from && place <= last ? place : -1;
}

}  // namespace

TCodeMatch FindInCode(const std::vector<std::string>& lines, std::string_view text, int fromLine, int fromChar,
                      bool forward, bool matchCase) {
  const int count = static_cast<int>(lines.size());
  if (text.empty() || count == 0) return {};
  const std::string needle = matchCase ? std::string(text) : AsciiLower(text);
  // A line outside the text is clamped into it, and a negative start becomes 0.
  fromLine = std::clamp(fromLine, 1, count);
  fromChar = std::max(fromChar, 0);
  constexpr int kAll = std::numeric_limits<int>::max();
  // The lines in search order, from the starting line round to it again; the starting line's
  // part before (forward) or after (backward) the start comes last.
  for (int step = 0; step <= count; ++step) {
    const int offset = forward ? step : -step;
    const int lineNr = (fromLine - 1 + offset % count + count) % count + 1;
    const bool wrapped = forward ? lineNr < fromLine || step == count : lineNr > fromLine || step == count;
    int from = 0, to = kAll;
    // On the first visit of the starting line, forward matches start at fromChar or later and
    // backward ones before it.
    if (lineNr == fromLine && !wrapped) (forward ? from : to) = fromChar;
    // On the last visit the ranges are swapped, covering what the first visit left out.
    if (lineNr == fromLine && wrapped) (forward ? to : from) = fromChar;
    const std::string& line = lines[static_cast<std::size_t>(lineNr - 1)];
    const int place = FindInLine(matchCase ? line : AsciiLower(line), needle, from, to, forward);
    if (place >= 0) return TCodeMatch{lineNr, place, static_cast<int>(needle.size()), wrapped};
  }
  return {};
}

void TokenizeCode(const std::string& code, TTokenData& tokenData, const std::function<void(int)>& onProgress) {
  TPHPCodeTokenizer tokenizer;
  // The callback is captured by reference; it stays valid only while Execute runs, which ends
  // before this function returns.
  if (onProgress) tokenizer.FOnProgress = [&](int32_t percent) { onProgress(percent); };
  TTokenList tokens;
  tokenizer.Execute(code, tokens);
  tokenData.Fill(tokens);
}

int TokenRecNoOfLine(const TTokenData& tokenData, int lineNr) {
  const TRecordTable& table = tokenData.FDataSetToken;
  const int lineField = table.FieldByName("line_nr").Index();
  // Tokens are in text order: the first with a line at or after lineNr, by bisection.
  int low = 1, high = table.RecordCount() + 1;
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (table.CellOfRow(table.RowAtRecNo(mid), lineField).Int < lineNr)
      low = mid + 1;
    else
      high = mid;
  }
  if (low <= table.RecordCount() && table.CellOfRow(table.RowAtRecNo(low), lineField).Int == lineNr) return low;
  return low - 1;  // the last token before the line, 0 when none
}

int LineOfTokenRecNo(const TTokenData& tokenData, int recNo) {
  const TRecordTable& table = tokenData.FDataSetToken;
  const std::uint32_t row = table.RowAtRecNo(recNo);
  // For this row value no cell is read and the line is 0.
  if (row == 0xFFFFFFFFU) return 0;
  return static_cast<int>(table.CellOfRow(row, table.FieldByName("line_nr").Index()).Int);
}

}  // namespace vintrel
