#pragma once
// Dialog content that moves plates to another plate group: a box of plate
// groups with OK and Cancel; the opener reads the chosen group id after OK.
// Beside it the plate-number chip with its delete button.
#include "Widget_DialogBase.h"

#include <QMap>
#include <QString>

class KvXPComboBox;
class QLabel;
class QPushButton;

class kvAddLPtoGrpWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    // The group the device keeps for itself, never a move target.
    static constexpr int kReservedGroupId = 3;

    kvAddLPtoGrpWidget(const QMap<int, QString> &groups, QWidget *parent = nullptr);
    ~kvAddLPtoGrpWidget() override;

    int getGrpId() const { return m_groupId; }
    KvXPComboBox *groupBox() const { return m_groups; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QMap<int, QString> m_map;
    int m_groupId = -1;
    KvXPComboBox *m_groups = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

class PlatesIdItem : public QWidget {
    Q_OBJECT
public:
    explicit PlatesIdItem(QWidget *parent = nullptr);
    ~PlatesIdItem() override;

    void setItemName(const QString &name);
    QString getItemName() const;
    QPushButton *deleteButton() const { return m_button; }

public slots:
    void onDeleteBtnClicked();

signals:
    void platedsIdDelete(QString plate);

private:
    QLabel *m_label = nullptr;
    QPushButton *m_button = nullptr;
};
