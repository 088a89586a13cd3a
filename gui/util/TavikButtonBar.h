#pragma once
// A row of buttons on a panel, shown and hidden by tag.
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QPushButton;
class QWidget;

namespace vintrel::gui {

class TTavikButtonBar : public QObject {
  Q_OBJECT
 public:
  /// An empty, enabled bar on `panel`.
  explicit TTavikButtonBar(QWidget* panel);

  /// Adds a hidden button of width 80; clicking it fires FOnClick with `tag`.
  QPushButton* Add(int tag, const QString& caption);
  /// Shows the hidden buttons whose tag is in `tags`, in the order of the tags (ascending):
  /// at top 5, the first at left 8 (or 8 pixels after the right edge of the buttons already
  /// shown), each further one 8 pixels after the previous one. Buttons already visible keep
  /// their place.
  void Show(const std::vector<int>& tags);
  /// Hides every button.
  void Hide();
  void Enable() { SetEnabled(true); }
  void Disable() { SetEnabled(false); }
  void SetEnabled(bool enabled);
  bool Enabled() const { return FEnabled; }
  QPushButton* Button(int tag) const;

  std::function<void(int tag)> FOnClick;

 private:
  QWidget* FPanel;
  std::map<int, QPushButton*> FButtons;
  bool FEnabled = true;
};

}  // namespace vintrel::gui
