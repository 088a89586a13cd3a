#pragma once
// Binds named fields of a form to their controls and tracks whether their values changed since
// they were registered or last accepted.
#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QLabel;
class QWidget;

namespace vintrel::gui {

class TTavikInputForm : public QObject {
  Q_OBJECT
 public:
  explicit TTavikInputForm(QObject* parent = nullptr) : QObject(parent) {}

  /// Registers `fieldName` with its control and optional caption label; the control's current
  /// value becomes the stored value. User edits of the control (typing in edits and memos,
  /// choosing in drop-down lists, changing spin boxes, clicking check boxes) reset its colours
  /// and hint and call TriggerAfterChangeEvent.
  void AddControl(const QString& fieldName, QWidget* control, QLabel* label = nullptr);
  /// The control of a field, or nullptr.
  QWidget* GetControl(const QString& fieldName) const;
  /// Writes `value` into the control, resets its colours, takes it as the stored value and
  /// calls TriggerAfterChangeEvent. An unknown field shows "Control not found".
  void SetValue(const QString& fieldName, const QString& value);
  /// The control's value; an unknown field shows "Control not found" and answers empty.
  QString GetValue(const QString& fieldName) const;
  /// True when any field's value differs from its stored value.
  bool IsChanged() const;
  /// Takes every field's value as its stored value; updates the labels.
  void CopyValues();
  /// Writes the empty text into every control and resets its colours.
  void Clear();
  void Enable();
  void Disable();
  /// Has no effect.
  void Restore() {}
  /// Red background, white text, `message` as the control's hint.
  void SetError(const QString& fieldName, const QString& message);
  /// Colours and hint of a control (hint only when `message` is not empty).
  static void SetControl(QWidget* control, const QColor& background, const QString& message, const QColor& text);
  /// A field's label is bold while its value differs from its stored value.
  void SetLabels();
  /// SetLabels, then FOnAfterChange.
  void TriggerAfterChangeEvent();

  std::function<void(TTavikInputForm&)> FOnAfterChange;

 private:
  void ResetControl(QWidget* control);

  std::map<QString, QWidget*> FControls;
  std::map<QString, QLabel*> FLabels;
  std::map<QString, QString> FValues;
};

}  // namespace vintrel::gui
