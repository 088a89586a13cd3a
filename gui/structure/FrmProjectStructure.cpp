/*
 * A grid over the node table with one name column, drawn by the node-name renderer and delegate,
 * plus one code viewer created up front and reused for every file. Double clicks go through
 * NodeDoubleClicked, which reads Shift at the moment of the click and either opens the viewer on
 * the current row or opens or closes that node's children and redraws the grid.
 */
#include "gui/structure/FrmProjectStructure.h"

#include <QApplication>
#include <QHeaderView>
#include <QVBoxLayout>

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "browse/ColumnRenderers.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/structure/NodeNameDelegate.h"
#include "snapshot/DataSets.h"

namespace vintrel::gui {

TFormProjectStructure::TFormProjectStructure(QWidget* owner, TRecordTable& dataSetNodeValue,
                                             TRecordTable& dataSetValidationResult, TDataSetNode& dataSetNode,
                                             TCodeDbData& codeData, TAppData& appData)
    : QWidget(owner), FDataSetNode(dataSetNode), FAppData(appData) {
  setObjectName("FormProjectStructure");
  static_cast<void>(dataSetNodeValue);  // the value and result grids of the design stay hidden
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  TDBGridListItem& grid = FGridList.Add("DBGridNode", FDataSetNode, "", "", false);
  grid.AddColumn("name", "Name", std::make_shared<TColumnRendererNodeName>(), 320);
  DBGridNode = new TDBGridView(grid, this);
  DBGridNode->setItemDelegate(new TNodeNameDelegate(DBGridNode, 0));
  layout->addWidget(DBGridNode);

  FFormCodeFileViewer = new TFormCodeFileViewer(this, codeData);
  FFormCodeFileViewer->SetValidationResult(&dataSetValidationResult);
  RunCodeViewer = [](TFormCodeFileViewer& viewer) { viewer.exec(); };
  connect(DBGridNode, &TDBGridView::OpenRequested, this,
          [this] { NodeDoubleClicked((QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0); });
}

TFormProjectStructure::~TFormProjectStructure() {
  // Deleted here, before the members go: otherwise the QWidget destructor would delete this child
  // only after FGridList was already destroyed.
  delete DBGridNode;  // it uses the grid list, a member
}

void TFormProjectStructure::Refresh() {
  if (FDataSetNode.Active()) FDataSetNode.First();
  DBGridNode->Refresh();
}

void TFormProjectStructure::NodeDoubleClicked(bool shift) {
  if (!FDataSetNode.Active() || FDataSetNode.IsEmpty()) return;
  const bool isDir = FDataSetNode.FieldByName("node_type").AsString() == "dir";
  if (shift) {
    if (isDir) return;
    FFormCodeFileViewer->SetDataSet(&FDataSetNode, FAppData.FProject->FDir);
    RunCodeViewer(*FFormCodeFileViewer);
    return;
  }
  // A node that shows children but is not a directory is left as it is; any node without visible
  // children gets ShowChilds, files included.
  if (FDataSetNode.FieldByName("has_visible_childs").AsBoolean()) {
    if (!isDir) return;
    FDataSetNode.HideChilds();
  } else {
    FDataSetNode.ShowChilds();
  }
  DBGridNode->Refresh();
}

}  // namespace vintrel::gui
