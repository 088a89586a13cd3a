#include "gui/rules/FrmValidateResult.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>
#include <set>
#include <utility>

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "browse/ColumnRenderers.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/RecordTableModel.h"
#include "snapshot/CodeDbData.h"
#include "structure/DataSetNodeDef.h"
#include "util/TavikDataSetHelper.h"
#include "util/TavikDataSetToCsvExporter.h"

namespace vintrel::gui {

namespace {

constexpr const char* kNodeDefinitionNotFound = "node_definition_not_found";
constexpr const char* kCheckBoxPrefix = "checkbox_";

std::string FieldOfRow(const TRecordTable& table, std::uint32_t row, const char* field) {
  return CellText(table, row, table.FieldByName(field).Index());
}

/// The rule set's label from the catalogue; the raw name for a set it lacks.
class TColumnRendererRuleSetLabel : public TColumnRenderer {
 public:
  explicit TColumnRendererRuleSetLabel(const TCodeRuleSpec& spec) : FSpec(spec) {}
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override {
    const std::string name = CellText(table, row, field);
    const TCodeRuleSet* set = FSpec.GetRuleSet(name);
    return {TCellSpan{set != nullptr ? set->Text : name}};
  }

 private:
  const TCodeRuleSpec& FSpec;
};

/// The rule's label from the catalogue (its set from the row's `group_name`); the raw name
/// for a rule it lacks.
class TColumnRendererRuleLabel : public TColumnRenderer {
 public:
  explicit TColumnRendererRuleLabel(const TCodeRuleSpec& spec) : FSpec(spec) {}
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override {
    const std::string name = CellText(table, row, field);
    const TCodeRule* rule = FSpec.GetRule(FieldOfRow(table, row, "group_name"), name);
    return {TCellSpan{rule != nullptr ? rule->Text : name}};
  }

 private:
  const TCodeRuleSpec& FSpec;
};

/// A value in a filter text: in single quotes, a quote inside written twice.
std::string Quoted(const std::string& value) {
  std::string result = "'";
  for (char c : value) {
    result += c;
    if (c == '\'') result += '\'';
  }
  return result + "'";
}

}  // namespace

TFormValidateResult::TFormValidateResult(QWidget* owner, TAppData& appData, TCodeDbData& codeData,
                                         TRecordTable& dataSetValidationResult)
    : QWidget(owner), FAppData(appData), FCodeData(codeData), FDataSetValidationResult(dataSetValidationResult) {
  TempDir = QDir::tempPath();
  setObjectName("FormValidateResult");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* top = new QHBoxLayout();
  top->setContentsMargins(6, 4, 6, 2);
  auto addButton = [this, top](const QString& caption, const QString& name) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    top->addWidget(button);
    return button;
  };
  ButtonAddToNodeDefConfig = addButton("Add To Config", "ButtonAddToNodeDefConfig");
  ButtonAddIgnore = addButton("Ignore", "ButtonAddIgnore");
  ButtonRemoveIgnore = addButton("Remove Ignore", "ButtonRemoveIgnore");
  ComboBoxSelection = new QComboBox(this);
  ComboBoxSelection->setObjectName("ComboBoxSelection");
  ComboBoxSelection->addItem("Hide ignored", "H");
  ComboBoxSelection->addItem("Include ignored", "I");
  ComboBoxSelection->addItem("Show ignored", "S");
  ComboBoxSelection->setCurrentIndex(0);
  top->addWidget(ComboBoxSelection);
  ButtonExport = addButton("Export as CSV", "ButtonExport");
  top->addStretch();
  layout->addLayout(top);

  PanelMsg = new QLabel(
      "In the validated snapshot are errors found for files that are deleted / changed in the project code. "
      "Recreate or update the snapshot",
      this);
  PanelMsg->setObjectName("PanelMsg");
  QFont bold = PanelMsg->font();
  bold.setBold(true);
  PanelMsg->setFont(bold);
  PanelMsg->setWordWrap(true);
  PanelMsg->setFrameShape(QFrame::StyledPanel);
  PanelMsg->setContentsMargins(6, 4, 6, 4);
  PanelMsg->hide();
  layout->addWidget(PanelMsg);

