#pragma once
// The content of the small modal dialog in which the operator ticks alarm
// outputs, channels or face groups in a grid of check boxes. The caller hosts
// it in a Dialog_Base, runs exec() and, on 0, reads the ticks back in the
// form it stores: texts, bytes of 8 flags, or four 32-bit words.
#include "Widget_DialogBase.h"

#include <QList>
#include <QMap>
#include <QStringList>

class QCheckBox;
class QGridLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class kvAlarmOutWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    // More items than this get eight columns instead of four.
    static constexpr int kFourColumnLimit = 16;
    // More items than this sit in a vertical scroll area.
    static constexpr int kScrollLimit = 128;
    static constexpr int kScrollMinWidth = 560;

    // List form: one item per name; an item starts ticked when `selected`
    // holds its text.
    kvAlarmOutWidget(const QStringList &names, const QStringList &selected, bool whiteText,
                     QWidget *parent = nullptr);
    // Map form: one item per entry in key order; the key is the item's bit
    // for getSelChannelItemValue. "Local" entries show the local word and are
    // matched against `selected` by their map value.
    kvAlarmOutWidget(const QMap<int, QString> &items, const QStringList &selected, bool whiteText,
                     QWidget *parent = nullptr);
    ~kvAlarmOutWidget() override;

    // Shown texts of the ticked items, in item order.
    QStringList getSelectedItems() const;
    // Byte k carries items 8k..8k+7 (bit j = item 8k+j); one byte 0 for no items.
    QList<quint8> getValueSelectedItems() const;
    // Map form: adds bit k of the ticked keys 0..127 into the four words
    // (w0 keys 0-31 ... w3 keys 96-127); the list form adds nothing.
    void getSelChannelItemValue(int &w0, int &w1, int &w2, int &w3) const;

    const QList<QCheckBox *> &itemBoxes() const { return m_itemBoxes; }
    QCheckBox *selectAllBox() const { return m_pSelectAllBox; }
    QPushButton *okButton() const { return m_pOkBtn; }
    QPushButton *cancelButton() const { return m_pCancelBtn; }
    // The grid's scroll area, or null when the grid sits in the dialog.
    QScrollArea *scrollArea() const { return m_pScrollArea; }
    QGridLayout *itemGrid() const { return m_pGrid; }

signals:
    void changePos();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void itemStateChanged(int state);
    void selectAllStateChanged(int state);

private:
    void build(const QStringList &texts, const QList<bool> &ticked, const QList<int> *keys, bool whiteText);
    void createConnect();

    int m_nCheckedCount = 0;
    QList<QCheckBox *> m_itemBoxes;
    QMap<int, QCheckBox *> m_keyBoxes;
    QCheckBox *m_pSelectAllBox = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QGridLayout *m_pGrid = nullptr;
};
