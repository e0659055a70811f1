#pragma once
// What the switch maintenance and information pages share: the coloured
// divider under a section title and the warning pop-up of a string id.
class QFrame;
class QWidget;
#include <QString>


namespace kvswitchlook {
// Horizontal raised divider line, line and mid-line width 4.
QFrame *dividerLine(QWidget *parent, const char *name);
// Divider colour of the customer edition.
void colourDivider(QFrame *line);
// The accent colour of the customer edition (first match wins); the pages
// differ in the Teal edition's shade, and only some give the Orange edition
// a colour of its own (null: the default).
QString accentColour(const char *teal, const char *orange);
// The divider style sheet of the customer edition.
QString dividerSheet(const char *teal);
// A 3000 ms pop-up with the text of string id (success or warning style).
void notice(int textId, bool success);
void noticeText(const QString &text, bool success);
// A chosen file name without its last extension, then suffix (".txt"):
// switch.log.old becomes switch.log.txt; a dot in a folder name stays.
QString savePath(const QString &chosen, const QString &suffix);
// Asks the operator for the switch's password (none to compare with when
// empty); true when the answer matched.
bool confirmPassword(QWidget *parent, const QString &password);
} // namespace kvswitchlook
