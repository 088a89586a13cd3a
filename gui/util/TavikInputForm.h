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

  /// Registers `FieldName` with its control and optional caption label; the control's current
  /// value becomes the stored value. User edits of the control (typing in edits and memos,
  /// choosing in drop-down lists, changing spin boxes, clicking check boxes) reset its colours
  /// and hint and call TriggerAfterChangeEvent.
  void AddControl(const QString& FieldName, QWidget* Control, QLabel* Label = nullptr);
  /// The control of a field, or nullptr.
  QWidget* GetControl(const QString& FieldName) const;
  /// Writes `Value` into the control, resets its colours, takes it as the stored value and
  /// calls TriggerAfterChangeEvent. An unknown field shows "Control not found".
  void SetValue(const QString& FieldName, const QString& Value);
  /// The control's value; an unknown field shows "Control not found" and answers empty.
  QString GetValue(const QString& FieldName) const;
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
  /// Red background, white text, `Message` as the control's hint.
  void SetError(const QString& FieldName, const QString& Message);
  /// Colours and hint of a control (hint only when `Message` is not empty).
  static void SetControl(QWidget* Control, const QColor& Background, const QString& Message, const QColor& Text);
  /// A field's label is bold while its value differs from its stored value.
  void SetLabels();
  /// SetLabels, then FOnAfterChange.
  void TriggerAfterChangeEvent();

  std::function<void(TTavikInputForm&)> FOnAfterChange;

 private:
  void ResetControl(QWidget* Control);

  std::map<QString, QWidget*> FControls;
  std::map<QString, QLabel*> FLabels;
  std::map<QString, QString> FValues;
};

}  // namespace vintrel::gui
