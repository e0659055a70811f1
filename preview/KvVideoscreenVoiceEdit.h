#pragma once
// The intercom menu of a live window's speaker button and the broadcast
// editor, with the record of one voice broadcast that they hand on.
#include "Widget_DialogBase.h"
#include "kvBaseLineEdit.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QToolButton>

class KvFileComboBox;
class KvXPComboBox;
class QLabel;

// One voice broadcast as the operator set it up.
struct BroadcastInfo {
    bool isAudioFile = false; // content is the path of an audio file, else a text to speak
    int playCount = 0;        // 1 to 99; -1: played until stopped
    int playedCount = 0;      // plays already done before a resume
    QString content;
};

// The broadcast editor: audio file or text, with or without a play count.
// OK ends its dialog with ResultConfirmed once the choice is complete.
class KvVideoscreenVoiceEditWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kMaxPlays = 99;
    static constexpr int kMaxTextLength = 256;
    static constexpr int kStrText = 2809;
    static constexpr int kStrAudioFile = 2808;
    static constexpr int kStrWithCount = 2851;
    static constexpr int kStrWithoutCount = 2850;
    static constexpr int kStrNoFile = 2874;
    static constexpr int kStrNoText = 2875;

    explicit KvVideoscreenVoiceEditWidget(QWidget *parent = nullptr);
    void setBroadcastMsg(const BroadcastInfo &info);
    // Reads the controls and keeps the result in s_BroadcastInfo.
    BroadcastInfo getBroadcastMsg();

    KvXPComboBox *fileTypeBox() const { return m_cboxFileType; }
    KvXPComboBox *playTypeBox() const { return m_cboxPlayType; }
    KvFileComboBox *fileBox() const { return m_cboxFile; }
    kvBaseLineEdit *textEdit() const { return m_lineEdit; }
    QSpinBox *playsEdit() const { return m_spinBox; }
    QPushButton *okButton() const { return m_pushButton; }

    static BroadcastInfo s_BroadcastInfo;

private:
    void onOk();

    QLabel *m_labFileType = nullptr;
    KvXPComboBox *m_cboxFileType = nullptr;
    QLabel *m_labPlayCount = nullptr;
    KvXPComboBox *m_cboxPlayType = nullptr;
    QSpinBox *m_spinBox = nullptr;
    QLabel *m_labBroadcastContent = nullptr;
    KvFileComboBox *m_cboxFile = nullptr;
    kvBaseLineEdit *m_lineEdit = nullptr;
    QPushButton *m_pushButton = nullptr;
};

// The small pop-up of a live window's speaker button: intercom or voice
// broadcast. Closing only hides it.
class KvVideoScreenIntercomMenu : public QFrame {
    Q_OBJECT
public:
    explicit KvVideoScreenIntercomMenu(QWidget *parent);
    void Init();
    QToolButton *intercomButton() const { return m_btnIntercom; }
    QToolButton *broadcastButton() const { return m_btnBroadcast; }

signals:
    // true intercom, false broadcast
    void intercomTypeSig(bool isIntercom);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QToolButton *m_btnIntercom = nullptr;
    QToolButton *m_btnBroadcast = nullptr;
};

// Asks for a voice broadcast in a modal dialog (title: the broadcast text)
// loaded with the last settings; true and the settings when confirmed.
bool kvAskVoiceBroadcast(QWidget *parent, BroadcastInfo *info);
