/*
 * Builds the dialog that sets two certificate fingerprints against each other and carries the
 * operator's answer back to the device. The buttons only report a result through doneRequest;
 * askAndApply runs the dialog, reads that result and calls the device to trust or decline. install
 * hands askAndApply to DeviceIteminfo as the reviewer, so the question can come up without a
 * caller in the user interface.
 */
#include "KvCertTrustBox.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTitleText = 3271;
constexpr int kExplainText = 3272;
constexpr int kPinnedText = 3273;
constexpr int kNewText = 3274;
constexpr int kTrustText = 3275;
constexpr int kRefuseText = 3276;
constexpr int kBytesPerLine = 16;
constexpr int kBoxWidth = 560;

// The fixed-width font keeps the byte columns of both fingerprints aligned, so a differing byte
// stands out. The text can be selected with the mouse for comparison elsewhere.
QLabel *fingerprintLabel(const QString &hex)
{
    auto *label = new QLabel(KvCertTrustBox::displayFingerprint(hex));
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

KvCertTrustBox::KvCertTrustBox(const QString &device, const QString &pinnedHex, const QString &newHex, QWidget *parent)
    : Widget_DialogBase(parent)
{
    setFixedWidth(kBoxWidth);
    auto *layout = new QVBoxLayout(this);
    auto *explain = new QLabel(LoadStringFromID(kExplainText).arg(device));
    explain->setWordWrap(true);
    // A wrapped label gets its height from its width only when both are fixed.
    const QMargins m = layout->contentsMargins();
    // The margins come off the box width first, because the height is computed for exactly this
    // width: margins of 10 on both sides would leave 540 of 560.
    const int textWidth = kBoxWidth - m.left() - m.right();
    explain->setFixedWidth(textWidth);
    explain->setMinimumHeight(explain->heightForWidth(textWidth));
    layout->addWidget(explain);
    layout->addWidget(new QLabel(LoadStringFromID(kPinnedText)));
    m_pinned = fingerprintLabel(pinnedHex);
    layout->addWidget(m_pinned);
    layout->addWidget(new QLabel(LoadStringFromID(kNewText)));
    m_new = fingerprintLabel(newHex);
    layout->addWidget(m_new);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_refuse = new QPushButton(LoadStringFromID(kRefuseText));
    m_trust = new QPushButton(LoadStringFromID(kTrustText));
    // Refusing is the safe answer: Enter does not trust.
    m_refuse->setDefault(true);
    buttons->addWidget(m_refuse);
    buttons->addWidget(m_trust);
    layout->addLayout(buttons);
    connect(m_trust, &QPushButton::clicked, this, [this] { emit doneRequest(ResultConfirmed, nullptr); });
    connect(m_refuse, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

QString KvCertTrustBox::displayFingerprint(const QString &hex)
{
    if (hex.isEmpty())
        return QStringLiteral("-");
    QStringList bytes;
    // Takes two hex digits at a time; a single digit left at the end is dropped, so "abc" gives
    // "AB". The 64 digits of a SHA-256 value make 32 bytes, hence two lines of 16.
    for (int i = 0; i + 1 < hex.size(); i += 2)
        bytes << hex.mid(i, 2).toUpper();
    QStringList lines;
    for (int i = 0; i < bytes.size(); i += kBytesPerLine)
        lines << bytes.mid(i, kBytesPerLine).join(QLatin1Char(':'));
    return lines.join(QLatin1Char('\n'));
}

bool KvCertTrustBox::askAndApply(DeviceIteminfo *device, QWidget *parent)
{
    // Without a new fingerprint there is nothing to decide, so this returns before any dialog and
    // leaves the device's state alone.
    if (!device || device->m_connectStatus != 20 || device->newCertificateFingerprint().isEmpty())
        return false;
    auto *box = new KvCertTrustBox(device->m_name.isEmpty() ? device->certificateKey()
                                                            : QStringLiteral("%1 (%2)").arg(device->m_name,
                                                                                            device->certificateKey()),
                                   device->pinnedCertificateFingerprint(), device->newCertificateFingerprint());
    Dialog_Base dialog(box, LoadStringFromID(kTitleText), parent, true, 0);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The device may go (removed) while the operator decides.
    const QPointer<DeviceIteminfo> reviewed(device);
    // Any result other than ResultConfirmed counts as a refusal, closing the window included.
    // Events keep running during this call, so afterwards the device may be used only through the
    // guarded pointer; if it is gone, neither answer is applied.
    const bool trusted = kvwidgets::runDialog(&dialog) == ResultConfirmed;
    if (!reviewed)
        return false;
    if (!trusted) {
        reviewed->declineNewCertificate();
        return false;
    }
    reviewed->trustNewCertificate();
    return true;
}

void KvCertTrustBox::install()
{
    // The reviewer returns nothing: the outcome reaches the device through the calls askAndApply
    // makes on it.
    DeviceIteminfo::setCertificateReviewer([](DeviceIteminfo *device) { askAndApply(device, nullptr); });
}
