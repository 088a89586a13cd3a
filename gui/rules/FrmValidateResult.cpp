/*
 * Shows the findings of a validation run: a grid over the result table, a scrolled panel with one
 * check box per rule that has findings, and a top bar for the ignored choice, grouping, ignore
 * edits, adding node definitions and CSV export. Filtering and order are applied to the table
 * itself: FilterChanged turns the checked rules and the ignored choice into a filter text, and
 * ApplyOrder turns grouping and the clicked column into order fields. Each of these ends in
 * RefreshGrid, which recomputes the group starts that the model and delegate read, then refreshes
 * the grid, the rule counts, the totals and the buttons. Init rebuilds the rule panel after a run;
 * the ignore buttons change both the project's ignore list and the is_ignored flag of the matching
 * result rows.
 */
#include "gui/rules/FrmValidateResult.h"

#include "util/OperationEvents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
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

namespace vintrel::gui {

namespace {

// Rule name of findings for a node missing from the structure definition; only rows with it can be
// added through "Add To Config".
constexpr const char* kNodeDefinitionNotFound = "node_definition_not_found";
// Object names of rule check boxes are this prefix, the set name, "__" and the rule name: set "a"
// and rule "b" give "checkbox_a__b".
constexpr const char* kCheckBoxPrefix = "checkbox_";

// Looks the field up by name on each call and returns its text on the given physical row.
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
    // The set comes from the same row's group_name, so one rule name used in two sets gets the
    // label of its own set.
    const TCodeRule* rule = FSpec.GetRule(FieldOfRow(table, row, "group_name"), name);
    return {TCellSpan{rule != nullptr ? rule->Text : name}};
  }

 private:
  const TCodeRuleSpec& FSpec;
};

/// The file name relative to the project root ("src/a.php").
class TColumnRendererRelativeFile : public TColumnRenderer {
 public:
  TCellSpans Execute(const TRecordTable& table, std::uint32_t row, int field) const override {
    return {TCellSpan{RelativeFileName(CellText(table, row, field))}};
  }
};

}  // namespace

/// The grid's model: ignored findings in grey italics, the group columns filled on the first
/// row of each group only (with the group's number of rows), the full path of a file as its
/// tool tip.
class TValidationResultModel : public TRecordTableModel {
 public:
  TValidationResultModel(TDBGridListItem& grid, QObject* parent) : TRecordTableModel(grid, parent) {}

  // Empty spans are returned untouched. In a group column only the first row of a group gets text,
  // with its row count appended: a file group of 3 rows shows "src/a.php (3)", its other rows
  // nothing. On an ignored row every span, the appended count included, is grey and italic.
  TCellSpans Spans(const QModelIndex& index) const override {
    TCellSpans spans = TRecordTableModel::Spans(index);
    if (spans.empty()) return spans;
    // RowAt maps the view row to the physical table row, which is what GroupStarts is keyed by.
    const std::uint32_t row = Grid().RowAt(index.row());
    if (IsGroupColumn(index.column())) {
      const auto start = GroupStarts.find(row);
      if (start == GroupStarts.end()) return {};
      spans.push_back(TCellSpan{" (" + GroupedNumber(start->second) + ")"});
    }
    const TRecordTable& table = Grid().DataSet();
    if (CellBoolean(table, row, table.FieldByName("is_ignored").Index())) {
      for (TCellSpan& span : spans) {
        span.Italic = true;
        span.Color = ccGrey;
      }
    }
    return spans;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    // Only the tool tip of a file column is replaced; every other role and column takes the base
    // model's data.
    if (role != Qt::ToolTipRole || !IsFileColumn(index.column())) return TRecordTableModel::data(index, role);
    // Without a path function, or while the model is suspended, the file column has no tool tip.
    if (Suspended() || !index.isValid() || !FullPath) return {};
    const TRecordTable& table = Grid().DataSet();
    return FullPath(CellText(table, Grid().RowAt(index.row()), table.FieldByName("file_name").Index()));
  }

