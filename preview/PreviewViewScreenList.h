#pragma once
// The saved screen views that belong to no cruise plan: one row per view with
// its layout picture and name, rename and delete buttons under the pointer,
// and a double click that asks for the view to be opened.
#include <QListWidget>
#include <QMap>
#include <QPoint>
#include <QWidget>

class KvClientSvgPushBtn;
class KvView;
class QLabel;
class QToolButton;

class ListWidgetItem : public QWidget {
    Q_OBJECT
public:
    ListWidgetItem(QString iconPath, QString name, bool fixed, QWidget *parent = nullptr);
    void ShowOrHideOpBtn(bool show);
    void setViewName(const QString &name);
    QString viewName() const { return m_name; }
    bool isFixed() const { return m_bFixed; }
    KvClientSvgPushBtn *modifyButton() const { return m_pBtnModify; }
    KvClientSvgPushBtn *deleteButton() const { return m_pBtnDel; }

signals:
    void modifyOrDelReq(QPoint globalPos, bool modify);

private:
    QString m_name;
    bool m_bFixed = false;
    QToolButton *m_pBtnIcon = nullptr;
    QLabel *m_pLabName = nullptr;
    KvClientSvgPushBtn *m_pBtnModify = nullptr;
    KvClientSvgPushBtn *m_pBtnDel = nullptr;
};

class PreviewViewScreenList : public QListWidget {
    Q_OBJECT
public:
    explicit PreviewViewScreenList(QWidget *parent = nullptr);
    ~PreviewViewScreenList() override;
    ListWidgetItem *addScreenViewItemSub(KvView &view);
    // Names and stores a new view; the list owns it once it is stored.
    void addScreenViewItem(KvView *view);
    KvView *viewOf(ListWidgetItem *row) const { return m_views.value(row, nullptr); }
    ListWidgetItem *rowWidget(int row) const;

signals:
    void switchScreenView(KvView *view);

public slots:
    void ModifyOrDelItemRsp(QPoint globalPos, bool modify);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMap<ListWidgetItem *, KvView *> m_views;
};
