#pragma once
// What the AI scene window takes from its surroundings: the device and tree
// models, the busy indicator, operator messages and its child pages. The
// defaults are the client's services and the real pages; tests replace them.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class KvEquipmentModel;
class QObject;
class QWidget;
class kvAISceneAttendance;
class kvAISceneFace;
class kvSceneGroupChannel;
class kvSceneSearch;
class kvSceneSetup;
class kvChannelData;
class kvTreeModel;

namespace kvaiscene {

struct Env {
    std::function<KvEquipmentModel *()> devices;
    std::function<kvTreeModel *()> tree;
    // The channel nodes of a device (default: the tree's, in its order).
    std::function<QList<kvChannelData *>(quint64 deviceId)> channels;
    // Shows the busy indicator over the widget for at most the seconds.
    std::function<void(QWidget *over, int seconds)> startBusy;
    std::function<void()> stopBusy;
    // An operator message (success or failure look); empty texts show nothing.
    std::function<void(const QString &text, bool success)> message;
    // A success message naming a written file as a link to it.
    std::function<void(const QString &path)> fileMessage;
    // The open-file dialog of one existing file: the chosen path or empty.
    std::function<QString(QWidget *parent, const QString &filter, const QString &folder)> openFile;
    // The save-file dialog: the chosen path or empty.
    std::function<QString(const QString &filter)> saveFile;
    // The clock of the pages (default: the system's local time).
    std::function<QDateTime()> now;
    std::function<kvSceneGroupChannel *(QWidget *parent)> makeGroupView;
    std::function<kvSceneSearch *(QWidget *parent)> makeSearch;
    std::function<kvSceneSetup *(QWidget *parent)> makeSetup;
    std::function<kvAISceneFace *(QWidget *parent)> makeFace;
    std::function<kvAISceneAttendance *(QWidget *parent)> makeAttendance;
    // The object whose timeoutoneday() marks the change of day (default:
    // none; the client installs its disk worker).
    std::function<QObject *()> dayTicker;
};

// The installed surroundings (members left empty fall back to the defaults).
Env &env();
void resetEnv();

KvEquipmentModel *devices();
kvTreeModel *tree();
QList<kvChannelData *> channelsOf(quint64 deviceId);
void startBusy(QWidget *over, int seconds);
void stopBusy();
void message(const QString &text, bool success);
void fileMessage(const QString &path);
QDateTime now();
QString openFile(QWidget *parent, const QString &filter, const QString &folder);
QString saveFile(const QString &filter);
QObject *dayTicker();

// The look flags of the editions the window tells apart; tests override them.
struct Editions {
    bool coral = false;
    bool jade = false;
    bool slate = false;
    bool graphite = false;
    bool gold = false;
    bool quarn = false;
    bool violet = false;
    bool maroon = false;
    bool tangerine = false;
    bool teal = false;
    bool tan = false;
    bool vermilion = false;
    bool red = false;
    bool navy = false;
    // The edition whose layout menu offers at most 64 windows.
    bool layout64 = false;
    // The edition whose statistics page names the report type and the date
    // rows each by a label of its own.
    bool quimbry = false;
};
Editions editions();
// Tests: replaces the editions read from the settings; null restores them.
void setEditionsOverride(const Editions *editions);

} // namespace kvaiscene
