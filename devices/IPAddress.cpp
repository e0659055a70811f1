#include "IPAddress.h"

#include "KvEquipmentModelEnv.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {
constexpr int kPartMaxWidth = 50;
constexpr int kPartPadding = 14;
const char *const kPartNames[IPAddress::kPartCount] = {"txtIP1", "m_txtIP2", "m_txtIP3", "txtIP4"};
// One part: one or two digits, or 100 to 255.
const char *const kPartPattern = "(2[0-5]{2}|2[0-4][0-9]|1?[0-9]{1,2})";
} // namespace

IPAddress::IPAddress(QWidget *parent)
    : QWidget(parent)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameIP"));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *validator = new QRegExpValidator(QRegExp(QString::fromLatin1(kPartPattern)), this);
    for (int i = 0; i < kPartCount; ++i) {
        if (i > 0) {
            auto *dot = new QLabel(QStringLiteral("."), frame);
            dot->setAlignment(Qt::AlignCenter);
            row->addWidget(dot);
        }
        auto *edit = new QLineEdit(frame);
        edit->setObjectName(QString::fromLatin1(kPartNames[i]));
        edit->setMaximumWidth(kPartMaxWidth);
        // Three digits stay readable however narrow the dialog is.
        edit->setMinimumWidth(qMin(kPartMaxWidth, edit->fontMetrics().horizontalAdvance(QStringLiteral("255")) + kPartPadding));
        edit->setAlignment(Qt::AlignCenter);
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        edit->setValidator(validator);
        row->addWidget(edit);
        m_parts[i] = edit;
    }
    frame->setStyleSheet(frameStyleSheet(kvedition::is("TRAVEK")));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(frame);
    for (QLineEdit *edit : m_parts) {
        connect(edit, &QLineEdit::textChanged, this, &IPAddress::onTextChanged);
        edit->installEventFilter(this);
    }
}

QString IPAddress::frameStyleSheet(bool darkEdition)
{
    QString sheet = darkEdition ? QStringLiteral("QFrame#frameIP{border:1px solid #b3b3b3;border-radius:3px;}"
                                                 "QLabel{min-width:15px;background-color:#282828;}"
                                                 "QLineEdit{background-color:#282828;border:none;}")
                                : QStringLiteral("QFrame#frameIP{border:1px solid #a6b5b8;border-radius:3px;}"
                                                 "QLabel{min-width:15px;background-color:#ffffff;}"
                                                 "QLineEdit{background-color:#ffffff;border:none;}");
    sheet += QStringLiteral("QLineEdit#txtIP1{border-top-left-radius:3px;border-bottom-left-radius:3px;}"
                            "QLineEdit#txtIP4{border-top-right-radius:3px;border-bottom-right-radius:3px;}");
    return sheet;
}

void IPAddress::setIp(const QString &ip)
{
    const QStringList pieces = ip.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.size() != kPartCount)
        return;
    for (int i = 0; i < kPartCount; ++i)
        m_parts[i]->setText(pieces.at(i));
    m_strIp = ip;
}

void IPAddress::onTextChanged(const QString &)
{
    m_strIp = QStringLiteral("%1.%2.%3.%4")
                  .arg(m_parts[0]->text(), m_parts[1]->text(), m_parts[2]->text(), m_parts[3]->text());
    emit iptextChange(m_strIp);
}

bool IPAddress::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool next = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                          || key->text() == QLatin1String(".");
        if (next) {
            for (int i = 0; i + 1 < kPartCount; ++i) {
                if (watched == m_parts[i]) {
                    m_parts[i + 1]->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
