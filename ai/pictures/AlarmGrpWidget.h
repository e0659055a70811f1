#pragma once
// The pop-up check list of one device's face groups: an "all" row, then one
// row per group in id order, with a status label and an update button above.
// Hiding (a click outside, hide() or a close) reports the checked rows.
#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class AlarmGrpWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr qint64 kAllRowId = -1;

    explicit AlarmGrpWidget(QWidget *parent = nullptr);
    ~AlarmGrpWidget() override;

    // Rebuilds the rows. skipStranger leaves out the group named "Stranger"
    // and the group with id 4 unless keepStranger is set; unused changes nothing.
    void updateAlarmGrpItem(const QMap<qint64, QJsonObject> &groups, bool skipStranger, bool unused,
                            bool keepStranger, const QList<qint64> &checked);
    void setCheckedItems(const QList<qint64> &ids);
    void getCheckedItems(QList<qint64> &out) const;
    QList<QListWidgetItem *> getItems() const;
    void haveItemList(const QList<QListWidgetItem *> &items);
    void setItemStatus(bool shown);
    void setLabText(const QString &text);
    bool LabHaveText() const;

    // The list's check indicators: PNG pictures or SVG pictures.
    static QString indicatorStyle(bool pngForm);

    QListWidget *list() const { return m_pListAlarmGrp; }
    QPushButton *updateButton() const { return m_pBtnUpdata; }
    QLabel *statusLabel() const { return m_pLabStatus; }

public slots:
    void OnListItemClicked(QListWidgetItem *item);
    void OnUpdataBtnClick();

signals:
    void clickedGroup(QList<QListWidgetItem *> items);
    void updateGroup();

protected:
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QListWidgetItem *addRow(const QString &text, qint64 id, bool checked);

    QLabel *m_pLabStatus = nullptr;
    QPushButton *m_pBtnUpdata = nullptr;
    QListWidget *m_pListAlarmGrp = nullptr;
    QMap<QListWidgetItem *, qint64> m_rowIds;
};
