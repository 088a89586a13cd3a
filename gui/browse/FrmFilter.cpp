/*
 * Builds the filter form: a "Source" combo box, a hidden red error label, and a stacked widget
 * whose first page is empty and whose other pages are scrollable cards, one per card of the panel,
 * with inputs at fixed pixel positions by row. Every control and label goes into FControlList
 * under its name so Control can find it, and FCardIndex maps a card's item to its stack page. A
 * user edit goes through InputChanged to the panel's SetInput and then HandleFilter, which applies
 * the active card's filter and shows the returned message. LoadValues copies the panel's values
 * back into the controls with FLoading set, so those changes are not sent back to the panel.
 */
#include "gui/browse/FrmFilter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "browse/FilterPanel.h"
#include "gui/app/AppDialogs.h"

namespace vintrel::gui {

namespace {

// Each input row is 30 pixels high, so an input of row 3 starts at y = 90.
constexpr int kRowHeight = 30;
constexpr int kLabelLeft = 30;
constexpr int kInputLeft = 170;
constexpr int kInputWidth = 130;
constexpr int kBoundWidth = 60;
// The upper bound spin box's minimum; it shows as "any" and is sent to the panel as an empty
// value.
constexpr int kNoUpperBound = -1;

// Items hold the stored value as their data and the caption as their text, so the lookup is by
// value; a value not among the items selects the first item.
void SelectStoredValue(QComboBox* box, const std::string& value) {
  const int index = box->findData(QStr(value));
  box->setCurrentIndex(index < 0 ? 0 : index);
}

}  // namespace

TFormFilter::TFormFilter(QWidget* owner, TFilterPanel& panel) : QWidget(owner), FPanel(panel) {
  setObjectName("FormFilter");
  setMinimumWidth(200);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* top = new QHBoxLayout();
  top->setContentsMargins(8, 6, 8, 2);
  auto* sourceLabel = new QLabel("Source", this);
  sourceLabel->setObjectName("LabelCodeSource");
  top->addWidget(sourceLabel);
  ComboBoxCodeSource = new QComboBox(this);
  ComboBoxCodeSource->setObjectName("ComboBoxCodeSource");
  for (const auto& [value, text] : TFilterPanel::SourceChoices()) ComboBoxCodeSource->addItem(QStr(text), QStr(value));
  SelectStoredValue(ComboBoxCodeSource, FPanel.Source());
  top->addWidget(ComboBoxCodeSource, 1);
  layout->addLayout(top);
  FControlList["ComboBoxCodeSource"] = ComboBoxCodeSource;
  FControlList["LabelCodeSource"] = sourceLabel;

  LabelFilterError = new QLabel(this);
  LabelFilterError->setObjectName("LabelFilterError");
  LabelFilterError->setWordWrap(true);
  LabelFilterError->setTextFormat(Qt::PlainText);
  LabelFilterError->setStyleSheet("QLabel { color: red; }");
  LabelFilterError->hide();
  layout->addWidget(LabelFilterError);

  CardPanel = new QStackedWidget(this);
  CardPanel->setObjectName("CardPanel");
  auto* empty = new QWidget(CardPanel);
  empty->setObjectName("CardEmpty");
  CardPanel->addWidget(empty);
  // Page 0 is the empty page, so the first card gets stack index 1; ShowActiveCard falls back to
  // page 0 for an item with no entry here.
  for (const TFilterCard& card : FPanel.Cards()) FCardIndex[card.Item] = CardPanel->addWidget(BuildCard(card));
  layout->addWidget(CardPanel, 1);

  // Connected after the initial selection above, so building the form does not apply a filter; the
  // FLoading check covers the selection LoadValues makes.
  connect(ComboBoxCodeSource, &QComboBox::currentIndexChanged, this, [this] {
    if (FLoading) return;
    // An empty message hides the error label; any other message is shown.
    ShowError(FPanel.SetSourceAndApply(StdStr(ComboBoxCodeSource->currentData().toString())));
    if (OnFiltered) OnFiltered();
  });
}

QWidget* TFormFilter::BuildCard(const TFilterCard& card) {
  auto* scroll = new QScrollArea(CardPanel);
  scroll->setObjectName(QStr("Card" + card.Item));
  scroll->setFrameShape(QFrame::NoFrame);
  auto* box = new QWidget(scroll);
  int bottom = 0;
  for (const TFilterInput& input : card.Inputs) {
    const int top = input.Row * kRowHeight;
    auto* label = new QLabel(QStr(input.Label), box);
    label->setObjectName(QStr(input.LabelName()));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label spans x 30 to 164 (170 - 30 - 6 = 134 wide), is 22 high and sits 1 pixel below the
    // row top, right-aligned against the input.
    label->setGeometry(kLabelLeft, top + 5 - 4, kInputLeft - kLabelLeft - 6, 22);
    FControlList[input.LabelName()] = label;
    QWidget* control = nullptr;
    // Copied into a local so each lambda below holds its own copy of the name.
    const std::string name = input.Name;
    if (input.Kind == fikText) {
      auto* edit = new QLineEdit(box);
      connect(edit, &QLineEdit::textChanged, this,
              [this, name](const QString& text) { InputChanged(name, StdStr(text)); });
      control = edit;
    } else if (input.Kind == fikChoice) {
      auto* combo = new QComboBox(box);
      for (const auto& [value, text] : input.Choices) combo->addItem(QStr(text), QStr(value));
      connect(combo, &QComboBox::currentIndexChanged, this,
              [this, name, combo] { InputChanged(name, StdStr(combo->currentData().toString())); });
      control = combo;
    } else {
      // Any kind other than text or choice is built as a pair of bound spin boxes; BuildBounds
      // places its own widgets.
      control = BuildBounds(input, box, top);
    }
    control->setObjectName(QStr(input.ControlName()));
    // Number inputs are skipped because BuildBounds already gave the lower box its 60-pixel width;
    // the full width here would cover the "to" label and the upper box.
    if (input.Kind != fikNumber) control->setGeometry(kInputLeft, top, kInputWidth, 24);
    FControlList[input.ControlName()] = control;
    // Ends one row below the last input of the list; the box's minimum height adds one more row.
    bottom = top + kRowHeight;
  }
  // Minimum width is 170 + 130 + 10 = 310, so the scroll area scrolls rather than clipping the
  // inputs.
  box->setMinimumSize(kInputLeft + kInputWidth + 10, bottom + kRowHeight);
  scroll->setWidget(box);
  return scroll;
}

QWidget* TFormFilter::BuildBounds(const TFilterInput& input, QWidget* box, int top) {
  // From (0: no lower bound) and to ("any": no upper bound), side by side.
  const std::string name = input.Name;
  auto* lower = new QSpinBox(box);
  lower->setRange(0, 1000);
  lower->setToolTip("At least (0: no lower bound)");
  lower->setGeometry(kInputLeft, top, kBoundWidth, 24);
  // The lower bound is sent as decimal text, including "0".
  connect(lower, &QSpinBox::valueChanged, this, [this, name](int value) { InputChanged(name, std::to_string(value)); });
  auto* upper = new QSpinBox(box);
  upper->setObjectName(QStr(input.MaxControlName()));
  upper->setRange(kNoUpperBound, 1000);
  upper->setSpecialValueText("any");
  // Set before the signal is connected, so this initial value reaches no panel.
  upper->setValue(kNoUpperBound);
  upper->setToolTip("At most (any: no upper bound)");
  // The upper box's right edge meets the input column's: x = 170 + 130 - 60 = 240; the "to" label
  // fills x 230 to 240 between the two boxes.
  upper->setGeometry(kInputLeft + kInputWidth - kBoundWidth, top, kBoundWidth, 24);
  auto* dash = new QLabel("to", box);
  dash->setAlignment(Qt::AlignCenter);
  dash->setGeometry(kInputLeft + kBoundWidth, top, kInputWidth - 2 * kBoundWidth, 24);
  const std::string maxName = input.MaxName();
  connect(upper, &QSpinBox::valueChanged, this, [this, maxName](int value) {
    // -1 ("any") is sent as an empty value; any other value as decimal text.
    InputChanged(maxName, value == kNoUpperBound ? std::string() : std::to_string(value));
  });
  FControlList[input.MaxControlName()] = upper;
  return lower;
}

void TFormFilter::ShowActiveCard() {
  auto found = FCardIndex.find(FPanel.ActiveItem());
  CardPanel->setCurrentIndex(found == FCardIndex.end() ? 0 : found->second);
  // A card switch clears any message left from the previous card.
  ShowError({});
}

void TFormFilter::LoadValues() {
  // While set, InputChanged and the source handler ignore the signals the setters below emit.
  FLoading = true;
  SelectStoredValue(ComboBoxCodeSource, FPanel.Source());
  for (const TFilterCard& card : FPanel.Cards()) {
    for (const TFilterInput& input : card.Inputs) {
      // For a number input this finds the lower spin box, which BuildBounds returned and BuildCard
      // stored under the control name.
      QWidget* control = Control(input.ControlName());
      if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(QStr(input.Value));
      else if (auto* combo = qobject_cast<QComboBox*>(control))
        SelectStoredValue(combo, input.Value);
      else if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(FPanel.GetIntValue(input.Name));
      // Only number inputs have a control under the upper bound name; for the others Control
      // answers nullptr and the cast yields null.
      if (auto* upper = qobject_cast<QSpinBox*>(Control(input.MaxControlName())))
        upper->setValue(FPanel.GetIntValue(input.MaxName()));
    }
  }
  FLoading = false;
}

QWidget* TFormFilter::Control(const std::string& name) const {
  auto found = FControlList.find(name);
  return found == FControlList.end() ? nullptr : found->second;
}

void TFormFilter::InputChanged(const std::string& name, const std::string& value) {
  if (FLoading) return;
  FPanel.SetInput(name, value);
  HandleFilter();
}

void TFormFilter::HandleFilter() {
  // With no active card nothing is applied and OnFiltered is not called.
  if (FPanel.ActiveCard() == nullptr) return;
  ShowError(FPanel.HandleFilter(FPanel.ActiveItem()));
  if (OnFiltered) OnFiltered();
}

void TFormFilter::ShowError(const std::string& error) {
  LabelFilterError->setText(QStr(error));
  LabelFilterError->setVisible(!error.empty());
}

}  // namespace vintrel::gui
