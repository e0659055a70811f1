#pragma once
#include <QObject>
#include <QString>

class KvAppSettings;
class QWidget;

// Style rules that depend on the customer edition and so are built in code:
// the colour of dialog title bars and the day buttons of the holiday
// calendar. Every call reads the edition flags afresh.
class KvStyleSheet : public QObject {
    Q_OBJECT
public:
    explicit KvStyleSheet(QObject *parent = nullptr);

    // "SetStyle" styles a dialog title bar of style index 0 to 3; any other
    // command or index leaves it unchanged.
    void DialogTitleBar(const QString &command, QWidget *titleBar, int styleIndex);
    // "select_true" styles a holiday day button by its day status: 0 working
    // day, 1 weekend day, 2 current date, 3 day of another month.
    void KvHolidayCalendarButton_(const QString &command, QWidget *button, int dayStatus);

    // The sheets themselves; empty for an index or status outside the table.
    static QString titleBarSheet(const KvAppSettings &editions, int styleIndex);
    static QString holidayButtonSheet(const KvAppSettings &editions, int dayStatus);
};
