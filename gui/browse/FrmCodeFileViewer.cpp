/*
 * Builds and runs the code viewer dialog. The constructor sets up three record tables (code lines,
 * tokens, findings), their grids, the find bar and the shortcuts. SetRecordData, SetFileSource and
 * SetFileData each end in ShowView, which rebuilds the paint data the code grid draws and then
 * refills the line and findings tables from FView. The current record of FDataSetCode is the
 * chosen line that find, go to line, findings clicks and the token grid all read or move, through
 * SelectedLine and MoveToLine. Files are opened on the desktop through the replaceable
 * StartProgram and DesktopProgramLookup.
 */
#include "gui/browse/FrmCodeFileViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

#include "gui/app/AppDialogs.h"
#include "gui/browse/FrmCodeTokenizer.h"
#include "gui/browse/RecordTableModel.h"
#include "snapshot/CodeDbData.h"
#include "util/Utf8.h"

namespace vintrel::gui {

// Detached: the started program is not waited for, and only whether it could be started is
// returned.
bool StartDesktopProgram(const QString& program, const QStringList& arguments, const QString& workingDir) {
  return QProcess::startDetached(program, arguments, workingDir);
}

// Asks xdg-mime for the default desktop entry of the file's MIME type, finds that entry among the
// application directories and takes the first word of its first Exec= line. A failed step returns
// an empty string, which the caller reads as no program.
QString DesktopProgramOf(const QString& path) {
  const QString mimeType = QMimeDatabase().mimeTypeForFile(path).name();
  QProcess query;
  query.start("xdg-mime", {"query", "default", mimeType});
  // A short look-up of the desktop's settings; no answer in time means no program.
  if (!query.waitForFinished(2000) || query.exitCode() != 0) return {};
  const QString desktopId = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
  // An answer holding a slash is not a plain entry name, so it is not looked up.
  if (desktopId.isEmpty() || desktopId.contains('/')) return {};
  QFile entry(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId));
  if (!entry.open(QIODevice::ReadOnly)) return {};
  // Only the first Exec= line counts: the loop returns there, so a later Exec= line in the entry
  // is never read.
  for (const QString& line : QString::fromUtf8(entry.readAll()).split('\n')) {
    if (!line.startsWith("Exec=")) continue;
    // splitCommand keeps a quoted path with spaces as one word, so Exec="/opt/my editor/run" %f
    // gives /opt/my editor/run.
    const QStringList words = QProcess::splitCommand(line.mid(5));
    return words.isEmpty() ? QString() : words.first();
  }
  return {};
}

