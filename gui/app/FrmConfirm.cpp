#include "gui/app/FrmConfirm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vintrel::gui {

TFormConfirm::TFormConfirm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Confirm");
  setObjectName("FormConfirm");
  auto* layout = new QVBoxLayout(this);
  LabelQuestion = new QLabel(this);
  LabelQuestion->setObjectName("LabelQuestion");
  QFont bold = font();
  bold.setBold(true);
  if (bold.pointSizeF() > 0)
    bold.setPointSizeF(bold.pointSizeF() + 1);
  else if (bold.pixelSize() > 0)
    bold.setPixelSize(bold.pixelSize() + 1);
  LabelQuestion->setFont(bold);
  LabelQuestion->setWordWrap(true);
  LabelQuestion->setTextFormat(Qt::PlainText);
  layout->addWidget(LabelQuestion);

  GroupInfo = new QGroupBox(" Info ", this);
  GroupInfo->setObjectName("GroupInfo");
  auto* infoLayout = new QVBoxLayout(GroupInfo);
  LabelInfo = new QLabel(GroupInfo);
  LabelInfo->setObjectName("LabelInfo");
  LabelInfo->setWordWrap(true);
  LabelInfo->setTextFormat(Qt::PlainText);
  infoLayout->addWidget(LabelInfo);
  layout->addWidget(GroupInfo);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  ButtonNo = new QPushButton("No", this);
  ButtonNo->setObjectName("ButtonNo");
  ButtonYes = new QPushButton("Yes", this);
  ButtonYes->setObjectName("ButtonYes");
  ButtonNo->setDefault(true);
  buttons->addWidget(ButtonNo);
  buttons->addWidget(ButtonYes);
  layout->addLayout(buttons);
  connect(ButtonNo, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonYes, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(380);
}

void TFormConfirm::SetTexts(const QString& question, const QString& info) {
  LabelQuestion->setText(question.endsWith('?') ? question : question + "?");
  LabelInfo->setText(info);
  GroupInfo->setVisible(!info.isEmpty());
  adjustSize();
}

bool TFormConfirm::ShowModal(const QString& question, const QString& info) {
  SetTexts(question, info);
  ButtonNo->setFocus();
  return exec() == QDialog::Accepted;
}

}  // namespace vintrel::gui
