// The window's frame: its art, the page buttons and the ovals, pressed and
// released. The rest of the window is in MainWindow.cpp.
#include "MainWindow.h"

#include "Art.h"
#include "Painters.h"

namespace velmon::window {
namespace {

// Window-pixel geometry of the frame's hot spots. kButtonTops is indexed by page number and
// kOvalLefts by oval index, so oval 0 is the rightmost. Page 2's button, for example, is the 45x45
// square from (523,165) to (567,209).
constexpr std::array<int, 4> kButtonTops{31, 99, 165, 233};
constexpr int kButtonLeft = 523, kButtonSize = 45;
constexpr std::array<int, 3> kOvalLefts{518, 446, 372};
constexpr int kOvalTop = 317, kOvalWidth = 58, kOvalHeight = 39;

}  // namespace

void MainWindow::buildFrame() {
    // These hold the frame pixels that a pressed button or oval covers, so the release can paint
    // them back. They are sized to match the rectangles that paintPressed saves into them.
    btnTmp_ = QImage(kButtonSize, kButtonSize, QImage::Format_RGB32);
    ovalTmp_ = QImage(kOvalWidth, kOvalHeight, QImage::Format_RGB32);

    // The label shows the current page's button held down. It lets mouse events through, so the
    // HotArea beneath it still gets presses.
    activeButton_ = new QLabel(this);
    activeButton_->setAttribute(Qt::WA_TransparentForMouseEvents);
    static const std::array<const char*, 4> buttonTips{"Fan Status", "Temperature Status",
                                                       "Voltage Status", "Summary"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new HotArea(this, QRect(kButtonLeft, kButtonTops[i], kButtonSize, kButtonSize));
        b->setToolTip(QString::fromLatin1(buttonTips[i]));
        b->setAccessibleName(QString::fromLatin1(buttonTips[i]));
        // A release takes no index: pageButtonRelease restores at the buttonTop_ that the press
        // stored.
        b->onPress = [this, i](Qt::MouseButton, QPoint) { pageButtonPress(i); };
        b->onRelease = [this](Qt::MouseButton, QPoint) { pageButtonRelease(); };
        b->onDoubleClick = [this, i](Qt::MouseButton, QPoint) { pageButtonDoubleClick(i); };
        pageButtons_[i] = b;
    }
    static const std::array<const char*, 3> ovalTips{"Hide Velmora", "Set Velmora",
                                                     "Show System Information"};
    for (int i = 0; i < 3; ++i) {
        auto* o = new HotArea(this, QRect(kOvalLefts[i], kOvalTop, kOvalWidth, kOvalHeight));
        o->setAccessibleName(QString::fromLatin1(ovalTips[i]));
        o->onPress = [this, i](Qt::MouseButton button, QPoint pos) { ovalPress(i, button, pos); };
        o->onRelease = [this, i](Qt::MouseButton, QPoint) { ovalRelease(i); };
        o->onDoubleClick = [this, i](Qt::MouseButton, QPoint) { ovalDoubleClick(i); };
        // The tooltip appears only over the oval's shape in the shared mask, not over its whole
        // rectangle. pos is local to the HotArea.
        o->toolTipAt = [this, i](QPoint pos) {
            return insideOval(pos) ? QString::fromLatin1(ovalTips[i]) : QString();
        };
        ovals_[i] = o;
    }
    static const std::array<const char*, 4> pageTips{"Fan Status", "Temperature Status",
                                                     "Voltage Status", "Summary "};
    // All four pages show the same texture and render it only when first needed. They are
    // registered under Ctl::PagePanel with their index, which is what showActivePage looks up.
    for (int p = 0; p < 4; ++p) {
        auto* page = new PictureBox(this, [] { return art::image(art::Art::PageTexture); },
                                    art::size(art::Art::PageTexture));
        page->setSharpSource([](qreal ratio) { return art::image(art::Art::PageTexture, ratio); });
        page->move(32, 32);
        page->setToolTip(QString::fromLatin1(pageTips[p]));
        pages_[p] = page;
        controls_.add(Ctl::PagePanel, p, page);
    }
}

// Loads the frame art on first call and caches it in art_ until releaseArt. Each reload also
// resets layer_, the frame picture that pressed parts are drawn into, to a fresh copy of the
// background.
const MainWindow::FrameArt& MainWindow::frameArt() const {
    if (!art_) {
        art_ = std::make_unique<FrameArt>();
        art_->background = art::image(art::Art::Panel).convertToFormat(QImage::Format_RGB32);
        for (int i = 0; i < 4; ++i) art_->buttonDown[static_cast<std::size_t>(i)] = art::image(art::buttonDown(i));
        for (int i = 0; i < 3; ++i) art_->ovalDown[static_cast<std::size_t>(i)] = art::image(art::ovalDown(i));
        art_->ovalMask = art::image(art::Art::OvalMask).convertToFormat(QImage::Format_RGB32);
        layer_ = art_->background;
    }
    return *art_;
}

// Calls frameArt first so that layer_ is loaded before anyone writes to it.
QImage& MainWindow::frameLayer() {
    frameArt();
    return layer_;
}

const QImage& MainWindow::layer() const {
    frameArt();
    return layer_;
}

// Drops every frame and picture-box image. The next frameArt or PictureBox::image call rebuilds
// them from their sources.
void MainWindow::releaseArt() {
    art_.reset();
    layer_ = QImage();
    sharpFrame_.clear();
    activeButton_->setPixmap(QPixmap());
    // PictureBox has no meta-object of its own: findChildren<PictureBox*> would match every widget.
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* box = dynamic_cast<PictureBox*>(child)) box->release();
    PictureBox::releaseShared();
}

