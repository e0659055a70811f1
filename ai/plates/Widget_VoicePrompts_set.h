#pragma once
// The audio of one voice prompt time row: an audio file uploaded to the
// device in Base64 packets, or a text the device speaks, converted locally
// or by a network server. The item builds the request bodies; the voice
// prompts page sends them and hands the replies back through the row.
#include "Widget_DialogBase.h"
#include "TimeList.h"

#include <QByteArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>

class KvXPComboBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;
class TimeList;

class Widget_VoicePrompts_set : public Widget_DialogBase {
    Q_OBJECT
public:
    enum Mode { kFileMode = 0, kLocalTextMode = 1, kNetworkTextMode = 2 };
    static constexpr int kDefaultPacketSize = 4096;
    static constexpr int kSetType = 214;
    static constexpr int kRemoveType = 215;
    static constexpr int kPlayType = 216;

    Widget_VoicePrompts_set(TimeList *row, QJsonObject range, QString language, QString plate, int controlType,
                            QWidget *parent = nullptr);
    ~Widget_VoicePrompts_set() override;

    TimeList *timeRow() const { return m_row; }
    // The body of the next request; in file mode it consumes one packet.
    QJsonObject getCurObject();
    QByteArray getpackageByte();

    // Reads an audio file whose type and size the upload dialog accepts into
    // the file text (nothing is read otherwise); false when the file cannot
    // be opened or is refused.
    bool loadFile(const QString &path);
    // A file text given directly (tests and callers that hold the bytes).
    void setFileText(const QByteArray &base64, const QString &name);

    int modeInForce() const { return m_mode; }
    QByteArray fileText() const { return m_fileText; }
    QString fileName() const { return m_fileName; }
    QString filePath() const { return m_filePath; }
    int packetSize() const { return m_packetSize; }
    int packetCount() const { return m_packetCount; }
    int nextPacketIndex() const { return m_packetIndex; }
    int textLimit() const { return m_textLimit; }
    int fileNameLimit() const { return m_fileNameLimit; }

    KvXPComboBox *modeBox() const { return m_comboBoxModel; }
    KvXPComboBox *languageBox() const { return m_comboBoxLanguage; }
    QLabel *languageLabel() const { return m_labLaguage; }
    QLabel *textLabel() const { return m_labPlainText; }
    QTextEdit *textEdit() const { return m_textEdit; }
    QPushButton *importButton() const { return m_btnImport; }
    QToolButton *removeButton() const { return m_btnRemove; }
    QToolButton *soundButton() const { return m_btnSound; }

signals:
    void SendVoicePromptsSig();
    void SendUploadFileTextStatus(bool status, QString errorcode);

public slots:
    void Parserespond(int index, QJsonObject obj, int res);
    void setVoiceStatus(bool bStatus);

private slots:
    void on_comboBoxModel_currentTextChanged(const QString &text);
    void on_btnImport_clicked();
    void on_btnRemove_clicked();
    void on_btnSound_clicked();

private:
    void buildForm();
    void setUp();
    void applyModeRule();
    void importFile();

    QPointer<TimeList> m_row;
    QJsonObject m_range;
    QString m_language;
    QString m_plate;
    int m_controlType = 0;
    int m_mode = kFileMode;
    QByteArray m_fileText;
    int m_fileTextLength = 0;
    QString m_fileName;
    QString m_filePath;
    int m_packetSize = kDefaultPacketSize;
    int m_textLimit = 0;
    int m_fileNameLimit = 0;
    int m_packetIndex = 0;
    int m_packetCount = 1;

    QLabel *m_labModel = nullptr;
    KvXPComboBox *m_comboBoxModel = nullptr;
    QToolButton *m_btnRemove = nullptr;
    QToolButton *m_btnSound = nullptr;
    QLabel *m_labLaguage = nullptr;
    KvXPComboBox *m_comboBoxLanguage = nullptr;
    QLabel *m_labPlainText = nullptr;
    QTextEdit *m_textEdit = nullptr;
    QPushButton *m_btnImport = nullptr;
};
