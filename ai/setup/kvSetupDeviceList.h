#pragma once
// What the AI setup windows share: the program's recorders in ascending ID
// order, a look-up by ID, what a copy between recorders starts from (the
// chosen row and the names of every row), and the shell's message line,
// waiting dialog and language.
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QPoint>

#include <functional>

class DeviceIteminfo;
class KvFaceDevBtn;
class QGridLayout;
class QListWidget;
class QWidget;

namespace kvaisetup {

// The recorders of the device model, by ascending ID; empty without a model.
QList<DeviceIteminfo *> sortedDevices();
// The recorder with this ID, or null.
DeviceIteminfo *deviceById(quint64 id);
// The copy source (current row, else the first) and the names of all rows.
// False when the list has fewer than two rows or the source has no name.
bool copySourceAndNames(QListWidget *list, QString &source, QStringList &names);
// The "pages" of the first entry of a device's AI menu whose "title" is
// `title` (exact); empty when there is none or it lists no pages.
QJsonArray menuPages(const QJsonArray &aiMenu, const QString &title);
// Which recorder's AI menu a window's function buttons are laid out for,
// and what the window does when the current recorder's menu arrives (some
// time after its login, maybe after the window chose it).
class MenuLayout {
public:
    enum Arrival {
        Ignore = 1,   // a copy walks other recorders, or the menu is laid out already
        PlaceButtons, // a load or save runs: its answers stay on their page
        PlaceAndLoad, // lay out the functions and load the first one
    };
    void laidOutFor(quint64 deviceId);
    void forget() { m_laidOut = false; }
    Arrival arrival(quint64 deviceId, bool copying, bool busy) const;
    // Acts on the arrival of `device`'s menu: placeAndLoad(), or
    // placeButtons() with the pages under `title` when it lists any.
    void arrived(const DeviceIteminfo &device, const QString &title, bool copying, bool busy,
                 const std::function<void()> &placeAndLoad,
                 const std::function<void(const QJsonArray &)> &placeButtons) const;

private:
    quint64 m_deviceId = 0;
    bool m_laidOut = false;
};

// The (column, row) of a shown widget in the grid; (-1, -1) when hidden or not in it.
QPoint gridCell(QGridLayout *grid, QWidget *widget);
// A function button at least minWidth wide whose caption is never cut
// where the buttons crowd: it wraps, and no word is cut.
void keepCaptionWhole(KvFaceDevBtn *button, int minWidth);

// The shell's message line (shown 3 s), its waiting dialog over a widget for at
// most so many seconds and its end, and the current language; each does
// nothing (language 1) where the shell has none.
void showMessage(const QString &text, bool success);
void startWait(QWidget *over, int seconds);
void stopWait();
uint currentLanguage();

} // namespace kvaisetup