TFormCodeFileViewer::TFormCodeFileViewer(QWidget* owner, TCodeDbData& codeData) : QDialog(owner), FCodeData(codeData) {
  setObjectName("FormCodeFileViewer");
  setWindowTitle("Code");
  resize(1000, 700);
  FDataSetCode.FieldDefs().Add("line_nr", ftInteger);
  FDataSetCode.FieldDefs().Add("content", ftMemo);
  FDataSetCode.CreateDataSet();
  // Record n is line n: lines are appended in order 1..n and the index keeps line_nr order, so
  // SelectedLine and MoveToLine use the record number as the line number.
  FDataSetCode.AddIndex("line_nr", "line_nr");
  FDataSetCode.SetIndexName("line_nr");
  FDataSetMsg.FieldDefs().Add("msg", ftMemo);
  FDataSetMsg.CreateDataSet();

  TDBGridListItem& code = FGridList.Add("DBGridCode", FDataSetCode, "content", "line_nr", false);
  code.AddColumn("line_nr", "Line nr", nullptr, 50);
  code.AddColumn("content", "Content", nullptr, 100);
  TDBGridListItem& tokens = FGridList.Add("DBGridTokens", FTokenData.FDataSetToken, "content", "index", false);
  tokens.AddColumn("index", "Index", nullptr, 70);
  tokens.AddColumn("type_", "Type", nullptr, 70);
  tokens.AddColumn("content", "Content", nullptr, 100);
  tokens.AddColumn("line_nr", "Line nr", nullptr, 50);
  tokens.AddColumn("char_nr", "Char nr", nullptr, 50);
  TDBGridListItem& msg = FGridList.Add("DBGridMsg", FDataSetMsg, "msg", "msg", false);
  msg.AddColumn("msg", "Findings", nullptr, 100);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  CheckBoxShowTokens = new QCheckBox("Show tokens", this);
  CheckBoxShowTokens->setObjectName("CheckBoxShowTokens");
  top->addWidget(CheckBoxShowTokens);
  top->addStretch();
  auto addButton = [this](QBoxLayout* box, const QString& caption, const QString& name) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    box->addWidget(button);
    return button;
  };
  ButtonCopyFilename = addButton(top, "Copy Filename", "ButtonCopyFilename");
  ButtonCopyLine = addButton(top, "Copy Line", "ButtonCopyLine");
  ButtonOpenFile = addButton(top, "Open File", "ButtonOpenFile");
  layout->addLayout(top);

  PanelErrorMsg = new QLabel(this);
  PanelErrorMsg->setObjectName("PanelErrorMsg");
  PanelErrorMsg->setTextFormat(Qt::PlainText);
  PanelErrorMsg->setWordWrap(true);
  QFont bold = PanelErrorMsg->font();
  bold.setBold(true);
  PanelErrorMsg->setFont(bold);
  layout->addWidget(PanelErrorMsg);

  PanelValidationResult = new QWidget(this);
  PanelValidationResult->setObjectName("PanelValidationResult");
  auto* resultLayout = new QVBoxLayout(PanelValidationResult);
  resultLayout->setContentsMargins(0, 0, 0, 0);
  DBGridMsg = new TDBGridView(msg, PanelValidationResult, true);
  resultLayout->addWidget(DBGridMsg);
  // The findings take a fixed 110 pixels; the code splitter gets the rest of the height through
  // its stretch of 1 below.
  PanelValidationResult->setFixedHeight(110);
  layout->addWidget(PanelValidationResult);

  PanelCode = new QSplitter(Qt::Horizontal, this);
  PanelCode->setObjectName("PanelCode");
  DBGridTokens = new TDBGridView(tokens, PanelCode, true);
  DBGridTokens->setMinimumWidth(200);
  // Only the code grid gets its own model and delegate; both read FPaint, a member of the viewer,
  // so the reference the model holds lives as long as the viewer.
  DBGridCode = new TDBGridView(code, PanelCode, true, new TCodeGridModel(code, FPaint, nullptr));
  DBGridCode->setItemDelegate(new TCodeGridDelegate(DBGridCode));
  // Code reads in a fixed-width font: indents and columns line up as in an editor.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (TDBGridView* grid : {DBGridTokens, DBGridCode}) {
    grid->setFont(fixed);
    // Rows are the font's height plus four pixels, at least 20: a 15-pixel font gives 20, an
    // 18-pixel font 22.
    grid->verticalHeader()->setDefaultSectionSize(std::max(20, QFontMetrics(fixed).height() + 4));
  }
  PanelCode->addWidget(DBGridTokens);
  PanelCode->addWidget(DBGridCode);
  // The code grid (index 1) takes any added width; the token grid keeps its size.
  PanelCode->setStretchFactor(1, 1);
  PanelCode->setChildrenCollapsible(false);
  // The token grid stays hidden until Show tokens is checked (OnShowTokens).
  DBGridTokens->hide();
  layout->addWidget(PanelCode, 1);
  layout->addWidget(CreateFindBar());
  LabelNote = new QLabel(this);
  LabelNote->setObjectName("LabelNote");
  LabelNote->setTextFormat(Qt::PlainText);
  LabelNote->hide();
  layout->addWidget(LabelNote);

  auto* bottom = new QHBoxLayout();
  ButtonClose = addButton(bottom, "Close", "ButtonClose");
  bottom->addStretch();
  ButtonPrev = addButton(bottom, "Prev", "ButtonPrev");
  ButtonNext = addButton(bottom, "Next", "ButtonNext");
  layout->addLayout(bottom);

  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonPrev, &QPushButton::clicked, this, &TFormCodeFileViewer::OnPrev);
  connect(ButtonNext, &QPushButton::clicked, this, &TFormCodeFileViewer::OnNext);
  connect(ButtonCopyFilename, &QPushButton::clicked, this, &TFormCodeFileViewer::OnCopyFilename);
  connect(ButtonCopyLine, &QPushButton::clicked, this, &TFormCodeFileViewer::OnCopyLine);
  connect(ButtonOpenFile, &QPushButton::clicked, this, &TFormCodeFileViewer::OnOpenFile);
  connect(CheckBoxShowTokens, &QCheckBox::toggled, this, &TFormCodeFileViewer::OnShowTokens);
  connect(DBGridCode, &QTableView::clicked, this, &TFormCodeFileViewer::CodeGridClicked);
  // A line the user chooses (a click, the keys) can be copied, also in a file opened without
  // one; the viewer's own moves do not count.
  DBGridCode->OnRecordChanged = [this] { ButtonCopyLine->setEnabled(!FDataSetCode.IsEmpty()); };
  connect(DBGridTokens, &QTableView::clicked, this, &TFormCodeFileViewer::TokenGridClicked);
  // A finding takes the code to its line.
  connect(DBGridMsg, &QTableView::clicked, this, &TFormCodeFileViewer::FindingClicked);
  // Moving through the findings with the keys moves the code as a click does.
  DBGridMsg->OnRecordChanged = [this] { FindingClicked(); };
  CreateShortcuts();
  // The default asks with a dialog bounded to 1..count, starting at the current line clamped into
  // that range; the clamp needs count of at least 1, and OnGoToLine only calls it then. Cancel
  // gives 0.
  AskLineNumber = [](QWidget* parent, int current, int count) {
    bool ok = false;
    const int line = QInputDialog::getInt(parent, "Go to Line", QString("Line number (1 - %1):").arg(count),
                                          std::clamp(current, 1, count), 1, count, 1, &ok);
    return ok ? line : 0;
  };
}

