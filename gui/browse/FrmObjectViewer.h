#pragma once
// The object viewer: one type of the snapshot on four pages, its code ("Code"), what it depends
// on ("Dependency"), where it is used ("Where used") and the dependency graph ("Graph"). Opened
// modally by a double click on a class, enum, interface or trait in the data browser; the
// embedded viewers are made once and refilled by every SetObject. "Open Declaration" of a row
// of the lists, and a click on a node of the graph, show another type in the same window;
// "Back" returns to the types shown before. A type the snapshot does not declare is named in
// the status line.
#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;

namespace vintrel {
class TAppData;
class TCodeDbData;
class TRecordTable;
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
  /// Shows the type declared in the snapshot under `nameSpace` and `name` with `page` active
  /// (the type shown so far goes to "Back"). False, with the reason in the status line, for a
  /// type the snapshot does not declare.
  bool OpenType(const std::string& nameSpace, const std::string& name, QWidget* page);
  /// "Back": the type shown before the last OpenType.
  void GoBack();
  /// The table whose findings the code viewers of the pages show on the lines.
  void SetValidationResult(TRecordTable* results);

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
  QPushButton* ButtonBack = nullptr;
  /// Why a type could not be shown; empty otherwise.
  QLabel* LabelStatus = nullptr;

 private:
  /// A type as SetObject is given it.
  struct TShownObject {
    int FileNr = 0, LineNr = 0, CharNr = 0;
    std::string Name, NameSpace, ObjectType;
  };
  void ShowObject(const TShownObject& object);
  void SetStatus(const std::string& text);

  TAppData& FAppData;
  TCodeDbData& FCodeData;
  TFormCodeFileViewer* FCodeViewer = nullptr;
  TFormDpcViewer* FDpcViewer = nullptr;
  TFormWhereUsed* FWhereUsed = nullptr;
  TFormDpcGraph* FDpcGraph = nullptr;
  TShownObject FShown;
  std::vector<TShownObject> FHistory;
};

}  // namespace vintrel::gui
