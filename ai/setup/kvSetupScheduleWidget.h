#pragma once
// The AI schedule page of the AI setup window: per channel a week of 48
// half-hour cells for every category of AI function the device offers,
// edited on the week grid and copied day by day between channels.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include "kvAiSetupPage.h"

class KvXPComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class kvSetupScheduleFrame;

// The schedule page's channel order: by the first run of digits as a
// number; equal numbers, and names without digits (last), by text. A total
// order, so the list never depends on how the sort treats ties.
bool caseInsensitiveLessThan(const QString &a, const QString &b);

class kvSetupScheduleWidget : public kvAiSetupPage {
    Q_OBJECT
public:
    static constexpr int kCategoryCount = 8;
    static constexpr int kDays = 7;
    static constexpr int kSlots = 48;

    explicit kvSetupScheduleWidget(QWidget *parent = nullptr);
    ~kvSetupScheduleWidget() override;

    void analysisScheRange(const QJsonObject &reply);
    void analysisScheData(const QJsonObject &reply);
    void updateScheInterface();
    QJsonObject getJsonObject() const;
    void refreshTimeOut();
    void hideWidget();
    void copyChannelConfig(const QString &fromItem, const QStringList &toItems, const QStringList &checkedDays);

    // For tests and the window.
    QString currentChannel() const { return m_curChannel; }
    QString currentCategory() const { return m_curCategory; }
    int categoryCount() const { return m_count; }
    QByteArray buffer(const QString &channel) const { return m_buffers.value(channel); }
    kvSetupScheduleFrame *frame() const { return m_ScheduleFram; }
    QRadioButton *categoryButton(int fixedIndex) const;

signals:
    void refreshScheReq();
    void saveScheapReq();

public slots:
    void saveScheChannelConfig(quint8 *data);
    void currentChannelChange(const QString &curChannel);

private:
    void buildForm();
    void init();
    void createConnect();
    void selectCategory(int fixedIndex);
    void buildBuffers();
    void showBuffer();
    void openCopyDialog();

    KvXPComboBox *m_CombSchechannel = nullptr;
    QLabel *m_LabSchechannel = nullptr;
    QLabel *m_LabScheResHint = nullptr;
    kvSetupScheduleFrame *m_ScheduleFram = nullptr;
    QRadioButton *m_buttons[kCategoryCount] = {};
    QPushButton *m_BtnSchesave = nullptr;
    QPushButton *m_BtnSchecopy = nullptr;
    QPushButton *m_BtnScherefresh = nullptr;
    QSpacerItem *m_comboSpacer = nullptr;
    QSpacerItem *m_hintSpacer = nullptr;
    QSpacerItem *m_aboveButtons = nullptr;
    QSpacerItem *m_belowButtons = nullptr;
    QSpacerItem *m_rowEnd = nullptr;

    QString m_curChannel;
    QString m_curCategory = QStringLiteral("fd");
    QStringList m_dayNames;
    QStringList m_scheduleTypes;
    int m_count = 0;
    QMap<QString, QByteArray> m_buffers;
    QMap<QString, QJsonObject> m_rangeChannels;
    // Per channel its "category" member (undefined when the channel has none).
    QMap<QString, QJsonValue> m_categories;
    bool m_edited = false;
};
