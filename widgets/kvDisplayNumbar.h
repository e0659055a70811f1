#pragma once
#include <QMetaType>
#include <QWidget>

class QLabel;

// Live counts of a counting scene.
struct displayNumbar {
    qint32 available = 0;
    qint32 enter = 0;
    qint32 exit = 0;
    qint32 stay = 0;
    qint32 objType = 0;
    qint64 chnId = 0;
};
Q_DECLARE_METATYPE(displayNumbar)

// The dark strip over a camera cell that shows how many places are free and
// how many people entered, left and stay. A left or right click emits the
// stored counts.
class kvDisplayNumbar : public QWidget {
    Q_OBJECT
public:
    explicit kvDisplayNumbar(QWidget *parent = nullptr);
    void setNumber(displayNumbar number);
    displayNumbar getNumber() const { return m_number; }
    QLabel *countLabel(int column) const { return m_counts[column]; }
    QLabel *captionLabel(int column) const { return m_captions[column]; }

signals:
    void sendTonumber(displayNumbar number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    displayNumbar m_number;
    QLabel *m_counts[4] = {nullptr, nullptr, nullptr, nullptr};
    QLabel *m_captions[4] = {nullptr, nullptr, nullptr, nullptr};
};