  bool IsGroupColumn(int column) const {
    return column == TFormValidateResult::kColumnGroupFile || column == TFormValidateResult::kColumnGroupRule;
  }
  bool IsFileColumn(int column) const {
    // Matches by field name, so both the group file column and the data file column count as file
    // columns.
    return Grid().Columns().at(static_cast<std::size_t>(column)).FieldName == "file_name";
  }
  /// The first row of the shown group, when `gridRow` starts one.
  bool StartsGroup(int gridRow) const { return !GroupStarts.empty() && GroupStarts.count(Grid().RowAt(gridRow)) > 0; }

  /// Physical rows that start a group, with the rows of the group; empty without grouping.
  std::unordered_map<std::uint32_t, int> GroupStarts;
  /// The full path of a file name of the snapshot.
  std::function<QString(const std::string& fileName)> FullPath;
};

namespace {

/// Draws the result cells: file names elided in the middle, group names in bold, and a line
/// above the first row of each group.
class TValidationResultDelegate : public TCellSpanDelegate {
 public:
  using TCellSpanDelegate::TCellSpanDelegate;
  // For a model of another type the cell is painted the default way.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* model = dynamic_cast<const TValidationResultModel*>(index.model());
    if (model == nullptr) return TCellSpanDelegate::paint(painter, option, index);
    const bool group = model->IsGroupColumn(index.column());
    if (group || model->IsFileColumn(index.column()))
      PaintElided(painter, option, model->Spans(index), group);
    else
      TCellSpanDelegate::paint(painter, option, index);
    // The separator is not drawn above view row 0, which sits right under the header.
    if (index.row() > 0 && model->StartsGroup(index.row())) {
      painter->save();
      painter->setPen(QColor(0x70, 0x70, 0x70));
      painter->drawLine(option.rect.topLeft(), option.rect.topRight());
      painter->restore();
    }
  }

 private:
  // Draws all spans as one joined string in one font: italics and colour come from the first span
  // only, which is enough because Spans gives every span of an ignored row the same look. Selected
  // cells get a fixed blue background, others white; eliding in the middle keeps both the start
  // and the end of a long path visible.
  static void PaintElided(QPainter* painter, const QStyleOptionViewItem& option, const TCellSpans& spans, bool bold) {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->save();
    painter->fillRect(option.rect, selected ? QColor(0xA6, 0xCA, 0xF0) : QColor(Qt::white));
    std::string text;
    for (const TCellSpan& span : spans) text += span.Text;
    QFont font = option.font;
    font.setBold(bold);
    font.setItalic(!spans.empty() && spans.front().Italic);
    painter->setFont(font);
    painter->setPen(SpanColor(spans.empty() ? ccDefault : spans.front().Color));
    // A 2-pixel inset on the left, right and top; the bottom is not inset.
    const QRect area = option.rect.adjusted(2, 2, -2, 0);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(font).elidedText(QStr(text), Qt::ElideMiddle, area.width()));
    painter->restore();
  }
};

}  // namespace

