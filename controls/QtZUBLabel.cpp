/*
 * See-through label; a changed text has the parent repaint the label's area, so no trace of the
 * old text stays.
 */
#include "QtZUBLabel.h"

QtZUBLabel::QtZUBLabel(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_NoSystemBackground);
}

void QtZUBLabel::setLabelText(const QString& text) {
    if (text == this->text())
        return;
    setText(text);
    if (QWidget* under = parentWidget())
        under->update(geometry());
}