// The bar is built hidden; OpenFind or a search shows it.
QWidget* TFormCodeFileViewer::CreateFindBar() {
  PanelFind = new QWidget(this);
  PanelFind->setObjectName("PanelFind");
  auto* bar = new QHBoxLayout(PanelFind);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(new QLabel("Find:", PanelFind));
  EditFind = new QLineEdit(PanelFind);
  EditFind->setObjectName("EditFind");
  EditFind->setMinimumWidth(220);
  bar->addWidget(EditFind);
  auto addButton = [this, bar](const QString& caption, const QString& name) {
    auto* button = new QPushButton(caption, PanelFind);
    button->setObjectName(name);
    // Return in the text field finds; it never presses a button of the dialog.
    button->setAutoDefault(false);
    bar->addWidget(button);
    return button;
  };
  ButtonFindNext = addButton("Find next", "ButtonFindNext");
  ButtonFindPrev = addButton("Find previous", "ButtonFindPrev");
  CheckBoxMatchCase = new QCheckBox("Match case", PanelFind);
  CheckBoxMatchCase->setObjectName("CheckBoxMatchCase");
  bar->addWidget(CheckBoxMatchCase);
  LabelFindNote = new QLabel(PanelFind);
  LabelFindNote->setObjectName("LabelFindNote");
  LabelFindNote->setTextFormat(Qt::PlainText);
  bar->addWidget(LabelFindNote, 1);
  ButtonFindClose = new QToolButton(PanelFind);
  ButtonFindClose->setObjectName("ButtonFindClose");
  ButtonFindClose->setText(QString::fromUtf8("\u2715"));
  ButtonFindClose->setToolTip("Close the find bar (Escape)");
  ButtonFindClose->setAutoRaise(true);
  bar->addWidget(ButtonFindClose);
  PanelFind->hide();
  connect(ButtonFindNext, &QPushButton::clicked, this, &TFormCodeFileViewer::FindNext);
  connect(ButtonFindPrev, &QPushButton::clicked, this, &TFormCodeFileViewer::FindPrevious);
  connect(ButtonFindClose, &QToolButton::clicked, this, &TFormCodeFileViewer::CloseFind);
  // Return finds the next place, Shift+Return the previous one.
  connect(EditFind, &QLineEdit::returnPressed, this,
          [this] { Find((QApplication::keyboardModifiers() & Qt::ShiftModifier) == 0); });
  return PanelFind;
}