TFormValidateResult::TFormValidateResult(QWidget* owner, TAppData& appData, TCodeDbData& codeData,
                                         TRecordTable& dataSetValidationResult)
    : QWidget(owner), FAppData(appData), FCodeData(codeData), FDataSetValidationResult(dataSetValidationResult) {
  setObjectName("FormValidateResult");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CreateTopBar());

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
  // Results kept from before an update of the snapshot say so above the grid.
  LabelStale = new QLabel(this);
  LabelStale->setObjectName("LabelStale");
  LabelStale->setFont(bold);
  LabelStale->setTextFormat(Qt::PlainText);
  LabelStale->setWordWrap(true);
  LabelStale->setFrameShape(QFrame::StyledPanel);
  LabelStale->setContentsMargins(6, 4, 6, 4);
  LabelStale->hide();
  layout->addWidget(LabelStale);

  // Sorting is the window's own (by more than one field while grouping): no title sorting.
  TDBGridListItem& grid = FGridList.Add("DBGridValidationResult", FDataSetValidationResult, "msg", "", false);
  AddColumns(grid);
  auto* body = new QHBoxLayout();
  FModel = new TValidationResultModel(grid, this);
  // The project's directory is prefixed to the stored file name; without an open project the raw
  // name is shown.
  FModel->FullPath = [this](const std::string& fileName) {
    return FAppData.FProject != nullptr ? QStr(FAppData.FProject->FDir + fileName) : QStr(fileName);
  };
  DBGridValidationResult = new TDBGridView(grid, this, true, FModel);
  DBGridValidationResult->setObjectName("DBGridValidationResult");
  DBGridValidationResult->setItemDelegate(new TValidationResultDelegate(DBGridValidationResult));
  DBGridValidationResult->OnRecordChanged = [this] { UpdateButtons(); };
  QHeaderView* header = DBGridValidationResult->horizontalHeader();
  header->setSortIndicatorShown(true);
  // Section -1 shows no sort arrow until a column is clicked.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  body->addWidget(DBGridValidationResult, 1);
  ScrollBoxRules = new QScrollArea(this);
  ScrollBoxRules->setObjectName("ScrollBoxRules");
  // Not resizable: the panel keeps the size that Init and UpdateRulePanel give it, and the scroll
  // area scrolls it vertically.
  ScrollBoxRules->setWidgetResizable(false);
  ScrollBoxRules->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  body->addWidget(ScrollBoxRules);
  layout->addLayout(body, 1);
  // ClearRulePanel creates FRulePanel, so it must run before the panel is put into the scroll
  // area.
  ClearRulePanel();
  ScrollBoxRules->setWidget(FRulePanel);

  FFormCodeFileViewer = new TFormCodeFileViewer(this, FCodeData);
  FFormCodeFileViewer->SetValidationResult(&FDataSetValidationResult);
  // Held as function members: by default the viewer runs modally and the export opens its file
  // with StartDesktopProgram.
  RunCodeViewer = [](TFormCodeFileViewer& viewer) { viewer.exec(); };
  StartProgram = StartDesktopProgram;

  connect(header, &QHeaderView::sectionClicked, this, &TFormValidateResult::SortByColumn);
  connect(DBGridValidationResult, &TDBGridView::OpenRequested, this, [this] { ShowCodeViewer(); });
  // Applies the initial "none" grouping: column visibility, the first order and a first refresh.
  GroupingChanged();
}

TFormValidateResult::~TFormValidateResult() {
  delete DBGridValidationResult;  // it uses the grid list, a member
}

// ColumnOfField searches from kColumnFirstData, so for a field that also has a group column it
// finds the data column, and GroupingChanged can show one while hiding the other.
void TFormValidateResult::AddColumns(TDBGridListItem& grid) {
  auto relativeFile = std::make_shared<TColumnRendererRelativeFile>();
  // One renderer object serves both rule columns, as relativeFile serves both file columns.
  auto ruleLabel = std::make_shared<TColumnRendererRuleLabel>(FCodeRuleSpec);
  // The group columns first, hidden until the findings are grouped.
  grid.AddColumn("file_name", "File", relativeFile, 260).Visible = false;
  grid.AddColumn("rule_name", "Rule", ruleLabel, 240).Visible = false;
  grid.AddColumn("group_name", "Group", std::make_shared<TColumnRendererRuleSetLabel>(FCodeRuleSpec), 90);
  grid.AddColumn("rule_name", "Rule", ruleLabel, 220);
  // Where a finding is comes before the long text of what it is, so the file stays in view.
  grid.AddColumn("file_name", "File", relativeFile, 260);
  grid.AddColumn("line_nr", "Line", nullptr, 45);
  grid.AddColumn("char_nr", "Char", nullptr, 45);
  grid.AddColumn("file_status", "Status", nullptr, 60);
  grid.AddColumn("msg", "Info", nullptr, 300);
}

