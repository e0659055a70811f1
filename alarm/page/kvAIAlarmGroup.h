#pragma once
// The AI alarm group dialog of one device: the face groups and the plate
// groups that raise AI alarms, each list headed by an all-groups entry; Save
// writes the ticks into the device's two group-alarm maps.
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QMap>

class DeviceIteminfo;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class kvAIAlarmGroup : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kAllGroupsType = -1;
    // The group identifier of an entry (64 bits; the item type cannot hold it).
    static constexpr int kGroupIdRole = Qt::UserRole;
    static constexpr int kTitleText = 1632;

    explicit kvAIAlarmGroup(QWidget *parent = nullptr);

    void setDevice(DeviceIteminfo *device) { m_device = device; }
    void setGroup(const QMap<qint64, QJsonObject> &faceGroups, const QMap<qint64, QJsonObject> &plateGroups);
    QListWidget *faceList() const { return m_plistWidgetFace; }
    QListWidget *plateList() const { return m_plistWidgetLP; }
    QPushButton *saveButton() const { return m_pBtnSave; }
    QPushButton *cancelButton() const { return m_pBtnCancel; }
    // The ticks of a list by group identifier (all-groups entry left out).
    static QMap<qulonglong, bool> ticks(const QListWidget *list);

public slots:
    void onSaveData();
    void onCancelClicked();
    void FacecheckboxStateChanged(QListWidgetItem *item);
    void LPcheckboxStateChanged(QListWidgetItem *item);

private:
    void Init();
    void CreateConnect();
    static void fill(QListWidget *list, const QMap<qint64, QJsonObject> &groups, const QMap<qulonglong, bool> &alarms);
    static void applyClick(QListWidget *list, QListWidgetItem *item);
    static void summarise(QListWidget *list, bool someChecked, bool someUnchecked);

    QLabel *m_pLabFRGroup = nullptr;
    QListWidget *m_plistWidgetFace = nullptr;
    QLabel *m_pLabLPGroup = nullptr;
    QListWidget *m_plistWidgetLP = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
    DeviceIteminfo *m_device = nullptr;
};
