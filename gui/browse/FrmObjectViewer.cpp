/*
 * Shows one type of the snapshot in a dialog with four tab pages, each filled by one embedded
 * viewer that is created without a parent and reparented onto its page. ShowObject is the single
 * place that feeds a type to the code viewer, the dependency viewer, the where-used list and the
 * graph, and it records it in FShown. SetObject starts a fresh navigation from the browser;
 * OpenType, reached from the viewers' "Open Declaration" and graph node callbacks, looks the type
 * up, pushes the shown type onto FHistory and shows the new one; GoBack pops that history.
 * Failures are reported in the status label instead of dialogs.
 */
#include "gui/browse/FrmObjectViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "browse/CodeFileView.h"
#include "browse/DpcGraph.h"
#include "browse/ObjectTypeLookup.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/FrmDpcGraph.h"
#include "gui/browse/FrmDpcViewer.h"
#include "gui/browse/FrmWhereUsed.h"
#include "snapshot/CodeDbData.h"

namespace vintrel::gui {

namespace {

/// A page of the page control holding one widget that fills it.
QWidget* AddPage(QTabWidget* pages, const QString& name, const QString& caption, QWidget* content) {
  auto* page = new QWidget(pages);
  page->setObjectName(name);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  // The content becomes a child of the page, so it is deleted together with the page and the
  // dialog.
  content->setParent(page);
  layout->addWidget(content);
  pages->addTab(page, caption);
  return page;
}

}  // namespace

TFormObjectViewer::TFormObjectViewer(QWidget* owner, TAppData& appData, TCodeDbData& codeData)
    : QDialog(owner), FAppData(appData), FCodeData(codeData) {
  setObjectName("FormObjectViewer");
  resize(1100, 750);
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  // No parent here; AddPage gives each viewer its page as parent.
  FCodeViewer = new TFormCodeFileViewer(nullptr, codeData);
  FCodeViewer->SetEmbedded();
  FDpcViewer = new TFormDpcViewer(nullptr, codeData);
  FWhereUsed = new TFormWhereUsed(nullptr, codeData);
  FDpcGraph = new TFormDpcGraph(nullptr, codeData);
  TabSheetCode = AddPage(PageControl, "TabSheetCode", "Code", FCodeViewer);
  TabSheetDpc = AddPage(PageControl, "TabSheetDpc", "Dependency", FDpcViewer);
  TabSheetWhereUsed = AddPage(PageControl, "TabSheetWhereUsed", "Where used", FWhereUsed);
  TabSheetGraph = AddPage(PageControl, "TabSheetGraph", "Graph", FDpcGraph);
  layout->addWidget(PageControl, 1);
  auto* bottom = new QHBoxLayout();
  ButtonClose = new QPushButton("Close", this);
  ButtonClose->setObjectName("Button1");
  bottom->addWidget(ButtonClose);
  ButtonBack = new QPushButton("Back", this);
  ButtonBack->setObjectName("ButtonBack");
  ButtonBack->setEnabled(false);
  bottom->addWidget(ButtonBack);
  LabelStatus = new QLabel(this);
  LabelStatus->setObjectName("LabelStatus");
  LabelStatus->setTextFormat(Qt::PlainText);
  bottom->addWidget(LabelStatus, 1);
  layout->addLayout(bottom);
  // "Close" and Escape (the dialog's own) close the window.
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonBack, &QPushButton::clicked, this, &TFormObjectViewer::GoBack);
  FDpcViewer->OnOpenDeclaration = [this](const std::string& nameSpace, const std::string& name) {
    OpenType(nameSpace, name, TabSheetCode);
  };
  // The where-used list opens declarations the same way: on the "Code" page.
  FWhereUsed->OnOpenDeclaration = FDpcViewer->OnOpenDeclaration;
  FDpcGraph->OnOpenNode = [this](const TDpcGraphNode& node, bool declaration) {
    // A node with Members > 0 stands for a group of types and opens nothing; with 12 members the
    // status reads "... stands for 12 types; ...".
    if (node.Members > 0) {
      SetStatus("The node " + QualifiedTypeName(node.NameSpace, "*") + " stands for " + std::to_string(node.Members) +
                " types; a smaller depth draws them one by one.");
      return;
    }
    // A declaration request switches to "Code"; otherwise the "Graph" page stays active and is
    // redrawn around the new type.
    OpenType(node.NameSpace, node.Name, declaration ? TabSheetCode : TabSheetGraph);
  };
}

