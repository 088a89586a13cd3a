/*
 * Lists one type's dependencies in a grid over FDataSet, which TDpcFinder fills and which is
 * ordered by "dpc_level". SetObject must run first; DoubleClickGrid and OpenDeclaration act on the
 * current record and do nothing on an empty list. A double click hands the table, the project
 * directory and the grid to the code viewer, then reselects the current record. The free helpers
 * TypeCodeOf, AddOpenDeclaration and OpenDeclarationOf give other lists the same "Open
 * Declaration" behaviour.
 */
#include "gui/browse/FrmDpcViewer.h"

#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>
#include <cctype>
#include <exception>
#include <memory>

#include "browse/ColumnRenderers.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/RecordTableModel.h"
#include "snapshot/CodeDbData.h"

namespace vintrel::gui {

std::string TypeCodeOf(const std::string& objectType) {
  if (objectType.empty()) return {};
  // The char goes through unsigned char so that std::toupper never gets a negative value;
  // "interface" gives "I".
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(objectType[0]))));
}

void AddOpenDeclaration(TDBGridView* grid, const std::function<void()>& open) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F12), grid);
  // F12 fires only while the grid itself has focus.
  shortcut->setContext(Qt::WidgetShortcut);
  QObject::connect(shortcut, &QShortcut::activated, grid, open);
  // Replaces any earlier context-menu hook of this grid.
  grid->AddOpenActions = [open](QMenu* menu) {
    menu->addAction("Open Declaration\tF12", open)->setObjectName("ActionOpenDeclaration");
  };
}

void OpenDeclarationOf(const TRecordTable& table,
                       const std::function<void(const std::string& nameSpace, const std::string& name)>& open) {
  if (table.IsEmpty() || !open) return;
  open(table.FieldByName("object_namespace").AsString(), table.FieldByName("object_name").AsString());
}

TFormDpcViewer::TFormDpcViewer(QWidget* owner, TCodeDbData& codeData)
    : QWidget(owner), FCodeData(codeData), FDpcFinder(codeData, FDataSet) {
  setObjectName("FormDpcViewer");
  TDpcFinder::PrepareDataSet(FDataSet);
  TDBGridListItem& grid = FGridList.Add("DBGridDpc", FDataSet, "dpc_path", "dpc_level", true);
  grid.AddColumn("object_name", "Name", nullptr, 150);
  grid.AddColumn("object_type", "Type", std::make_shared<TColumnRendererObjectType>(), 70);
  grid.AddColumn("dpc_type", "Dpc type", std::make_shared<TColumnRendererDpcType>(), 140);
  grid.AddColumn("dpc_level", "Level", nullptr, 50);
  grid.AddColumn("dpc_path", "Path", nullptr, 250);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  DBGridDpc = new TDBGridView(grid, this, true);
  DBGridDpc->setObjectName("DBGridDpc");
  layout->addWidget(DBGridDpc);
  connect(DBGridDpc, &TDBGridView::OpenRequested, this, [this] { DoubleClickGrid(); });
  AddOpenDeclaration(DBGridDpc, [this] { OpenDeclaration(); });

  FCodeViewer = new TFormCodeFileViewer(this, codeData);
  // The default shows the viewer modally; DoubleClickGrid continues only after it closes.
  ShowCodeViewer = [](TFormCodeFileViewer& viewer) { viewer.exec(); };
}

TFormDpcViewer::~TFormDpcViewer() = default;

void TFormDpcViewer::SetObject(const std::string& objectType, const std::string& objectNameSpace,
                               const std::string& objectName) {
  // The grid model is suspended and controls are disabled while the finder rewrites the table, so
  // no view reads it half-filled.
  DBGridDpc->Model().SetSuspended(true);
  FCodeData.DisableControls();
  try {
    FDpcFinder.Execute(TypeCodeOf(objectType), objectNameSpace, objectName);
    FCodeData.SetIndex(FDataSet, {"dpc_level"});
    FDataSet.First();
  } catch (const std::exception& e) {
    // On failure the table is prepared again, so the grid shows an empty list rather than partial
    // results.
    TDpcFinder::PrepareDataSet(FDataSet);
    ShowMessage("Can't find the dependencies", QStr(e.what()));
  }
  // Controls are re-enabled on both paths, because the catch does not rethrow.
  FCodeData.EnableControls();
  DBGridDpc->Model().SetSuspended(false);
  DBGridDpc->Refresh();
}

void TFormDpcViewer::DoubleClickGrid() {
  if (FDataSet.IsEmpty()) return;
  // The viewer gets the grid so that its "Prev" and "Next" move through this list.
  FCodeViewer->SetDataSet(&FDataSet, FProjectDirName, &DBGridDpc->Grid());
  ShowCodeViewer(*FCodeViewer);
  // "Prev" and "Next" moved the table's cursor.
  DBGridDpc->SelectCurrentRecord();
}

void TFormDpcViewer::OpenDeclaration() { OpenDeclarationOf(FDataSet, OnOpenDeclaration); }

}  // namespace vintrel::gui
