#include "kvSetupStandInPage.h"

#include "CXmlLanguage.h"
#include "kvAiSetupGeometry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kStandInNoData = 1039;
constexpr int kStandInNoAnswer = 373;
constexpr int kStandInSave = 221;
constexpr int kStandInRefresh = 1231;

QJsonObject standInChannels(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
}
} // namespace

kvSetupStandInPage::kvSetupStandInPage(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    m_pictureLabel = new QLabel(this);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("standInHint"));
    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(LoadStringFromID(kStandInSave), this);
    auto *refresh = new QPushButton(LoadStringFromID(kStandInRefresh), this);
    buttons->addWidget(m_save);
    buttons->addWidget(refresh);
    buttons->addStretch();
    column->addWidget(m_pictureLabel);
    column->addWidget(m_hint);
    column->addLayout(buttons);
    column->addStretch();
    m_save->hide();
    connect(m_save, &QPushButton::clicked, this, &kvSetupStandInPage::saveReq);
    connect(refresh, &QPushButton::clicked, this, &kvSetupStandInPage::refreshReq);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kvaisetup::editionLook().background);
    setPalette(pal);
}

void kvSetupStandInPage::clearData()
{
    m_range = QJsonObject();
    m_values = QJsonObject();
}

void kvSetupStandInPage::analysisRange(const QJsonObject &reply)
{
    if (!reply.isEmpty())
        m_range = reply;
}

void kvSetupStandInPage::analysisValue(const QJsonObject &reply)
{
    if (reply.isEmpty())
        return;
    m_values = QJsonObject();
    const QJsonObject info = standInChannels(reply);
    for (auto it = info.constBegin(); it != info.constEnd(); ++it) {
        if (!it.value().toObject().contains(QStringLiteral("reason")))
            m_values.insert(it.key(), it.value());
    }
}

void kvSetupStandInPage::updateInterface()
{
    if (m_range.isEmpty() || m_values.isEmpty()) {
        m_hint->setText(LoadStringFromID(kStandInNoData));
        m_save->hide();
        return;
    }
    m_hint->setText(m_values.keys().join(QStringLiteral(", ")));
    m_save->show();
    emit channelChange(kvaisetup::sortChannelNames(m_values.keys()).value(0));
}

QJsonObject kvSetupStandInPage::getJsonObject() const
{
    const QJsonObject data{{QStringLiteral("channel_info"), m_values},
                           {QStringLiteral("page_type"), QStringLiteral("ChannelConfig")}};
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

void kvSetupStandInPage::refreshTimeOut()
{
    m_save->hide();
    m_hint->setText(LoadStringFromID(kStandInNoAnswer));
}

void kvSetupStandInPage::setPixmap(const QPixmap &picture)
{
    m_picture = picture;
    m_pictureLabel->setPixmap(picture);
}

QString kvSetupStandInPage::hint() const { return m_hint->text(); }
