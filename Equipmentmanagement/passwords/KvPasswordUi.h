#pragma once
// String ids, sizes and small pieces shared by the password dialogs.
#include <QSize>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kvpwdui {
constexpr int kOkText = 715;
constexpr int kCancelText = 28;
constexpr int kButtonMinWidth = 80;

// The OK and Cancel buttons ("tablebtn", at least minimum) right-aligned
// in a row, or centred with centred true.
QHBoxLayout *okCancelRow(QWidget *parent, QPushButton **ok, QPushButton **cancel, QSize minimum,
                         bool centred = false);
// Shows or hides a password field's text and turns its eye icon with it;
// other echo modes are left alone.
void toggleEcho(QLineEdit *edit, QAction *eye);
} // namespace kvpwdui
