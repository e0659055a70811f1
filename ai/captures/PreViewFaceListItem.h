#pragma once
// One entry of the live snapshot column beside the live view: a face (with
// or without a match in the device's face groups), a human or vehicle object
// or a licence plate, as an AI alarm record reported it. The entry is built
// once; afterwards only its long texts are elided again on show and resize.
#include <QDateTime>
#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>

#include <functional>

class DeviceIteminfo;
class FaceOperateObj;
class KvFacePicWidget;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;
class kvChannelData;
class PreViewFaceList;

namespace kvlivefaces {

// The services the live column uses, replaceable by tests.
struct Env {
    // The application-wide snapshot feed.
    std::function<FaceOperateObj *()> feed;
    // The device with this id the client holds (null when none).
    std::function<DeviceIteminfo *(quint64)> findDevice;
    // The device-tree channel of a device with this number (null when none).
    std::function<kvChannelData *(DeviceIteminfo *, int)> findChannel;
    // Raises an AI alarm of a kind on a channel of a device.
    std::function<void(quint64, int, int)> aiAlarm;
    // Whether this edition shows block-list pop-ups, and the hand-off of a record.
    std::function<bool()> blockListEdition;
    std::function<void(kvChannelData *, const QJsonObject &)> blockList;
    // Starts the recording search of a snapshot's moments; the window made
    // reports getRecSuccess to the list's openFisheyeVideo.
    std::function<void(PreViewFaceList *, kvChannelData *, const QDateTime &, const QDateTime &)> openPlayback;
    // Runs the context menu at a global position.
    std::function<void(QMenu *, const QPoint &)> runMenu;
    // The details window of an entry (mode 0 modify, 1 add to a group,
    // 2 face details, 3 object or plate details); the number is the chosen
    // group of mode 1 and, in the details modes, 1 for a matched face; its result.
    std::function<int(QWidget *, int, DeviceIteminfo *, const QJsonObject &, int)> runFaceItemInfo;
    // A notice at the bottom right.
    std::function<void(const QString &, bool)> notice;
};
Env &env();
void resetEnv();

// The AI alarm kind and the title text id of an object type (kind 0 and
// title 0 for types without one).
struct ObjectType {
    int titleId;
    int alarmKind;
};
ObjectType objectType(int type);
// Text id of a plate colour number.
int plateColourTextId(int colour);

} // namespace kvlivefaces

class PreViewFaceListItem : public QFrame {
    Q_OBJECT
public:
    enum Mode { FaceNoMatch = 0, FaceMatch = 1, Object = 2, Plate = 3 };
    static constexpr int kWidth = 246;
    static constexpr int kHeight = 360;
    static constexpr int kPictureSize = 110;

    explicit PreViewFaceListItem(const QJsonObject &record, QFrame *parent = nullptr);
    ~PreViewFaceListItem() override;

    QJsonObject getObj() const { return m_obj; }

    void Init();
    void noMatchSet();
    void setSnapedObjInfoMode(const QJsonObject &record);
    void setPlateInfoMode(const QJsonObject &record);
    void updateLabel(QLabel *label);

    // The labels by object name, for the tests.
    QLabel *label(const QString &objectName) const;
    KvFacePicWidget *capturePicture() const { return m_pFaceCapture; }
    KvFacePicWidget *matchPicture() const { return m_pFaceMatch; }
    QFrame *titleFrame() const { return m_pTitleFrame; }
    QWidget *attributes() const { return m_attributes; }
    int alarmKind() const { return m_alarmKind; }

    int m_nItemMode = FaceNoMatch;
    DeviceIteminfo *m_pDevice = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void setAttributes();
    void setFaceMode();
    void setObjectMode();
    void setPlateMode();
    void sendFaceBlockList();
    void sendPlateBlockList();
    void setColours(const QString &values, const QString &title, const QString &entry);
    void elideAll();
    QString timeText(const QString &format) const;

    QJsonObject m_obj;
    bool m_bAgeShow = true;
    bool m_bGenderShow = true;
    bool m_bGlassesShow = true;
    bool m_bMaskShow = true;
    bool m_bBlockListRecord = false;
    QGridLayout *m_pPlateLayout = nullptr;
    QList<QLabel *> m_labelList;
    QMap<QLabel *, QString> m_labelTextMap;
    kvChannelData *m_channel = nullptr;
    QString m_channelText;
    QDateTime m_time;
    int m_alarmKind = 0;

    QFrame *m_pTitleFrame = nullptr;
    QVBoxLayout *m_titleLayout = nullptr;
    QHBoxLayout *m_PicLayout = nullptr;
    KvFacePicWidget *m_pFaceCapture = nullptr;
    KvFacePicWidget *m_pFaceMatch = nullptr;
    QWidget *m_attributes = nullptr;
};
