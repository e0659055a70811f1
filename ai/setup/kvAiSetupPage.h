#pragma once
// What every page of the AI setup window shares: the per-channel tables of
// the device's Range and Get replies, the channel on show, the live picture,
// the edition background, and the list controls that keep the device value
// of each item beside its shown text.

#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <functional>

class KvAlarmConfigBtn;
class KvXPComboBox;
class QComboBox;
class QHBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class QVBoxLayout;

class kvAiSetupPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 320;
    static constexpr int kPictureHeight = 240;

    // A device item string and the string id of the text shown for it.
    struct ItemText {
        const char *device;
        int textId;
    };

    explicit kvAiSetupPage(QWidget *parent = nullptr);

    // Empties both tables before a load; the form keeps what it shows.
    void clearData();
    QPixmap picture() const { return m_pixmap; }
    QString currentChannel() const { return m_curChannel; }

    // Fills box from the descriptor's "items": each item shows the text of
    // its string id (known) or itself, and keeps the device string as item
    // data; the last item equal to value becomes current (the first when
    // none is equal).
    static void fillList(QComboBox *box, const QJsonObject &descriptor, const QString &value,
                         const QVector<ItemText> &known);
    // The device string of the current item: its item data, or the shown
    // text when the operator typed or the item carries none.
    static QString deviceValue(const QComboBox *box);

    // Whether text, chosen in box, stands for the device value: it reads as
    // that value's text and, when it is the box's current item, the item
    // carries that value (two values may share one translation).
    static bool textMeans(const QComboBox *box, const QString &text, int textId, const char *device);

    // Member key of o as an object (empty when missing or not an object).
    static QJsonObject member(const QJsonObject &o, const QString &key);
    // An integral JSON number as int; 0 for anything else.
    static int integer(const QJsonValue &v);

    // The rule object as the Set body carries it: an area ("rule_rect") that
    // is not a proper convex quadrilateral, or none, goes out as eight zeros.
    static QJsonObject ruleWithCheckedArea(QJsonObject rule);
    // {"version": "1.0", "data": {"page_type": "ChannelConfig", "channel_info": channels}}
    static QJsonObject setBody(const QJsonObject &channels);

protected:
    // Reads a Range reply into m_rangeMap (nothing when the reply is empty):
    // per channel, each key's descriptor object; with nestedRule, "rule_info"
    // keeps the object under its "items" / "rule_number1" / "items".
    void readRange(const QJsonObject &reply, bool keepReasonChannels, bool nestedRule);
    // Reads a Get reply into m_valueMap (nothing when the reply is empty);
    // channels that answer "reason" are left out, keys that convert gives an
    // invalid QVariant for are skipped.
    void readValues(const QJsonObject &reply, const std::function<QVariant(const QString &, const QJsonValue &)> &convert);
    // The same with a reader that fills the channel's table itself: a key may
    // give several entries or none.
    using ValueReader = std::function<void(const QString &channel, const QString &key, const QJsonValue &value,
                                           QMap<QString, QVariant> &out)>;
    void readChannelValues(const QJsonObject &reply, const ValueReader &read);
    // Chooses the channel to show (the argument; else the current one while
    // the device still offers it; else the first) and starts a new form.
    void chooseChannel(const QString &channel);
    // Fills the channel box in channel-name order, the shown channel current.
    void fillChannelBox(QComboBox *box) const;
    // The notice line alone: text of textId, its row given height.
    static void showHint(QLabel *hint, QSpacerItem *spacer, const QString &text);
    // A number row from its descriptor: range, value (clamped), "(min~max)".
    static void fillSpin(QSpinBox *spin, QLabel *rangeLabel, const QJsonObject &descriptor, int value);

    // A row of the settings column: its widgets and the spacer under it.
    struct Row {
        QVector<QWidget *> widgets;
        QSpacerItem *spacer = nullptr;
    };
    // A number row: the key it shows, its box and range label, and the row
    // shown when it is filled (null: another control decides).
    struct SpinRow {
        const char *key;
        QSpinBox *spin;
        QLabel *rangeLabel;
        Row *row;
    };
    // Fills the number rows of key (showing their rows); false when none has the key.
    static bool fillSpinRows(const QVector<SpinRow> &rows, const QString &key, const QJsonObject &descriptor,
                             int value);

    // Window background of the running edition (and its style sheet).
    void applyEditionLook();
    // A 320 x 240 gray picture until the next live frame.
    void resetPicture();
    // Shows or hides a row: its widgets, and its spacer expanding or
    // collapsed to nothing.
    static void setRowShown(const QVector<QWidget *> &widgets, QSpacerItem *spacer, bool shown);
    static void collapseSpacer(QSpacerItem *spacer);

    // Form controls of the settings column, named for tests and style sheets.
    QLabel *makeLabel(QLabel *&label, const char *name);
    KvXPComboBox *makeCombo(KvXPComboBox *&combo, const char *name);
    KvAlarmConfigBtn *makeSwitch(KvAlarmConfigBtn *&button, const char *name);
    QSpinBox *makeSpin(QSpinBox *&spin, const char *name);
    QPushButton *makeButton(QPushButton *&button, const char *name, int minHeight);
    // The page's layout: the settings column at the left (its grid of rows
    // returned, the column in *column) and the free width at the right,
    // which the live picture takes.
    QGridLayout *buildSettingsColumn(const char *pageLayoutName, QVBoxLayout **column);
    // Keeps room for the live picture beside the settings column on a page
    // without a Delete column under the picture: the picture is painted, not
    // laid out, so a narrow window would cut it.
    void reservePictureRoom();
    // Adds a grid row: the label in column 0, the controls in a row layout
    // of their own ended by an expanding spacer; returns that spacer.
    static QSpacerItem *addGridRow(QGridLayout *grid, int row, QLabel *label, const QVector<QWidget *> &controls,
                                   QHBoxLayout **rowLayout = nullptr);

    using RangeMap = QMap<QString, QMap<QString, QJsonObject>>;
    using ValueMap = QMap<QString, QMap<QString, QVariant>>;
    RangeMap m_rangeMap;
    ValueMap m_valueMap;
    QString m_curChannel;
    QPixmap m_pixmap;
    // The channel whose values the form was last filled with, and the keys
    // whose controls were filled for it. A key the form did not fill keeps
    // the channel's stored value when the form is stored.
    QString m_formChannel;
    QSet<QString> m_filledKeys;
};
