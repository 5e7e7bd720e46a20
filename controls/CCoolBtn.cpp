/*
 * Press and release rules for a drop-down button. The mode picks the menu id. The menu flag makes
 * the press that puts a menu away do nothing else, and a captured press fires only if it is
 * released over the button.
 */
#include "CCoolBtn.h"

#include "resources/ResourceIds.h"

int CCoolBtn::menuId() const {
    switch (mode_) {
    case 1:
        return res::MenuNone;
    case 3:
        return res::MenuContacts;
    default:
        return res::MenuRecentCalls;
    }
}

CCoolBtn::Press CCoolBtn::press() {
    if (menuFlag_) {
        menuFlag_ = false;
        return Press::ClearFlagOnly;
    }
    if (hasMenu()) {
        menuFlag_ = true;
        return Press::ShowMenu;
    }
    captured_ = true;
    return Press::Capture;
}

void CCoolBtn::pointerMoved(bool overButton) {
    if (!overButton)
        captured_ = false;
}

bool CCoolBtn::release(bool overButton) {
    // A captured press that was cancelled by moving off the button reports nothing, and every
    // release clears the capture.
    const bool posted = captured_ && overButton;
    captured_ = false;
    return posted;
}