  TDBGridListItem& grid = FGridList.Add("DBGridValidationResult", FDataSetValidationResult, "", "", false);
  grid.AddColumn("group_name", "Group", std::make_shared<TColumnRendererRuleSetLabel>(FCodeRuleSpec), 100);
  grid.AddColumn("rule_name", "Rule", std::make_shared<TColumnRendererRuleLabel>(FCodeRuleSpec), 250);
  grid.AddColumn("msg", "Info", nullptr, 300);
  grid.AddColumn("file_name", "Path", nullptr, 10);
  grid.AddColumn("file_status", "Status", nullptr, 50);
  grid.AddColumn("line_nr", "Line", nullptr, 50);
  grid.AddColumn("char_nr", "Char", nullptr, 50);

  auto* body = new QHBoxLayout();
  DBGridValidationResult = new TDBGridView(grid, this, true);
  DBGridValidationResult->setObjectName("DBGridValidationResult");
  DBGridValidationResult->OnRecordChanged = [this] { UpdateButtons(); };
  body->addWidget(DBGridValidationResult, 1);
  ScrollBoxRules = new QScrollArea(this);
  ScrollBoxRules->setObjectName("ScrollBoxRules");
  ScrollBoxRules->setFixedWidth(260);
  ScrollBoxRules->setWidgetResizable(false);
  body->addWidget(ScrollBoxRules);
  layout->addLayout(body, 1);

  FFormCodeFileViewer = new TFormCodeFileViewer(this, FCodeData);
  FFormCodeFileViewer->SetValidationResult(&FDataSetValidationResult);
  RunCodeViewer = [](TFormCodeFileViewer& viewer) { viewer.exec(); };
  StartProgram = StartDesktopProgram;

  connect(ButtonAddToNodeDefConfig, &QPushButton::clicked, this, &TFormValidateResult::AddToNodeDefConfig);
  connect(ButtonAddIgnore, &QPushButton::clicked, this, &TFormValidateResult::AddIgnore);
  connect(ButtonRemoveIgnore, &QPushButton::clicked, this, &TFormValidateResult::RemoveIgnore);
  connect(ButtonExport, &QPushButton::clicked, this, &TFormValidateResult::ExportCsv);
  connect(ComboBoxSelection, &QComboBox::currentIndexChanged, this, [this] { FilterChanged(); });
  connect(DBGridValidationResult, &QTableView::doubleClicked, this, [this] { ShowCodeViewer(); });
  UpdateButtons();
}

TFormValidateResult::~TFormValidateResult() {
  delete DBGridValidationResult;  // it uses the grid list, a member
}

std::string TFormValidateResult::RuleLabel(const std::string& groupName, const std::string& ruleName) const {
  const TCodeRule* rule = FCodeRuleSpec.GetRule(groupName, ruleName);
  return rule != nullptr ? rule->Text : ruleName;
}

void TFormValidateResult::ClearRulePanel() {
  delete ScrollBoxRules->takeWidget();
  FRulePanel = new QWidget();
  FRulePanel->setObjectName("PanelRules");
}

