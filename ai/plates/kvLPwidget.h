#pragma once
// The page on which the operator keeps the plate database of one plate group
// of a recorder (device mode), or works through a list of plates read from a
// CSV file or picked from captures before sending them in bulk: the plate
// table in pages of 18, a detail panel, add, edit, delete, move, import and
// export. The device exchanges are KvLPRequests'.
#include "KvLicensePlateInfo.h"
#include "Widget_DialogBase.h"

#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvEquipmentHeadView;
class KvLPRequests;
class KvLPTableModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class kvBaseLineEdit;
class kvLPDelegate;

class kvLPwidget : public Widget_DialogBase {
    Q_OBJECT
public:
    kvLPwidget(DeviceIteminfo *device, int groupId, const QMap<int, QString> &otherGroups, const QString &csvPath,
               int mode, const QStringList &plates, QWidget *parent = nullptr);
    ~kvLPwidget() override;

    void GetPlateIds();
    void setLPInfoShow(_LICENSEPLATEINFO *info);

    struct Form {
        QLabel *info = nullptr;
        QPushButton *importAll = nullptr;
        QPushButton *import = nullptr;
        QPushButton *csvImport = nullptr;
        QPushButton *capImport = nullptr;
        QPushButton *remove = nullptr;
        QPushButton *moveTo = nullptr;
        QPushButton *exportCsv = nullptr;
        QTableView *table = nullptr;
        KvClientSvgPushBtn *first = nullptr;
        KvClientSvgPushBtn *prev = nullptr;
        KvClientSvgPushBtn *next = nullptr;
        KvClientSvgPushBtn *last = nullptr;
        QLineEdit *pageEdit = nullptr;
        QLabel *total = nullptr;
        QList<kvBaseLineEdit *> details;
    };
    const Form &form() const { return m_form; }
    KvLPTableModel *model() const { return m_model; }
    KvLPRequests *requests() const { return m_requests; }
    int currentPage() const { return m_currentPage; }
    // The device's other plate groups, offered by "Move To".
    QMap<int, QString> m_otherGroups;
    int totalPages() const { return m_totalPages; }

public slots:
    void ModifyLPInfo(int row);
    void RefreshBtnStatus(int state);
    void RefreshPage(int count);
    void ToggleItemShow(const QModelIndex &index);
    void MoveToOtherGroup();
    void DeleteSelLPInfo(QString number = QString());
    void ImportAllLP();
    void AddSingerLPInfo();
    void ImportLPInfoByCSV();
    void ImportLpInfoByCapture();
    void ExportCSV();
    void OnClickBtn();
    void RefreshPageCountRes(int total, int page);

signals:
    void raiselpwidget();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupForm();
    void showPage(int page);
    void setWorkListPages();
    void setControlsEnabled(bool enabled);
    QStringList exportHeader() const;

    Form m_form;
    DeviceIteminfo *m_device = nullptr;
    int m_groupId = 0;
    QString m_csvPath;
    int m_mode = 0;
    QStringList m_plates;
    int m_currentPage = 1;
    int m_totalPages = 1;
    KvLPTableModel *m_model = nullptr;
    KvEquipmentHeadView *m_header = nullptr;
    kvLPDelegate *m_delegate = nullptr;
    KvLPRequests *m_requests = nullptr;
};
