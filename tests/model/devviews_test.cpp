// Check-box headers of the list tables, the QR code of P2P ids (checked
// against libqrencode's own module matrix) and the password check dialog.
#include "CheckCurrentPassword.h"
#include "ControlsFixture.h"
#include "KvCustomHeaderView.h"
#include "KvEquipmentHeadView.h"
#include "QBarcode.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

class DevViewsTest : public EnglishWidgetsFixture {
protected:
    void SetUp() override
    {
        EnglishWidgetsFixture::SetUp();
        qRegisterMetaType<ResultType>("ResultType");
    }
};

// A table of 13 columns under the given header.
struct HeaderTable {
    explicit HeaderTable(QHeaderView *header) : model(2, 13)
    {
        view.setModel(&model);
        view.setHorizontalHeader(header);
        view.resize(1000, 200);
        view.show();
        QCoreApplication::processEvents();
    }
    QStandardItemModel model;
    QTableView view;
};

} // namespace

TEST_F(DevViewsTest, custom_header_toggles_mapped_columns_and_leaves_others_to_the_base)
{
    QMap<int, _KvHEADERTINFO> info;
    info.insert(0, {Qt::Unchecked, QString()});
    info.insert(8, {Qt::Checked, LoadStringFromID(2879)});
    auto *header = new KvCustomHeaderView(info, Qt::Horizontal);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_TRUE(header->sectionsClickable());
    HeaderTable table(header);
    table.view.setColumnWidth(0, 40);
    for (int c = 1; c < 8; ++c)
        table.view.setColumnWidth(c, 60);
    table.view.setColumnWidth(8, 260);
    QSignalSpy changes(header, &KvCustomHeaderView::checkStateCustomChange);
    QSignalSpy sections(header, &QHeaderView::sectionClicked);

    EXPECT_EQ(header->getCheckStatus(0), 0);
    EXPECT_EQ(header->getCheckStatus(8), 2);
    EXPECT_EQ(header->getCheckStatus(5), 0);

    const QPoint inBox0 = header->checkBoxRect(0).topLeft() + QPoint(4, 4);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inBox0);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0), (QList<QVariant>{true, 0}));
    EXPECT_EQ(header->getCheckStatus(0), 2);
    EXPECT_TRUE(sections.isEmpty()); // the click does not sort

    // A partly checked box becomes checked on a click.
    header->onCheckStateChangeToCustomTable(Qt::PartiallyChecked, 8);
    EXPECT_EQ(header->getCheckStatus(8), 1);
    const QPoint inBox8 = header->checkBoxRect(8).topLeft() + QPoint(6, 6);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inBox8);
    EXPECT_EQ(changes.last(), (QList<QVariant>{true, 8}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inBox8);
    EXPECT_EQ(changes.last(), (QList<QVariant>{false, 8}));
    EXPECT_EQ(changes.size(), 3);

    // Near the right end of the wide section 8, outside its 200 px box: an
    // ordinary click that sorts.
    const int right8 = header->sectionViewportPosition(8) + header->sectionSize(8) - 10;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(right8, header->height() / 2));
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections.at(0).at(0).toInt(), 8);

    // Sections without a box are plain sections, and the slot leaves them alone.
    const int x3 = header->sectionViewportPosition(3) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x3, header->height() / 2));
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections.at(1).at(0).toInt(), 3);
    header->onCheckStateChangeToCustomTable(Qt::Checked, 3);
    EXPECT_EQ(header->getCheckStatus(3), 0);
    EXPECT_EQ(changes.size(), 3);
    savePicture(table.view, "custom_header_view", true);
}