void TFormCodeFileViewer::CreateShortcuts() {
  // The keys work wherever the focus is in the viewer, also as a page of another window.
  const auto add = [this](const QKeySequence& keys, const std::function<void()>& action) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  add(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { OpenFind(); });
  add(QKeySequence(Qt::Key_F3), [this] { FindNext(); });
  add(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindPrevious(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { OnGoToLine(); });
}

TFormCodeFileViewer::~TFormCodeFileViewer() = default;

void TFormCodeFileViewer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only now the grid knows its height: the chosen line goes to its middle.
  DBGridCode->SelectCurrentRecord(QAbstractItemView::PositionAtCenter);
}

void TFormCodeFileViewer::keyPressEvent(QKeyEvent* event) {
  // Escape closes the find bar first, the viewer only when the bar is closed.
  if (event->key() == Qt::Key_Escape && PanelFind->isVisible()) {
    CloseFind();
    event->accept();
    return;
  }
  // Return in the find text found already: no button of the dialog is pressed.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && EditFind->hasFocus()) {
    event->accept();
    return;
  }
  // A page of another window does not close itself: that window decides.
  if (FEmbedded && event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Qt::Widget drops the dialog's own window frame so another window can hold the viewer; the hidden
// buttons are those only a separate window needs.
void TFormCodeFileViewer::SetEmbedded() {
  FEmbedded = true;
  setWindowFlags(Qt::Widget);
  for (QPushButton* button : {ButtonClose, ButtonPrev, ButtonNext}) button->hide();
  layout()->setContentsMargins(0, 0, 0, 0);
}

// Clearing FDataSet and FGrid makes OnPrev and OnNext return at once; the buttons are disabled as
// well.
void TFormCodeFileViewer::SetFileSource(const std::string& projectDirName, const TCodeFileSource& source) {
  FDataSet = nullptr;
  FGrid = nullptr;
  FProjectDirName = projectDirName;
  CheckBoxShowTokens->setChecked(false);
  PanelValidationResult->hide();
  ButtonPrev->setEnabled(false);
  ButtonNext->setEnabled(false);
  ShowSource(source);
}

void TFormCodeFileViewer::SetDataSet(TRecordTable* dataSet, const std::string& projectDirName,
                                     const TDBGridListItem* grid) {
  FDataSet = dataSet;
  // The grid is used only when it shows this same table; otherwise rows follow record order (row =
  // record number - 1).
  FGrid = grid != nullptr && &grid->DataSet() == dataSet ? grid : nullptr;
  FProjectDirName = projectDirName;
  SetRecordData();
}

void TFormCodeFileViewer::SetRecordData() {
  CheckBoxShowTokens->setChecked(false);
  PanelValidationResult->hide();
  // Close is disabled while the record loads; ShowView enables it again at its end.
  ButtonClose->setEnabled(false);
  ButtonPrev->setEnabled(false);
  ButtonNext->setEnabled(false);
  TCodeFileSource source;
  // A record that cannot be turned into a source still opens the viewer, with the exception's text
  // as the message; without a table the source stays empty.
  try {
    if (FDataSet != nullptr) source = CodeFileSourceOf(FCodeData, *FDataSet);
  } catch (const std::exception& e) {
    source.Message = e.what();
  }
  ShowSource(source);
  // With one record there is nowhere to step; else Prev needs a row above and Next a row below, so
  // with 5 records at grid row 4 only Prev is enabled.
  if (FDataSet != nullptr && FDataSet->RecordCount() > 1) {
    ButtonPrev->setEnabled(GridRow() > 0);
    ButtonNext->setEnabled(GridRow() < FDataSet->RecordCount() - 1);
  }
}

void TFormCodeFileViewer::ShowSource(const TCodeFileSource& source) {
  try {
    // The table set by SetValidationResult is used before the registry's; an inactive table is
    // passed as none.
    TRecordTable& results =
        FDataSetValidationResult != nullptr ? *FDataSetValidationResult : FCodeData.DataSetValidationResult();
    FView = BuildCodeFileView(FCodeData, FProjectDirName, source, results.Active() ? &results : nullptr);
  } catch (const std::exception& e) {
    FView = TCodeFileView{};
    FView.Source = source;
    FView.Notice = e.what();
  }
  ShowView(FView.Source.Message);
}

// Builds FView here without BuildCodeFileView, so there are no findings and no notice; tokens can
// be shown only without an error message, and a line can be copied only when a line number above 0
// is given.
void TFormCodeFileViewer::SetFileData(const std::string& projectDirName, const std::string& fileName, int /*charNr*/,
                                      int lineNr, const std::string& errorMsg, const std::string& code) {
  FDataSet = nullptr;
  FGrid = nullptr;
  FProjectDirName = projectDirName;
  CheckBoxShowTokens->setChecked(false);
  PanelValidationResult->hide();
  FView = TCodeFileView{};
  FView.Source.FileName = fileName;
  FView.Source.LineNr = lineNr;
  FView.Source.Message = errorMsg;
  FView.Path = projectDirName + FileNameBytes(fileName);
  FView.Code = code;
  FView.Lines = SplitCodeLines(code);
  FView.SelectedLine = lineNr;
  FView.CanCopyLine = lineNr > 0;
  FView.CanShowTokens = errorMsg.empty();
  ShowView(errorMsg);
  ButtonPrev->setEnabled(false);
  ButtonNext->setEnabled(false);
}

// Every way of loading ends here. The tokens of the last file are dropped (FIsTokenized false, so
// Show tokens runs the tokenizer again), the paint data is rebuilt before the tables are filled so
// the grid draws the new file's runs, and any found place and note are cleared.
void TFormCodeFileViewer::ShowView(const std::string& errorMsg) {
  FFileName = FView.Source.FileName;
  FCode = FView.Code;
  FIsTokenized = false;
  FTokenData.Clear();
  DBGridTokens->Refresh();
  CheckBoxShowTokens->setEnabled(FView.CanShowTokens);
  ButtonCopyLine->setEnabled(FView.CanCopyLine);
  ButtonOpenFile->setEnabled(!FFileName.empty());
  setWindowTitle(QStr(" " + FFileName));
  FPaint.Spans = HighlightCode(FCode);
  FPaint.Marks.clear();
  // Marks are keyed by line; map emplace keeps the first mark when two share a line number.
  for (TCodeLineMark& mark : CodeLineMarks(FView.Findings)) FPaint.Marks.emplace(mark.LineNr, std::move(mark));
  FPaint.Match = {};
  LabelFindNote->clear();
  SetNote("");
  FillCode();
  FillFindings();
  std::string message = errorMsg;
  // The notice joins the message on a new line, or stands alone; the error panel hides when both
  // are empty.
  if (!FView.Notice.empty()) message = message.empty() ? FView.Notice : message + "\n" + FView.Notice;
  PanelErrorMsg->setText(QStr(message));
  PanelErrorMsg->setVisible(!message.empty());
  ButtonClose->setEnabled(true);
}

void TFormCodeFileViewer::FillCode() {
  FDataSetCode.DisableControls();
  FDataSetCode.EmptyDataSet();
  int lineNr = 0;
  for (const std::string& line : FView.Lines) {
    FDataSetCode.Append();
    // Line numbers count from 1 in file order, the same as the record numbers.
    FDataSetCode.FieldByName("line_nr").SetAsInteger(++lineNr);
    FDataSetCode.FieldByName("content").SetAsString(line);
    FDataSetCode.Post();
  }
  FDataSetCode.First();
  // With no chosen line (0) the first line stays current.
  if (FView.SelectedLine > 0) FDataSetCode.SetRecNo(FView.SelectedLine);
  FDataSetCode.EnableControls();
  DBGridCode->Refresh();
  // The chosen line in the middle of the grid, with the lines around it.
  DBGridCode->SelectCurrentRecord(QAbstractItemView::PositionAtCenter);
}

void TFormCodeFileViewer::FillFindings() {
  FDataSetMsg.DisableControls();
  FDataSetMsg.EmptyDataSet();
  for (const TCodeFinding& finding : FView.Findings) {
    FDataSetMsg.Append();
    FDataSetMsg.FieldByName("msg").SetAsString("Line " + std::to_string(finding.LineNr) + ": " +
                                               CodeFindingText(finding));
    FDataSetMsg.Post();
  }
  // The finding of the line shown is the chosen one (the first of the file without one).
  FDataSetMsg.First();
  const auto& findings = FView.Findings;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (findings[i].LineNr == FView.SelectedLine) {
      // Record numbers start at 1, so finding i is record i + 1; the first finding on the chosen
      // line wins.
      FDataSetMsg.SetRecNo(static_cast<int>(i) + 1);
      break;
    }
  }
  FDataSetMsg.EnableControls();
  DBGridMsg->Refresh();
  // The findings panel shows only when the file has findings.
  PanelValidationResult->setVisible(!FView.Findings.empty());
}

