/*
 * A dialog that builds a sample project tree from the node definitions and their name parameters,
 * and shows it. The constructor defines two in-memory record tables, one for example nodes and one
 * for parameter values, and lays out a grid for each. GenerateExample empties both tables, fills
 * them from vintrel::GenerateExample and shows any error or notice above the grids. Whenever the
 * node grid's current record changes, ShowValues filters the value grid to the value rows of that
 * record's ancestors.
 */
#include "gui/structure/FrmProjectStructureExample.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "browse/ColumnRenderers.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/structure/NodeNameDelegate.h"
#include "structure/DataSetNodeDef.h"
#include "structure/ProjectStructureExample.h"

namespace vintrel::gui {

namespace {

// Builds a comma-separated list, e.g. {3, 7} gives "3,7". An empty vector gives an empty string.
std::string JoinIds(const std::vector<std::int64_t>& ids) {
  std::string text;
  for (const std::int64_t id : ids) {
    if (!text.empty()) text += ",";
    text += std::to_string(id);
  }
  return text;
}

}  // namespace

TFormProjectStructureExample::TFormProjectStructureExample(QWidget* owner) : QDialog(owner) {
  setObjectName("FormProjectStructureExample");
  setWindowTitle("Project Structure Example");
  resize(700, 500);

  // The node table's columns must be defined before CreateDataSet. "__parent_ids" stores the
  // ancestor ids as text, and ShowValues turns them into a filter.
  TFieldDefs& example = FDataSetNodeExample.FieldDefs();
  example.Add("id", ftAutoInc);
  example.Add("parent_id", ftInteger);
  example.Add("file_def_id", ftInteger);
  example.Add("file_def_parent_id", ftInteger);
  example.Add("level", ftInteger);
  example.Add("sequence", ftInteger);
  example.Add("node_type", ftString, 12);
  example.Add("name", ftString, 255);
  example.Add("is_abstract", ftBoolean);
  example.Add("is_readonly", ftBoolean);
  example.Add("is_static", ftBoolean);
  example.Add("access", ftString, 12);
  example.Add("__parent_ids", ftString, 255);
  FDataSetNodeExample.CreateDataSet();
  // One row per parameter value of an example node. "file_id" holds that node's example id.
  TFieldDefs& values = FDataSetParam.FieldDefs();
  values.Add("id", ftAutoInc);
  values.Add("param_id", ftInteger);
  values.Add("file_id", ftInteger);
  values.Add("file_def_id", ftInteger);
  values.Add("param_name", ftString, 255);
  values.Add("value", ftString, 255);
  FDataSetParam.CreateDataSet();

  auto* layout = new QVBoxLayout(this);
  LabelError = new QLabel(this);
  LabelError->setObjectName("LabelError");
  LabelError->setTextFormat(Qt::PlainText);
  LabelError->setStyleSheet("QLabel { color: red; }");
  LabelError->hide();
  layout->addWidget(LabelError);
  auto* grids = new QHBoxLayout();
  TDBGridListItem& exampleGrid = FGridList.Add("DBGridExample", FDataSetNodeExample, "", "", false);
  exampleGrid.AddColumn("name", "Name", std::make_shared<TColumnRendererNodeName>(), 320);
  DBGridExample = new TDBGridView(exampleGrid, this);
  DBGridExample->setItemDelegate(new TNodeNameDelegate(DBGridExample, 0));
  // Moving to another example node filters the value grid again for that node.
  DBGridExample->OnRecordChanged = [this] { ShowValues(); };
  grids->addWidget(DBGridExample, 2);
  TDBGridListItem& valueGrid = FGridList.Add("DBGridValues", FDataSetParam, "", "", false);
  valueGrid.AddColumn("param_name", "Name", nullptr, 150);
  valueGrid.AddColumn("value", "Value", nullptr, 150);
  DBGridValues = new TDBGridView(valueGrid, this);
  grids->addWidget(DBGridValues, 1);
  layout->addLayout(grids, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  ButtonClose = new QPushButton("Close", this);
  ButtonClose->setObjectName("ButtonClose");
  buttons->addWidget(ButtonClose);
  layout->addLayout(buttons);
  // Escape closes the dialog as QDialog does; "Close" as well.
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
}

TFormProjectStructureExample::~TFormProjectStructureExample() {
  // The views use the grid list, a member: they go first.
  delete DBGridExample;
  delete DBGridValues;
}

void TFormProjectStructureExample::GenerateExample(TDataSetNodeDef& defs, TRecordTable& params) {
  // Filtering is turned off before emptying, so a filter that ShowValues left from an earlier run
  // does not carry over to the new rows.
  FDataSetNodeExample.SetFiltered(false);
  FDataSetNodeExample.EmptyDataSet();
  FDataSetParam.SetFiltered(false);
  FDataSetParam.EmptyDataSet();
  std::vector<TExampleNode> nodes;
  std::string notice;
  // FError holds the generator's error. The notice is filled when the example is cut at its limit.
  FError = vintrel::GenerateExample(defs, params, nodes, &notice);
  // Controls are disabled while rows are appended and re-enabled after the loop, so the grids are
  // not updated once per row.
  FDataSetNodeExample.DisableControls();
  FDataSetParam.DisableControls();
  for (const TExampleNode& node : nodes) {
    FDataSetNodeExample.Append();
    FDataSetNodeExample.FieldByName("id").SetAsInteger(node.Id);
    FDataSetNodeExample.FieldByName("parent_id").SetAsInteger(node.ParentId);
    FDataSetNodeExample.FieldByName("file_def_id").SetAsInteger(node.DefId);
    FDataSetNodeExample.FieldByName("level").SetAsInteger(node.Level);
    FDataSetNodeExample.FieldByName("sequence").SetAsInteger(node.Sequence);
    FDataSetNodeExample.FieldByName("node_type").SetAsString(node.NodeType);
    FDataSetNodeExample.FieldByName("name").SetAsString(node.Name);
    FDataSetNodeExample.FieldByName("is_abstract").SetAsBoolean(node.IsAbstract);
    FDataSetNodeExample.FieldByName("is_readonly").SetAsBoolean(node.IsReadOnly);
    FDataSetNodeExample.FieldByName("is_static").SetAsBoolean(node.IsStatic);
    FDataSetNodeExample.FieldByName("access").SetAsString(node.Access);
    FDataSetNodeExample.FieldByName("__parent_ids").SetAsString(JoinIds(node.ParentIds));
    FDataSetNodeExample.Post();
    for (const auto& [paramName, value] : node.Values) {
      FDataSetParam.Append();
      // Linking the value to its node's example id is what ShowValues filters on.
      FDataSetParam.FieldByName("file_id").SetAsInteger(node.Id);
      FDataSetParam.FieldByName("file_def_id").SetAsInteger(node.DefId);
      FDataSetParam.FieldByName("param_name").SetAsString(paramName);
      FDataSetParam.FieldByName("value").SetAsString(value);
      FDataSetParam.Post();
    }
  }
  FDataSetParam.EnableControls();
  FDataSetNodeExample.EnableControls();
  // An example cut at its limit says so in the same place as an error.
  const std::string& shown = FError.empty() ? notice : FError;
  LabelError->setText(QStr(shown));
  LabelError->setVisible(!shown.empty());
  // The first node becomes current before the grid refresh, and ShowValues then filters the values
  // for it.
  FDataSetNodeExample.First();
  DBGridExample->Refresh();
  ShowValues();
}

void TFormProjectStructureExample::ShowValues() {
  // The values of the record's ancestors: value rows of example id 0 or of an id in its list.
  std::string filter = "file_id=0";
  if (!FDataSetNodeExample.IsEmpty()) {
    const std::string ids = FDataSetNodeExample.FieldByName("__parent_ids").AsString();
    std::size_t start = 0;
    while (start < ids.size()) {
      std::size_t end = ids.find(',', start);
      if (end == std::string::npos) end = ids.size();
      const std::string id = ids.substr(start, end - start);
      // The list is made of numbers by GenerateExample; anything else is skipped.
      if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) filter += " or file_id=" + id;
      // This steps past the comma. On the last piece end equals the size, so start goes beyond it
      // and the loop ends.
      start = end + 1;
    }
  }
  // Filtering is switched off while the filter text changes and then back on, so the new
  // expression is the one applied.
  FDataSetParam.SetFiltered(false);
  FDataSetParam.SetFilter(filter);
  FDataSetParam.SetFiltered(true);
  FDataSetParam.First();
  DBGridValues->Refresh();
}

}  // namespace vintrel::gui
