#pragma once
// The fisheye mode picker: the camera's mount (ceiling, wall, desktop, tilt)
// and one de-warping combination offered for it. It only reports the chosen
// combination; its owner applies it. At most one combination is checked by
// the operator's clicks; clicking the checked one again switches de-warping
// off (mode 41).
#include <QList>
#include <QMap>
#include <QWidget>

#include "KvImageButtons.h"
#include "kv_sdk_wrapper.h"

class KvClientSvgPushBtn;
class QStackedWidget;

using FISHEYE_COMB_TYPE_E = kvFISHEYE_COMB_TYPE_E;

// The checked mount and, per mount (ceiling, wall, desktop, tilt), the
// checked combination within that mount's list.
struct btnStatus_s {
    int mountIdx = 0;
    int combIdx[4] = {0, 0, 0, 0};
};

class KvFisheyeModeWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMounts = 4;
    // The mode that switches de-warping off.
    static constexpr int kModeOff = 41;

    explicit KvFisheyeModeWidget(QWidget *parent = nullptr);
    ~KvFisheyeModeWidget() override;

    // Shows the mode as the current choice (its mount and page) and reports it
    // once; a value without a button unchecks every combination and reports nothing.
    void setfishType(kvFISHEYE_COMB_TYPE_E type);
    // The first combination of each mount checked, the ceiling page shown; nothing reported.
    void resetFishBtn();
    // The same return to the first combinations, without any signal.
    void restoreFishMode();
    void setfisheyebtnStatus(const btnStatus_s &status);
    // Redraws every combination button's picture after plain clicks.
    void updateBtnStatus();
    // The state an owner keeps for its channel (the inverse of setfisheyebtnStatus).
    btnStatus_s buttonStatus() const;
    // The same written into a kept state: the checked mount and, per mount,
    // its checked view; a list without a checked view (picking a view of one
    // mount unchecks the others) keeps the view the state had.
    void fillButtonStatus(btnStatus_s &status) const;

    // Mount buttons: ceiling, wall, desktop, tilt.
    QList<SSRadioButton *> m_mountBtnList;
    QList<KvClientSvgPushBtn *> m_ceilBtnList;
    QList<KvClientSvgPushBtn *> m_wallBtnList;
    QList<KvClientSvgPushBtn *> m_desktopBtnList;
    QList<KvClientSvgPushBtn *> m_tiltBtnList;

    // The combination lists in mount order.
    QList<KvClientSvgPushBtn *> combinations(int mount) const;
    QStackedWidget *pages() const { return m_pages; }
    KvClientSvgPushBtn *combinationButton(int mode) const { return m_combBtnMap.value(mode); }

signals:
    void setFisheyeModeReq(FISHEYE_COMB_TYPE_E mode);
    void hideFisheye();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void Init();
    void createConncet();
    void onCombination(int value, bool checked);
    SSRadioButton *mountOf(int value) const;

    QStackedWidget *m_pages = nullptr;
    QMap<int, KvClientSvgPushBtn *> m_combBtnMap;
};
