#include "Widget_FileSearch_Paging.h"

#include "CXmlLanguage.h"
#include "KvClientSvgPushBtn.h"
#include "ResFun.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {
constexpr int kBarSpacing = 15;
const QSize kButtonMin(32, 32);
const QSize kSpinMin(42, 25);
const QSize kBarSize(191, 36);

KvClientSvgPushBtn *makeHiddenButton(QWidget *parent, int tip, const char *image)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setMinimumSize(kButtonMin);
    b->setCheckable(true);
    b->setToolTip(LoadStringFromID(tip));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QString::fromLatin1(image), true, QStringLiteral("svg")),
                     QString(), 4, 2);
    b->hide();
    return b;
}
} // namespace

Widget_FileSearch_Paging::Widget_FileSearch_Paging(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_FileSearch_Paging"));
    resize(kBarSize);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout();
    bar->setSpacing(kBarSpacing);
    auto *inner = new QHBoxLayout();
    m_beginBtn = makeHiddenButton(this, kMsgFirstPage, "playback/LeftTimeline");
    m_spinBox = new QSpinBox(this);
    m_spinBox->setObjectName(QStringLiteral("spinBox"));
    m_spinBox->setMinimumSize(kSpinMin);
    m_endBtn = makeHiddenButton(this, kMsgLastPage, "playback/faster_nor");
    inner->addWidget(m_beginBtn);
    inner->addWidget(m_spinBox);
    inner->addWidget(m_endBtn);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    bar->addLayout(inner);
    bar->addWidget(m_label);
    grid->addLayout(bar, 0, 0);

    m_spinBox->setMaximum(m_totalPages);
    m_spinBox->setMinimum(m_firstPage);
    connect(m_beginBtn, &QPushButton::clicked, this, &Widget_FileSearch_Paging::openFirstPage);
    connect(m_endBtn, &QPushButton::clicked, this, &Widget_FileSearch_Paging::openLastPage);
    connect(m_spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &Widget_FileSearch_Paging::SpinBoxValueChange);
    m_label->hide();
    m_spinBox->setMinimum(0);
    setValueQuietly(0);
}

void Widget_FileSearch_Paging::setValueQuietly(int value)
{
    const QSignalBlocker block(m_spinBox);
    m_spinBox->setValue(value);
}

void Widget_FileSearch_Paging::resetWidget()
{
    m_label->hide();
    m_spinBox->setMinimum(0);
    setValueQuietly(0);
}

void Widget_FileSearch_Paging::setPages(int pages)
{
    if (pages < 1) {
        resetWidget();
        return;
    }
    m_totalPages = pages;
    m_firstPage = 1;
    m_label->setText(QStringLiteral("%1/%2").arg(1).arg(pages));
    m_label->show();
    // Raising the minimum moves the value; that is not the operator's pick.
    const QSignalBlocker block(m_spinBox);
    m_spinBox->setMaximum(pages);
    m_spinBox->setMinimum(1);
    m_spinBox->setValue(1);
}

void Widget_FileSearch_Paging::SpinBoxValueChange(int value)
{
    m_label->setText(QStringLiteral("%1/%2").arg(value).arg(m_totalPages));
    emit openPage(value - 1);
}

void Widget_FileSearch_Paging::showPage(int page)
{
    if (page < 0 || page >= m_totalPages || !m_label->isVisible())
        return;
    setValueQuietly(page + 1);
    m_label->setText(QStringLiteral("%1/%2").arg(page + 1).arg(m_totalPages));
}