void TFormCodeFileViewer::OnPrev() {
  // Steps in grid order, not record order, so a sorted grid is walked as the user sees it.
  if (FDataSet == nullptr || GridRow() <= 0) return;
  MoveToGridRow(GridRow() - 1);
  SetRecordDataKeepingTokens();
}

void TFormCodeFileViewer::OnNext() {
  if (FDataSet == nullptr || GridRow() >= FDataSet->RecordCount() - 1) return;
  MoveToGridRow(GridRow() + 1);
  SetRecordDataKeepingTokens();
}

void TFormCodeFileViewer::SetRecordDataKeepingTokens() {
  // Stepping through a table keeps the tokens on when the user turned them on.
  const bool tokens = CheckBoxShowTokens->isChecked();
  SetRecordData();
  if (tokens && CheckBoxShowTokens->isEnabled()) CheckBoxShowTokens->setChecked(true);
}

void TFormCodeFileViewer::FindingClicked() {
  // The row indexes FView.Findings directly, since FillFindings appended one record per finding in
  // the same order.
  const int row = DBGridMsg->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(FView.Findings.size())) return;
  const int line = FView.Findings[static_cast<std::size_t>(row)].LineNr;
  if (line < 1 || line > FDataSetCode.RecordCount()) return;
  MoveToLine(line);
}

