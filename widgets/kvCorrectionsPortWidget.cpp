/*
 * Builds a small two-row form around one number field and reports its outcome through doneRequest.
 * Typing passes through a validator that refuses bad keystrokes, and the OK handler parses the
 * text again before it stores the number and ends the dialog. A failed check leaves both the
 * stored port and the dialog as they were.
 */
#include "kvCorrectionsPortWidget.h"

#include "CXmlLanguage.h"
#include "kvBaseLineEdit.h"

#include <QGridLayout>
#include <QValidator>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolTip>

namespace {
constexpr int kPortDlgWidth = 350;
constexpr int kPortDlgHeight = 250;
constexpr int kPortDlgMaxWidth = 400;
constexpr int kPortDlgMaxHeight = 300;
constexpr int kPortDlgEditHeight = 35;
constexpr int kPortDlgButtonWidth = 75;
constexpr int kPortDlgButtonHeight = 25;
constexpr int kPortDlgTextPort = 708;
constexpr int kPortDlgTextOk = 2112;
constexpr int kPortDlgTextCancel = 28;

// Digits of a number from 0 to 65535; anything else cannot be typed.
class PortValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Empty input is Intermediate, so the field can be cleared while a new number is typed. The
    // 0x7f test refuses digits of other scripts, which isDigit accepts. "65535" is Acceptable and
    // "65536" Invalid; a number too large for toUInt clears ok and is Invalid too.
    State validate(QString &input, int &) const override
    {
        if (input.isEmpty())
            return Intermediate;
        for (const QChar c : input)
            if (!c.isDigit() || c.unicode() > 0x7f)
                return Invalid;
        bool ok = false;
        const uint value = input.toUInt(&ok);
        return ok && value <= uint(kvCorrectionsPortWidget::kMaxPort) ? Acceptable : Invalid;
    }
};

QSpacerItem *portDlgSpacer() { return new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }
} // namespace

kvCorrectionsPortWidget::kvCorrectionsPortWidget(unsigned short givenPort, bool hasPort, QWidget *parent)
    : Widget_DialogBase(parent), port(givenPort)
{
    setObjectName(QStringLiteral("kvCorrectionsPortWidget"));
    resize(kPortDlgWidth, kPortDlgHeight);
    setMinimumSize(kPortDlgWidth, kPortDlgHeight);
    setMaximumSize(kPortDlgMaxWidth, kPortDlgMaxHeight);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    label = new QLabel(LoadStringFromID(kPortDlgTextPort), this);
    label->setObjectName(QStringLiteral("label"));
    lineEdit = new kvBaseLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setMinimumHeight(kPortDlgEditHeight);
    // The line edit is the validator's parent and so deletes it.
    lineEdit->setValidator(new PortValidator(lineEdit));
    // Without a known port the field stays empty, although the port member still holds the given
    // value.
    if (hasPort)
        lineEdit->setText(QString::number(givenPort));
    m_BtnOk = new QPushButton(LoadStringFromID(kPortDlgTextOk), this);
    m_BtnCancel = new QPushButton(LoadStringFromID(kPortDlgTextCancel), this);
    // Both buttons carry the same object name, so a lookup by that name cannot tell them apart;
    // use the members.
    for (QPushButton *b : {m_BtnOk, m_BtnCancel}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(kPortDlgButtonWidth, kPortDlgButtonHeight);
    }
    // The expanding spacers in the outer columns 0 and 6 take up extra width and keep the controls
    // in the middle. The layout owns the spacers once they are added.
    grid->addItem(portDlgSpacer(), 0, 0);
    grid->addWidget(label, 0, 1, 1, 2);
    grid->addWidget(lineEdit, 0, 3, 1, 3);
    grid->addItem(portDlgSpacer(), 0, 6);
    grid->addItem(portDlgSpacer(), 1, 0, 1, 2);
    grid->addWidget(m_BtnOk, 1, 2, 1, 2);
    grid->addItem(portDlgSpacer(), 1, 4);
    grid->addWidget(m_BtnCancel, 1, 5);
    grid->addItem(portDlgSpacer(), 1, 6);
    connect(m_BtnOk, &QPushButton::clicked, this, &kvCorrectionsPortWidget::ModifyHttpPort);
    connect(m_BtnCancel, &QPushButton::clicked, this, &kvCorrectionsPortWidget::CancelModify);
}

void kvCorrectionsPortWidget::ModifyHttpPort()
{
    const QString text = lineEdit->text();
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // The validator keeps typed text in range; a text set from outside is checked again.
    if (text.isEmpty() || !ok || value > uint(kMaxPort)) {
        m_lastToolTip = QStringLiteral("Please enter http port");
        QToolTip::showText(lineEdit->mapToGlobal(QPoint(0, 0)), m_lastToolTip, lineEdit);
        return;
    }
    // Stored before the signal, so a receiver connected directly already reads the new number. The
    // range check above makes the narrowing to 16 bits lossless.
    port = quint16(value);
    emit doneRequest(ResultAccepted, nullptr);
}

// Leaves port untouched, so it keeps the value it had before, whatever the field contains.
void kvCorrectionsPortWidget::CancelModify() { emit doneRequest(ResultCancelled, nullptr); }
