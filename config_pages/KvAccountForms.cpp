#include "KvAccountForms.h"

#include "CXmlLanguage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>

namespace {
constexpr int kFirstQuestionTextId = 867;
}

namespace kvaccountforms {

QLabel *redTip(QWidget *parent)
{
    auto *tip = new QLabel(parent);
    tip->setObjectName(QStringLiteral("LabelRedTip"));
    tip->setWordWrap(true);
    return tip;
}

QLabel *info(int textId, QWidget *parent)
{
    auto *label = new QLabel(LoadStringFromID(textId), parent);
    label->setWordWrap(true);
    return label;
}

QPushButton *button(int textId, QWidget *parent)
{
    auto *b = new QPushButton(LoadStringFromID(textId), parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    return b;
}

QLineEdit *passwordField(int width, QWidget *parent)
{
    auto *f = new QLineEdit(parent);
    f->setEchoMode(QLineEdit::Password);
    f->setFixedWidth(width);
    f->setContextMenuPolicy(Qt::NoContextMenu);
    return f;
}

QLineEdit *answerField(int width, QWidget *parent)
{
    auto *a = new QLineEdit(parent);
    a->setFixedWidth(width);
    a->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[A-Za-z0-9]+$")), a));
    return a;
}

QString questionText(int id)
{
    return id >= 0 && id < kQuestionCount ? LoadStringFromID(kFirstQuestionTextId + id) : QString();
}

} // namespace kvaccountforms
