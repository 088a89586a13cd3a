#include "browse/CodeFileView.h"

#include <algorithm>
#include <filesystem>

#include "analysis/PHPCodeTokenizer.h"
#include "analysis/TokenList.h"
#include "rules/PHPCodeRuleData.h"
#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"
#include "util/TavikFileHelper.h"
#include "util/Utf8.h"

namespace vintrel {

namespace {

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
  if (source.FileName.empty() && source.FileId > 0) source.FileName = codeData.GetFileName(source.FileId);
  return source;
}

std::vector<std::string> SplitCodeLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

TCodeFileView BuildCodeFileView(TCodeDbData& codeData, const std::string& projectDir, const TCodeFileSource& source,
                                const TRecordTable* results) {
  TCodeFileView view;
  view.Source = source;
  view.Path = projectDir + FileNameBytes(source.FileName);
  view.SelectedLine = source.LineNr;
  view.CanCopyLine = source.LineNr > 0;
  view.CanShowTokens = source.Message.empty();
  const std::string snapshotMd5 = source.FileId > 0 ? codeData.GetFileMd5(source.FileId) : std::string();
  std::error_code ec;
  const bool exists = !source.FileName.empty() && std::filesystem::is_regular_file(view.Path, ec);
  const std::string diskMd5 = exists ? TTavikFileHelper::Md5File(view.Path) : std::string();
  if (!exists || diskMd5.empty()) {
    view.State = cfsMissing;
    view.Notice = FileNotFoundText(FileNameText(view.Path)) + " The code below is the one of the snapshot.";
  } else if (!snapshotMd5.empty() && diskMd5 != snapshotMd5) {
    view.State = cfsChanged;
    view.Notice = "File \"" + FileNameText(view.Path) +
                  "\" changed since the snapshot. The code below is the one of the snapshot.";
  }
  view.Code = source.FileId > 0 ? codeData.GetFileContent(source.FileId) : std::string();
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
    const int lineField = results->FindField("line_nr") ? results->FieldByName("line_nr").Index() : -1;
    const int charField = results->FindField("char_nr") ? results->FieldByName("char_nr").Index() : -1;
    auto text = [&](std::uint32_t row, const char* name) {
      const TField* field = results->FindField(name);
      return field ? std::string(results->CellOfRow(row, field->Index()).Text) : std::string();
    };
    for (int recNo = 1; recNo <= results->RecordCount(); ++recNo) {
      const std::uint32_t row = results->RowAtRecNo(recNo);
      const bool sameFile =
          (fileName != nullptr && results->CellOfRow(row, fileName->Index()).Text == source.FileName) ||
          (fileName == nullptr && fileId != nullptr && results->CellOfRow(row, fileId->Index()).Int == source.FileId);
      if (!sameFile) continue;
      TCodeFinding finding;
      finding.LineNr = lineField >= 0 ? static_cast<int>(results->CellOfRow(row, lineField).Int) : 0;
      finding.CharNr = charField >= 0 ? static_cast<int>(results->CellOfRow(row, charField).Int) : 0;
      finding.GroupName = text(row, "group_name");
      finding.RuleName = text(row, "rule_name");
      finding.Text = RuleText(finding.GroupName, finding.RuleName);
      if (finding.Text.empty()) finding.Text = text(row, "msg");
      const TField* ignored = results->FindField("is_ignored");
      finding.IsIgnored = ignored != nullptr && results->CellOfRow(row, ignored->Index()).Bool;
      view.Findings.push_back(std::move(finding));
    }
    std::stable_sort(view.Findings.begin(), view.Findings.end(),
                     [](const TCodeFinding& a, const TCodeFinding& b) { return a.LineNr < b.LineNr; });
  }
  return view;
}

void TokenizeCode(const std::string& code, TTokenData& tokenData, const std::function<void(int)>& onProgress) {
  TPHPCodeTokenizer tokenizer;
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
  if (row == 0xFFFFFFFFU) return 0;
  return static_cast<int>(table.CellOfRow(row, table.FieldByName("line_nr").Index()).Int);
}

}  // namespace vintrel
