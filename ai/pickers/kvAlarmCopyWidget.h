#pragma once
// The content of the copy dialog: one source item in a combo box and any
// number of target items ticked below it. It copies nothing itself; save
// reports the choice with copyRequest and the opener copies.
#include "Widget_DialogBase.h"

#include <QList>
#include <QStringList>

class KvXPComboBox;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

class kvAlarmCopyWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit kvAlarmCopyWidget(QWidget *parent = nullptr);

    // Fills the dialog once, before it runs: one target box per item in list
    // order, the items in the combo box with `current` as source when it is
    // among them, and `label` as the combo box's caption when not empty.
    void setItems(const QStringList &items, const QString &current, const QString &label);

    KvXPComboBox *sourceBox() const { return m_pComChannel; }
    QCheckBox *selectAllBox() const { return m_pCBoxAll; }
    QLabel *label() const { return m_plaChannel; }
    QPushButton *saveButton() const { return m_pBtnSave; }
    QPushButton *cancelButton() const { return m_pBtnCancel; }
    QWidget *boxArea() const { return m_cBoxwidget; }
    // The target boxes in the order of the items.
    const QList<QCheckBox *> &itemBoxes() const { return m_boxes; }

signals:
    void copyRequest(const QString &fromItem, const QStringList &toItems);

public slots:
    void curItemChange(const QString &curItem);

private slots:
    void countStep(int state);
    void selectAllStep(int state);
    void saveStep();
    void cancelStep();

private:
    void buildForm();
    void init();
    void createConnect();

    // One more than the ticked target boxes: the extra one stands for the
    // source, whose box is disabled and never ticked.
    int m_nSelected = 1;
    QList<QCheckBox *> m_boxes;
    QLabel *m_plaChannel = nullptr;
    KvXPComboBox *m_pComChannel = nullptr;
    QCheckBox *m_pCBoxAll = nullptr;
    QWidget *m_cBoxwidget = nullptr;
    QHBoxLayout *m_pCBoxLayout = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
};
