#pragma once

#include <QLabel>

// A label over artwork: it paints no background of its own, and a change of
// its text has the window repaint what lies under it, so no trace of the old
// text stays on the picture.
class QtZUBLabel : public QLabel {
  public:
    explicit QtZUBLabel(QWidget* parent = nullptr);
    void setLabelText(const QString& text);
};
