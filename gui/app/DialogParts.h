#pragma once
// What the shared message and confirm dialogs have in common: a wrapping plain-text label, and
// the group " Info " below the main text.
class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace vintrel::gui {

/// A label that wraps and shows its text as plain text (never as markup), named `objectName`.
QLabel* NewPlainTextLabel(QWidget* parent, const char* objectName);

/// Adds the group " Info " (GroupInfo) holding a plain-text label (LabelInfo) to `layout` of
/// `dialog`; returns the group and puts its label into `labelInfo`.
QGroupBox* AddInfoGroup(QWidget* dialog, QVBoxLayout* layout, QLabel*& labelInfo);

}  // namespace vintrel::gui
