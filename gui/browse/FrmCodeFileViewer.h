#pragma once
// The code file viewer ("Code"): the snapshot's text of one file line by line at a chosen line,
// in the colours of PHP's parts, the findings of the last validation listed and marked on their
// lines, the token list beside it on request (made by TFormCodeTokenizer), copy file name, copy
// line, open the file in the desktop's editor, "Prev" / "Next" through the table it was opened
// on, a find bar (Ctrl+F, F3, Shift+F3) and "go to line" (Ctrl+G). What to show comes from
// CodeFileView.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "analysis/TokenData.h"
#include "browse/CodeFileView.h"
#include "browse/DBGridList.h"
#include "gui/browse/CodeGrid.h"
#include "util/RecordTable.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;

namespace vintrel {
class TCodeDbData;
}

namespace vintrel::gui {

class TDBGridView;

/// Starts `program` with `arguments` in `workingDir`, detached; never through a shell.
bool StartDesktopProgram(const QString& program, const QStringList& arguments, const QString& workingDir);
/// The program the desktop opens a file with: the first word of the command of the default
/// application for the file's type (xdg-mime); empty when there is none.
QString DesktopProgramOf(const QString& path);

class TFormCodeFileViewer : public QDialog {
  Q_OBJECT
 public:
  TFormCodeFileViewer(QWidget* owner, TCodeDbData& codeData);
  ~TFormCodeFileViewer() override;

  /// Opens the viewer on the current record of `dataSet` with "Prev", "Next" and the message;
  /// the project's files are below `projectDirName`. With `grid`, "Prev" and "Next" follow the
  /// grid's order (a grid sorted descending shows the table from its end).
  void SetDataSet(TRecordTable* dataSet, const std::string& projectDirName, const TDBGridListItem* grid = nullptr);
  /// The table whose findings the viewer shows on the lines; nullptr: the registry's.
  void SetValidationResult(TRecordTable* results) { FDataSetValidationResult = results; }
  /// Shows the snapshot's text of a file at a line (no table: "Prev" and "Next" stay disabled),
  /// with the notices and findings a record of a table would bring.
  void SetFileSource(const std::string& projectDirName, const TCodeFileSource& source);
  /// Makes the viewer a page of another window: no frame of its own, no bottom buttons, and
  /// Escape left to the window around it.
  void SetEmbedded();
  /// Shows a given text directly (no table: "Prev" and "Next" stay disabled).
  void SetFileData(const std::string& projectDirName, const std::string& fileName, int charNr, int lineNr,
                   const std::string& errorMsg, const std::string& code);

  void OnPrev();
  void OnNext();
  /// SetRecordData, with the tokens on again when they were on.
  void SetRecordDataKeepingTokens();
  /// The code at the line of the finding chosen in the findings grid.
  void FindingClicked();
  void OnCopyFilename();
  void OnCopyLine();
  void OnOpenFile();
  void OnShowTokens(bool checked);
  /// The mouse was released over the code grid / the token grid: the other follows.
  void CodeGridClicked();
  void TokenGridClicked();

  /// Ctrl+F: the find bar opens with its text chosen.
  void OpenFind();
  /// Escape while the find bar is open: it closes and the found place is no longer marked.
  void CloseFind();
  /// F3 / Shift+F3 / the bar's buttons: the next or previous place of the bar's text from the
  /// chosen line, marked, with its line chosen; past the end (or the start) the search goes on
  /// from the other end and the bar says so. False when the text is not in the file.
  bool FindNext();
  bool FindPrevious();
  /// Ctrl+G: asks for a line number (AskLineNumber) and goes there.
  void OnGoToLine();
  /// Chooses line `lineNr` and shows it in the middle; a line outside 1..lines is refused with
  /// a note under the code.
  bool GoToLine(int lineNr);
  /// The line number the user asks for, 0 when cancelled (replaceable for tests).
  std::function<int(QWidget* parent, int current, int count)> AskLineNumber;
  /// The styled runs, the findings' marks and the found place the code grid draws.
  const TCodeGridPaint& Paint() const { return FPaint; }

  const TCodeFileView& View() const { return FView; }
  TRecordTable& DataSetCode() { return FDataSetCode; }
  TRecordTable& DataSetMsg() { return FDataSetMsg; }
  TTokenData& TokenData() { return FTokenData; }
  bool IsTokenized() const { return FIsTokenized; }

  /// Starts the desktop's program for a file (replaceable for tests).
  std::function<bool(const QString& program, const QStringList& arguments, const QString& workingDir)> StartProgram =
      StartDesktopProgram;
  /// The desktop's program for a file (replaceable for tests).
  std::function<QString(const QString& path)> DesktopProgramLookup = DesktopProgramOf;
  /// Milliseconds the tokenizer window stays after its run (tests shorten it).
  int TokenizerCloseMs = 1000;

  QCheckBox* CheckBoxShowTokens = nullptr;
  QPushButton* ButtonCopyFilename = nullptr;
  QPushButton* ButtonCopyLine = nullptr;
  QPushButton* ButtonOpenFile = nullptr;
  QLabel* PanelErrorMsg = nullptr;
  QWidget* PanelValidationResult = nullptr;
  QSplitter* PanelCode = nullptr;
  TDBGridView* DBGridCode = nullptr;
  TDBGridView* DBGridTokens = nullptr;
  TDBGridView* DBGridMsg = nullptr;
  QWidget* PanelFind = nullptr;
  QLineEdit* EditFind = nullptr;
  QPushButton* ButtonFindNext = nullptr;
  QPushButton* ButtonFindPrev = nullptr;
  QCheckBox* CheckBoxMatchCase = nullptr;
  QLabel* LabelFindNote = nullptr;
  QToolButton* ButtonFindClose = nullptr;
  /// A note under the code (a line that is not in the file); hidden when empty.
  QLabel* LabelNote = nullptr;
  QPushButton* ButtonClose = nullptr;
  QPushButton* ButtonPrev = nullptr;
  QPushButton* ButtonNext = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SetRecordData();
  void ShowSource(const TCodeFileSource& source);
  void ShowView(const std::string& errorMsg);
  QWidget* CreateFindBar();
  void CreateShortcuts();
  void FillCode();
  void FillFindings();
  bool Find(bool forward);
  /// Chooses a line (1..lines) and shows it in the middle of the grid.
  void MoveToLine(int lineNr);
  void SetNote(const std::string& note);
  int SelectedLine() const;
  /// The grid row of the table's current record, and moving to a grid row.
  int GridRow() const;
  void MoveToGridRow(int gridRow);
  QString FilePath() const;

  TCodeDbData& FCodeData;
  TRecordTable* FDataSet = nullptr;
  TRecordTable* FDataSetValidationResult = nullptr;
  const TDBGridListItem* FGrid = nullptr;
  std::string FProjectDirName;
  std::string FFileName;
  std::string FCode;
  bool FIsTokenized = false;
  bool FEmbedded = false;
  TCodeFileView FView;
  TRecordTable FDataSetCode{"DataSetCode"};
  TRecordTable FDataSetMsg{"DataSetMsg"};
  TTokenData FTokenData;
  TCodeGridPaint FPaint;
  TDBGridList FGridList;
};

}  // namespace vintrel::gui
