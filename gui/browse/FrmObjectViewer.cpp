#include "gui/browse/FrmObjectViewer.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "browse/CodeFileView.h"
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
  bottom->addStretch();
  layout->addLayout(bottom);
  // "Close" and Escape (the dialog's own) close the window.
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
}

TFormObjectViewer::~TFormObjectViewer() = default;

void TFormObjectViewer::SetObject(int fileNr, int lineNr, const std::string& objectName,
                                  const std::string& objectNameSpace, const std::string& objectType, int /*charNr*/) {
  // The qualified name: two types of one name (laravel has two Builder classes) differ by it.
  setWindowTitle(QStr(objectType + " " + (objectNameSpace.empty() ? objectName : objectNameSpace + "\\" + objectName)));
  PageControl->setCurrentWidget(TabSheetCode);
  const std::string projectDir = FAppData.FProject->FDir;
  TCodeFileSource source;
  source.FileId = fileNr;
  source.LineNr = lineNr;
  try {
    source.FileName = FCodeData.GetFileName(fileNr);
  } catch (const std::exception& e) {
    source.Message = e.what();
  }
  FCodeViewer->SetFileSource(projectDir, source);
  FDpcViewer->SetProjectDirName(projectDir);
  FDpcViewer->SetObject(objectType, objectNameSpace, objectName);
  FWhereUsed->SetProjectDirName(projectDir);
  FWhereUsed->SetObject(objectType, objectNameSpace, objectName);
  FDpcGraph->SetObject(objectType, objectNameSpace, objectName);
}

}  // namespace vintrel::gui
