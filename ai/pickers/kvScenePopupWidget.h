#pragma once
// A small pop-up window with a scrollable column of check boxes and an
// optional select-all box. Every tick or untick goes out at once through
// sendCboxReq; a click outside closes the pop-up and it deletes itself.
#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QScrollArea;
class QVBoxLayout;

// The order of the pop-up's items: entries with the local word first, then
// channel entries by their number, then the rest by text. A strict weak
// order for every pair, so any standard sort may use it.
bool channelItemLess(const QString &a, const QString &b);

class kvScenePopupWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 25;
    static constexpr int kFullListRows = 16;
    static constexpr int kFullListHeight = 400;

    explicit kvScenePopupWidget(QWidget *parent = nullptr);
    ~kvScenePopupWidget() override;

    // Replaces the items (sorted by channelItemLess); `tag` names every box
    // and comes back with each report. Ticks given here are not reported.
    void setItems(const QString &tag, const QStringList &items, const QStringList &checked);
    void clearItems();
    void SelectAllHide();

    QCheckBox *selectAllBox() const { return m_CheboxSelectall; }
    QWidget *boxArea() const { return m_CheboxWidget; }
    const QList<QCheckBox *> &boxes() const { return m_boxList; }
    // The item texts from the top of the list down.
    QStringList shownItems() const;

signals:
    void sendCboxReq(const QString &tag, const QString &text, int state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void itemStateChanged(int state);
    void selectAllStateChanged(int state);

private:
    void buildForm();

    bool m_bNeedFit = false;
    int m_nCheckedNum = 0;
    QList<QCheckBox *> m_boxList;
    QVBoxLayout *m_verticalLayout = nullptr;
    QCheckBox *m_CheboxSelectall = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_CheboxWidget = nullptr;
    QVBoxLayout *m_CheboxLayout = nullptr;
};
