/*
 * Shows captions, bevelled frames and pictures by pairing a control model with a Qt widget. A
 * view's constructor makes the widget, then calls Attach. Apart from the label, whose text is
 * copied into a QLabel, the widgets hold a reference to the model and read it while painting, so
 * syncing content merely asks for a repaint. The models must therefore outlive their widgets. The
 * preview also passes information back: it tells its model how many screen pixels its area covers.
 */
#include "ui/qt/display_views.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "ui/qt/qt_picture_decoder.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/resource_pictures.h"

namespace wallturn::ui {

namespace {

// Draws a panel's outer and inner bevels, one pixel each, and its caption
// centred.
class BevelWidget final : public QWidget {
public:
    BevelWidget(const controls::TPanel& model, QWidget* parent) : QWidget(parent), model_(model) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QRect r = rect();
        // A bevel of None takes no room, so an inner bevel alone is drawn on the outermost pixels.
        for (const controls::TBevel bevel : {model_.BevelOuter(), model_.BevelInner()}) {
            if (bevel == controls::TBevel::None) continue;
            const bool lowered = bevel == controls::TBevel::Lowered;
            const QColor topLeft = lowered ? palette().color(QPalette::Dark) : palette().color(QPalette::Light);
            const QColor bottomRight = lowered ? palette().color(QPalette::Light) : palette().color(QPalette::Dark);
            painter.setPen(topLeft);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            // Drawn second, so the bottom-left and top-right corner pixels, which both pairs of
            // lines share, take this colour.
            painter.setPen(bottomRight);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
            // The next bevel, and then the caption, get what is left: with both bevels, a 100 x 50
            // panel leaves 96 x 46.
            r.adjust(1, 1, -1, -1);
        }
        if (!model_.Caption().empty()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, ToQt(model_.Caption()));
        }
    }

private:
    const controls::TPanel& model_;
};

// Keeps no copy of the picture: each paint asks the model again, so a replaced picture appears
// with the next repaint.
class PictureWidget final : public QWidget {
public:
    PictureWidget(const controls::TImage& model, QWidget* parent) : QWidget(parent), model_(model) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without a picture the panel's background shows through.
        const QImage* image = QtImageOf(model_.Picture().Graphic());
        if (image == nullptr || image->isNull()) return;
        // The model's rectangles are in the pixels of the screen (DrawnArea).
        const qreal ratio = devicePixelRatioF();
        // Painter coordinates are logical: at a ratio of 1.5, a width of 300 screen pixels becomes
        // 200.
        const auto logical = [ratio](const controls::Bounds& r) {
            return QRectF(r.left / ratio, r.top / ratio, r.width / ratio, r.height / ratio);
        };
        const controls::Bounds at = model_.PictureRect();
        QPainter painter(this);
        const controls::Bounds screen = model_.ScreenRect();
        // Painted before the picture, so black remains wherever the picture does not cover this
        // area.
        if (screen.width > 0 && screen.height > 0) painter.fillRect(logical(screen), Qt::black);
        if (at.width == image->width() && at.height == image->height()) {
            // Read at the size it is drawn: one picture pixel to a screen pixel.
            QImage sharp = *image;
            // Set on the copy, so the model's image keeps its own ratio. At 1.5, a picture 300
            // pixels wide now takes 200 logical units, which are 300 screen pixels again.
            sharp.setDevicePixelRatio(ratio);
            painter.drawImage(logical(at).topLeft(), sharp);
        } else {
            painter.drawImage(logical(at), *image);
        }
    }

private:
    const controls::TImage& model_;
};

class ResourceWidget final : public QWidget {
public:
    ResourceWidget(const controls::TResourceImage& model, QWidget* parent)
        : QWidget(parent), model_(model)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The picture is made again only when the model names another.
        if (shown_ != model_.Resource()) {
            // The name is remembered even if no pixmap results, so a failed load is not repeated
            // at every paint.
            shown_ = model_.Resource();
            pixmap_ = ResourcePixmap(shown_);
        }
        if (pixmap_.isNull()) return;
        QPainter painter(this);
        // A 32 x 32 pixmap in a 100 x 50 widget lands at (34, 9). One larger than the widget gets
        // a negative offset and is cropped on both sides.
        const QPoint at = model_.Center() ? rect().center() - pixmap_.rect().center() : QPoint(0, 0);
        painter.drawPixmap(at, pixmap_);
    }

private:
    const controls::TResourceImage& model_;
    std::string shown_;
    QPixmap pixmap_;
};

} // namespace

// ---- LabelView -------------------------------------------------------------

LabelView::LabelView(controls::TLabel& model, controls::TApplication& application, QWidget* parent)
    : ControlView(model, application), label_(model), widget_(new QLabel(parent))
{
    // Markup in a caption is shown as typed, never interpreted.
    widget_->setTextFormat(Qt::PlainText);
    widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget_->setWordWrap(false);
    // Called here because the base constructor runs before widget_ is set and cannot reach this
    // class's overrides.
    Attach();
}

QWidget* LabelView::Widget() const
{
    return widget_;
}

void LabelView::SyncContent()
{
    widget_->setText(ToQt(label_.Caption()));
}

void LabelView::SyncGeometry()
{
    const controls::Bounds& b = label_.BoundsRect();
    if (!label_.AutoSize()) {
        widget_->setGeometry(b.left, b.top, b.width, b.height);
        return;
    }
    // Sized to its text in the font it is drawn with.
    const QFontMetrics metrics(widget_->font());
    // The model's width and height are ignored here and not updated. An empty caption gives width
    // 0 but keeps the height of a line.
    widget_->setGeometry(b.left, b.top, metrics.horizontalAdvance(ToQt(label_.Caption())), metrics.height());
}

// ---- PanelView -------------------------------------------------------------

PanelView::PanelView(controls::TPanel& model, controls::TApplication& application, QWidget* parent)
    : ControlView(model, application), widget_(new BevelWidget(model, parent))
{
    Attach();
}

void PanelView::SyncContent()
{
    widget_->update();
}

// ---- ImageView -------------------------------------------------------------

ImageView::ImageView(controls::TImage& model, controls::TApplication& application, QWidget* parent)
    : ControlView(model, application), widget_(new PictureWidget(model, parent))
{
    // On a screen scaled above 100% the picture is read at the size the
    // preview takes there, not at its laid-out size enlarged, so that it
    // stays sharp.
    model.DrawnArea = [&model, widget = QPointer<QWidget>(widget_)] {
        // The model keeps this function and may outlive the widget; the QPointer is then null and
        // the ratio falls back to 1.
        const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
        const controls::Bounds& area = model.BoundsRect();
        // Rounded to whole pixels: at 1.5, an area of 333 x 200 gives 500 x 300.
        return controls::PictureSize{qRound(area.width * ratio), qRound(area.height * ratio)};
    };
    Attach();
}

void ImageView::SyncContent()
{
    widget_->update();
}

// ---- ResourceImageView -----------------------------------------------------

ResourceImageView::ResourceImageView(controls::TResourceImage& model, controls::TApplication& application,
                                     QWidget* parent)
    : ControlView(model, application), widget_(new ResourceWidget(model, parent))
{
    Attach();
}

void ResourceImageView::SyncContent()
{
    // A changed resource name is noticed in paintEvent, so the new picture is loaded only once the
    // widget is painted.
    widget_->update();
}

} // namespace wallturn::ui
