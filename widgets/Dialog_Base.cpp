#include "Dialog_Base.h"

#include <QVBoxLayout>

// The frame, its title bar and buttons are not built yet: a plain dialog
// holds the page.
Dialog_Base::Dialog_Base(const QString &title, QWidget *parent, bool modal, int)
    : QDialog(parent)
{
    setModal(modal);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void Dialog_Base::setContentWidget(QWidget *content)
{
    m_content = content;
    content->setParent(this);
    layout()->addWidget(content);
}

void Dialog_Base::setTitle(const QString &title) { setWindowTitle(title); }
void Dialog_Base::hideBtnInfo() {}
void Dialog_Base::hideTitleBar() {}

void Dialog_Base::setWindowStaysOnTopHint(bool onTop)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void Dialog_Base::doneRequest(int result) { done(result); }
