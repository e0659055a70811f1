#pragma once
// Stand-in of the fisheye mode selector that the playback part of the client
// brings in full: four mount buttons and, per mount, its list of checkable
// view buttons (ceiling 13, wall 8, desktop 12, tilt 8). A click on a view
// button asks for its mode; a click on a mount button shows its views.
#include <QList>
#include <QWidget>

#include "kv_sdk_wrapper.h"

class QPushButton;

using FISHEYE_COMB_TYPE_E = kvFISHEYE_COMB_TYPE_E;

class KvFisheyeModeWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMounts = 4;
    explicit KvFisheyeModeWidget(QWidget *parent = nullptr);
    QList<QPushButton *> mountButtons() const { return m_mounts; }
    QList<QPushButton *> viewButtons(int mount) const { return m_views.value(mount); }
    // Back to the default mode: the first mount and the first view of each
    // mount checked, then the first view clicked, which reports its mode.
    void resetFishBtn();

signals:
    void setFisheyeModeReq(FISHEYE_COMB_TYPE_E mode);

private:
    QList<QPushButton *> m_mounts;
    QList<QList<QPushButton *>> m_views;
};

// The selector state that a live window keeps for its channel and hands to
// the fisheye window and back.
struct btnStatus_s {
    int mount = 0;
    int views[KvFisheyeModeWidget::kMounts] = {0, 0, 0, 0};
};
