#pragma once

// A button with a drop-down part: what a press and a release do, by the
// button's mode. The widget draws it and runs the menu. No toolkit here.
class CCoolBtn {
  public:
    static constexpr int DropDownWidth = 16; // the rightmost pixels, drawn as the drop-down part

    explicit CCoolBtn(int mode = 0) : mode_(mode) {}
    int mode() const { return mode_; }
    // Menu 183 for mode 1, 185 for mode 3, else 184.
    int menuId() const;
    // Menu 183 holds no pop-up part: a mode-1 button shows nothing.
    bool hasMenu() const { return mode_ != 1; }
    bool menuFlag() const { return menuFlag_; }
    bool inDropDown(int x, int width) const { return x >= width - DropDownWidth && x < width; }

    enum class Press { ClearFlagOnly, ShowMenu, Capture };
    // A press while the menu flag is still set (the press that put the menu
    // away) only clears it; otherwise the menu shows, or the mouse is captured.
    Press press();
    void menuDone() { menuFlag_ = false; }
    void pointerMoved(bool overButton); // moving off the button cancels a captured press
    // True when a captured press ends over the button: its command is posted.
    bool release(bool overButton);

  private:
    int mode_;
    bool menuFlag_ = false, captured_ = false;
};
