#include "Widget_DialogBase.h"

#include "CXmlLanguage.h"
#include "KvAes.h"
#include "KvDialogsSupport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const int kConfirmYesText = 312;
const int kConfirmOkText = 715;
const int kConfirmCancelText = 148;
const int kConfirmBoxWidth = 330;
const int kConfirmBoxHeight = 120;
const int kConfirmButtonMinWidth = 75;
const int kConfirmButtonMaxWidth = 80;
const int kConfirmButtonSpacing = 20;
// The count-down argument counts tenths of a second.
const float kConfirmTickMs = 100.0f;
// Of the box's width, what a word may take before it gets break
// opportunities: room for the margins and for a style's larger font.
const double kConfirmWordShare = 0.8;

// A word wider than the box (a long map, device or file name) gets a break
// opportunity after each of its letters: word wrap alone breaks only at
// blanks and would cut such a word off at the box's edge.
QString breakableMessage(const QString &message, const QFontMetrics &metrics, int width)
{
    static const QChar kBreak(0x200B);
    QString out;
    QString word;
    const auto flush = [&] {
        if (metrics.horizontalAdvance(word) <= width) {
            out += word;
        } else {
            QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, word);
            int from = 0;
            for (int to = letters.toNextBoundary(); to > 0; to = letters.toNextBoundary()) {
                out += word.mid(from, to - from);
                if (to < word.size())
                    out += kBreak;
                from = to;
            }
        }
        word.clear();
    };
    for (const QChar c : message) {
        if (c.isSpace()) {
            flush();
            out += c;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}
} // namespace

Widget_DialogBase::Widget_DialogBase(QWidget *parent) : QWidget(parent) { qRegisterMetaType<ResultType>("ResultType"); }

Widget_DialogBase::Widget_DialogBase(QObject *object, QWidget *parent) : QWidget(parent), m_object(object)
{
    qRegisterMetaType<ResultType>("ResultType");
}

QString Widget_DialogBase::MEncrypt(QString text) { return kv::encodeStoredPassword(text); }

QString Widget_DialogBase::MDecrypt(QString text) { return kv::decodeStoredPassword(text); }

void Widget_DialogBase::paintEvent(QPaintEvent *)
{
    // Lets style sheets that set a background reach the subclasses.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

Widget_ConfirmBox::Widget_ConfirmBox(const QString &message, QWidget *parent, bool showCheck,
                                     const QString &checkText, float t)
    : Widget_DialogBase(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Widget_ConfirmBox"));
    resize(kConfirmBoxWidth, kConfirmBoxHeight);
    setMinimumSize(kConfirmBoxWidth, kConfirmBoxHeight);
    // A message longer than the box's lines makes it taller (see
    // minimumSizeHint), never wider.
    setMaximumSize(kConfirmBoxWidth, QWIDGETSIZE_MAX);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_pMsg = new QLabel(this);
    m_pMsg->setObjectName(QStringLiteral("m_pMsg"));
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSize(11);
    m_pMsg->setFont(font);
    m_pMsg->setAlignment(Qt::AlignCenter);
    m_pMsg->setWordWrap(true);
    layout->addWidget(m_pMsg);
    m_checkBox = new QCheckBox(QStringLiteral("CheckBox"), this);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    layout->addWidget(m_checkBox);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_pBtnYes = new QPushButton(QStringLiteral("Yes"), this);
    m_pBtnYes->setMinimumSize(kConfirmButtonMinWidth, 0);
    m_pBtnYes->setMaximumWidth(kConfirmButtonMaxWidth);
    m_pBtnOk = new QPushButton(QStringLiteral("ok"), this);
    m_pBtnOk->setMaximumWidth(kConfirmButtonMaxWidth);
    m_pBtnOk->setSizeIncrement(kConfirmButtonMinWidth, 0);
    m_pBtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pBtnCancel->setMinimumSize(kConfirmButtonMinWidth, 0);
    m_pBtnCancel->setMaximumWidth(kConfirmButtonMaxWidth);
    m_buttonRow->addWidget(m_pBtnYes);
    m_buttonRow->addWidget(m_pBtnOk);
    m_buttonRow->addWidget(m_pBtnCancel);
    layout->addLayout(m_buttonRow);

    kvdialogs::registerTopWidget(this, true);
    setObjectName(QStringLiteral("Mydialogwidget"));
    m_pMsg->setText(breakableMessage(message, m_pMsg->fontMetrics(), int(kConfirmBoxWidth * kConfirmWordShare)));

    connect(m_pBtnYes, &QPushButton::clicked, this, &Widget_ConfirmBox::yesRequest);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &Widget_ConfirmBox::cancelRequest);
    connect(m_pBtnOk, &QPushButton::clicked, this, &Widget_ConfirmBox::okRequest);

    for (QPushButton *b : {m_pBtnYes, m_pBtnOk, m_pBtnCancel})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnOk->hide();
    m_buttonRow->setSpacing(kConfirmButtonSpacing);

    m_checkBox->setVisible(showCheck);
    if (showCheck)
        m_checkBox->setText(checkText);

    m_timer = new QTimer(this);
    // The timeout clicks the hidden Cancel button, which still signals.
    connect(m_timer, &QTimer::timeout, m_pBtnCancel, &QPushButton::click);

    if (t != kNoCountDown) {
        m_pBtnCancel->hide();
        m_pBtnYes->hide();
        m_pBtnOk->show();
        if (t != 0.0f)
            m_timer->start(static_cast<int>(t * kConfirmTickMs));
        else
            m_timer->stop();
    }
    InitText();
}

Widget_ConfirmBox::~Widget_ConfirmBox() { kvdialogs::registerTopWidget(this, false); }

QSize Widget_ConfirmBox::minimumSizeHint() const
{
    QSize size = Widget_DialogBase::minimumSizeHint().expandedTo(QSize(kConfirmBoxWidth, kConfirmBoxHeight));
    if (layout() && layout()->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout()->totalHeightForWidth(kConfirmBoxWidth)));
    size.setWidth(kConfirmBoxWidth);
    return size;
}

void Widget_ConfirmBox::InitText()
{
    m_pBtnYes->setText(LoadStringFromID(kConfirmYesText));
    m_pBtnOk->setText(LoadStringFromID(kConfirmOkText));
    m_pBtnCancel->setText(LoadStringFromID(kConfirmCancelText));
}

void Widget_ConfirmBox::OnlyTipsStyle()
{
    m_pBtnCancel->setText(LoadStringFromID(kConfirmOkText));
    m_pBtnYes->hide();
}

void Widget_ConfirmBox::hideCancelBtn() { m_pBtnCancel->hide(); }

bool Widget_ConfirmBox::isChecked() const { return m_checkBox->isChecked(); }

void Widget_ConfirmBox::yesRequest() { emit doneRequest(ResultConfirmed, nullptr); }
void Widget_ConfirmBox::okRequest() { emit doneRequest(ResultConfirmed, nullptr); }
void Widget_ConfirmBox::cancelRequest() { emit doneRequest(ResultCancelled, nullptr); }

void Widget_ConfirmBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit doneRequest(ResultConfirmed, nullptr);
    // The frame sees every key too.
    event->ignore();
}
