#include "KvAccountForms.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "ResFun.h"
#include "kvLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>

namespace {
constexpr int kFirstQuestionTextId = 867;
constexpr int kFirstTolvaQuestionTextId = 2614;
// A mid blue: readable on white and on the dark grey of the dark theme.
constexpr char kLinkColour[] = "#3d8fd6";
constexpr int kInfoIconSize = 27;

kvaccountforms::StrengthMeterMaker &meterMaker()
{
    static kvaccountforms::StrengthMeterMaker maker;
    return maker;
}

bool tolva()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && s->isTolva;
}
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

QHBoxLayout *infoRow(int textId, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("infoIcon"));
    icon->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("home/controlPanel/MenuInfo")))
                        .scaled(kInfoIconSize, kInfoIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(info(textId, parent), 1);
    return row;
}

QPushButton *button(int textId, QWidget *parent)
{
    auto *b = new QPushButton(LoadStringFromID(textId), parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    return b;
}

QLineEdit *passwordField(int width, QWidget *parent)
{
    auto *f = new kvLineEdit(parent);
    f->setEyesShow(true);
    f->setFixedSize(width, kFieldHeight);
    f->setContextMenuPolicy(Qt::NoContextMenu);
    return f;
}

QLineEdit *answerField(int width, QWidget *parent)
{
    auto *a = new kvLineEdit(parent);
    a->m_bPlainEditing = true;
    a->setFixedSize(width, kFieldHeight);
    // An answer is stored in one block of 32 bytes: the field takes no more
    // and says so, as the device fields do.
    a->SetByteLength(kMaxSecretBytes, LoadStringFromID(kAnswerBytesText).arg(kMaxSecretBytes));
    const KvAppSettings *s = KvAppSettings::instance();
    // These editions take any answer; Tolva allows blanks too.
    if (s && (s->isPlumvane || s->isOlvane || s->isMerrow))
        return a;
    const QString pattern = tolva() ? QStringLiteral("^[A-Za-z0-9 ]+$") : QStringLiteral("^[A-Za-z0-9]+$");
    a->setValidator(new QRegExpValidator(QRegExp(pattern), a));
    return a;
}

void setStrengthMeterMaker(StrengthMeterMaker maker) { meterMaker() = std::move(maker); }

QWidget *strengthMeter(QLineEdit *field, QWidget *parent)
{
    return meterMaker() ? meterMaker()(field, parent) : nullptr;
}

QString questionText(int id)
{
    if (id < 0 || id >= kQuestionCount)
        return QString();
    return LoadStringFromID((tolva() ? kFirstTolvaQuestionTextId : kFirstQuestionTextId) + id);
}

QLabel *link(const QString &href, int textId, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:%2;\">%3</a>")
                                 .arg(href, QLatin1String(kLinkColour), LoadStringFromID(textId).toHtmlEscaped()),
                             parent);
    label->setTextFormat(Qt::RichText);
    return label;
}

} // namespace kvaccountforms
