/*
 * Builds the list of uses of one type into a single record table and shows it through one grid
 * description and its view. SetObject refills the table with the builder while the grid model is
 * suspended and the database controls are disabled. It then redraws the grid and shows the "no
 * uses" label when the table came back empty. A double click hands the same table and grid to the
 * code viewer, together with the project directory last given by SetProjectDirName, which stays
 * empty until that call.
 */
#include "gui/browse/FrmWhereUsed.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <exception>
#include <memory>

#include "browse/ColumnRenderers.h"
#include "browse/ObjectTypeLookup.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/FrmDpcViewer.h"
#include "gui/browse/RecordTableModel.h"
#include "snapshot/CodeDbData.h"

namespace vintrel::gui {

TFormWhereUsed::TFormWhereUsed(QWidget* owner, TCodeDbData& codeData)
    : QWidget(owner), FCodeData(codeData), FBuilder(codeData) {
  setObjectName("FormWhereUsed");
  setWindowTitle("Where used");
  // Gives the table its empty layout before the grid columns are added. The error path in
  // SetObject repeats this call, so a failed search leaves an empty list with the same layout.
  TWhereUsedDataSetBuilder::PrepareDataSet(FDataSet);
  TDBGridListItem& grid = FGridList.Add("DBGrid1", FDataSet, "object_namespace", "", true);
  grid.AddColumn("object_name", "Name", nullptr, 150);
  grid.AddColumn("object_type", "Type", std::make_shared<TColumnRendererObjectType>(), 70);
  grid.AddColumn("object_namespace", "NameSpace", std::make_shared<TColumnRendererNameSpace>(), 150);
  grid.AddColumn("usage_type", "Usage", std::make_shared<TColumnRendererDpcType>(), 130);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  DBGridWhereUsed = new TDBGridView(grid, this, true);
  DBGridWhereUsed->setObjectName("DBGrid1");
  LabelNoUses = new QLabel(this);
  LabelNoUses->setObjectName("LabelNoUses");
  LabelNoUses->setContentsMargins(8, 8, 8, 8);
  LabelNoUses->setVisible(false);
  layout->addWidget(LabelNoUses);
  layout->addWidget(DBGridWhereUsed);
  // The view emits OpenRequested on a double click, on Enter and from the context menu's "Open",
  // so all three open the code of the use.
  connect(DBGridWhereUsed, &TDBGridView::OpenRequested, this, [this] { DoubleClickGrid(); });
  AddOpenDeclaration(DBGridWhereUsed, [this] { OpenDeclaration(); });

  FCodeViewer = new TFormCodeFileViewer(this, codeData);
  // By default the viewer runs modally; tests replace this with their own function.
  ShowCodeViewer = [](TFormCodeFileViewer& viewer) { viewer.exec(); };
}

TFormWhereUsed::~TFormWhereUsed() = default;

void TFormWhereUsed::SetObject(const std::string& objectType, const std::string& objectNameSpace,
                               const std::string& objectName) {
  // While suspended the model reports no rows, so the view never reads the table while the builder
  // is refilling it. The matching resume and Refresh come after the database controls are enabled
  // again.
  DBGridWhereUsed->Model().SetSuspended(true);
  FCodeData.DisableControls();
  try {
    FBuilder.Execute(TypeCodeOf(objectType), objectNameSpace, FDataSet, objectName);
  } catch (const std::exception& e) {
    // A failed search empties the table again, so no partial results stay in the grid; the label
    // below then reports no uses.
    TWhereUsedDataSetBuilder::PrepareDataSet(FDataSet);
    ShowMessage("Can't find the uses", QStr(e.what()));
  }
  FCodeData.EnableControls();
  DBGridWhereUsed->Model().SetSuspended(false);
  DBGridWhereUsed->Refresh();
  const std::string qualified = QualifiedTypeName(objectNameSpace, objectName);
  LabelNoUses->setText(QStr("No uses of " + qualified + " in the snapshot"));
  // The label is shown whenever the table is empty, whether the type has no uses or the search
  // failed.
  LabelNoUses->setVisible(FDataSet.IsEmpty());
}

void TFormWhereUsed::DoubleClickGrid() {
  // With no rows there is no use to open.
  if (FDataSet.IsEmpty()) return;
  FCodeViewer->SetDataSet(&FDataSet, FProjectDirName, &DBGridWhereUsed->Grid());
  ShowCodeViewer(*FCodeViewer);
  // Once the modal viewer closes, the grid's selection is brought back in step with the table's
  // current record.
  DBGridWhereUsed->SelectCurrentRecord();
}

void TFormWhereUsed::OpenDeclaration() { OpenDeclarationOf(FDataSet, OnOpenDeclaration); }

}  // namespace vintrel::gui
