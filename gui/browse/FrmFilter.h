#pragma once
// The filter panel of the data browser: the "Source" choice above one card per snapshot table
// with one input per field. Every change builds the table's filter expression (TFilterPanel)
// and applies it; a text the filter parser refuses is shown beside the inputs and the table
// stays as it was.
#include <QWidget>
#include <functional>
#include <map>
#include <string>

class QComboBox;
class QLabel;
class QStackedWidget;

namespace vintrel {
class TFilterPanel;
struct TFilterCard;
struct TFilterInput;
}  // namespace vintrel

namespace vintrel::gui {

class TFormFilter : public QWidget {
  Q_OBJECT
 public:
  TFormFilter(QWidget* owner, TFilterPanel& panel);

  /// Shows the card of the panel's active item (the empty first card when it has none).
  void ShowActiveCard();
  /// Puts the panel's values back into the inputs (after Reset or SetValue).
  void LoadValues();
  /// The input or label control of a name ("EditClass__name", "LabelClass__name",
  /// "EditMaxClass__line_count" for an upper bound, "ComboBoxCodeSource"); nullptr when there
  /// is none.
  QWidget* Control(const std::string& name) const;
  /// Applies the filter of the active item; the message of a refusal is shown.
  void HandleFilter();

  /// Called after filters were applied (the grids redraw).
  std::function<void()> OnFiltered;

  QComboBox* ComboBoxCodeSource = nullptr;
  QLabel* LabelFilterError = nullptr;
  QStackedWidget* CardPanel = nullptr;

 private:
  QWidget* BuildCard(const TFilterCard& card);
  /// The lower and upper bound inputs of a number input; answers the lower one.
  QWidget* BuildBounds(const TFilterInput& input, QWidget* box, int top);
  void InputChanged(const std::string& name, const std::string& value);
  void ShowError(const std::string& error);

  TFilterPanel& FPanel;
  std::map<std::string, QWidget*> FControlList;
  std::map<std::string, int> FCardIndex;
  bool FLoading = false;
};

}  // namespace vintrel::gui
