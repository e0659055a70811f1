#pragma once
// The tags of a device in a list beside a pop-up playback pane: a tag plays
// from a chosen time before it to a chosen time after it, is renamed or
// deleted on the device, and the played span is cut for download.
#include "Widget_DialogBase.h"
#include "kvBackupInputs.h"

#include <QDateTime>
#include <QMap>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvTagdelegate;
class KvXPComboBox;
class QTableView;
class Widget_Playback_Fisheye;
class kvChannelData;
class tagInfoModel;
struct tagDevInfo_;

class KvTagPlayBackWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kColPlay = 5;
    static constexpr int kColRename = 6;
    static constexpr int kColDelete = 7;
    static constexpr int kRenameMessageType = 140;
    static constexpr int kDeleteMessageType = 141;

    explicit KvTagPlayBackWidget(QWidget *parent = nullptr);

    void Init(tagInfoModel *model, DeviceIteminfo *device, int row);
    void SetSearchCondition(kvChannelData *channel, const QDateTime &begin, const QDateTime &end);
    void disConnectSuccessSig();

    // The span a tag plays: the chosen times before and after its moment.
    bool spanOf(const tagDevInfo_ &tag, QDateTime &begin, QDateTime &end) const;
    int currentRow() const { return m_curRow; }
    QString newName() const { return m_newName; }
    Widget_Playback_Fisheye *player() const { return m_player; }
    QTableView *table() const { return m_table; }
    KvXPComboBox *preCombo() const { return m_pre; }
    KvXPComboBox *postCombo() const { return m_post; }
    KvClientSvgPushBtn *playButton() const { return m_play; }

signals:
    void sendRecSuccess(bool success);
    void sendModify(QString name, int row);
    void SendBackupByTimeSig(QMap<QString, KvDownload_Cut> cuts, bool encrypt);

public slots:
    void OperateResult(int row, int column);
    void AnalyDelTag(int index, QJsonObject obj, int res);
    void AnalyModify(int index, QJsonObject obj, int res);
    void resetPlayVideo();
    void downLoadVideo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    kvChannelData *channelOf(const tagDevInfo_ &tag) const;
    void playTag(const tagDevInfo_ &tag, kvChannelData *channel);
    void post(const tagDevInfo_ &tag, const QString &name, int messageType);

    QTableView *m_table = nullptr;
    KvXPComboBox *m_pre = nullptr;
    KvXPComboBox *m_post = nullptr;
    KvClientSvgPushBtn *m_play = nullptr;
    Widget_Playback_Fisheye *m_player = nullptr;
    KvTagdelegate *m_delegate = nullptr;
    tagInfoModel *m_model = nullptr;
    QString m_newName;
    int m_curRow = 0;
    DeviceIteminfo *m_device = nullptr;
    bool m_outsideRows = false;
};
