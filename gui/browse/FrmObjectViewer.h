#pragma once
// The object viewer: one type of the snapshot on four pages, its code ("Code"), what it depends
// on ("Dependency"), where it is used ("Where used") and the dependency graph ("Graph"). Opened
// modally by a double click on a class, enum, interface or trait in the data browser; the
// embedded viewers are made once and refilled by every SetObject.
#include <QDialog>
#include <string>

class QPushButton;
class QTabWidget;

namespace vintrel {
class TAppData;
class TCodeDbData;
}  // namespace vintrel

namespace vintrel::gui {

class TFormCodeFileViewer;
class TFormDpcGraph;
class TFormDpcViewer;
class TFormWhereUsed;

class TFormObjectViewer : public QDialog {
  Q_OBJECT
 public:
  TFormObjectViewer(QWidget* owner, TAppData& appData, TCodeDbData& codeData);
  ~TFormObjectViewer() override;

  /// Shows the type: `objectType` is a word ("class", "enum", "interface", "trait");
  /// `fileNr`, `lineNr` and `charNr` say where it is declared. The "Code" page becomes active.
  void SetObject(int fileNr, int lineNr, const std::string& objectName, const std::string& objectNameSpace,
                 const std::string& objectType, int charNr);

  TFormCodeFileViewer& CodeViewer() { return *FCodeViewer; }
  TFormDpcViewer& DpcViewer() { return *FDpcViewer; }
  TFormWhereUsed& WhereUsed() { return *FWhereUsed; }
  TFormDpcGraph& DpcGraph() { return *FDpcGraph; }

  QTabWidget* PageControl = nullptr;
  QWidget* TabSheetCode = nullptr;
  QWidget* TabSheetDpc = nullptr;
  QWidget* TabSheetWhereUsed = nullptr;
  QWidget* TabSheetGraph = nullptr;
  QPushButton* ButtonClose = nullptr;  // "Button1"

 private:
  TAppData& FAppData;
  TCodeDbData& FCodeData;
  TFormCodeFileViewer* FCodeViewer = nullptr;
  TFormDpcViewer* FDpcViewer = nullptr;
  TFormWhereUsed* FWhereUsed = nullptr;
  TFormDpcGraph* FDpcGraph = nullptr;
};

}  // namespace vintrel::gui