QWidget* TFormValidateResult::CreateTopBar() {
  auto* bar = new QWidget(this);
  auto* top = new QHBoxLayout(bar);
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
  // The item data "H", "I" and "S" is what IgnoredChoice reads back; index 0, hiding ignored
  // findings, is the start.
  ComboBoxSelection->addItem("Hide ignored", "H");
  ComboBoxSelection->addItem("Include ignored", "I");
  ComboBoxSelection->addItem("Show ignored", "S");
  ComboBoxSelection->setCurrentIndex(0);
  top->addWidget(ComboBoxSelection);
  auto* groupLabel = new QLabel("Group:", this);
  top->addSpacing(8);
  top->addWidget(groupLabel);
  ComboBoxGroup = new QComboBox(this);
  ComboBoxGroup->setObjectName("ComboBoxGroup");
  // Each item's data is the TResultGrouping value, cast back in Grouping().
  ComboBoxGroup->addItem("none", static_cast<int>(TResultGrouping::None));
  ComboBoxGroup->addItem("file", static_cast<int>(TResultGrouping::File));
  ComboBoxGroup->addItem("rule", static_cast<int>(TResultGrouping::Rule));
  groupLabel->setBuddy(ComboBoxGroup);
  top->addWidget(ComboBoxGroup);
  top->addSpacing(8);
  ButtonExport = addButton("Export as CSV", "ButtonExport");
  top->addStretch();
  LabelTotal = new QLabel(this);
  LabelTotal->setObjectName("LabelTotal");
  top->addWidget(LabelTotal);

  connect(ButtonAddToNodeDefConfig, &QPushButton::clicked, this, &TFormValidateResult::AddToNodeDefConfig);
  connect(ButtonAddIgnore, &QPushButton::clicked, this, &TFormValidateResult::AddIgnore);
  connect(ButtonRemoveIgnore, &QPushButton::clicked, this, &TFormValidateResult::RemoveIgnore);
  connect(ButtonExport, &QPushButton::clicked, this, &TFormValidateResult::ExportCsv);
  connect(ComboBoxSelection, &QComboBox::currentIndexChanged, this, [this] { FilterChanged(); });
  connect(ComboBoxGroup, &QComboBox::currentIndexChanged, this, [this] { GroupingChanged(); });
  return bar;
}

// Falls back to the raw rule name when the catalogue lacks the rule, as the grid's rule column
// does.
std::string TFormValidateResult::RuleLabel(const std::string& groupName, const std::string& ruleName) const {
  const TCodeRule* rule = FCodeRuleSpec.GetRule(groupName, ruleName);
  return rule != nullptr ? rule->Text : ruleName;
}

// Returns -1 when no data column shows the field; GroupingChanged indexes with the result, so the
// fields it asks for must have a data column.
int TFormValidateResult::ColumnOfField(const std::string& fieldName) const {
  const auto& columns = DBGridValidationResult->Grid().Columns();
  for (int i = kColumnFirstData; i < static_cast<int>(columns.size()); ++i)
    if (columns[static_cast<std::size_t>(i)].FieldName == fieldName) return i;
  return -1;
}

// Deleting the old panel deletes its labels and check boxes too, so FRuleBoxes is cleared with it;
// the new panel is not shown until setWidget.
void TFormValidateResult::ClearRulePanel() {
  delete ScrollBoxRules->takeWidget();
  FRuleBoxes.clear();
  FRulePanel = new QWidget();
  FRulePanel->setObjectName("PanelRules");
}

