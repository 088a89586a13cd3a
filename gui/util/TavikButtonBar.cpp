#include "gui/util/TavikButtonBar.h"

#include <QPushButton>
#include <algorithm>

namespace vintrel::gui {

TTavikButtonBar::TTavikButtonBar(QWidget* Panel) : QObject(Panel), FPanel(Panel) {}

QPushButton* TTavikButtonBar::Add(int Tag, const QString& Caption) {
  auto* button = new QPushButton(Caption, FPanel);
  button->setFixedWidth(80);
  button->hide();
  button->setEnabled(FEnabled);
  connect(button, &QPushButton::clicked, this, [this, Tag] {
    if (FOnClick) FOnClick(Tag);
  });
  FButtons[Tag] = button;
  return button;
}

void TTavikButtonBar::Show(const std::vector<int>& Tags) {
  // New buttons go after those already shown, so that none covers another.
  int left = 8;
  for (const auto& entry : FButtons)
    if (!entry.second->isHidden()) left = std::max(left, entry.second->x() + entry.second->width() + 8);
  for (const auto& [tag, button] : FButtons) {
    if (std::find(Tags.begin(), Tags.end(), tag) == Tags.end() || !button->isHidden()) continue;
    button->move(left, 5);
    button->show();
    left = button->x() + button->width() + 8;
  }
}

void TTavikButtonBar::Hide() {
  for (const auto& entry : FButtons) entry.second->hide();
}

void TTavikButtonBar::SetEnabled(bool Enabled) {
  FEnabled = Enabled;
  for (const auto& entry : FButtons) entry.second->setEnabled(Enabled);
}

QPushButton* TTavikButtonBar::Button(int Tag) const {
  const auto it = FButtons.find(Tag);
  return it == FButtons.end() ? nullptr : it->second;
}

}  // namespace vintrel::gui
