#pragma once

#include <QLineEdit>

// The windows' edit field: the standard one, under a name of its own so that
// every window's edits can be changed in one place.
class QtCustomEdit : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;
};
