// A picture box: a widget that owns the image it shows. Drawing goes into the
// image and persists; clear() brings back the background picture. Child
// controls (labels, pointers, markers, check boxes) are ordinary child widgets
// placed in pixels. Mouse input is handed out through callbacks, so the page
// code decides what a press, a move or a release means.
//
// A box built from a source renders nothing until it is first shown or its
// image is asked for, and release() lets go of its pictures while the window
// is hidden: it keeps the drawing that makes its picture anew instead.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "Accessibility.h"
#include "SharpLayer.h"

#include <functional>
#include <memory>
#include <utility>

namespace velmon::window {

// Tells a click from a drag: a left press and its release no more than a few
// pixels apart, the pointer never further away in between.
class ClickWatch {
public:
    static constexpr int kSlop = 4;  // pixels

    void press(QPoint global) {
        from_ = global;
        armed_ = true;
    }
    void move(QPoint global) {
        if (far(global)) armed_ = false;
    }
    // True when the release ends a click.
    bool release(QPoint global) {
        const bool click = armed_ && !far(global);
        armed_ = false;
        return click;
    }

private:
    [[nodiscard]] bool far(QPoint p) const { return (p - from_).manhattanLength() > kSlop; }
    QPoint from_;
    bool armed_ = false;
};

class PictureBox : public QWidget {
public:
    using PointHandler = std::function<void(Qt::MouseButton button, QPointF pos)>;
    using Source = std::function<QImage()>;
    using Drawing = std::function<void(QImage&)>;
    // The background rendered for a devicePixelRatio above 1.
    using SharpSource = std::function<QImage(qreal ratio)>;

    explicit PictureBox(QWidget* parent, const QImage& background = {});
    // The background is rendered by source when first needed; the box takes
    // that size now.
    PictureBox(QWidget* parent, Source source, QSize size);

    void setBackground(const QImage& background);  // also the current image
    void clear();                                  // the background again
    // Draws over the current picture (now, at once if the picture is held,
    // else nothing) and keeps whole: the drawing that makes the picture
    // from the background when it comes back after release().
    void draw(const Drawing& now, Drawing whole);
    void draw(const Drawing& drawing) { draw(drawing, drawing); }
    // On a screen of more than one device pixel per pixel the background is
    // painted from sharp's rendering, with what was drawn over it on top;
    // image() stays in logical pixels either way.
    void setSharpSource(SharpSource sharp) { sharp_ = std::move(sharp); }
    // Lets go of the pictures of a box built from a source.
    void release();
    [[nodiscard]] bool holdsPicture() const { return !image_.isNull(); }
    // Lets go of the copy that boxes of one picture share.
    static void releaseShared();

    QImage& image();
    [[nodiscard]] const QImage& image() const;

    PointHandler onPress;
    PointHandler onMove;         // with or without a button held (tracking on)
    PointHandler onRelease;      // the press was taken here (or a drag ended over it)
    PointHandler onDoubleClick;  // in place of the second press
    // A left click on the box itself, after its release; a press on a child
    // box (a pointer, a marker) or a drag is none.
    PointHandler onClick;
    // A key pressed while the box has the focus; true: taken.
    std::function<bool(int key)> onKey;

    // The box shows a channel: a screen reader hears its name and reading.
    ChannelAccess& speakFor(SensorChannel channel);
    [[nodiscard]] ChannelAccess* channelAccess() const { return access_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void take(const QImage& background);
    void restore() const;

    Source source_;
    Drawing whole_;
    ClickWatch click_;
    SharpSource sharp_;
    SharpLayer sharpLayer_;
    mutable QImage background_;
    mutable QImage image_;
    std::unique_ptr<ChannelAccess> access_;
};

// The widget that mouse input at globalPos reaches while a drag routes it by
// position: the deepest enabled picture box there, or the window itself;
// nullptr outside the window.
QWidget* mouseTargetAt(QWidget* window, QPoint globalPos);

}  // namespace velmon::window