TFormObjectViewer::~TFormObjectViewer() = default;

void TFormObjectViewer::SetObject(int fileNr, int lineNr, const std::string& objectName,
                                  const std::string& objectNameSpace, const std::string& objectType, int charNr) {
  // A start from the browser forgets the previous navigation, so "Back" cannot return to a type of
  // an earlier SetObject.
  FHistory.clear();
  ButtonBack->setEnabled(false);
  SetStatus("");
  PageControl->setCurrentWidget(TabSheetCode);
  ShowObject(TShownObject{fileNr, lineNr, charNr, objectName, objectNameSpace, objectType});
}

void TFormObjectViewer::ShowObject(const TShownObject& object) {
  FShown = object;
  // The qualified name: two types of one name (laravel has two Builder classes) differ by it.
  setWindowTitle(
      QStr(object.ObjectType + " " + (object.NameSpace.empty() ? object.Name : object.NameSpace + "\\" + object.Name)));
  // Needs an open project: the project directory is read through FProject.
  const std::string projectDir = FAppData.FProject->FDir;
  TCodeFileSource source;
  source.FileId = object.FileNr;
  source.LineNr = object.LineNr;
  // A file number that cannot be resolved does not stop the display: the message goes into the
  // source and the code viewer still gets it.
  try {
    source.FileName = FCodeData.GetFileName(object.FileNr);
  } catch (const std::exception& e) {
    source.Message = e.what();
  }
  FCodeViewer->SetFileSource(projectDir, source);
  FDpcViewer->SetProjectDirName(projectDir);
  FDpcViewer->SetObject(object.ObjectType, object.NameSpace, object.Name);
  FWhereUsed->SetProjectDirName(projectDir);
  FWhereUsed->SetObject(object.ObjectType, object.NameSpace, object.Name);
  FDpcGraph->SetObject(object.ObjectType, object.NameSpace, object.Name);
}

bool TFormObjectViewer::OpenType(const std::string& nameSpace, const std::string& name, QWidget* page) {
  if (name.empty()) {
    SetStatus("This row names no type.");
    return false;
  }
  const std::string qualified = QualifiedTypeName(nameSpace, name);
  std::optional<TObjectTypeRef> type;
  try {
    // A lookup that throws is reported in the status line; the shown type and history stay
    // unchanged.
    type = FindObjectType(FCodeData, nameSpace, name);
  } catch (const std::exception& e) {
    SetStatus("Can't look up " + qualified + ": " + e.what());
    return false;
  }
  if (!type) {
    SetStatus(qualified +
              " is not declared in the snapshot: a type of PHP itself, or vendor code that was not imported.");
    return false;
  }
  SetStatus("");
  // The file id from the lookup is narrowed to int to fit TShownObject.
  const TShownObject object{
      static_cast<int>(type->FileId), type->LineNr, type->CharNr, type->Name, type->NameSpace, type->ObjectType};
  // Sameness compares name, namespace and type word, not the position; opening the shown type
  // again only switches the page and adds no history entry.
  const bool same =
      object.Name == FShown.Name && object.NameSpace == FShown.NameSpace && object.ObjectType == FShown.ObjectType;
  PageControl->setCurrentWidget(page);
  if (same) return true;
  // The type shown so far is what "Back" returns to.
  FHistory.push_back(FShown);
  ButtonBack->setEnabled(true);
  ShowObject(object);
  return true;
}

void TFormObjectViewer::GoBack() {
  if (FHistory.empty()) return;
  // Copied before pop_back, which would invalidate a reference to the last element.
  const TShownObject previous = FHistory.back();
  FHistory.pop_back();
  ButtonBack->setEnabled(!FHistory.empty());
  SetStatus("");
  ShowObject(previous);
}

void TFormObjectViewer::SetValidationResult(TRecordTable* results) {
  // The three code viewers are this dialog's own and those embedded in the dependency viewer and
  // the where-used list; the graph gets no findings.
  for (TFormCodeFileViewer* viewer : {FCodeViewer, &FDpcViewer->CodeViewer(), &FWhereUsed->CodeViewer()})
    viewer->SetValidationResult(results);
}

void TFormObjectViewer::SetStatus(const std::string& text) { LabelStatus->setText(QStr(text)); }

}  // namespace vintrel::gui