TEST_F(DevViewsTest, custom_header_box_geometry_follows_section_numbers_and_height)
{
    QMap<int, _KvHEADERTINFO> info;
    info.insert(2, {Qt::Unchecked, QStringLiteral("all")});
    auto *header = new KvCustomHeaderView(info, Qt::Horizontal);
    HeaderTable table(header);
    table.view.setColumnWidth(0, 50);
    table.view.setColumnWidth(1, 70);
    header->setFixedHeight(20);
    // x = 3 plus the sizes of the sections numbered before it; y = (20 - 16) / 2.
    EXPECT_EQ(header->checkBoxRect(2), QRect(123, 2, 200, 16));
    header->setFixedHeight(31);
    EXPECT_EQ(header->checkBoxRect(2), QRect(123, 7, 200, 16));
    // Moving the section or hiding one before it leaves the sum by number.
    header->moveSection(2, 0);
    EXPECT_EQ(header->checkBoxRect(2).left(), 3 + 50 + 70);
    header->setSectionHidden(1, true);
    EXPECT_EQ(header->checkBoxRect(2).left(), 3 + 50 + header->sectionSize(1));
}

TEST_F(DevViewsTest, select_all_header_box_sits_at_3_9_and_clicks_toggle_it)
{
    auto *header = new KvEquipmentHeadView(0, Qt::Horizontal);
    HeaderTable table(header);
    QSignalSpy changes(header, &KvEquipmentHeadView::checkStateChange);
    QSignalSpy sections(header, &QHeaderView::sectionClicked);
    EXPECT_EQ(header->checkBoxRect(0), QRect(3, 9, 13, 13));
    EXPECT_EQ(header->checkBoxRect(2), QRect(3 + header->sectionSize(0) + header->sectionSize(1), 9, 13, 13));

    header->onCheckStateChangeToTable(1);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 14));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 14));
    EXPECT_EQ(changes.last().at(0).toInt(), 0);
    EXPECT_TRUE(sections.isEmpty());
    // Inside the section but outside the 13 x 13 box: an ordinary section click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 14));
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(sections.size(), 1);
}

TEST_F(DevViewsTest, select_all_box_follows_its_section_when_the_table_scrolls)
{
    // The box in the last of 13 columns of a table too narrow for them.
    auto *header = new KvEquipmentHeadView(12, Qt::Horizontal);
    HeaderTable table(header);
    for (int c = 0; c < 13; ++c)
        table.view.setColumnWidth(c, 120);
    QSignalSpy changes(header, &KvEquipmentHeadView::checkStateChange);
    table.view.horizontalScrollBar()->setValue(table.view.horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    ASSERT_GT(header->offset(), 0);
    const int left = header->sectionViewportPosition(12);
    EXPECT_EQ(header->checkBoxRect(12), QRect(left + 3, 9, 13, 13));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left + 8, 14));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 2);
}

TEST_F(DevViewsTest, qr_picture_sampled_back_equals_the_library_module_matrix)
{
    const QString text = QStringLiteral("KV1234567890ABCDEF");
    QBarcode code;
    EXPECT_EQ(code.getQRWidth(), 0);
    EXPECT_EQ(code.sizeHint(), QSize(50, 50));
    code.setString(text);
    QRcode *reference = QRcode_encodeString(text.toUtf8().constData(), 2, QR_ECLEVEL_H, QR_MODE_8, 1);
    ASSERT_NE(reference, nullptr);
    const int n = reference->width;
    ASSERT_EQ(code.getQRWidth(), n);
    EXPECT_EQ(code.sizeHint(), QSize(4 * n, 4 * n));
    EXPECT_EQ(code.minimumSizeHint(), QSize(n, n));

    code.resize(200, 120);
    const QImage picture = savePicture(code, "qr_code", true);
    const QRect area = code.area()->geometry();
    ASSERT_EQ(area.size(), QSize(90, 90));
    const double module = 90.0 / n;
    int mismatches = 0;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const QPoint centre(area.x() + int((c + 0.5) * module), area.y() + int((r + 0.5) * module));
            const bool dark = qGray(picture.pixel(centre)) < 128;
            mismatches += dark != bool(reference->data[r * n + c] & 1) ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0);
    QRcode_free(reference);
}

TEST_F(DevViewsTest, qr_version_two_symbol_has_25_modules_and_a_text_too_long_paints_white)
{
    QBarcode code;
    code.setString(QStringLiteral("ABC"));
    EXPECT_EQ(code.getQRWidth(), 25); // 3.6 px modules in the 90 px area
    code.setString(QString(8000, QLatin1Char('x')));
    EXPECT_EQ(code.getQRWidth(), 0);
    code.resize(120, 100);
    const QImage picture = code.grab().toImage();
    const QRect area = code.area()->geometry();
    EXPECT_EQ(qGray(picture.pixel(area.center())), 255);
}

