#include "gui/app/FrmShowMessage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vintrel::gui {

TFormShowMessage::TFormShowMessage(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Message");
  setObjectName("FormShowMessage");
  auto* layout = new QVBoxLayout(this);
  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName("LabelMessage");
  QFont bold = LabelMessage->font();
  bold.setBold(true);
  LabelMessage->setFont(bold);
  LabelMessage->setWordWrap(true);
  LabelMessage->setTextFormat(Qt::PlainText);
  layout->addWidget(LabelMessage);

  GroupInfo = new QGroupBox(" Info ", this);
  GroupInfo->setObjectName("GroupInfo");
  auto* infoLayout = new QVBoxLayout(GroupInfo);
  LabelInfo = new QLabel(GroupInfo);
  LabelInfo->setObjectName("LabelInfo");
  LabelInfo->setWordWrap(true);
  LabelInfo->setTextFormat(Qt::PlainText);
  LabelInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  infoLayout->addWidget(LabelInfo);
  layout->addWidget(GroupInfo);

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
  GroupInfo->setVisible(!info.isEmpty());
  adjustSize();
}

void TFormShowMessage::ShowModal(const QString& message, const QString& info) {
  SetTexts(message, info);
  ButtonOk->setFocus();
  exec();
}

}  // namespace vintrel::gui