// For each rule set of the catalogue with findings, in catalogue order, a bold label is placed,
// then a check box for each of its rules with findings. Lines start at y 25 and are 20 apart, with
// 5 more between sets: sets of 2 and 1 rules put labels at 25 and 90, boxes at 45, 65 and 110, and
// the panel gets height 140. Findings of a set or rule the catalogue lacks get no box.
void TFormValidateResult::Init(bool isSnapshotOutOfSync, const std::string& staleText) {
  ClearRulePanel();
  std::set<TResultRule> found;
  std::set<std::string> foundSets;
  // With an inactive table the panel stays empty.
  if (FDataSetValidationResult.Active()) {
    for (const auto& [rule, tally] : TallyResultRules(FDataSetValidationResult)) {
      found.insert(rule);
      foundSets.insert(rule.first);
    }
  }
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
      box->move(20, top);
      connect(box, &QCheckBox::toggled, this, [this] { FilterChanged(); });
      FRuleBoxes.emplace_back(box, TResultRule{set->Name, rule->Name});
      top += 20;
    }
  }
  // Width 100 only for now; UpdateRulePanel, reached through FilterChanged, widens the panel once
  // the box texts carry their counts.
  FRulePanel->resize(100, top + 10);
  ScrollBoxRules->setWidget(FRulePanel);
  // Stale results are to be validated again, which the line above the grid says; the advice to
  // take a snapshot would be beside the point then.
  LabelStale->setText(QStr(staleText));
  LabelStale->setVisible(!staleText.empty());
  PanelMsg->setVisible(isSnapshotOutOfSync && staleText.empty());
  // The order is applied before FilterChanged, whose refresh then shows the new order and counts.
  ApplyOrder();
  FilterChanged();
  // New findings: the columns fit them (a width the user sets then holds until the next run).
  if (FDataSetValidationResult.Active() && !FDataSetValidationResult.IsEmpty()) DBGridValidationResult->FitColumns();
}

// Each box reads "rule label (n)", where n counts that rule's findings as the ignored choice shows
// them and is 0 for a rule without a tally. The panel is as wide as the widest right edge of its
// boxes and labels, at least 100, plus 10: a box ending at x 249 gives width 250 and a panel 260
// wide.
void TFormValidateResult::UpdateRulePanel() {
  const std::map<TResultRule, TRuleTally> tallies = TallyResultRules(FDataSetValidationResult);
  const TIgnoredChoice choice = IgnoredChoice();
  int width = 100;
  for (const auto& [box, rule] : FRuleBoxes) {
    const auto tally = tallies.find(rule);
    const int count = tally != tallies.end() ? TallyShown(tally->second, choice) : 0;
    box->setText(QStr(RuleLabel(rule.first, rule.second) + " (" + GroupedNumber(count) + ")"));
    box->adjustSize();
    width = std::max(width, box->geometry().right() + 1);
  }
  for (const QLabel* label : FRulePanel->findChildren<QLabel*>())
    width = std::max(width, label->geometry().right() + 1);
  FRulePanel->resize(width + 10, FRulePanel->height());
  // As wide as its widest line, the vertical scroll bar and the frame included: nothing is cut.
  ScrollBoxRules->setFixedWidth(FRulePanel->width() + ScrollBoxRules->verticalScrollBar()->sizeHint().width() +
                                2 * ScrollBoxRules->frameWidth());
  // The totals line uses the checked rules, so it follows what the filter shows.
  if (FDataSetValidationResult.Active())
    LabelTotal->setText(QStr(ResultTotalsLine(ResultTotals(FDataSetValidationResult, tallies, CheckedRules()))));
  else
    LabelTotal->clear();
}

// The rules come in panel order; an empty result means no rule is checked.
std::vector<TResultRule> TFormValidateResult::CheckedRules() const {
  std::vector<TResultRule> checked;
  for (const auto& [box, rule] : FRuleBoxes)
    if (box->isChecked()) checked.push_back(rule);
  return checked;
}

// Any value other than "I" or "S" counts as hiding ignored findings.
TIgnoredChoice TFormValidateResult::IgnoredChoice() const {
  const QString choice = ComboBoxSelection->currentData().toString();
  if (choice == "I") return TIgnoredChoice::Include;
  return choice == "S" ? TIgnoredChoice::Show : TIgnoredChoice::Hide;
}

TResultGrouping TFormValidateResult::Grouping() const {
  return static_cast<TResultGrouping>(ComboBoxGroup->currentData().toInt());
}

std::string TFormValidateResult::FilterText() const { return ResultFilterText(CheckedRules(), IgnoredChoice()); }