TEST_F(DevViewsTest, qr_dialog_encodes_the_shown_text_when_no_other_is_given)
{
    Widget_QBarcode dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Mydialogwidget"));
    dialog.InitWindows(QStringLiteral("ABCDEF0123456789"), QString());
    EXPECT_EQ(dialog.m_pP2PShowEdit->text(), QStringLiteral("ABCDEF0123456789"));
    EXPECT_TRUE(dialog.m_pP2PShowEdit->isReadOnly());
    EXPECT_EQ(dialog.m_pQBarcode->text(), QStringLiteral("ABCDEF0123456789"));
    dialog.InitWindows(QStringLiteral("ABCDEF"), QStringLiteral("https://p2p.example/ABCDEF?full"));
    EXPECT_EQ(dialog.m_pQBarcode->text(), QStringLiteral("https://p2p.example/ABCDEF?full"));
    EXPECT_EQ(dialog.label->text(), LoadStringFromID(580));
    EXPECT_EQ(dialog.label->minimumWidth(), 50);
    EXPECT_EQ(dialog.label->maximumWidth(), 50);
    // The caption keeps its 50 px, so its text must fit in them whole.
    EXPECT_LE(dialog.label->fontMetrics().horizontalAdvance(dialog.label->text()),
              dialog.label->contentsRect().width());
    savePicture(dialog, "qr_dialog", true);
}

TEST_F(DevViewsTest, password_check_refuses_a_mismatch_and_accepts_the_exact_text)
{
    CheckCurrentPassword dialog(nullptr, QStringLiteral("Secret1"));
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    dialog.show();
    dialog.OnBtnOkClicked(); // empty entry
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(QToolTip::text(), LoadStringFromID(1154));
    dialog.lineEdit->setText(QStringLiteral("secret1"));
    dialog.OnBtnOkClicked();
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(dialog.lineEdit->text(), QStringLiteral("secret1"));
    dialog.lineEdit->setText(QStringLiteral("Secret1"));
    dialog.OnBtnOkClicked();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    EXPECT_EQ(dialog.lineEdit->maxLength(), 16);
    EXPECT_EQ(dialog.lineEdit->echoMode(), QLineEdit::Password);
    savePicture(dialog, "check_current_password", true);

    dialog.OnBtnCancelClicked();
    EXPECT_EQ(done.last().at(0).value<ResultType>(), ResultCancelled);
}

TEST_F(DevViewsTest, password_check_without_a_password_hands_back_the_entry)
{
    CheckCurrentPassword dialog(nullptr, QString());
    dialog.SetMaxLength(8);
    EXPECT_EQ(dialog.lineEdit->maxLength(), 8);
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    dialog.OnBtnOkClicked();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    std::unique_ptr<QObject> result(done.at(0).at(1).value<QObject *>());
    EXPECT_EQ(CheckCurrentPassword::resultText(result.get()), QString());
    dialog.lineEdit->setText(QStringLiteral("abc"));
    dialog.OnBtnOkClicked();
    std::unique_ptr<QObject> second(done.at(1).at(1).value<QObject *>());
    EXPECT_EQ(CheckCurrentPassword::resultText(second.get()), QStringLiteral("abc"));
}

TEST_F(DevViewsTest, password_check_grows_only_on_screens_of_whole_multiples_of_1080)
{
    EXPECT_EQ(CheckCurrentPassword::scaledSize(QSize(614, 179), QSize(3840, 2160)), QSize(930, 307));
    EXPECT_EQ(CheckCurrentPassword::scaledSize(QSize(614, 179), QSize(5760, 3240)), QSize(614 * 5760 / 2534,
                                                                                            179 * 3240 / 1259));
    EXPECT_EQ(CheckCurrentPassword::scaledSize(QSize(614, 179), QSize(1920, 1080)), QSize(614, 179));
    EXPECT_EQ(CheckCurrentPassword::scaledSize(QSize(614, 179), QSize(2560, 1440)), QSize(614, 179));
}
