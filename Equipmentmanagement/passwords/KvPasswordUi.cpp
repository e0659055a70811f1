#include "KvPasswordUi.h"

#include "CXmlLanguage.h"
#include "ResFun.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

namespace kvpwdui {

QHBoxLayout *okCancelRow(QWidget *parent, QPushButton **ok, QPushButton **cancel, QSize minimum, bool centred)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    *ok = new QPushButton(LoadStringFromID(kOkText), parent);
    *cancel = new QPushButton(LoadStringFromID(kCancelText), parent);
    for (QPushButton *b : {*ok, *cancel}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(minimum);
        row->addWidget(b);
    }
    if (centred)
        row->addStretch(1);
    return row;
}

void toggleEcho(QLineEdit *edit, QAction *eye)
{
    if (edit->echoMode() == QLineEdit::Password) {
        edit->setEchoMode(QLineEdit::Normal);
        eye->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Visible"))));
    } else if (edit->echoMode() == QLineEdit::Normal) {
        edit->setEchoMode(QLineEdit::Password);
        eye->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"))));
    }
}

} // namespace kvpwdui