// Ignores negative or unregistered pages. Pages numbered 4 or more have no page button, so the
// held-down label is hidden for them.
void MainWindow::showActivePage(int page) {
    if (page < 0 || !controls_.find({Ctl::PagePanel, page})) return;
    activePage_ = page;
    // A page with an opener of its own (the Sensors oval) holds that down in
    // place of a page key.
    for (const auto& p : pageList_) p->pageOnShow(page);
    const bool keyed = page < static_cast<int>(pageButtons_.size());
    activeButton_->setVisible(keyed);
    if (!keyed) return;
    // A hidden window draws its button when it is shown.
    if (art_ || QWidget::isVisible()) {
        // Above one device pixel per pixel, the pressed art is rendered at that ratio rather than
        // taken from the cached 1x art.
        const qreal ratio = devicePixelRatioF();
        activeButton_->setPixmap(QPixmap::fromImage(
            ratio > 1 ? art::image(art::buttonDown(page), ratio) : frameArt().buttonDown[static_cast<std::size_t>(page)]));
    }
    activeButton_->setGeometry(kButtonLeft, kButtonTops[static_cast<std::size_t>(page)], kButtonSize, kButtonSize);
}

// Saves the layer's pixels under area into saveTo at (0,0) before overwriting them with pressed.
// frameLayer() on the first line ensures layer_ is loaded before the second copy uses it directly.
void MainWindow::paintPressed(QRect area, QImage& saveTo, const QImage& pressed) {
    paint::copyRect(saveTo, {0, 0}, frameLayer(), area);
    paint::copyRect(layer_, area.topLeft(), pressed, pressed.rect());
    update(area);
}

void MainWindow::restore(QPoint at, const QImage& saved) {
    paint::copyRect(frameLayer(), at, saved, saved.rect());
    update(QRect(at, saved.size()));
}

void MainWindow::pageButtonPress(int item) {
    // Kept for the release and double-click handlers, which get no index from their callbacks or
    // use this position instead.
    buttonTop_ = kButtonTops[static_cast<std::size_t>(item)];
    paintPressed(QRect(kButtonLeft, buttonTop_, kButtonSize, kButtonSize), btnTmp_,
                 frameArt().buttonDown[static_cast<std::size_t>(item)]);
    if (hooks_.events) hooks_.events->pageButtonPressed(item);
}

void MainWindow::pageButtonRelease() {
    restore({kButtonLeft, buttonTop_}, btnTmp_);
}

void MainWindow::pageButtonDoubleClick(int item) {
    // Uses the buttonTop_ set by the press that began this double click.
    paintPressed(QRect(kButtonLeft, buttonTop_, kButtonSize, kButtonSize), btnTmp_,
                 frameArt().buttonDown[static_cast<std::size_t>(item)]);
}

// pos is oval-local. Points outside the mask image count as outside the oval.
bool MainWindow::insideOval(QPoint pos) const {
    const QImage& mask = frameArt().ovalMask;
    if (!mask.rect().contains(pos)) return false;
    // Masks off the alpha byte, so any non-black pixel is inside. Opaque black (0xff000000) gives
    // 0 and counts as outside.
    return (mask.pixel(pos) & 0x00ffffffu) != 0;
}

void MainWindow::ovalPress(int item, Qt::MouseButton button, QPoint pos) {
    ovalLeft_ = kOvalLefts[static_cast<std::size_t>(item)];
    // Reset on every press, so a release after a drag or an off-shape press runs no action.
    ovalPressed_ = false;
    if (insideOval(pos)) {
        ovalPressed_ = true;
        paintPressed(QRect(ovalLeft_, kOvalTop, kOvalWidth, kOvalHeight), ovalTmp_,
                     frameArt().ovalDown[static_cast<std::size_t>(item)]);
    } else if (button == Qt::LeftButton) {
        // A left press in the oval's rectangle but off its shape moves the window instead.
        startMove(ovals_[static_cast<std::size_t>(item)]->mapToGlobal(pos));
    }
}

void MainWindow::ovalRelease(int item) {
    // The saved pixels are painted back before the action, so the oval looks released while it
    // runs, and again after it returns. Oval 0 hides the window, oval 1 shows settings, and any
    // other shows system information; each is skipped when its hook or launcher is absent.
    if (ovalPressed_) {
        restore({ovalLeft_, kOvalTop}, ovalTmp_);
        switch (item) {
        case 0:
            if (hooks_.events) hooks_.events->windowClosedByOval();
            break;
        case 1:
            if (launcher_) launcher_->showSettings();
            break;
        default:
            if (launcher_) launcher_->showSystemInfo();
            break;
        }
        restore({ovalLeft_, kOvalTop}, ovalTmp_);
    }
}

void MainWindow::ovalDoubleClick(int item) {
    // Redraws the pressed oval only if the press before it landed on the shape.
    if (!ovalPressed_) return;
    paintPressed(QRect(ovalLeft_, kOvalTop, kOvalWidth, kOvalHeight), ovalTmp_,
                 frameArt().ovalDown[static_cast<std::size_t>(item)]);
}

}  // namespace velmon::window
