#pragma once

#include "CCoolBtn.h"
#include "QtButtonST.h"

#include <functional>

// A skinned button with a drop-down part at its right edge. A press asks for
// its mode's menu; a mode without one posts the button's command when the
// press ends over it.
class QtCoolBtn : public QtButtonST {
  public:
    QtCoolBtn(const QString& text, int mode, QWidget* parent = nullptr);

    int menuId() const { return rules_.menuId(); }
    bool menuFlag() const { return rules_.menuFlag(); }
    // Runs the menu (menu id, where it opens); returns when it is put away.
    std::function<void(int, QPoint)> onMenu;
    // The button's command.
    std::function<void()> onCommand;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    CCoolBtn rules_;
};
