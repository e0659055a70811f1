#pragma once
// The log page of the switch settings: the operator picks a time range and
// a main log type, the window asks the switch, and the page narrows the
// answer by sub type and port, pages through it 30 rows at a time and
// exports all kept rows to a spreadsheet.
#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>

class KvClientSvgPushBtn;
class KvDateTimeEdit;
class KvXPComboBox;
class QLabel;
class QPushButton;
class QTableView;
class kvBaseLineEdit;

struct _KvSwitchInfoLog {
    QString mainType;
    QString subType;
    QString time;
    QString date;
    int port = -1;
    QString address;
};

class KvSwitchSettingLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KvSwitchSettingLogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetLoginfo(QList<_KvSwitchInfoLog> records);
    QString getethName(int port) const;
    void setPortLayout(int layout) { m_portLayout = layout; }
    // A record's cells as the table and the export show them (columns 1 to 5).
    QString dateTimeText(const _KvSwitchInfoLog &r) const;
    QString typeText(const QString &wire) const;

private:
    QStringList m_headers;
    QList<_KvSwitchInfoLog> m_records;
    QMap<QString, QString> m_typeTexts;
    int m_portLayout = 9;
};

class kvRemoteSwitchSettingLog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 30;
    // Writes a spreadsheet: a header row, then one row per record. Tests may
    // replace it; an empty one saves through KvWorkbook::saveTableSafely.
    using WorkbookWriter =
        std::function<bool(const QString &path, const QStringList &headers, const QList<QVariantList> &rows)>;
    static void setWorkbookWriter(WorkbookWriter writer);

    explicit kvRemoteSwitchSettingLog(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingLog() override;

    void setPortSubInfo(quint64 typeCode);
    QJsonObject getSwitchLogObj() const;
    void AnalysisSwitchLog(QJsonObject reply);
    static QString Conversionformat(QString date);

    const QList<_KvSwitchInfoLog> &keptRecords() const { return m_records; }
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_currentPage; }
    KvSwitchSettingLogModel *model() const { return m_model; }

    KvXPComboBox *m_pComMainType = nullptr;
    KvXPComboBox *m_comSubType = nullptr;
    KvXPComboBox *m_comPortType = nullptr;
    KvDateTimeEdit *m_pDateTimeEditStart = nullptr;
    KvDateTimeEdit *m_pDateTimeEditEnd = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    kvBaseLineEdit *line_path = nullptr;
    QPushButton *btnexport = nullptr;
    QTableView *m_pTableViewLog = nullptr;
    KvClientSvgPushBtn *m_pBtnFirst = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    kvBaseLineEdit *m_pEditPage = nullptr;
    QLabel *m_pLabPage = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;

signals:
    void SearchSwitchLogReq();

public slots:
    void onSearchClicked();
    void exportSwitchLog();
    void SetSubType(int mainIndex);
    void OnPageBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void init();
    void CreateConnect();
    void setLanguageMap();
    void updatePageCountRsp(int count);
    void showPage(int page);

    QList<_KvSwitchInfoLog> m_records;
    int m_pageCount = 0;
    int m_currentPage = 0;
    int m_portLayout = 9;
    QMap<QString, QString> m_typeMap;
    KvSwitchSettingLogModel *m_model = nullptr;
};