void TFormCodeFileViewer::MoveToLine(int lineNr) {
  // Also the end of Find and GoToLine: a line is now chosen, so Copy Line is enabled, and
  // CodeGridClicked moves the token grid to the same line; the viewport update redraws the found
  // place.
  FDataSetCode.SetRecNo(lineNr);
  DBGridCode->SelectCurrentRecord(QAbstractItemView::PositionAtCenter);
  ButtonCopyLine->setEnabled(true);
  CodeGridClicked();
  DBGridCode->viewport()->update();
}

void TFormCodeFileViewer::SetNote(const std::string& note) {
  LabelNote->setText(QStr(note));
  LabelNote->setVisible(!note.empty());
}

void TFormCodeFileViewer::OpenFind() {
  PanelFind->show();
  EditFind->setFocus();
  EditFind->selectAll();
}

void TFormCodeFileViewer::CloseFind() {
  PanelFind->hide();
  LabelFindNote->clear();
  // With no match, the next search starts from the chosen line's start or end and the yellow
  // ground is gone.
  FPaint.Match = {};
  DBGridCode->setFocus();
  DBGridCode->viewport()->update();
}

bool TFormCodeFileViewer::FindNext() { return Find(true); }

bool TFormCodeFileViewer::FindPrevious() { return Find(false); }

