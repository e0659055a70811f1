/*
 * Declares an accordion widget and its clickable title rows. A row knows only its index and arrow
 * state and reports clicks by signal, while the tool box pairs rows with contents and decides
 * which one is shown.
 */
#pragma once
#include <QFrame>
#include <QMap>

class QLabel;
class QVBoxLayout;

// The title row of one tool box section.
class KvToolBoxItem : public QFrame {
    Q_OBJECT
public:
    KvToolBoxItem(QString title, int index, QWidget *parent = nullptr);
    void LoadArrowImg(bool open);
    void setArrowVisible(bool visible);
    int index() const { return m_index; }
    bool arrowOpen() const { return m_open; }

signals:
    void itemClicked(int index);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_arrow = nullptr;
    QString m_text;
    int m_index = 0;
    bool m_open = false;
};

// An accordion of titled sections, one open at a time.
class KvBaseToolBox : public QFrame {
    Q_OBJECT
public:
    explicit KvBaseToolBox(QWidget *parent = nullptr);
    void AddItem(QString title, QWidget *content);
    int currentIndex() const { return m_current; }
    int count() const { return m_count; }
    KvToolBoxItem *item(int index) const;

public slots:
    void openItem(int index);

private:
    // Maps each title row to its content; iteration follows pointer values, not the order on
    // screen.
    QMap<KvToolBoxItem *, QWidget *> m_items;
    QVBoxLayout *m_layout = nullptr;
    // Number of sections added so far, and so the index the next one receives.
    int m_count = 0;
    // Changes only when openItem finds a matching section.
    int m_current = 0;
};
