#pragma once
#include <QDialog>

// The frameless dialog frame with its own title bar that holds one content
// page. Results: 1 accepted, -1 cancelled.
class Dialog_Base : public QDialog {
    Q_OBJECT
public:
    Dialog_Base(const QString &title, QWidget *parent, bool modal, int style);
    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content; }
    void setTitle(const QString &title);
    void hideBtnInfo();
    void hideTitleBar();
    void setWindowStaysOnTopHint(bool onTop);

public slots:
    // Ends the dialog with the page's result.
    void doneRequest(int result);

private:
    QWidget *m_content = nullptr;
};
