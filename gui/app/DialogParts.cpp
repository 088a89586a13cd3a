/*
 * Builds the parts both shared dialogs use: a wrapping plain-text label, and the " Info " group
 * holding one.
 */
#include "gui/app/DialogParts.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vintrel::gui {

QLabel* NewPlainTextLabel(QWidget* parent, const char* objectName) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  // Plain text, so "<" or "&" in a message show as typed instead of being read as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QGroupBox* AddInfoGroup(QWidget* dialog, QVBoxLayout* layout, QLabel*& labelInfo) {
  auto* group = new QGroupBox(" Info ", dialog);
  group->setObjectName("GroupInfo");
  auto* infoLayout = new QVBoxLayout(group);
  labelInfo = NewPlainTextLabel(group, "LabelInfo");
  infoLayout->addWidget(labelInfo);
  layout->addWidget(group);
  return group;
}

}  // namespace vintrel::gui
