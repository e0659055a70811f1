// The built client under a window manager (openbox) against the demo's
// recorder: a live cell's "Video settings" opens the channel settings dialog with
// the tabs the recorder's abilities give its channel (its name and
// on-screen display, its image), each filled with the channel's values;
// the channel's name and its brightness are changed with the mouse and
// keyboard; the recorder holds them, and after the dialog is closed and
// opened again it shows them.
#include "ClientSettingsWalk.h"
#include "KvTestSupport.h"

#include <algorithm>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

constexpr std::uint32_t kNameAndDisplay = 573;
constexpr std::uint32_t kImage = 508;
// The brightness byte of the image record.
constexpr std::size_t kBrightnessAt = 9;
const QString kNewName = QStringLiteral("Gate");

class ChannelSettingsWalk : public ClientSettingsWalk {
protected:
    // Opens the dialog from the first live cell's menu.
    void openDialog()
    {
        QList<QRect> cells;
        ASSERT_TRUE(waitFor([&] { return (cells = gridWindows()).size() == 4; })) << output().right(4000).constData();
        const QPoint cell = cells[0].center();
        ASSERT_NO_FATAL_FAILURE(pressNamed([&] { return rightClick(cell); }, QStringLiteral("Video settings")));
        ASSERT_TRUE(waitForItem(
            [&](const Item &i) { return i.kind == QLatin1String("widget") && i.cls == QLatin1String("PreviewVideoSetting"); },
            &dialog))
            << output().right(4000).constData();
        ASSERT_TRUE(toFront(dialog.window)) << "the dialog never got the keyboard";
        // Loaded: the name is there and the close button is back.
        ASSERT_TRUE(waitFor([&] { return !widget(QStringLiteral("lineEdit_name")).text.isEmpty(); }));
    }
    Item widget(const QString &name) const
    {
        for (const Item &i : items())
            if (i.window == dialog.window && i.kind == QLatin1String("widget") && i.name == name)
                return i;
        return Item();
    }
    // The spin box's line edit beside the slider of that name.
    Item spinEdit(const QString &spin) const
    {
        const Item box = widget(spin);
        for (const Item &i : items())
            if (i.window == dialog.window && i.name == QLatin1String("qt_spinbox_lineedit") && box.rect.contains(i.rect.center()))
                return i;
        return Item();
    }
    QStringList tabs() const
    {
        QList<Item> t = items([&](const Item &i) { return i.window == dialog.window && i.kind == QLatin1String("tab"); });
        std::sort(t.begin(), t.end(), [](const Item &a, const Item &b) { return a.rect.x() < b.rect.x(); });
        QStringList out;
        for (const Item &i : t)
            out << i.text;
        return out;
    }
    Item tab(const QString &text) const
    {
        for (const Item &i : items())
            if (i.window == dialog.window && i.kind == QLatin1String("tab") && i.text == text)
                return i;
        return Item();
    }
    // Opens the tab (pressed again when the press went astray) and waits
    // until its page holds still.
    bool openTab(const QString &text)
    {
        for (int tries = 0; tries < kFocusTries; ++tries) {
            const Item t = tab(text);
            if (t.rect.isEmpty() || !click(t.rect.center()))
                return false;
            if (waitFor([&] { return tab(text).icon == QLatin1String("current"); }, kCloseMs))
                return settled();
        }
        return false;
    }
    // Replaces the text of a line edit as the operator does: clicks it,
    // waits for the dialog to hold the keyboard, rubs the text out from its
    // end (the client's line edits take no "select all") and types the new
    // one, until the edit shows it (typed again once when it did not); Tab
    // ends the entry. `find` finds the edit again: it is read anew each time.
    bool retype(const std::function<Item()> &find, const QString &text)
    {
        for (int tries = 0; tries < kTypeTries; ++tries) {
            const Item edit = find();
            if (edit.rect.isEmpty() || !click(edit.rect.center()) ||
                !waitFor([&] { return holdsKeyboard(dialog.window); }, kCloseMs))
                return false;
            if (!xdo({QStringLiteral("key"), QStringLiteral("End")}) ||
                !xdo({QStringLiteral("key"), QStringLiteral("--repeat"), QString::number(edit.text.size() + 2),
                      QStringLiteral("BackSpace")}) ||
                !type(text))
                return false;
            if (waitFor([&] { return find().text == text; }, kCloseMs))
                return xdo({QStringLiteral("key"), QStringLiteral("Tab")});
        }
        return false;
    }
    void closeDialog()
    {
        // The frame's close button at the right of its title bar.
        const Item close = [&] {
            Item best;
            for (const Item &i : items())
                if (i.window == dialog.window && i.cls == QLatin1String("QToolButton") &&
                    i.rect.top() < dialog.rect.top() && i.rect.x() > best.rect.x())
                    best = i;
            return best;
        }();
        ASSERT_FALSE(close.rect.isEmpty());
        ASSERT_TRUE(pressUntil(close.rect.center(), [&] { return window(dialog.window).kind.isEmpty(); }));
    }
    // The channel name of a record of the name and display message: 40
    // bytes from 16, up to the first zero.
    static QString nameOf(const std::vector<std::uint8_t> &record)
    {
        constexpr std::size_t at = 16;
        constexpr std::size_t size = 40;
        if (record.size() < at + size)
            return QString();
        const char *p = reinterpret_cast<const char *>(record.data() + at);
        return QString::fromUtf8(p, int(qstrnlen(p, size)));
    }