// The filter is switched off before the new text is set and on again only for a non-empty text, so
// an empty text shows all rows. Afterwards the current record is moved to the record of the grid's
// first row.
void TFormValidateResult::FilterChanged() {
  if (!FDataSetValidationResult.Active()) return;
  const std::string text = FilterText();
  FDataSetValidationResult.SetFiltered(false);
  FDataSetValidationResult.SetFilter(text);
  if (!text.empty()) FDataSetValidationResult.SetFiltered(true);
  FDataSetValidationResult.SetRecNo(DBGridValidationResult->Grid().RecNoOfGridRow(0));
  RefreshGrid();
}

// Clicking the sorted ascending column sorts it descending; any other click, including one on a
// descending column, sorts ascending.
void TFormValidateResult::SortByColumn(int column) { SortBy(column, column == FSortColumn && !FSortDescending); }

// A column past the last is ignored; any negative column becomes -1, no sort column, and is never
// descending.
void TFormValidateResult::SortBy(int column, bool descending) {
  const auto& columns = DBGridValidationResult->Grid().Columns();
  if (column >= static_cast<int>(columns.size())) return;
  FSortColumn = std::max(column, -1);
  FSortDescending = FSortColumn >= 0 && descending;
  ApplyOrder();
  RefreshGrid();
}

