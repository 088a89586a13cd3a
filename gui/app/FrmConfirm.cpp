/*
 * Builds the yes/no dialog once in its constructor. Each ShowModal call refills the texts, resizes
 * the dialog and runs it modally; Yes maps to accept and No to reject.
 */
#include "gui/app/FrmConfirm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/app/DialogParts.h"

namespace vintrel::gui {

TFormConfirm::TFormConfirm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Confirm");
  setObjectName("FormConfirm");
  auto* layout = new QVBoxLayout(this);
  LabelQuestion = NewPlainTextLabel(this, "LabelQuestion");
  QFont bold = font();
  bold.setBold(true);
  // Grows the font by one unit in whichever unit it is set in, points or pixels; a font set in
  // neither keeps its size.
  if (bold.pointSizeF() > 0)
    bold.setPointSizeF(bold.pointSizeF() + 1);
  else if (bold.pixelSize() > 0)
    bold.setPixelSize(bold.pixelSize() + 1);
  LabelQuestion->setFont(bold);
  layout->addWidget(LabelQuestion);
  GroupInfo = AddInfoGroup(this, layout, LabelInfo);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  ButtonNo = new QPushButton("No", this);
  ButtonNo->setObjectName("ButtonNo");
  ButtonYes = new QPushButton("Yes", this);
  ButtonYes->setObjectName("ButtonYes");
  // No is the default button, so Enter answers no, just as Escape does.
  ButtonNo->setDefault(true);
  buttons->addWidget(ButtonNo);
  buttons->addWidget(ButtonYes);
  layout->addLayout(buttons);
  connect(ButtonNo, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonYes, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(380);
}

void TFormConfirm::SetTexts(const QString& question, const QString& info) {
  // E.g. "Delete the row" becomes "Delete the row?", while "Delete?" stays as it is.
  LabelQuestion->setText(question.endsWith('?') ? question : question + "?");
  LabelInfo->setText(info);
  // An empty info text hides the whole group; adjustSize then fits the dialog to what is shown.
  GroupInfo->setVisible(!info.isEmpty());
  adjustSize();
}

bool TFormConfirm::ShowModal(const QString& question, const QString& info) {
  SetTexts(question, info);
  ButtonNo->setFocus();
  return exec() == QDialog::Accepted;
}

}  // namespace vintrel::gui
