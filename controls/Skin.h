#pragma once

#include <QFontMetrics>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The artwork of the windows: SVG images compiled into the program, and the
// style sheet that gives the buttons and labels their look.
namespace skin {

// The image `name` rendered at `size`; a null pixmap when there is no such image.
QPixmap image(const QString& name, QSize size);
QIcon appIcon();
// The picture beside a menu command, when it has one.
QIcon menuImage(int command);
QString styleSheet();
// `text` with every line wider than `pixels` broken, at its last space that fits where there is one.
// A tip shown as written, also when it looks like markup.
QString plainTip(const QString& text);
QString wrapLines(const QString& text, const QFontMetrics& metrics, int pixels);

} // namespace skin
