#pragma once
// The pop-up screens of the alarm linkage: the floating pop-up dialog around
// the alarm pop-up screen, and the full-screen alarm video. Both are made on
// first use and live until the linkage closes its alarm screens.
#include "AlarmVideoNewScreen.h"
#include "Dialog_Base.h"
#include "KvAlarmLinkageEnv.h"
#include "KvAlarmVideoFullScreen.h"

#include <QObject>
#include <QPointer>

#include <functional>


class KvAlarmPopupScreens : public QObject, public KvAlarmPopupView {
    Q_OBJECT
public:
    static constexpr int kDialogX = 200;
    static constexpr int kDialogY = 100;

    // linkage: where processing notes go; mainWindow: whether the client's
    // main window exists (no pop-up before it).
    KvAlarmPopupScreens(alarm_tablemodel *linkage, std::function<bool()> mainWindow);
    ~KvAlarmPopupScreens() override;

    bool hasMainWindow() override;
    void addFullScreenChannel(kvChannelData *node) override;
    void addAlarmItem(const alarm_modelitem &row, const QJsonObject &json) override;
    void addBlacklistItem(kvChannelData *node, BlackListInfo *info, int timeoutSeconds) override;
    bool dialogVisible() override;
    void showDialog() override;
    void hideDialog() override;
    void setChannelPreview(kvChannelData *node) override;
    void stopPreview() override;
    void forgetChannel(kvChannelData *node) override;
    void close() override;

    // Made on first use.
    AlarmVideoNewScreen *screen();
    Dialog_Base *dialog();
    KvAlarmVideoFullScreen *fullScreen() const { return m_fullScreen; }

private:
    alarm_tablemodel *m_linkage = nullptr;
    std::function<bool()> m_mainWindow;
    QPointer<Dialog_Base> m_dialog;
    QPointer<AlarmVideoNewScreen> m_screen;
    QPointer<KvAlarmVideoFullScreen> m_fullScreen;
};
