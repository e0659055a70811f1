#pragma once
// What the AI scene window takes from its surroundings: the device and tree
// models, the busy indicator, operator messages and its child pages. The
// defaults are the client's services and the real pages; tests replace them.
#include <QString>
#include <functional>

class KvEquipmentModel;
class QWidget;
class kvAISceneAttendance;
class kvAISceneFace;
class kvSceneGroupChannel;
class kvSceneSearch;
class kvSceneSetup;
class kvTreeModel;

namespace kvaiscene {

struct Env {
    std::function<KvEquipmentModel *()> devices;
    std::function<kvTreeModel *()> tree;
    // Shows the busy indicator over the widget for at most the seconds.
    std::function<void(QWidget *over, int seconds)> startBusy;
    std::function<void()> stopBusy;
    // An operator message (success or failure look); empty texts show nothing.
    std::function<void(const QString &text, bool success)> message;
    std::function<kvSceneGroupChannel *(QWidget *parent)> makeGroupView;
    std::function<kvSceneSearch *(QWidget *parent)> makeSearch;
    std::function<kvSceneSetup *(QWidget *parent)> makeSetup;
    std::function<kvAISceneFace *(QWidget *parent)> makeFace;
    std::function<kvAISceneAttendance *(QWidget *parent)> makeAttendance;
};

// The installed surroundings (members left empty fall back to the defaults).
Env &env();
void resetEnv();

KvEquipmentModel *devices();
kvTreeModel *tree();
void startBusy(QWidget *over, int seconds);
void stopBusy();
void message(const QString &text, bool success);

// The look flags of the editions the window tells apart; tests override them.
struct Editions {
    bool coral = false;
    bool jade = false;
    bool slate = false;
    bool graphite = false;
    bool gold = false;
    bool violet = false;
    bool maroon = false;
    bool tangerine = false;
    bool teal = false;
};
Editions editions();
// Tests: replaces the editions read from the settings; null restores them.
void setEditionsOverride(const Editions *editions);

} // namespace kvaiscene
