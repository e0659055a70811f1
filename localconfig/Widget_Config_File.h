#pragma once
// The storage tab of the local configuration window: record file type and
// size, snapshot format, keeping time of alarm recordings, the snapshot and
// record folders, the low-disk-space alarm, the language (direct device
// login) and one alarm sound per alarm kind. Only the window's Save writes.
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class KvDevParamWrap;
class KvFileComboBox;
class KvXPComboBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSound;

class Widget_Config_File : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiskFreeMinimum = 500;
    static constexpr int kSoundRows = 26;

    // One alarm-sound row.
    struct SoundRow {
        QLabel *label = nullptr;
        KvFileComboBox *chooser = nullptr;
        QPushButton *test = nullptr;
    };
    // Rows in the table's order: six basic kinds, then twenty detections.
    enum SoundKind {
        AlarmInput, VideoException, Motion, Person, Pir, Offline,
        Pid, Lcd, Sod, Pd, Fd, Cc, SoundAlarm, Cd, Qd, Lpd, Rsd, Pvd, Ad, Sensor, FireDetect, Measure, Vt,
        Intrusion, RegionEntrance, RegionExiting
    };

    explicit Widget_Config_File(QWidget *parent = nullptr);

    void InitWindows();
    void CreateConnection();

    QString videoPath() const;
    QString picturePath() const;
    QString reportPath() const { return QString(); }
    int RecordType() const;
    int RecordSize() const;
    int CaptureType() const;
    int RecordStorage() const;
    int diskFreeAlarm() const;
    bool isSetDiskFreeAlarm() const;
    uint language(QString &code) const;

    // The settings key and the chosen file of each alarm-sound row.
    static QString soundKey(int row);
    QString soundPath(int row) const;
    const SoundRow &soundRow(int row) const { return m_sounds.at(row); }
    bool isSoundRowShown(int row) const;
    // The chosen file of each alarm kind, as the Save writes it.
    QString AlarmIput() const { return soundPath(AlarmInput); }
    QString AlarmVideo() const { return soundPath(VideoException); }
    QString AlarmMotion() const { return soundPath(Motion); }
    QString AlarmPerson() const { return soundPath(Person); }
    QString AlarmPir() const { return soundPath(Pir); }
    QString AlarmOffLine() const { return soundPath(Offline); }
    QString AlarmPid() const { return soundPath(Pid); }
    QString AlarmLcd() const { return soundPath(Lcd); }
    QString AlarmSod() const { return soundPath(Sod); }
    QString AlarmPd() const { return soundPath(Pd); }
    QString AlarmFd() const { return soundPath(Fd); }
    QString AlarmCc() const { return soundPath(Cc); }
    QString AlarmSD() const { return soundPath(SoundAlarm); }
    QString AlarmCD() const { return soundPath(Cd); }
    QString AlarmQD() const { return soundPath(Qd); }
    QString AlarmLPD() const { return soundPath(Lpd); }
    QString AlarmRSD() const { return soundPath(Rsd); }
    QString AlarmPVD() const { return soundPath(Pvd); }
    QString AlarmAD() const { return soundPath(Ad); }
    QString AlarmSensor() const { return soundPath(Sensor); }
    QString AlarmFireDetect() const { return soundPath(FireDetect); }
    QString AlarmMeasure() const { return soundPath(Measure); }
    QString AlarmVT() const { return soundPath(Vt); }
    QString AlarmIntrusion() const { return soundPath(Intrusion); }
    QString AlarmEntrance() const { return soundPath(RegionEntrance); }
    QString AlarmExiting() const { return soundPath(RegionExiting); }

    void setDefault();
    // Save's refusal of a threshold below the minimum: the field says so and
    // gets back the last value it held that may be kept.
    void setDiskFreeAlarmDefault();
    // The largest threshold that means anything: the size in MB of the
    // smaller disk that holds the picture or the video folder (a larger one
    // would call the disk full whatever it holds).
    int diskFreeMaximum() const;
    // What the field says of a threshold above diskFreeMaximum: the largest
    // value as the size of the folders' disk, or, on a disk smaller than
    // the minimum, the minimum as the one value the field takes.
    QString aboveMaximumText() const;
    // Save's refusal of a threshold above diskFreeMaximum, said as the other.
    void refuseDiskFreeAboveMaximum();
    // Save's first check: a picture or video folder the operator chose that
    // the client cannot write (a read-only mount, /proc/sys) would only be
    // found out later as a "disk full". The first such chooser's page comes
    // forward and the chooser gets the focus and a tooltip that says so;
    // true when one was refused. No other field changes. A folder kept as it
    // was stored is not refused: a removable disk that is away must not stop
    // the other pages from saving (see unwritableStoredFolders).
    bool refuseUnwritableFolder();
    // A record folder the operator chose whose downloads (the alarm clips
    // in its download folder) would get paths longer than a download takes,
    // for a channel of the device tree, is refused the same way, with the
    // limit; one kept as it was stored is not.
    bool refuseTooLongRecordFolder();
    // The picture and video folders kept as they were stored that the client
    // can no longer write, or that no longer exist (away: a removable disk
    // unplugged, kv::canWriteIntoKept); Save keeps them and tells them.
    QStringList unwritableStoredFolders() const;
    // Makes the picture and video folders the operator chose that do not
    // exist yet (Save took them as writable): from then on the client's
    // writers take a missing folder for one that is away, and make nothing.
    void makeChosenFolders() const;
    // The folders shown are now the stored ones (Save wrote them).
    void foldersSaved();

    // Plays a row's chosen file. Tests replace the player.
    void playSound(int row);
    static void setSoundPlayer(std::function<void(const QString &)> player);

    // The abilities of the direct-login device; tests install their own.
    static void setLoginDeviceSource(std::function<const KvDevParamWrap *()> source);

    // Edition data of the Mirad device range.
    static const QStringList &miradPersonOnlyModels();
    static QString miradAlarmInputModel();

    // Controls, named as the form names them.
    QGroupBox *groupBox = nullptr;
    QFrame *m_DiskFrame = nullptr;
    QLabel *LanguageLab = nullptr;
    KvXPComboBox *languagecomboBox = nullptr;
    QLabel *RecordTypeLab = nullptr;
    KvXPComboBox *RecordTypeCombox = nullptr;
    QLabel *CaptureTypeLab = nullptr;
    QComboBox *CaptureTypeComboBox = nullptr;
    KvXPComboBox *RecordSizeCombox = nullptr;
    QLabel *RecordStorage_ = nullptr;
    KvXPComboBox *RecordStorageCombox = nullptr;
    QGroupBox *groupBox_filePath = nullptr;
    KvFileComboBox *configfilepictureBox = nullptr;
    KvFileComboBox *configfilevideoBox = nullptr;
    QCheckBox *m_DiskFreecheckBox = nullptr;
    QLineEdit *lineEdit = nullptr;
    QGroupBox *groupBox_alarmsound = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QWidget *scrollAreaWidgetContents_2 = nullptr;
    QWidget *scrollAreaWidgetContents_3 = nullptr;

