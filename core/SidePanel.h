#pragma once

#include "DialogLogic.h"

// A modeless panel beside the main window (recent calls, contacts). It is
// created hidden and lives as long as the main window.
class SidePanel : public DialogLogic {
  public:
    void show() {
        if (attached())
            view().showWindow(true);
    }
    void hide() {
        if (attached())
            view().showWindow(false);
    }
    void moveTo(int x, int y) {
        if (attached())
            view().moveWindow(x, y);
    }
    bool isShown() const { return attached() && view().isWindowShown(); }
    // Shaped to its artwork; docking places it, so no centring here.
    void onFirstSize() override { view().applyShape(); }
    void onCloseRequest() override { hide(); }
    // A click into a tree where nothing is selected starts at its first item.
    void onTreePressed(int id) override {
        if (view().treeSelected(id))
            return;
        const auto top = view().treeChildren(id, 0);
        if (!top.empty())
            view().treeSelect(id, top.front());
    }
    void onSessionEnd() override { hide(); }
};