bool TFormCodeFileViewer::Find(bool forward) {
  // An empty text only opens the bar for typing; nothing is searched.
  const std::string text = StdStr(EditFind->text());
  if (text.empty()) {
    OpenFind();
    return false;
  }
  PanelFind->show();
  // From the place found last when it is on the chosen line, else from the chosen line's start
  // (forward) or end (backward).
  const int line = std::max(SelectedLine(), 1);
  const bool fromMatch = FPaint.Match.Found() && FPaint.Match.LineNr == line;
  // A forward search from a match starts one column past its start so it does not find that match
  // again (a match at 7 searches from 8); a backward one passes the start as is. Without a match
  // on the line, 0 or the largest int stands for the line's start or end.
  const int fromChar = fromMatch ? FPaint.Match.Start + (forward ? 1 : 0)
                       : forward ? 0
                                 : std::numeric_limits<int>::max();
  // The search runs over FView's lines, not the grid's table, with the Match case box as it is at
  // this moment.
  FPaint.Match = FindInCode(FView.Lines, text, line, fromChar, forward, CheckBoxMatchCase->isChecked());
  // FPaint.Match now holds the not-found result, so the old mark is gone while the chosen line
  // stays.
  if (!FPaint.Match.Found()) {
    LabelFindNote->setText("\"" + EditFind->text() + "\" is not in the file.");
    DBGridCode->viewport()->update();
    return false;
  }
  LabelFindNote->setText(!FPaint.Match.Wrapped ? QString()
                         : forward             ? "Reached the end of the file, continued from the top."
                                               : "Reached the top of the file, continued from the end.");
  // Choosing the found line also makes it the start of the next search.
  MoveToLine(FPaint.Match.LineNr);
  return true;
}

void TFormCodeFileViewer::OnGoToLine() {
  const int count = FDataSetCode.RecordCount();
  // An empty file skips the dialog and calls GoToLine(0), which sets the no-lines note; a
  // cancelled dialog (0) does nothing.
  const int line = count > 0 ? AskLineNumber(this, SelectedLine(), count) : 0;
  if (line != 0 || count == 0) GoToLine(line);
}

bool TFormCodeFileViewer::GoToLine(int lineNr) {
  const int count = FDataSetCode.RecordCount();
  if (count == 0) {
    SetNote("The file has no lines.");
    return false;
  }
  if (lineNr < 1 || lineNr > count) {
    SetNote("There is no line " + std::to_string(lineNr) + ": the file has lines 1 to " + std::to_string(count) + ".");
    return false;
  }
  SetNote("");
  MoveToLine(lineNr);
  // Focus goes to the code so the arrow keys go on from this line.
  DBGridCode->setFocus();
  return true;
}

int TFormCodeFileViewer::GridRow() const {
  // Needs a non-null FDataSet; OnPrev, OnNext and SetRecordData check it before calling.
  const int recNo = FDataSet->RecNo();
  // Without a grid the row is the record number minus one: record 1 is row 0.
  return FGrid != nullptr ? FGrid->GridRowOfRecNo(recNo) : recNo - 1;
}

