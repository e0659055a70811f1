#pragma once
#include <QComboBox>

// The combo box of every drop-down choice: an editable box with a read-only
// line edit, a plain list view as pop-up (so style sheets reach its items),
// black highlighted text, and a wheel that scrolls the page instead of
// changing the choice.
class KvXPComboBox : public QComboBox {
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
