/*
 * A drop-down button whose mouse handling follows CCoolBtn rules. A left press either calls onMenu
 * with the menu id and the button's bottom-left corner, or captures the press. A release over the
 * button after a capture calls onCommand. Right padding keeps the text out of the drop-down part,
 * and paintEvent draws a separator and an arrow there.
 */
#include "QtCoolBtn.h"

#include <QMouseEvent>
#include <QPainter>

QtCoolBtn::QtCoolBtn(const QString& text, int mode, QWidget* parent)
    : QtButtonST(text, parent), rules_(mode) {
    // Room for the drop-down part, so the text stays clear of it.
    setOwnRules(QStringLiteral("QPushButton { padding-right: %1px; }\n").arg(CCoolBtn::DropDownWidth));
    // The keyboard's click takes the same way as a press.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The mouse handlers below do not call QPushButton's, so a mouse release does not emit
        // clicked. onCommand for mouse clicks comes from mouseReleaseEvent.
        if (onCommand)
            onCommand();
    });
}

void QtCoolBtn::mousePressEvent(QMouseEvent* event) {
    // Presses with any other button are ignored so they go on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    switch (rules_.press()) {
    case CCoolBtn::Press::ClearFlagOnly:
        break;
    case CCoolBtn::Press::ShowMenu:
        // The button is shown as down while onMenu runs, and the menu flag is cleared once it
        // returns.
        setDown(true);
        if (onMenu)
            onMenu(menuId(), mapToGlobal(rect().bottomLeft()));
        setDown(false);
        rules_.menuDone();
        break;
    case CCoolBtn::Press::Capture:
        setDown(true);
        break;
    }
    event->accept();
}

void QtCoolBtn::mouseMoveEvent(QMouseEvent* event) {
    // Moving off the button cancels the capture and lifts it; moving back on does not restore the
    // capture.
    const bool over = rect().contains(event->pos());
    rules_.pointerMoved(over);
    if (!over)
        setDown(false);
    event->accept();
}

void QtCoolBtn::mouseReleaseEvent(QMouseEvent* event) {
    // Releases of other buttons are not accepted and change no state.
    if (event->button() != Qt::LeftButton)
        return;
    setDown(false);
    if (rules_.release(rect().contains(event->pos())) && onCommand)
        onCommand();
    event->accept();
}

// After the base paint, a faint line is drawn at the drop-down edge, 5 pixels in from the top and
// bottom, with a small downward triangle centred in the drop-down part, in the button text colour
// for the current enabled state. For example, at width 80 the line is at x 64 and the triangle is
// centred at x 72.
void QtCoolBtn::paintEvent(QPaintEvent* event) {
    QtButtonST::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int left = width() - CCoolBtn::DropDownWidth;
    const QColor ink =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(QPen(ink, 1));
    painter.setOpacity(0.35);
    painter.drawLine(left, 5, left, height() - 6);
    painter.setOpacity(1);
    const QPointF centre(left + CCoolBtn::DropDownWidth / 2.0, height() / 2.0);
    painter.setBrush(ink);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF(QVector<QPointF>{centre + QPointF(-3.5, -1.5), centre + QPointF(3.5, -1.5),
                                                   centre + QPointF(0, 2.5)}));
}
