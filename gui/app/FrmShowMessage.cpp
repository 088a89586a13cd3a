/*
 * Builds and runs a modal message dialog. The constructor lays out a bold message label, an info
 * group and a right-aligned default "Ok" button that accepts the dialog. SetTexts fills both
 * labels, and ShowModal calls it, puts the focus on "Ok" and blocks in exec until the dialog
 * closes.
 */
#include "gui/app/FrmShowMessage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/app/DialogParts.h"

namespace vintrel::gui {

TFormShowMessage::TFormShowMessage(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Message");
  setObjectName("FormShowMessage");
  auto* layout = new QVBoxLayout(this);
  LabelMessage = NewPlainTextLabel(this, "LabelMessage");
  QFont bold = LabelMessage->font();
  bold.setBold(true);
  LabelMessage->setFont(bold);
  layout->addWidget(LabelMessage);
  GroupInfo = AddInfoGroup(this, layout, LabelInfo);
  LabelInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  ButtonOk = new QPushButton("Ok", this);
  ButtonOk->setObjectName("ButtonOk");
  ButtonOk->setDefault(true);
  buttons->addWidget(ButtonOk);
  layout->addLayout(buttons);
  connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(380);
}

void TFormShowMessage::SetTexts(const QString& message, const QString& info) {
  LabelMessage->setText(message);
  LabelInfo->setText(info);
  // The group is hidden for an empty info text, and adjustSize after this lets the dialog shrink
  // when it is hidden.
  GroupInfo->setVisible(!info.isEmpty());
  adjustSize();
}

void TFormShowMessage::ShowModal(const QString& message, const QString& info) {
  SetTexts(message, info);
  ButtonOk->setFocus();
  exec();
}

}  // namespace vintrel::gui
