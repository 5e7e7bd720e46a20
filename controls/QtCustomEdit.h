#pragma once

#include <QLineEdit>

// The windows' edit field: the standard one, under a name of its own so that
// every window's edits can be changed in one place.
class QtCustomEdit : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

    // An edit outside the window's visible area only carries text the window
    // sets (its keys go to the window's logic): read-only, it keeps no caret
    // blinking for no one, which would wake the program twice a second.
    void setOutOfSight(bool outOfSight) { setReadOnly(outOfSight); }
};
