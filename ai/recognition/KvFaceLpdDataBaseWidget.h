#pragma once
// Page that backs a device's recognition database up to a file (export) or
// loads a database file into the checked devices (import), for one kind:
// 0 the face database, 2 the licence plate database.
#include "KvCoalescedCall.h"

#include <QString>
#include <QWidget>

class KvEquipmentHeadView;
class KvFaceConfigDataBaseDelegate;
class KvFaceConfigDateBaseModel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

class KvFaceLpdDataBaseWidget : public QWidget {
    Q_OBJECT
public:
    KvFaceLpdDataBaseWidget(int kind, QWidget *parent = nullptr);

    void setbtnStatus(int way);
    KvFaceConfigDateBaseModel *model() const { return m_pModel; }
    QTableView *table() const { return m_tableView; }

    QComboBox *comboBox = nullptr;
    QLineEdit *lineEdit = nullptr;
    QPushButton *m_BtnSelPath = nullptr;
    QPushButton *m_DataBaseImport = nullptr;
    QPushButton *m_DataBaseExPort = nullptr;
    QString m_ImportPath;
    QString m_ExportPath;

public slots:
    void ChangeWay(int index = 0);
    void SelPath();
    void ReFreshDevList(quint64 id = 0);
    void TransDbInfo();
    void recvloadData(int row);

private:
    int way() const;
    void applyWay(int way);
    // The typed password, empty when the operator did not confirm.
    QString getInputPassword();
    void startTransfer(bool import);

    KvEquipmentHeadView *m_pHeadView = nullptr;
    KvFaceConfigDataBaseDelegate *m_pDelegate = nullptr;
    KvFaceConfigDateBaseModel *m_pModel = nullptr;
    QTableView *m_tableView = nullptr;
    int m_nDbKind = 0;
    // The rows follow the devices' connection changes: a site's burst of
    // them rebuilds the rows at once and once per window after.
    static constexpr int kStatusWindowMs = 1000;
    KvCoalescedCall m_statusRebuild{kStatusWindowMs, [this] { ReFreshDevList(); }};
};
