#pragma once
// The cameras related to one IP speaker, as the speaker tab of the alarm
// configuration page shows them: a table over the shared related-camera
// model with a select-all box in its header, an add button (the
// associate-cameras dialog) and a delete button for the ticked rows. Changes
// stay in the table until the page saves them.
#include <QWidget>

class DeviceIteminfo;
class KvEquipmentHeadView;
class KvIpcRelationDelegate;
class QPushButton;
class QTableView;

class kvAlarmSpkTableView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowColumn = 40;
    // Columns 2 and 3 share the width less these pixels.
    static constexpr int kFixedColumnsWidth = 98;

    explicit kvAlarmSpkTableView(QWidget *parent = nullptr);
    ~kvAlarmSpkTableView() override;

    void setCurIpSpeaker(DeviceIteminfo *speaker);
    DeviceIteminfo *curIpSpeaker() const { return m_speaker; }
    void refreshTable();
    void saveChange();

    QTableView *table() const { return m_pSpeakerTableView; }
    KvEquipmentHeadView *headerView() const { return m_header; }
    QPushButton *addButton() const { return m_btnAddSpk; }
    QPushButton *deleteButton() const { return m_btnDeleteSpk; }

public slots:
    void addBtnClickSlot();
    void deleteBtnClickSlot();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *m_btnAddSpk = nullptr;
    QPushButton *m_btnDeleteSpk = nullptr;
    QTableView *m_pSpeakerTableView = nullptr;
    KvEquipmentHeadView *m_header = nullptr;
    KvIpcRelationDelegate *m_delegate = nullptr;
    DeviceIteminfo *m_speaker = nullptr;
};