public slots:
    void doComboBoxTextChanged();
    void dotextEditedResponse(const QString &text);
    void StateChangeRes(int state);
    void Languageboxtip(const QString &text);
    void RecordTypeChange(int index);
    void AlarmToolTip();
    // Test playback of each alarm kind's chosen file.
    void playalarmsound() { playSound(AlarmInput); }
    void playvideosound() { playSound(VideoException); }
    void playmotionsound() { playSound(Motion); }
    void playpersonsound() { playSound(Person); }
    void playpirsound() { playSound(Pir); }
    void playofflinesound() { playSound(Offline); }
    void playpidsound() { playSound(Pid); }
    void playlcdsound() { playSound(Lcd); }
    void playsodsound() { playSound(Sod); }
    void playpdsound() { playSound(Pd); }
    void playfdsound() { playSound(Fd); }
    void playccsound() { playSound(Cc); }
    void playsoundsound() { playSound(SoundAlarm); }
    void playcdsound() { playSound(Cd); }
    void playqdsound() { playSound(Qd); }
    void playlpdsound() { playSound(Lpd); }
    void playrsdsound() { playSound(Rsd); }
    void playpvdsound() { playSound(Pvd); }
    void playadsound() { playSound(Ad); }
    void playsensorsound() { playSound(Sensor); }
    void playfiredetectsound() { playSound(FireDetect); }
    void playmeasuresound() { playSound(Measure); }
    void playvtsound() { playSound(Vt); }
    void playintrusion() { playSound(Intrusion); }
    void playentrance() { playSound(RegionEntrance); }
    void playexiting() { playSound(RegionExiting); }

private:
    // The size in MB of the smaller disk of the picture and video folders that
    // the client can write; INT_MAX when none is known.
    quint64 smallestFolderDiskMiB() const;
    void buildForm();
    void buildSoundRows();
    void fillSizeList(int recordType);
    void applyRowRules();
    void applyColours();
    void setSoundRowShown(int row, bool shown);
    void showThresholdTip(int textId);
    void showThresholdTip(const QString &text);
    // What a refused Save puts back: the last value held, at most the maximum.
    int keptThreshold() const;
    // The chooser's folder as it was stored, and whether it still is.
    QString storedFolder(const KvFileComboBox *chooser) const;
    bool isStoredFolder(const KvFileComboBox *chooser) const;
    // A folder the operator picks is checked at once: one the client cannot
    // write, or a record folder too long for downloads, is said at its chooser.
    void checkPickedFolder(KvFileComboBox *chooser);
    bool tooLongForDownloads(const KvFileComboBox *chooser) const;
    void tellUnwritable(KvFileComboBox *chooser);
    void tellTooLongForDownloads(KvFileComboBox *chooser);
    void tellAtChooser(KvFileComboBox *chooser, const QString &text);

    QVector<SoundRow> m_sounds;
    QSound *m_testSound = nullptr;
    // The last threshold the field held that Save may keep.
    int m_diskFreeKept = kDiskFreeMinimum;
    QString m_storedPicture;
    QString m_storedVideo;
};
