#pragma once
// The controls the account dialogs (first-run wizard, password reset, login) share.
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kvaccountforms {
// Administrator passwords have at least this many characters.
constexpr int kMinPasswordChars = 8;
constexpr int kQuestionCount = 10;

// The red status label ("LabelRedTip"), wrapped.
QLabel *redTip(QWidget *parent);
// An instruction line, wrapped.
QLabel *info(int textId, QWidget *parent);
// A button of the "tablebtn" style.
QPushButton *button(int textId, QWidget *parent);
// A password field: password echo, no context menu (the text is never handed out).
QLineEdit *passwordField(int width, QWidget *parent);
// A security answer field: letters and digits only (blanks too in the Tolva
// edition; anything in the Plumvane, Olvane and Merrow editions).
QLineEdit *answerField(int width, QWidget *parent);
// A rich-text link of the login pages: the dialog handles the click, the
// colour reads on the light and the dark themes alike.
QLabel *link(const QString &href, int textId, QWidget *parent);
// The text of security question id (0 to 9), in the edition's wording;
// empty for any other id.
QString questionText(int id);
} // namespace kvaccountforms
