/*
 * A modal dialog that adds or edits one row of the parameter table it is given, the table's
 * current row when editing. Prepare fills the fields from that row or with defaults; OnSave runs
 * Check and, only when every check passes, Store writes the row and accepts. A rename also
 * rewrites the name field of every row of the definition table, so that templates naming the old
 * parameter in square or curly brackets name the new one. Both tables get their filter and
 * position back after the scans that Check and Store make over them.
 */
#include "gui/structure/FrmFileParamEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QValidator>
#include <limits>

#include "gui/app/AppDialogs.h"
#include "structure/DataSetNodeDef.h"
#include "util/TavikDataSetHelper.h"

namespace vintrel::gui {

namespace {

/// Lower-case letters, digits and "-"; any other character typed becomes "a".
class TParamNameValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Never rejects input; it rewrites it in place as it is typed, so upper-case letters, spaces and
  // underscores all turn into "a": "My_x" becomes "ayax".
  State validate(QString& input, int& /*pos*/) const override {
    for (QChar& c : input)
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) c = 'a';
    return Acceptable;
  }
};

bool IsValueChar(QChar c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

/// Why a listed value is refused; empty when it is fine.
QString ValueError(const QString& value) {
  // The checks run in order and the first failing one gives the reason: "ab" fails on length,
  // "1ab" on its leading digit, "ab-c" on the "-".
  if (value.size() < 3) return "minimal length of value is 3 chars";
  if (value[0].isDigit()) return "value can't start with a number";
  for (const QChar c : value)
    if (!IsValueChar(c)) return "only \"A-Z\", \"a-z\", \"0-9\" and \"_\" are allowed chars";
  return {};
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that itself contains `from` is
  // not replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

TFormFileParamEdit::TFormFileParamEdit(QWidget* owner, TRecordTable& dataSetNodeParam, TDataSetNodeDef& dataSetNodeDef)
    : QDialog(owner), FDataSetNodeParam(dataSetNodeParam), FDataSetNodeDef(dataSetNodeDef) {
  setObjectName("FormFileParamEdit");
  auto* form = new QFormLayout(this);
  EditName = new QLineEdit(this);
  EditName->setObjectName("EditName");
  EditName->setMaxLength(200);
  EditName->setValidator(new TParamNameValidator(EditName));
  EditDescription = new QLineEdit(this);
  EditDescription->setObjectName("EditDescription");
  CheckBoxUseValues = new QCheckBox("Use param values", this);
  CheckBoxUseValues->setObjectName("CheckBoxUseValues");
  EditMinChars = new QSpinBox(this);
  EditMinChars->setObjectName("EditMinChars");
  // Min chars is limited to 0 to 255 and max chars to any non-negative int; a max of 0 makes Check
  // skip the min/max comparison.
  EditMinChars->setRange(0, 255);
  EditMaxChars = new QSpinBox(this);
  EditMaxChars->setObjectName("EditMaxChars");
  EditMaxChars->setRange(0, std::numeric_limits<int>::max());
  MemoValues = new QPlainTextEdit(this);
  MemoValues->setObjectName("MemoValues");
  form->addRow("Param name", EditName);
  form->addRow("Description", EditDescription);
  form->addRow("", CheckBoxUseValues);
  form->addRow("Min chars", EditMinChars);
  form->addRow("Max chars", EditMaxChars);
  form->addRow("Values", MemoValues);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  ButtonSave = new QPushButton("Save", this);
  ButtonSave->setObjectName("ButtonSave");
  ButtonCancel = new QPushButton("Cancel", this);
  ButtonCancel->setObjectName("ButtonCancel");
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonCancel);
  form->addRow(buttons);
  connect(ButtonSave, &QPushButton::clicked, this, &TFormFileParamEdit::OnSave);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormFileParamEdit::Prepare(bool insert) {
  FInsert = insert;
  if (insert) {
    setWindowTitle("Add Param");
    EditName->clear();
    EditDescription->clear();
    CheckBoxUseValues->setChecked(false);
    // The defaults of a new parameter, which pass the min/max check of Check.
    EditMinChars->setValue(3);
    EditMaxChars->setValue(50);
    MemoValues->clear();
  } else {
    setWindowTitle("Edit Param");
    EditName->setText(QStr(FDataSetNodeParam.FieldByName("name").AsString()));
    EditDescription->setText(QStr(FDataSetNodeParam.FieldByName("description").AsString()));
    CheckBoxUseValues->setChecked(FDataSetNodeParam.FieldByName("use_values").AsBoolean());
    EditMinChars->setValue(static_cast<int>(FDataSetNodeParam.FieldByName("min_char_count").AsInteger()));
    EditMaxChars->setValue(static_cast<int>(FDataSetNodeParam.FieldByName("max_char_count").AsInteger()));
    MemoValues->setPlainText(QStr(FDataSetNodeParam.FieldByName("values").AsString()));
  }
  EditName->setFocus();
}

int TFormFileParamEdit::ShowModal(std::int64_t /*definitionId*/, bool insert) {
  Prepare(insert);
  return exec();
}

bool TFormFileParamEdit::Check() {
  const QString name = EditName->text().trimmed();
  // With `plain` a bare message box opens over the dialog, otherwise a message with an extra info
  // text; either way the field in question gets focus and the lambda's false becomes Check's
  // result.
  auto fail = [](QWidget* field, const QString& message, const QString& info, bool plain) {
    if (plain)
      MessageBox(field->window(), message);
    else
      ShowMessage(message, info);
    field->setFocus();
    return false;
  };
  // The name needs at least 4 characters after trimming; "dir", "file" and "type" are refused
  // outright.
  if (name.size() <= 3) return fail(EditName, "Name is too short", "Minimal is 4 chars.", false);
  if (name[0].isDigit()) return fail(EditName, "Name can't start with a number", {}, false);
  if (name == "dir" || name == "file" || name == "type")
    return fail(EditName, "Name \"" + name + "\" is already in use as a special value name.", {}, false);
  {
    // Another row of the same name (the edited row itself does not count).
    const std::int64_t current = FInsert ? -1 : FDataSetNodeParam.FieldByName("id").AsInteger();
    // The scan unfilters the table and moves its cursor over every row, so the state is saved
    // first and restored before any message; the loop stops at the first other row with the same
    // trimmed name, compared case-sensitively.
    TTavikDataSetState state = TTavikDataSetHelper::GetState(FDataSetNodeParam);
    FDataSetNodeParam.SetFiltered(false);
    bool taken = false;
    for (FDataSetNodeParam.First(); !FDataSetNodeParam.Eof() && !taken; FDataSetNodeParam.Next())
      taken = FDataSetNodeParam.FieldByName("id").AsInteger() != current &&
              QStr(FDataSetNodeParam.FieldByName("name").AsString()).trimmed() == name;
    TTavikDataSetHelper::SetState(FDataSetNodeParam, state);
    if (taken) return fail(EditName, "A param with this name already exists.", {}, true);
  }
  // Example: min 5 with max 5 fails; min 5 with max 0 passes, because a max of 0 skips the
  // comparison.
  if (EditMaxChars->value() > 0 && EditMinChars->value() >= EditMaxChars->value())
    return fail(EditMaxChars, "Max char count is greater then zero",
                "If max char count is greater then zero, then max char count should be greater then min char count.",
                false);
  const QStringList lines = MemoValues->toPlainText().split('\n');
  if (MemoValues->toPlainText().trimmed().isEmpty())
    return fail(MemoValues, "At least one value should be defined", {}, true);
  for (int i = 0; i < lines.size(); ++i) {
    const QString error = ValueError(lines[i].trimmed());
    if (!error.isEmpty())
      return fail(MemoValues, "Value on line " + QString::number(i + 1) + " is not valid: " + error, {}, true);
  }
  return true;
}

void TFormFileParamEdit::Store() {
  const std::string name = StdStr(EditName->text().trimmed());
  // The old name is read before the fields are overwritten, and only when editing, since an insert
  // has nothing to rename.
  const std::string oldName = FInsert ? std::string() : FDataSetNodeParam.FieldByName("name").AsString();
  if (FInsert) {
    FDataSetNodeParam.Append();  // the table numbers the id
  } else {
    FDataSetNodeParam.Edit();
  }
  FDataSetNodeParam.FieldByName("name").SetAsString(name);
  FDataSetNodeParam.FieldByName("description").SetAsString(StdStr(EditDescription->text()));
  FDataSetNodeParam.FieldByName("min_char_count").SetAsInteger(EditMinChars->value());
  FDataSetNodeParam.FieldByName("max_char_count").SetAsInteger(EditMaxChars->value());
  FDataSetNodeParam.FieldByName("use_values").SetAsBoolean(CheckBoxUseValues->isChecked());
  // The values are stored as the trimmed text, one value per line, which is the form Check
  // validated.
  FDataSetNodeParam.FieldByName("values").SetAsString(StdStr(MemoValues->toPlainText().trimmed()));
  FDataSetNodeParam.Post();
  // An insert has no old name, and an unchanged name leaves the templates as they are.
  if (FInsert || oldName == name) return;
  // The templates follow the new name.
  TTavikDataSetState state = TTavikDataSetHelper::GetState(FDataSetNodeDef);
  FDataSetNodeDef.SetFiltered(false);
  for (FDataSetNodeDef.First(); !FDataSetNodeDef.Eof(); FDataSetNodeDef.Next()) {
    std::string text = FDataSetNodeDef.FieldByName("name").AsString();
    const std::string before = text;
    // Example: renaming "lang" to "locale" turns "[lang]/{lang}_x.php" into
    // "[locale]/{locale}_x.php"; a bare "lang" without brackets stays.
    ReplaceAll(text, "[" + oldName + "]", "[" + name + "]");
    ReplaceAll(text, "{" + oldName + "}", "{" + name + "}");
    // Only rows whose text changed are edited and posted.
    if (text == before) continue;
    FDataSetNodeDef.Edit();
    FDataSetNodeDef.FieldByName("name").SetAsString(text);
    FDataSetNodeDef.Post();
  }
  TTavikDataSetHelper::SetState(FDataSetNodeDef, state);
}

// Store runs only after every check passed; accept then ends exec with QDialog::Accepted, the
// value callers test for.
void TFormFileParamEdit::OnSave() {
  if (!Check()) return;
  Store();
  accept();
}

}  // namespace vintrel::gui
