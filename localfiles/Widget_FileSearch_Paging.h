#pragma once
// Paging bar under the thumbnail view: a spin box that picks the page and a
// label "current/total". It holds no file data.
#include <QWidget>

class KvClientSvgPushBtn;
class QLabel;
class QSpinBox;

class Widget_FileSearch_Paging : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMsgFirstPage = 1030;
    static constexpr int kMsgLastPage = 1031;

    explicit Widget_FileSearch_Paging(QWidget *parent = nullptr);

    void resetWidget();
    QSpinBox *spinBox() const { return m_spinBox; }
    QLabel *label() const { return m_label; }

signals:
    void openPage(int page);
    void openFirstPage();
    void openLastPage();

public slots:
    void setPages(int pages);
    void SpinBoxValueChange(int value);
    // The view moved to another page by itself (clamped after a removal or a
    // resize): show it without asking for it again.
    void showPage(int page);

private:
    void setValueQuietly(int value);

    KvClientSvgPushBtn *m_beginBtn = nullptr;
    QSpinBox *m_spinBox = nullptr;
    KvClientSvgPushBtn *m_endBtn = nullptr;
    QLabel *m_label = nullptr;
    int m_totalPages = 0;
    int m_firstPage = 0;
};