// The order fields combine the grouping with the sorted column's field; with an inactive table
// only the header arrow is updated.
void TFormValidateResult::ApplyOrder() {
  TDBGridListItem& grid = DBGridValidationResult->Grid();
  const std::string field =
      FSortColumn >= 0 ? grid.Columns()[static_cast<std::size_t>(FSortColumn)].FieldName : std::string();
  if (FDataSetValidationResult.Active())
    grid.SetOrder(ResultOrderFields(Grouping(), field), FSortDescending, FSortColumn);
  DBGridValidationResult->horizontalHeader()->setSortIndicator(
      FSortColumn, FSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Grouping by file shows the group file column and hides the data file column; grouping by rule
// shows the group rule column and hides the group_name and rule_name data columns; "none" hides
// both group columns and shows every data column.
void TFormValidateResult::GroupingChanged() {
  const TResultGrouping grouping = Grouping();
  auto& columns = DBGridValidationResult->Grid().Columns();
  const bool byFile = grouping == TResultGrouping::File;
  const bool byRule = grouping == TResultGrouping::Rule;
  // The group column takes the place of the columns it repeats.
  columns[kColumnGroupFile].Visible = byFile;
  columns[kColumnGroupRule].Visible = byRule;
  columns[static_cast<std::size_t>(ColumnOfField("file_name"))].Visible = !byFile;
  columns[static_cast<std::size_t>(ColumnOfField("group_name"))].Visible = !byRule;
  columns[static_cast<std::size_t>(ColumnOfField("rule_name"))].Visible = !byRule;
  // A sorted column that was just hidden takes its arrow with it.
  if (FSortColumn >= 0 && !columns[static_cast<std::size_t>(FSortColumn)].Visible) {
    FSortColumn = -1;
    FSortDescending = false;
  }
  ApplyOrder();
  // After the new order the current record is moved to the record of the grid's first row.
  if (FDataSetValidationResult.Active())
    FDataSetValidationResult.SetRecNo(DBGridValidationResult->Grid().RecNoOfGridRow(0));
  RefreshGrid();
  // The group column holds text on the first row of each group only: fitted to those now.
  if (byFile || byRule) DBGridValidationResult->resizeColumnToContents(byFile ? kColumnGroupFile : kColumnGroupRule);
}

// GroupStarts is recomputed before the refresh, since painting and the model's spans read it for
// the current order.
void TFormValidateResult::RefreshGrid() {
  FModel->GroupStarts = ResultGroupStarts(DBGridValidationResult->Grid(), Grouping());
  DBGridValidationResult->Refresh();
  UpdateRulePanel();
  UpdateButtons();
}

void TFormValidateResult::UpdateButtons() {
  // While the table is returned to a saved state only "Add To Config" goes off.
  if (FDataSetValidationResult.ControlsDisabled()) {
    ButtonAddToNodeDefConfig->setEnabled(false);
    return;
  }
  const bool hasRow = FDataSetValidationResult.Active() && !FDataSetValidationResult.IsEmpty();
  // hasRow is checked first, so no field is read on an empty or inactive table.
  const bool ignored = hasRow && FDataSetValidationResult.FieldByName("is_ignored").AsBoolean();
  // "Add To Config" is enabled only for node_definition_not_found rows; "Ignore" and "Remove
  // Ignore" exclude each other by the current row's is_ignored flag.
  ButtonAddToNodeDefConfig->setEnabled(hasRow && FDataSetValidationResult.FieldByName("rule_name").AsString() ==
                                                     kNodeDefinitionNotFound);
  ButtonAddIgnore->setEnabled(hasRow && !ignored);
  ButtonRemoveIgnore->setEnabled(hasRow && ignored);
}

void TFormValidateResult::MarkIgnored(const std::string& fileName, const std::string& groupName,
                                      const std::string& ruleName, bool value) {
  // The table's state is saved first and restored last, so the user's filter returns after this
  // method's own filtering and edits.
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
  // Declining the confirmation changes nothing.
  if (!Confirm("Ignore rule for file", QStr("File: " + fileName + "\r\n\r\nRule: " + RuleLabel(groupName, ruleName))))
    return;
  TAppProject& project = *FAppData.FProject;
  // The triple goes into the project's ignore list and every matching row is flagged before the
  // list is saved.
  project.FDataSetIgnore->Add(fileName, groupName, ruleName);
  MarkIgnored(fileName, groupName, ruleName, true);
  std::string ignoredError;
  project.SaveIgnore(ignoredError);
  // Refreshing recounts the rules; under "Hide ignored" the newly flagged rows leave the grid.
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
  // When the triple is not in the ignore list the method returns without changing the rows.
  if (!project.FDataSetIgnore->Find(fileName, groupName, ruleName)) return;
  // The rows are unflagged before the triple leaves the ignore list, and the list is saved after
  // both.
  MarkIgnored(fileName, groupName, ruleName, false);
  project.FDataSetIgnore->Remove(fileName, groupName, ruleName);
  std::string ignoredError;
  project.SaveIgnore(ignoredError);
  RefreshGrid();
}

void TFormValidateResult::AddToNodeDefConfig() {
  if (!FDataSetValidationResult.Active() || FDataSetValidationResult.IsEmpty()) return;
  if (FDataSetValidationResult.FieldByName("rule_name").AsString() != kNodeDefinitionNotFound) return;
  // The button goes off at once; RefreshGrid then sets it again for whichever row is current.
  ButtonAddToNodeDefConfig->setEnabled(false);
  TAppProject& project = *FAppData.FProject;
  // The node definition is built from the finding's node_type, node_def_id and name; the finding
  // row is then deleted from the result table before the structure is saved. On a save error the
  // message is shown and the row stays deleted.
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
  // The data columns as the grid shows them, whatever the grouping hides.
  std::vector<int> columns;
  const int count = static_cast<int>(DBGridValidationResult->Grid().Columns().size());
  // Starting at kColumnFirstData leaves out the group columns.
  for (int column = kColumnFirstData; column < count; ++column) columns.push_back(column);
  const std::string text = GridAsCsv(DBGridValidationResult->Grid(), columns);
  // The export's base name comes from the project's name, or "project" when no project is open.
  const std::string project = FAppData.FProject != nullptr ? FAppData.FProject->GetName() : std::string("project");
  ExportToFile(this, QStr(ResultExportBaseName(project)), text, StartProgram);
}

void TFormValidateResult::ShowCodeViewer() {
  if (!FDataSetValidationResult.Active() || FDataSetValidationResult.IsEmpty()) return;
  // Unlike the tool tip and the export, this needs an open project, whose directory is handed to
  // the viewer with the result table and the grid.
  FFormCodeFileViewer->SetDataSet(&FDataSetValidationResult, FAppData.FProject->FDir, &DBGridValidationResult->Grid());
  RunCodeViewer(*FFormCodeFileViewer);
}

}  // namespace vintrel::gui