void TFormCodeFileViewer::MoveToGridRow(int gridRow) {
  FDataSet->SetRecNo(FGrid != nullptr ? FGrid->RecNoOfGridRow(gridRow) : gridRow + 1);
}

QString TFormCodeFileViewer::FilePath() const {
  // Directory and file name are joined as bytes and decoded with QFile::decodeName, the local file
  // name encoding, not as UTF-8 text.
  const std::string path = FProjectDirName + FileNameBytes(FFileName);
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// 0 when the file has no lines, else the current record number, which is the line number.
int TFormCodeFileViewer::SelectedLine() const { return FDataSetCode.IsEmpty() ? 0 : FDataSetCode.RecNo(); }

void TFormCodeFileViewer::OnCopyFilename() { QApplication::clipboard()->setText(FilePath()); }

void TFormCodeFileViewer::OnCopyLine() {
  if (FDataSetCode.IsEmpty()) return;
  QApplication::clipboard()->setText(QStr(FDataSetCode.FieldByName("content").AsString()));
}

void TFormCodeFileViewer::OnOpenFile() {
  const QString path = FilePath();
  // A file missing on disk is reported before any program is looked up.
  if (!QFileInfo(path).isFile()) {
    ShowMessage(QStr(FileNotFoundText(StdStr(path))));
    return;
  }
  // The desktop opens the file with the program associated with it; PhpStorm is told the line.
  const QString program = DesktopProgramLookup(path);
  // Compared in lower case, so the name matches in any spelling within the program's path; that
  // program gets the chosen line, any other file goes to xdg-open.
  if (program.toLower().contains("phpstorm")) {
    if (!StartProgram(program, {"--line", QString::number(SelectedLine()), path}, QStr(FProjectDirName)))
      ShowMessage("Can't open the file", "\"" + program + "\" could not be started.");
    return;
  }
  if (!StartProgram("xdg-open", {path}, QStr(FProjectDirName)))
    ShowMessage("Can't open the file", "xdg-open \"" + path + "\" could not be started.");
}

void TFormCodeFileViewer::OnShowTokens(bool checked) {
  // The tokenizer runs once per file: FIsTokenized stays true until ShowView loads another file,
  // so unchecking and checking again only shows or hides the grid.
  if (checked && !FIsTokenized) {
    TFormCodeTokenizer tokenizer(this);
    tokenizer.TimerCloseForm->setInterval(TokenizerCloseMs);
    // The tokenizer suspends the token grid while its worker fills the table.
    tokenizer.ShowModal(FTokenData, FCode);
    FIsTokenized = true;
    DBGridTokens->Refresh();
    // After the modal run the token grid is moved to the chosen line.
    CodeGridClicked();
  }
  DBGridTokens->setVisible(checked);
}

void TFormCodeFileViewer::CodeGridClicked() {
  // Nothing to follow before tokens exist or while either table is empty.
  if (!FIsTokenized || FDataSetCode.IsEmpty() || FTokenData.FDataSetToken.IsEmpty()) return;
  const int recNo = TokenRecNoOfLine(FTokenData, SelectedLine());
  // A line without a token record gives a number below 1 and leaves the token grid where it is.
  if (recNo < 1) return;
  FTokenData.FDataSetToken.SetRecNo(recNo);
  DBGridTokens->SelectCurrentRecord(QAbstractItemView::PositionAtCenter);
}

void TFormCodeFileViewer::TokenGridClicked() {
  if (FTokenData.FDataSetToken.IsEmpty() || FDataSetCode.IsEmpty()) return;
  const int line = LineOfTokenRecNo(FTokenData, FTokenData.FDataSetToken.RecNo());
  // A token record with no line leaves the code where it is.
  if (line < 1) return;
  FDataSetCode.SetRecNo(line);
  // Called without PositionAtCenter, unlike MoveToLine, and without calling CodeGridClicked, so
  // the token grid is not moved back.
  DBGridCode->SelectCurrentRecord();
}

}  // namespace vintrel::gui
