#pragma once
// The controls the account dialogs (first-run wizard, password reset, login) share.
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kvaccountforms {
// Administrator passwords have at least this many characters.
constexpr int kMinPasswordChars = 8;
// Passwords and answers are kept to 32 bytes in UTF-8, what one stored block
// of an account holds (accounts from older stores keep working).
constexpr int kMaxSecretBytes = 32;
inline bool tooLong(const QString &secret) { return secret.toUtf8().size() > kMaxSecretBytes; }
// What an answer field says of a letter it does not take (its %1: the bytes).
constexpr int kAnswerBytesText = 4552;
constexpr int kQuestionCount = 10;
// Height of the fields of the account dialogs.
constexpr int kFieldHeight = 38;

// The red status label ("LabelRedTip"), wrapped.
QLabel *redTip(QWidget *parent);
// An instruction line, wrapped.
QLabel *info(int textId, QWidget *parent);
// The information icon (theme picture "home/controlPanel/MenuInfo") and an
// instruction line beside it.
QHBoxLayout *infoRow(int textId, QWidget *parent);
// A button of the "tablebtn" style.
QPushButton *button(int textId, QWidget *parent);
// A password field (a kvLineEdit) of width by kFieldHeight: password echo with
// the show-password action, no context menu and no copy (the text is never
// handed out).
QLineEdit *passwordField(int width, QWidget *parent);
// A security answer field of width by kFieldHeight: letters and digits only
// (blanks too in the Tolva edition; anything in the Plumvane, Olvane and
// Merrow editions).
QLineEdit *answerField(int width, QWidget *parent);
// The password strength meter belongs to the device password pages above this
// layer: start-up installs how to make one that follows a field.
using StrengthMeterMaker = std::function<QWidget *(QLineEdit *field, QWidget *parent)>;
void setStrengthMeterMaker(StrengthMeterMaker maker);
// A meter that follows field; null while no maker is installed.
QWidget *strengthMeter(QLineEdit *field, QWidget *parent);
// A rich-text link of the login pages: the dialog handles the click, the
// colour reads on the light and the dark themes alike.
QLabel *link(const QString &href, int textId, QWidget *parent);
// The text of security question id (0 to 9), in the edition's wording;
// empty for any other id.
QString questionText(int id);
} // namespace kvaccountforms
