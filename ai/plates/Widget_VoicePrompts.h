#pragma once
// The page on which the operator sets the voice prompts a device plays when
// it recognises the plate or face of one entry: up to twelve time rows, each
// with its prompt audio on the device, and the outputs that play them. It
// edits the entry's three voice prompt arrays in place and talks to the
// entry's device under /API/AlarmConfig/VoicePrompts/.
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QMap>
#include <QPointer>

#include "KvLicensePlateInfo.h"
#include "TimeList.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class TimeList;

class Widget_VoicePrompts : public Widget_DialogBase {
    Q_OBJECT
public:
    enum MsgType { kRange = 212, kGet = 213, kSet = 214, kRemove = 215, kTransform = 216, kExit = 217 };
    static constexpr int kWidth = 516;
    static constexpr int kBaseHeight = 48;
    static constexpr int kRowHeight = 59;
    static constexpr int kTimeoutSec = 20;

    // kind: 1 face entry, 2 plate entry, any other value an ordinary prompt.
    Widget_VoicePrompts(_LICENSEPLATEINFO *entry, int kind, QWidget *parent = nullptr);
    ~Widget_VoicePrompts() override;

    // The body of a request the page builds ("command" and "index" only when given).
    static QJsonObject requestBody(int kind, const QString &plate, const QString &command = QString(),
                                   int index = -1);
    static QString controlType(int kind);
    // The Get answer's URL pattern with "IP" and "Port" filled in where they
    // stand as host and port of the authority; a pattern without them is
    // kept; a pattern that does not make a valid URL gives an empty text.
    static QString fillPromptUrl(const QString &pattern, const QString &host, int port);

    const QMap<int, TimeList *> &rows() const { return m_rows; }
    int rowCount() const { return m_rowCount; }
    QString promptUrl() const { return m_promptUrl; }
    QJsonObject getReply() const { return m_getReply; }
    QJsonObject rangeReply() const { return m_rangeReply; }
    TimeList *replyTargetRow() const { return m_replyRow; }
    QPushButton *addButton() const { return m_btnAdd; }
    QPushButton *channelButton() const { return m_btnChannel; }
    QPushButton *okButton() const { return m_btnOK; }
    QPushButton *cancelButton() const { return m_btnCancel; }

public slots:
    void ParseSendJson(int type, QJsonObject obj, int res);
    void SendVoicePromptsReq();
    void btnSetRespond();
    void btnSoundRespond(int type);
    void timeItemRemoveRespond(QWidget *widget);
    void onBtnAddClicked();
    void onBtnChannelClicked();
    void onBtnOKClicked();
    void onBtnCancelClicked();

private:
    void createWidget();
    void createLayout();
    void createConnection();
    void connectRow(TimeList *row, bool removable);
    void SendVoiceHttp(int type, const QJsonObject &body);
    QString channelName(int index) const;

    QHBoxLayout *m_buttonsRow = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_rowsColumn = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnChannel = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QMap<int, TimeList *> m_rows;
    int m_rowCount = 0;
    _LICENSEPLATEINFO *m_entry = nullptr;
    QJsonObject m_getReply;
    QJsonObject m_rangeReply;
    QPointer<TimeList> m_replyRow;
    QString m_promptUrl;
    int m_kind = 0;
};
