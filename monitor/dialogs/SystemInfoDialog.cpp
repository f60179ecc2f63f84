/*
 * Builds the read-only system information window: two frames of captioned white value fields,
 * placed by converting the design's twips to pixels. All values come from one call to
 * rules_.formLoad in the constructor and are never read again. OK hands closing to rules_, and
 * unloading does nothing.
 */
#include "SystemInfoDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "Art.h"
#include "DialogLook.h"

namespace velmon {

namespace {

// A caption sized to its text at the given twips; twips(780) puts it 52 pixels from the frame's
// left edge.
QLabel* caption(QWidget* frame, const char* text, int leftTwips, int topTwips) {
    auto* l = new QLabel(QString::fromLatin1(text), frame);
    l->setFont(dialogFont());
    l->adjustSize();
    l->move(twips(leftTwips), twips(topTwips));
    return l;
}

QLabel* value(QWidget* frame, int topTwips) {
    auto* l = new QLabel(frame);
    l->setFont(dialogFont());
    // Every value field shares the same left edge and size: twips(2100) = 140 pixels across, 3405
    // / 15 = 227 wide and 255 / 15 = 17 high.
    l->setGeometry(twips(2100), twips(topTwips), twips(3405), twips(255));
    // Without auto-fill the white Window colour would not be painted behind the text.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    // Plain text, so a reported string that looks like markup is shown as written.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A captioned row of a frame: the caption, then the value's field, at one height.
QLabel* row(QWidget* frame, const char* captionText, int topTwips) {
    caption(frame, captionText, 780, topTwips);
    return value(frame, topTwips);
}

// Each byte becomes one character, and the length comes from size() rather than from a terminating
// zero.
QString text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

SystemInfoDialog::SystemInfoDialog(SensorPort& sensors, dialogs::MemoryPort& memory, QWidget* parent)
    : RulesDialog(parent), rules_(sensors, memory) {
    setWindowTitle(QStringLiteral("System Information -- Velmora V1.3"));
    setWindowIcon(QIcon(QPixmap::fromImage(art::image(art::Art::AppIcon))));
    setFont(dialogFont());
    setFixedSize(twips(6780), twips(3570));
    setModal(true);
    // A fixed dialog: a title and a close button, nothing to maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    frame1_ = new QGroupBox(QStringLiteral("Mainboard"), this);
    frame1_->setFont(dialogFont(true));
    frame1_->setGeometry(twips(180), twips(0), twips(6405), twips(1905));
    manufacturer_ = row(frame1_, "Manufacturer:", 270);
    product_ = row(frame1_, "Product:", 660);
    cpu_ = row(frame1_, "CPU:", 1050);
    memory_ = row(frame1_, "Physical Memory:", 1440);

    frame2_ = new QGroupBox(QStringLiteral("BIOS"), this);
    frame2_->setFont(dialogFont(true));
    frame2_->setGeometry(twips(180), twips(1920), twips(6405), twips(1095));
    biosVendor_ = row(frame2_, "Vendor:", 270);
    biosVersion_ = row(frame2_, "Version:", 660);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setGeometry(twips(4470), twips(3120), twips(1365), twips(375));
    cmdOK_->setToolTip(QStringLiteral("Close This Window"));
    QObject::connect(cmdOK_, &QPushButton::clicked, this, [this] { rules_.okClicked(closer()); });

    // Form_Load: the queries, and the window centred.
    const auto texts = rules_.formLoad();
    // The window has a fixed size, so setting the texts afterwards does not move it off centre.
    centreOnScreen(*this);
    manufacturer_->setText(text(texts.manufacturer));
    product_->setText(text(texts.product));
    cpu_->setText(text(texts.cpu));
    memory_->setText(text(texts.memory));
    biosVendor_->setText(text(texts.biosVendor));
    biosVersion_->setText(text(texts.biosVersion));
}

SystemInfoDialog::~SystemInfoDialog() = default;

}  // namespace velmon
