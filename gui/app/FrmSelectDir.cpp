/*
 * Runs a modal directory picker that is used to create or open a project. SetSelectedDirName sets
 * the mode and the starting directory. SetDir is the one place that rebuilds the dialog's state:
 * it lists the subdirectories, fills the label and the path field, and decides from the mode, and
 * from whether there is a ".code" subdirectory, if Select is enabled and the panel is marked.
 * Double-click, Enter in the list, Enter in the path field and Dir Up all lead to SetDir; the
 * chosen folder is in FSelectedDir when the dialog is accepted.
 */
#include "gui/app/FrmSelectDir.h"

#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/app/AppDialogs.h"

namespace vintrel::gui {

namespace {

bool IsDriveRoot(const QString& dir) { return QDir(dir).isRoot(); }

}  // namespace

TFormSelectDir::TFormSelectDir(QWidget* parent) : QDialog(parent) {
  setObjectName("FormSelectDir");
  resize(520, 520);
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout();
  ButtonDirUp = new QPushButton("Dir Up", this);
  ButtonDirUp->setObjectName("ButtonDirUp");
  top->addWidget(ButtonDirUp);
  EditPath = new QLineEdit(this);
  EditPath->setObjectName("EditPath");
  EditPath->setPlaceholderText("Type or paste a directory, Enter opens it");
  auto* directories = new QFileSystemModel(this);
  // The completer offers only directories, hidden ones included; "." and ".." are left out.
  directories->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
  directories->setRootPath("/");
  auto* completer = new QCompleter(directories, this);
  completer->setCaseSensitivity(Qt::CaseSensitive);
  EditPath->setCompleter(completer);
  // The model reads a directory when asked for it: ask for the one being typed in, so that
  // its subdirectories are there to complete.
  connect(EditPath, &QLineEdit::textEdited, this, [directories](const QString& text) {
    // For example, "/usr/lo" gives slash 4, so "/usr" is fetched. "/us" gives slash 0, so the root
    // "/" is fetched. A text without a slash fetches nothing.
    const int slash = text.lastIndexOf('/');
    if (slash < 0) return;
    const QModelIndex typedDir = directories->index(slash == 0 ? QString("/") : text.left(slash));
    if (typedDir.isValid() && directories->canFetchMore(typedDir)) directories->fetchMore(typedDir);
  });
  top->addWidget(EditPath, 1);
  layout->addLayout(top);

  ListEntries = new QTreeWidget(this);
  ListEntries->setObjectName("ListEntries");
  ListEntries->setColumnCount(1);
  ListEntries->setHeaderLabels({"name"});
  ListEntries->setColumnWidth(0, 150);
  ListEntries->setRootIsDecorated(false);
  layout->addWidget(ListEntries, 1);

  PanelSelected = new QGroupBox(" Selected directory ", this);
  PanelSelected->setObjectName("PanelSelected");
  PanelSelected->setAutoFillBackground(true);
  auto* panel = new QHBoxLayout(PanelSelected);
  LabelSelected = new QLabel(PanelSelected);
  LabelSelected->setObjectName("LabelSelected");
  QFont bold = LabelSelected->font();
  bold.setBold(true);
  LabelSelected->setFont(bold);
  LabelSelected->setTextFormat(Qt::PlainText);
  panel->addWidget(LabelSelected, 1);
  ButtonSelect = new QPushButton("Select", PanelSelected);
  ButtonSelect->setObjectName("ButtonSelect");
  panel->addWidget(ButtonSelect);
  layout->addWidget(PanelSelected);

  auto* bottom = new QHBoxLayout();
  bottom->addStretch();
  ButtonCancel = new QPushButton("Cancel", this);
  ButtonCancel->setObjectName("ButtonCancel");
  bottom->addWidget(ButtonCancel);
  layout->addLayout(bottom);

  // No button takes Enter: in the list it opens the highlighted entry, in the path field the
  // typed directory.
  for (QPushButton* button : {ButtonDirUp, ButtonSelect, ButtonCancel}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  ListEntries->installEventFilter(this);
  connect(EditPath, &QLineEdit::returnPressed, this, &TFormSelectDir::OnPathEntered);
  connect(ListEntries, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { OnEntryDoubleClicked(item); });
  connect(ButtonDirUp, &QPushButton::clicked, this, &TFormSelectDir::OnDirUp);
  connect(ButtonSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Starts on the list of start points, "/" and the home folder, with nothing selected.
  SetDir("");
}

void TFormSelectDir::SetSelectedDirName(const std::string& dir, bool createProject) {
  FCreateProject = createProject;
  setWindowTitle(createProject ? "Create project - select the root directory"
                               : "Open project - select an existing root directory");
  SetDir(dir);
}

void TFormSelectDir::SetMarked(bool marked) {
  FMarked = marked;
  QPalette palette = PanelSelected->palette();
  // A marked panel gets a light blue background; an unmarked one takes the dialog's own window
  // color.
  palette.setColor(QPalette::Window, marked ? QColor(0xA6, 0xCA, 0xF0) : this->palette().color(QPalette::Window));
  PanelSelected->setPalette(palette);
}

void TFormSelectDir::ListDrives() {
  FEntries.clear();
  FEntries.push_back({"/", "/", true});
  const QString home = QDir::homePath();
  // Home is skipped when it is empty or is "/" itself, so "/" is never listed twice.
  if (!home.isEmpty() && home != "/") FEntries.push_back({StdStr(home), StdStr(home), true});
}

void TFormSelectDir::SetDir(const std::string& dirName) {
  const QString dir = QStr(dirName);
  // An empty name means the start list. A name that is not an existing directory shows a message
  // and leaves the dialog as it was.
  if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
    MessageBox(this, IsDriveRoot(dir) ? "Drive not accessible." : "Directory not accessible.");
    return;
  }

  FSelectedDir.clear();
  LabelSelected->clear();
  EditPath->clear();
  ButtonDirUp->setEnabled(false);
  ButtonSelect->setEnabled(false);
  SetMarked(false);

  if (dir.isEmpty()) {
    ListDrives();
  } else {
    // The path is made absolute and cleaned, so relative input and ".." parts are resolved before
    // they are shown or stored.
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    FSelectedDir = StdStr(clean);
    LabelSelected->setText(" " + clean);
    EditPath->setText(clean);
    FEntries.clear();
    QDir qdir(clean);
    QStringList names = qdir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
      // Names starting with "." or "$" are left out, although the listing flags include hidden
      // directories.
      if (name.startsWith('.') || name.startsWith('$')) continue;
      FEntries.push_back({StdStr(qdir.filePath(name)), StdStr(name), true});
    }
    const bool root = IsDriveRoot(clean);
    const bool hasCode = QFileInfo(qdir.filePath(".code")).isDir();
    ButtonDirUp->setEnabled(!root);
    if (FCreateProject) {
      // A new project can't be created at a root or in a folder that already has ".code". In that
      // case the marked panel shows why Select is off.
      ButtonSelect->setEnabled(!root && !hasCode);
      SetMarked(hasCode);
    } else {
      // Only a folder that already has ".code" can be opened as a project.
      ButtonSelect->setEnabled(hasCode);
      SetMarked(hasCode);
    }
  }

  ListEntries->clear();
  for (const TEntry& entry : FEntries) {
    auto* item = new QTreeWidgetItem(ListEntries, QStringList{QStr(entry.name)});
    item->setData(0, Qt::UserRole, QStr(entry.full_name));
  }
  // The first entry is made current, so Enter in the list works at once without a click.
  if (ListEntries->topLevelItemCount() > 0) ListEntries->setCurrentItem(ListEntries->topLevelItem(0));
}

void TFormSelectDir::OnEntryDoubleClicked(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  // Each item keeps its full path in UserRole, while only the short name is shown.
  SetDir(StdStr(item->data(0, Qt::UserRole).toString()));
}

void TFormSelectDir::OnPathEntered() {
  QString path = EditPath->text().trimmed();
  if (path.isEmpty()) return;
  // A leading "~" becomes the home path. For example, "~/src" becomes the home path followed by
  // "/src". Any other "~" is left as it is.
  if (path.startsWith("~/") || path == "~") path.replace(0, 1, QDir::homePath());
  SetDir(StdStr(path));
}

bool TFormSelectDir::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListEntries && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OnEntryDoubleClicked(ListEntries->currentItem());
      // Enter in the list is consumed here, so it opens the highlighted entry and never reaches
      // the dialog's default-button handling.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormSelectDir::OnDirUp() {
  if (FSelectedDir.empty()) return;
  QDir dir(QStr(FSelectedDir));
  // At the root, cdUp fails and the dialog stays where it is.
  if (!dir.cdUp()) return;
  SetDir(StdStr(dir.absolutePath()));
}

}  // namespace vintrel::gui
