/*
 * Edits a project's vendor directories, PHP and document extensions, and its mixed-HTML flag.
 * LoadFields fills the controls from FAppData's project, or leaves them empty for a new one, then
 * calls CopyValues on the input form and disables Save. After that, every change the input form
 * reports through FOnAfterChange sets FChanged and enables Save. Save writes the fields back to
 * the project and its file, and closes the dialog only when that succeeds; Cancel and Escape go
 * through reject, which asks before dropping changes.
 */
#include "gui/app/FrmEditProject.h"

#include <QCheckBox>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/AppData.h"
#include "gui/app/AppDialogs.h"
#include "app/AppProjects.h"
#include "gui/util/TavikInputForm.h"

namespace vintrel::gui {

namespace {

// A titled group with a memo and a hint line below it. Tab moves focus to the next control instead
// of typing a tab character.
QPlainTextEdit* AddMemoGroup(QWidget* parent, QVBoxLayout* layout, const QString& title, const QString& hint,
                             const QString& name) {
  auto* group = new QGroupBox(title, parent);
  auto* inner = new QVBoxLayout(group);
  auto* memo = new QPlainTextEdit(group);
  memo->setObjectName(name);
  memo->setTabChangesFocus(true);
  inner->addWidget(memo);
  inner->addWidget(new QLabel(hint, group));
  layout->addWidget(group);
  return memo;
}

}  // namespace

TFormEditProject::TFormEditProject(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Project Options");
  setObjectName("FormEditProject");
  resize(460, 560);
  auto* layout = new QVBoxLayout(this);
  MemoVendorDirs = AddMemoGroup(this, layout, " Vendor directories ", "One directory per line", "MemoVendorDirs");
  MemoPhpExtensions = AddMemoGroup(this, layout, "PHP file extensions other than '.php' ",
                                   "One file extension per line", "MemoPhpExtensions");
  MemoDocExtensions =
      AddMemoGroup(this, layout, " Document file extensions ", "One file extension per line", "MemoDocExtensions");
  CheckBoxMixedHtml = new QCheckBox("Analyse PHP mixed with HTML", this);
  CheckBoxMixedHtml->setObjectName("CheckBoxMixedHtml");
  CheckBoxMixedHtml->setToolTip(
      "Files with HTML after a \"?>\" are analysed as PHP runs them, the HTML passed over. Off, they are "
      "not analysed and validation reports them. Takes effect with the next snapshot.");
  layout->addWidget(CheckBoxMixedHtml);
  auto* buttons = new QHBoxLayout();
  ButtonCancel = new QPushButton("Cancel", this);
  ButtonCancel->setObjectName("ButtonCancel");
  ButtonSave = new QPushButton("Save", this);
  ButtonSave->setObjectName("ButtonSave");
  // Neither button becomes the default, so Enter never saves or cancels; inside a memo it just
  // starts a new line.
  ButtonSave->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  buttons->addWidget(ButtonCancel);
  buttons->addStretch();
  buttons->addWidget(ButtonSave);
  layout->addLayout(buttons);

  FInputForm = new TTavikInputForm(this);
  FInputForm->AddControl("vendor_dirs", MemoVendorDirs);
  FInputForm->AddControl("php_extensions", MemoPhpExtensions);
  FInputForm->AddControl("doc_extensions", MemoDocExtensions);
  FInputForm->AddControl("mixed_html", CheckBoxMixedHtml);
  FInputForm->FOnAfterChange = [this](TTavikInputForm&) { OnAfterChange(); };

  connect(ButtonCancel, &QPushButton::clicked, this, &TFormEditProject::reject);
  connect(ButtonSave, &QPushButton::clicked, this, &TFormEditProject::Save);
  auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
  // The shortcut bypasses the disabled Save button, so it checks FChanged itself.
  connect(saveShortcut, &QShortcut::activated, this, [this] {
    if (FChanged) Save();
  });
}

void TFormEditProject::SetChanged(bool changed) {
  FChanged = changed;
  ButtonSave->setEnabled(changed);
}

void TFormEditProject::OnAfterChange() { SetChanged(true); }

void TFormEditProject::LoadFields(bool newProject) {
  QString vendor, php, doc;
  bool mixedHtml = false;
  // Without FAppData the fields stay empty, just as for a new project.
  if (!newProject && FAppData != nullptr) {
    const TAppProject& project = *FAppData->FProject;
    vendor = QStr(project.VendorDirs).trimmed();
    php = QStr(project.PhpExtensions).trimmed();
    doc = QStr(project.DocExtensions).trimmed();
    mixedHtml = project.AnalyseMixedHtml;
  }
  FInputForm->SetValue("vendor_dirs", vendor);
  FInputForm->SetValue("php_extensions", php);
  FInputForm->SetValue("doc_extensions", doc);
  CheckBoxMixedHtml->setChecked(mixedHtml);
  FInputForm->CopyValues();
  // Reset after filling, so changes reported by the fills themselves don't count as edits.
  SetChanged(false);
}

bool TFormEditProject::ShowModal(bool newProject) {
  LoadFields(newProject);
  MemoVendorDirs->setFocus();
  return exec() == QDialog::Accepted;
}

QStringList TFormEditProject::CleanVendorLines(const QString& text) {
  QStringList lines;
  // Accepts CRLF, LF and CR line ends alike.
  for (QString line : text.split(QRegularExpression("\r\n|\n|\r"))) {
    line = line.trimmed();
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && (line[from] == '/' || line[from] == '\\')) ++from;
    while (to > from && (line[to - 1] == '/' || line[to - 1] == '\\')) --to;
    line = line.mid(from, to - from);
    if (line.isEmpty()) continue;
    // E.g. "  \vendor/lib/ " becomes "/vendor/lib", and a line of only slashes is dropped; slashes
    // inside the path are kept.
    lines << "/" + line;
  }
  return lines;
}

void TFormEditProject::Save() {
  if (FAppData == nullptr) return;
  const QStringList vendorLines = CleanVendorLines(MemoVendorDirs->toPlainText());
  // The memo then shows the cleaned lines, i.e. exactly what is stored.
  MemoVendorDirs->setPlainText(vendorLines.join("\n"));
  std::string vendorDirs;
  // Each line ends in CRLF, e.g. "/vendor\r\n/lib\r\n"; no lines give an empty string.
  for (const QString& line : vendorLines) vendorDirs += StdStr(line) + "\r\n";

  TAppProject& project = *FAppData->FProject;
  project.VendorDirs = vendorDirs;
  // True exactly when at least one cleaned vendor line is left.
  project.UseVendorSubdir = !QStr(vendorDirs).trimmed().isEmpty();
  // The extension lists are stored as typed, without cleaning.
  project.PhpExtensions = StdStr(MemoPhpExtensions->toPlainText());
  project.DocExtensions = StdStr(MemoDocExtensions->toPlainText());
  project.AnalyseMixedHtml = CheckBoxMixedHtml->isChecked();
  const std::string error = project.SaveProject();
  // The project object already holds the new values at this point; on an error the dialog stays
  // open with FChanged still set.
  if (!error.empty()) {
    MessageBox(this, QStr(error));
    return;
  }
  FInputForm->CopyValues();
  SetChanged(false);
  accept();
}

void TFormEditProject::reject() {
  // Asks only when something changed; answering No keeps the dialog open.
  if (FChanged && !WarningYesNo(this, "Data changed, close without saving?")) return;
  QDialog::reject();
}

}  // namespace vintrel::gui
