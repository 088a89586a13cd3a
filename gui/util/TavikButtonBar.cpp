/*
 * Keeps the buttons in a map by tag, so layout order is ascending tag; each starts hidden and gets
 * its place only when shown.
 */
#include "gui/util/TavikButtonBar.h"

#include <QPushButton>
#include <algorithm>

namespace vintrel::gui {

TTavikButtonBar::TTavikButtonBar(QWidget* panel) : QObject(panel), FPanel(panel) {}

QPushButton* TTavikButtonBar::Add(int tag, const QString& caption) {
  auto* button = new QPushButton(caption, FPanel);
  button->setFixedWidth(80);
  button->hide();
  // A button added while the bar is disabled starts disabled.
  button->setEnabled(FEnabled);
  connect(button, &QPushButton::clicked, this, [this, tag] {
    if (FOnClick) FOnClick(tag);
  });
  FButtons[tag] = button;
  return button;
}

void TTavikButtonBar::Show(const std::vector<int>& tags) {
  // New buttons go after those already shown, so that none covers another.
  int left = 8;
  for (const auto& entry : FButtons)
    if (!entry.second->isHidden()) left = std::max(left, entry.second->x() + entry.second->width() + 8);
  for (const auto& [tag, button] : FButtons) {
    // Tags not asked for and buttons already visible are skipped; visible ones keep their place.
    if (std::find(tags.begin(), tags.end(), tag) == tags.end() || !button->isHidden()) continue;
    button->move(left, 5);
    button->show();
    left = button->x() + button->width() + 8;
  }
}

void TTavikButtonBar::Hide() {
  for (const auto& entry : FButtons) entry.second->hide();
}

void TTavikButtonBar::SetEnabled(bool enabled) {
  FEnabled = enabled;
  for (const auto& entry : FButtons) entry.second->setEnabled(enabled);
}

QPushButton* TTavikButtonBar::Button(int tag) const {
  const auto it = FButtons.find(tag);
  return it == FButtons.end() ? nullptr : it->second;
}

}  // namespace vintrel::gui
