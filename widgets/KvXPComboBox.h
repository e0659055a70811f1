#pragma once
#include "kvBaseComboBox.h"

// The combo box of every drop-down choice: the base combo box (editable, its
// line edit read-only) with a plain list view as pop-up (so style sheets reach its items),
// black highlighted text, and a wheel that scrolls the page instead of
// changing the choice.
class KvXPComboBox : public kvBaseComboBox {
    Q_OBJECT
public:
    explicit KvXPComboBox(QWidget *parent = nullptr);
    KvXPComboBox(int number, QWidget *parent = nullptr);
    int number() const { return m_number; }

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void init();
    int m_number = 0;
};