void TFormValidateResult::Init(bool isSnapshotOutOfSync) {
  ClearRulePanel();
  std::set<std::pair<std::string, std::string>> found;
  std::set<std::string> foundSets;
  if (FDataSetValidationResult.Active()) {
    FDataSetValidationResult.SetFiltered(false);
    for (FDataSetValidationResult.First(); !FDataSetValidationResult.Eof(); FDataSetValidationResult.Next()) {
      const std::string group = FDataSetValidationResult.FieldByName("group_name").AsString();
      found.emplace(group, FDataSetValidationResult.FieldByName("rule_name").AsString());
      foundSets.insert(group);
    }
  }
  const int panelWidth = ScrollBoxRules->viewport()->width();
  int top = 25;
  bool first = true;
  for (const auto& set : FCodeRuleSpec.FRuleSetList) {
    if (foundSets.count(set->Name) == 0) continue;
    if (!first) top += 5;
    first = false;
    auto* label = new QLabel(QStr(set->Text), FRulePanel);
    label->setObjectName(QStr("label_" + set->Name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->move(10, top);
    label->adjustSize();
    top += 20;
    for (const auto& rule : set->FRuleList) {
      if (found.count({set->Name, rule->Name}) == 0) continue;
      auto* box = new QCheckBox(QStr(rule->Text), FRulePanel);
      box->setObjectName(QStr(kCheckBoxPrefix + set->Name + "__" + rule->Name));
      box->setGeometry(20, top, std::max(panelWidth - 40, 60), 20);
      connect(box, &QCheckBox::toggled, this, [this] { FilterChanged(); });
      top += 20;
    }
  }
  FRulePanel->resize(std::max(panelWidth, 100), top + 10);
  ScrollBoxRules->setWidget(FRulePanel);
  PanelMsg->setVisible(isSnapshotOutOfSync);
  FilterChanged();
}

std::string TFormValidateResult::FilterText() const {
  std::string terms;
  if (FRulePanel != nullptr) {
    for (const QCheckBox* box : FRulePanel->findChildren<QCheckBox*>()) {
      if (!box->isChecked()) continue;
      const std::string name = StdStr(box->objectName()).substr(std::string(kCheckBoxPrefix).size());
      // The set name never holds "__"; a rule name may (block_magic__get).
      const std::size_t split = name.find("__");
      const std::string setName = name.substr(0, split);
      const std::string ruleName = split == std::string::npos ? std::string() : name.substr(split + 2);
      if (!terms.empty()) terms += " or ";
      terms += "(group_name=" + Quoted(setName) + " and rule_name=" + Quoted(ruleName) + ")";
    }
  }
  const QString choice = ComboBoxSelection->currentData().toString();
  if (choice == "I") return terms;
  const std::string ignored = choice == "S" ? "is_ignored=1" : "is_ignored=0";
  return terms.empty() ? ignored : ignored + " AND (" + terms + ")";
}

void TFormValidateResult::FilterChanged() {
  if (!FDataSetValidationResult.Active()) return;
  const std::string text = FilterText();
  FDataSetValidationResult.SetFiltered(false);
  FDataSetValidationResult.SetFilter(text);
  if (!text.empty()) FDataSetValidationResult.SetFiltered(true);
  FDataSetValidationResult.First();
  RefreshGrid();
}

void TFormValidateResult::RefreshGrid() {
  DBGridValidationResult->Refresh();
  UpdateButtons();
}

void TFormValidateResult::UpdateButtons() {
  // While the table is returned to a saved state only "Add To Config" goes off.
  if (FDataSetValidationResult.ControlsDisabled()) {
    ButtonAddToNodeDefConfig->setEnabled(false);
    return;
  }
  const bool hasRow = FDataSetValidationResult.Active() && !FDataSetValidationResult.IsEmpty();
  const bool ignored = hasRow && FDataSetValidationResult.FieldByName("is_ignored").AsBoolean();
  ButtonAddToNodeDefConfig->setEnabled(hasRow && FDataSetValidationResult.FieldByName("rule_name").AsString() ==
                                                     kNodeDefinitionNotFound);
  ButtonAddIgnore->setEnabled(hasRow && !ignored);
  ButtonRemoveIgnore->setEnabled(hasRow && ignored);
}

void TFormValidateResult::MarkIgnored(const std::string& fileName, const std::string& groupName,
                                      const std::string& ruleName, bool value) {
  TTavikDataSetState state = TTavikDataSetHelper::GetState(FDataSetValidationResult);
  FDataSetValidationResult.SetFiltered(false);
  TTavikDataSetHelper::FilterByFieldValues(FDataSetValidationResult, {"file_name", "group_name", "rule_name"},
                                           {fileName, groupName, ruleName});
  // Every matching row, at any line; clearing the flag never hides a row of this filter.
  for (FDataSetValidationResult.First(); !FDataSetValidationResult.Eof(); FDataSetValidationResult.Next()) {
    FDataSetValidationResult.Edit();
    FDataSetValidationResult.FieldByName("is_ignored").SetAsBoolean(value);
    FDataSetValidationResult.Post();
  }
  TTavikDataSetHelper::SetState(FDataSetValidationResult, state);
}

void TFormValidateResult::AddIgnore() {
  if (!FDataSetValidationResult.Active() || FDataSetValidationResult.IsEmpty()) return;
  const std::string fileName = FDataSetValidationResult.FieldByName("file_name").AsString();
  const std::string groupName = FDataSetValidationResult.FieldByName("group_name").AsString();
  const std::string ruleName = FDataSetValidationResult.FieldByName("rule_name").AsString();
  if (!Confirm("Ignore rule for file", QStr("File: " + fileName + "\r\n\r\nRule: " + RuleLabel(groupName, ruleName))))
    return;
  TAppProject& project = *FAppData.FProject;
  project.FDataSetIgnore->Add(fileName, groupName, ruleName);
  MarkIgnored(fileName, groupName, ruleName, true);
  std::string ignoredError;
  project.SaveIgnore(ignoredError);
  RefreshGrid();
}

void TFormValidateResult::RemoveIgnore() {
  if (!FDataSetValidationResult.Active() || FDataSetValidationResult.IsEmpty()) return;
  const std::string fileName = FDataSetValidationResult.FieldByName("file_name").AsString();
  const std::string groupName = FDataSetValidationResult.FieldByName("group_name").AsString();
  const std::string ruleName = FDataSetValidationResult.FieldByName("rule_name").AsString();
  if (!Confirm("Remove the ignored rule",
               QStr("File: " + fileName + "\r\n\r\nRule: " + RuleLabel(groupName, ruleName))))
    return;
  TAppProject& project = *FAppData.FProject;
  if (!project.FDataSetIgnore->Find(fileName, groupName, ruleName)) return;
  MarkIgnored(fileName, groupName, ruleName, false);
  project.FDataSetIgnore->Remove(fileName, groupName, ruleName);
  std::string ignoredError;
  project.SaveIgnore(ignoredError);
  RefreshGrid();
}

void TFormValidateResult::AddToNodeDefConfig() {
  if (!FDataSetValidationResult.Active() || FDataSetValidationResult.IsEmpty()) return;
  if (FDataSetValidationResult.FieldByName("rule_name").AsString() != kNodeDefinitionNotFound) return;
  ButtonAddToNodeDefConfig->setEnabled(false);
  TAppProject& project = *FAppData.FProject;
  project.FDataSetNodeDef->AddNodeDef(FDataSetValidationResult.FieldByName("node_type").AsString(),
                                      FDataSetValidationResult.FieldByName("node_def_id").AsInteger(),
                                      FDataSetValidationResult.FieldByName("name").AsString());
  FDataSetValidationResult.Delete();
  const std::string error = project.SaveStructure();
  if (!error.empty()) ShowMessage(QStr(error));
  RefreshGrid();
}

void TFormValidateResult::ExportCsv() {
  if (!FDataSetValidationResult.Active()) return;
  const QString path = TempDir + "/validate_result.csv";
  if (QFile::exists(path) && !Confirm("Overwrite file?", "File \"" + path + "\" exists.")) return;
  TTavikDataSetExportConfig config;
  for (const auto& [field, title] : {std::pair{"group_name", "Group"},
                                     {"rule_name", "Rule"},
                                     {"msg", "Info"},
                                     {"file_name", "Filename"},
                                     {"file_status", "Status"},
                                     {"line_nr", "Line"},
                                     {"char_nr", "Char"}})
    config.AddField(field, title);
  std::string text;
  try {
    text = TTavikDataSetToCsvExporter::Execute(config, FDataSetValidationResult);
  } catch (const std::exception& e) {
    ShowMessage("Can't export the results", QStr(e.what()));
    return;
  }
  // The desktop opens the file with its default program for CSV.
  SaveAndOpenExport(path, text, StartProgram, TempDir);
}

void TFormValidateResult::ShowCodeViewer() {
  if (!FDataSetValidationResult.Active() || FDataSetValidationResult.IsEmpty()) return;
  FFormCodeFileViewer->SetDataSet(&FDataSetValidationResult, FAppData.FProject->FDir, &DBGridValidationResult->Grid());
  RunCodeViewer(*FFormCodeFileViewer);
}

}  // namespace vintrel::gui
