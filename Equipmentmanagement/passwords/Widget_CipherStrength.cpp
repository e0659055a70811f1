#include "Widget_CipherStrength.h"

#include <QHBoxLayout>
#include <QRegExp>

namespace {
constexpr int kBarMinWidth = 40;
constexpr int kBarHeight = 10;
constexpr int kBarGap = 4;
constexpr int kShortPassword = 8;
} // namespace

Widget_CipherStrength::Widget_CipherStrength(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        layout->addSpacing(i == 0 ? 0 : kBarGap);
        m_bars[i] = new QWidget(this);
        m_bars[i]->setObjectName(QStringLiteral("Widget_Password_Level"));
        m_bars[i]->setMinimumWidth(kBarMinWidth);
        m_bars[i]->setFixedHeight(kBarHeight);
        layout->addWidget(m_bars[i]);
    }
    InitPasswordStrength();
    SetPasswordLevel(kLevelNone);
}

void Widget_CipherStrength::InitPasswordStrength()
{
    const QString form = QStringLiteral("QWidget#Widget_Password_Level{ background-color:rgb(%1);  border-radius: 10px;}");
    m_strong = form.arg(QStringLiteral("80,198,100"));
    m_medium = form.arg(QStringLiteral("255,210,55"));
    m_weak = form.arg(QStringLiteral("228,51,51"));
    m_empty = form.arg(QStringLiteral("231,233,234"));
}

unsigned char Widget_CipherStrength::rate(const QString &text)
{
    if (text.isEmpty())
        return kLevelNone;
    if (text.size() < kShortPassword)
        return kLevelWeak;
    int classes = 0;
    for (const char *pattern : {"[A-Z]+", "([a-z]+)", "((\\d+))", "([^A-Za-z0-9]+)"})
        classes += QRegExp(QLatin1String(pattern), Qt::CaseSensitive).indexIn(text) >= 0 ? 1 : 0;
    if (classes >= 3)
        return kLevelStrong;
    return classes == 2 ? kLevelMedium : kLevelWeak;
}

void Widget_CipherStrength::onPasswordEditTextChange(QString text) { SetPasswordLevel(rate(text)); }

void Widget_CipherStrength::SetPasswordLevel(unsigned char level)
{
    const QString *styles[3] = {&m_empty, &m_empty, &m_empty};
    if (level == kLevelWeak)
        styles[0] = &m_weak;
    else if (level == kLevelMedium)
        styles[0] = styles[1] = &m_medium;
    else if (level == kLevelStrong)
        styles[0] = styles[1] = styles[2] = &m_strong;
    for (int i = 0; i < 3; ++i)
        m_bars[i]->setStyleSheet(*styles[i]);
}

QStringList Widget_CipherStrength::barStyles() const
{
    return {m_bars[0]->styleSheet(), m_bars[1]->styleSheet(), m_bars[2]->styleSheet()};
}
