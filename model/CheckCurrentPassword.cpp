#include "CheckCurrentPassword.h"

#include "CXmlLanguage.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
constexpr int kPromptText = 1155;
constexpr int kOkText = 715;
constexpr int kCancelText = 28;
constexpr int kMismatchText = 1154;
constexpr int kBaseScreenWidth = 1920;
constexpr int kBaseScreenHeight = 1080;

// The entered text handed back as the result object.
class PasswordResult : public QObject {
public:
    PasswordResult(const QString &text, QObject *parent) : QObject(parent), text(text) {}
    QString text;
};
} // namespace

CheckCurrentPassword::CheckCurrentPassword(QWidget *parent, const QString &password)
    : Widget_DialogBase(parent), m_password(password)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    row->setContentsMargins(5, 5, 5, 5);
    label = new QLabel(LoadStringFromID(kPromptText), this);
    label->setMinimumSize(300, 25);
    lineEdit = new QLineEdit(this);
    lineEdit->setMinimumSize(200, 25);
    lineEdit->setEchoMode(QLineEdit::Password);
    lineEdit->setMaxLength(m_maxLength);
    row->addWidget(label);
    row->addWidget(lineEdit);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 20, 15, 20);
    buttons->addStretch(1);
    m_pBtnOK = new QPushButton(LoadStringFromID(kOkText), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(kCancelText), this);
    for (QPushButton *button : {m_pBtnOK, m_pBtnCancel}) {
        button->setObjectName(QStringLiteral("tablebtn"));
        button->setMinimumSize(100, 25);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_pBtnOK, &QPushButton::clicked, this, &CheckCurrentPassword::OnBtnOkClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &CheckCurrentPassword::OnBtnCancelClicked);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize before = sizeHint().expandedTo(minimumSizeHint());
        const QSize after = scaledSize(before, screen->size());
        if (after != before)
            setFixedSize(after);
    }
}

QSize CheckCurrentPassword::scaledSize(const QSize &size, const QSize &screen)
{
    if (screen.height() <= kBaseScreenHeight || screen.height() % kBaseScreenHeight != 0)
        return size;
    return QSize(size.width() * screen.width() / (size.width() + kBaseScreenWidth),
                 size.height() * screen.height() / (size.height() + kBaseScreenHeight));
}

void CheckCurrentPassword::SetMaxLength(int length)
{
    m_maxLength = length;
    lineEdit->setMaxLength(length);
}

QString CheckCurrentPassword::resultText(QObject *result)
{
    auto *text = dynamic_cast<PasswordResult *>(result);
    return text ? text->text : QString();
}

void CheckCurrentPassword::OnBtnOkClicked()
{
    if (m_password.isEmpty()) {
        // The page owns the answer: the caller reads it before the dialog goes.
        emit doneRequest(ResultAccepted, new PasswordResult(lineEdit->text(), this));
        return;
    }
    if (lineEdit->text() != m_password) {
        QToolTip::showText(lineEdit->mapToGlobal(QPoint(0, 0)), LoadStringFromID(kMismatchText), lineEdit);
        return;
    }
    emit doneRequest(ResultAccepted, nullptr);
}

void CheckCurrentPassword::OnBtnCancelClicked() { emit doneRequest(ResultCancelled, nullptr); }