    Item dialog;
};

TEST_F(ChannelSettingsWalk, every_tab_opens_filled_and_keeps_a_changed_value)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
    // The channels' abilities arrive with the recorder's push after the login.
    ASSERT_TRUE(waitFor([&] { return pagesim::abilityPushes(*recorder) > 0; }, kStartMs));
    ASSERT_NO_FATAL_FAILURE(openDialog());
    // The recorder reaches the client over its media port: name and image
    // (lights are set over a device's HTTP interface).
    EXPECT_EQ(tabs(), (QStringList{QStringLiteral("Name"), QStringLiteral("Color")}));
    ASSERT_TRUE(openTab(QStringLiteral("Name")));
    look(QStringLiteral("channel_name"), dialog.window);
    EXPECT_EQ(widget(QStringLiteral("lineEdit_name")).text, QStringLiteral("Camera 1"));
    ASSERT_TRUE(retype([&] { return widget(QStringLiteral("lineEdit_name")); }, kNewName))
        << "the name shows " << widget(QStringLiteral("lineEdit_name")).text.toStdString();
    Item apply;
    for (const Item &i : items())
        if (i.window == dialog.window && i.name == QLatin1String("tablebtn") && i.text == QLatin1String("Apply"))
            apply = i;
    ASSERT_FALSE(apply.rect.isEmpty());
    // The record's name field holds the new name alone.
    EXPECT_TRUE(
        pressUntil(apply.rect.center(), [&] { return nameOf(pagesim::record(*recorder, kNameAndDisplay, 0)) == kNewName; }))
        << "the recorder holds " << nameOf(pagesim::record(*recorder, kNameAndDisplay, 0)).toStdString();

    ASSERT_TRUE(openTab(QStringLiteral("Color")));
    look(QStringLiteral("channel_image"), dialog.window);
    const Item brightness = spinEdit(QStringLiteral("mRuvozinessSpinBox"));
    ASSERT_FALSE(brightness.rect.isEmpty());
    EXPECT_EQ(brightness.text, QStringLiteral("50"));
    ASSERT_TRUE(retype([&] { return spinEdit(QStringLiteral("mRuvozinessSpinBox")); }, QStringLiteral("70")))
        << "the brightness shows " << spinEdit(QStringLiteral("mRuvozinessSpinBox")).text.toStdString();
    EXPECT_TRUE(waitFor([&] {
        const std::vector<std::uint8_t> r = pagesim::record(*recorder, kImage, 0);
        return r.size() > kBrightnessAt && r[kBrightnessAt] == 70;
    })) << "the recorder did not get the brightness";
    // The other channels keep theirs.
    EXPECT_EQ(pagesim::record(*recorder, kImage, 1).at(kBrightnessAt), 50);
    ASSERT_NO_FATAL_FAILURE(closeDialog());

    // Opened again: the dialog shows what the recorder holds.
    ASSERT_NO_FATAL_FAILURE(openDialog());
    EXPECT_EQ(widget(QStringLiteral("lineEdit_name")).text, kNewName);
    ASSERT_TRUE(openTab(QStringLiteral("Color")));
    EXPECT_TRUE(waitFor([&] { return spinEdit(QStringLiteral("mRuvozinessSpinBox")).text == QLatin1String("70"); }))
        << spinEdit(QStringLiteral("mRuvozinessSpinBox")).text.toStdString();
    saveWholeScreen(QStringLiteral("%1_channel_reopened_%2.png").arg(picturePrefix, sizeText()));
    ASSERT_NO_FATAL_FAILURE(closeDialog());
    EXPECT_TRUE(aliveAfter(0));
}

} // namespace
