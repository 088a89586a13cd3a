/*
 * Builds the F1 help for a control from three sources: a fixed map of short texts keyed by object
 * name, the field catalogue's text for a column of a snapshot grid, and the README section for the
 * part of the window the control is in. ShowTopic climbs from the control through its parents
 * until one has a map entry or is an item view. It then picks a caption, escapes the texts as
 * markdown, appends the section from WindowSection, and shows everything in the single dialog
 * returned by FormHelp. HasOwnText applies the same walk, so the F1 handler can choose between the
 * widget under the mouse and the focused one.
 */
#include "gui/app/FrmHelp.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/HelpTopics.h"
#include "browse/DBGridList.h"
#include "browse/FieldInfo.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/RecordTableModel.h"

namespace vintrel::gui {

namespace {

/// The help of every table of the program (a grid has no name people know).
const char* const kGridTopic = "Table";

// Keys are widget object names, and a widget matches only when its objectName equals a key
// exactly. The map is built once, on the first call.
const QMap<QString, QString>& HelpTexts() {
  static const QMap<QString, QString> texts = {
      {"ButtonSetup",
       "Opens the setup dialog with the MySQL connection. Without a host the "
       "program uses its own private MariaDB server."},
      {"ButtonCreateProject",
       "Makes a directory the root of a new project: choose the directory, "
       "confirm, and the storage directory \".code\" is created in it."},
      {"ButtonOpenProject", "Opens a project: choose a directory that holds \".code\"."},
      {"ButtonReopenLastProject",
       "Opens the project that was opened last. Disabled when that "
       "directory no longer exists."},
      {"ButtonProjectOptions", "Vendor directories and extra file extensions of the project."},
      {"ButtonCreateSnapshot",
       "Opens the import window, which rebuilds the snapshot of the "
       "project from scratch."},
      {"ButtonUpdateSnapshot",
       "Opens the import window in update mode: only the PHP files changed since the last snapshot are read again; "
       "with most files changed a full snapshot is taken instead."},
      {"ButtonValidateSnapshot",
       "Checks the snapshot against the code rules and the node structure; the findings show on the "
       "\"Validation Result\" tab."},
      {"BrowserSummary",
       "The summary of the last snapshot: directory, date, database and the "
       "number of rows per table for project code, vendor code and both."},
      {"EditHost", "Host name of the MySQL server. Leave empty to use the private server."},
      {"SpinEditPort", "TCP port of the MySQL server (3306 by default)."},
      {"EditUserName", "User name of the MySQL account."},
      {"EditPassword", "Password of the MySQL account; stored scrambled in config.ini."},
      {"ButtonTestConnection",
       "Tries a connection with the values shown, without saving them. While it runs the button reads \"Cancel Test\": "
       "press it to stop waiting."},
      {"MemoVendorDirs",
       "Directories with third-party code, one per line, relative to the "
       "project root."},
      {"MemoPhpExtensions", "File extensions other than '.php' that hold PHP code, one per line."},
      {"MemoDocExtensions", "File extensions of documents, one per line."},
      {"ButtonStart", "Starts the import of the project's files."},
      {"ButtonStop", "Asks to stop the running import."},
      {"EditFind",
       "The text to find in the code (Ctrl+F). Return or F3 goes to the next place, Shift+Return or Shift+F3 to "
       "the previous one; past the end the search goes on from the other end. Escape closes the bar. Ctrl+G goes "
       "to a line."},
      {"SvgGraph",
       "The dependency graph. A click on a type shows that type with its graph (\"Back\" returns); its context "
       "menu opens its declaration."},
      {kGridTopic,
       "A table of the snapshot. Drag a column title's border to resize the column (a double click fits it); "
       "click a title to sort by it (again: the other way). Enter or a double click opens the record; the "
       "context menu copies a cell or the row, filters by a value or hides a column. Widths and hidden columns "
       "are kept per project."},
  };
  return texts;
}

/// The README built into the program.
const std::string& Readme() {
  // Read once from the Qt resources; when the resource cannot be opened, the text stays empty for
  // the rest of the run.
  static const std::string text = [] {
    QFile file(":/help/README.md");
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  }();
  return text;
}

/// `text` as markdown that shows it as it is.
QString MarkdownEscaped(const QString& text) {
  // Puts a backslash before each markdown special character so the text shows literally; for
  // example, "a_b*c" becomes "a\_b\*c".
  QString escaped;
  for (const QChar c : text) {
    if (QStringLiteral("\\`*_[]<>#|").contains(c)) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

/// The README section of the part of the window `control` is in: the first of its parents that
/// has one; a tab widget answers for its open page.
QString WindowSection(QWidget* window, QWidget* control) {
  // Starts at the control (or at the window when the control is null), climbs through the parents
  // and stops after the window. A tab widget's open page overrides the tab widget's own heading
  // when the page has one. The first non-empty heading selects a level-3 section inside the
  // level-2 "Desktop application" section, with pictures removed.
  for (QWidget* w = control != nullptr ? control : window; w != nullptr; w = w->parentWidget()) {
    std::string_view heading = HelpSectionOf(StdStr(w->objectName()));
    if (const auto* tabs = qobject_cast<const QTabWidget*>(w); tabs != nullptr && tabs->currentWidget() != nullptr)
      if (const std::string_view page = HelpSectionOf(StdStr(tabs->currentWidget()->objectName())); !page.empty())
        heading = page;
    if (!heading.empty()) {
      const std::string desktop = MarkdownSection(Readme(), 2, "Desktop application");
      return QStr(WithoutPictures(MarkdownSection(desktop, 3, heading)));
    }
    if (w == window) break;
  }
  return {};
}

/// The column of a grid the help is about: the one under the mouse pointer, else the current one.
int HelpColumn(const TDBGridView& grid) {
  // The mouse position is mapped into viewport coordinates and used only when it lies inside the
  // viewport over a real column; columnAt gives -1 elsewhere.
  const QPoint at = grid.viewport()->mapFromGlobal(QCursor::pos());
  if (grid.viewport()->rect().contains(at) && grid.columnAt(at.x()) >= 0) return grid.columnAt(at.x());
  return grid.currentIndex().isValid() ? grid.currentIndex().column() : -1;
}

/// The catalogue's help of the field shown in a grid column: "Label" and its text; none for
/// columns the catalogue does not know.
bool FieldHelp(const TDBGridView& grid, int column, QString& label, QString& text) {
  // The catalogue is built once and shared by every call.
  static const TFieldInfo catalogue;
  const auto& columns = grid.Grid().Columns();
  // Rejects the -1 from HelpColumn and any index past the grid's column list.
  if (column < 0 || column >= static_cast<int>(columns.size())) return false;
  const TFieldInfoItem* item = catalogue.Get(columns[static_cast<std::size_t>(column)].FieldName);
  if (item == nullptr) return false;
  std::string table = grid.Grid().GridName();
  // A leading "DBGrid" is dropped from the grid name, so "DBGridFiles" becomes "Files", the table
  // name handed to InfoFor.
  if (table.rfind("DBGrid", 0) == 0) table.erase(0, 6);
  label = QStr(item->DetailLabel);
  text = QStr(item->InfoFor(table));
  return true;
}

}  // namespace

TFormHelp::TFormHelp(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Help");
  setObjectName("FormHelp");
  // Stays on top, so the help remains visible over the window that asked for it.
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  resize(640, 520);
  auto* layout = new QVBoxLayout(this);
  LabelTopic = new QLabel(this);
  LabelTopic->setObjectName("LabelTopic");
  QFont bold = LabelTopic->font();
  bold.setBold(true);
  LabelTopic->setFont(bold);
  layout->addWidget(LabelTopic);
  TextHelp = new QTextBrowser(this);
  TextHelp->setObjectName("TextHelp");
  layout->addWidget(TextHelp, 1);
}

QString TFormHelp::HelpText(const QString& controlName) {
  const auto it = HelpTexts().find(controlName);
  if (it != HelpTexts().end()) return it.value();
  return "There is no help text for this control.";
}

bool TFormHelp::HasOwnText(QWidget* window, QWidget* control) {
  // The walk ends after `window`. Any item view counts, so every table has help through
  // kGridTopic.
  for (QWidget* w = control; w != nullptr; w = w == window ? nullptr : w->parentWidget())
    if (HelpTexts().contains(w->objectName()) || qobject_cast<QAbstractItemView*>(w) != nullptr) return true;
  return false;
}

void TFormHelp::ShowTopic(QWidget* window, QWidget* control) {
  // The control or the nearest of its parents that has a text: the inside of a spin box takes
  // its box's, a cell editor its table's; a column of a snapshot table has its field's help.
  QString name, caption, text;
  // At each level the map is checked before the item-view test, so a named view uses its own text.
  // A button also gives its caption with the mnemonic ampersands removed.
  for (QWidget* w = control; w != nullptr; w = w == window ? nullptr : w->parentWidget()) {
    if (HelpTexts().contains(w->objectName())) {
      name = w->objectName();
      if (auto* button = qobject_cast<QAbstractButton*>(w)) caption = button->text().remove('&');
      break;
    }
    if (qobject_cast<QAbstractItemView*>(w) != nullptr) {
      name = caption = kGridTopic;
      QString label, field;
      // For a TDBGridView column the catalogue knows, the field label becomes the caption and the
      // field text comes first, separated by a blank line from the table help.
      if (auto* grid = qobject_cast<TDBGridView*>(w);
          grid != nullptr && FieldHelp(*grid, HelpColumn(*grid), label, field)) {
        caption = label;
        text = MarkdownEscaped(field) + "\n\n";
      }
      break;
    }
  }
  // What people see of it: a button's caption, else the window's title.
  if (caption.isEmpty()) caption = name.isEmpty() || window == nullptr ? QString() : window->windowTitle();
  if (caption.isEmpty()) caption = name.isEmpty() ? QString("Vintrel") : name;
  LabelTopic->setText(caption);
  text += MarkdownEscaped(name.isEmpty() ? QString("There is no help text for this control; the README describes "
                                                   "every window.")
                                         : HelpText(name));
  // The README section is appended below a horizontal rule only when one was found.
  if (const QString section = WindowSection(window, control); !section.isEmpty()) text += "\n\n---\n\n" + section;
  TextHelp->setMarkdown(text);
  // The existing dialog is shown, raised and activated, so a repeated F1 brings it to the front
  // with the new topic.
  show();
  raise();
  activateWindow();
}

TFormHelp& FormHelp() {
  // Created without a parent on the first call and not deleted here; every caller shares this
  // instance.
  static TFormHelp* help = new TFormHelp();
  return *help;
}

}  // namespace vintrel::gui
