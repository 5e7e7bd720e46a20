/*
 * Runs the recent-calls panel: a call log with one list per kind ('D' dialed, 'R' received, 'M'
 * missed), mirrored in a tree that has one top-level folder per kind and one entry per call, each
 * entry carrying a tooltip of details. BuildRecentCallsTree rebuilds the whole tree: the dialed
 * folder comes from the owner's server call records, and the received and missed folders come from
 * the log. AddRecentCall writes each new call to the log and, once the tree is ready, puts it at
 * the top of its folder and trims the folder to the per-list limit. treeReady_ is set only in
 * onInitDialog, after the files folder exists; until then calls reach the log only. Call back
 * dials the label of the selected entry and closes the panel.
 */
#include "CCall.h"

#include "resources/Dialogs.h"

#include <algorithm>

using namespace res;

namespace {

// Pads a label so that the values in a tooltip's lines start in the same column.
std::u16string spaces(int count) {
    return std::u16string(static_cast<std::size_t>(count), u' ');
}

// Any letter other than 'D' or 'R' maps to the missed folder, so callers that must reject other
// letters check knownKind first.
std::u16string_view folderName(char16_t kind) {
    switch (kind) {
    case u'D':
        return CCall::DialedFolder;
    case u'R':
        return CCall::ReceivedFolder;
    default:
        return CCall::MissedFolder;
    }
}

// The only kinds AddRecentCall accepts; any other letter is dropped before the log or the tree is
// touched.
bool knownKind(char16_t kind) {
    return kind == u'D' || kind == u'R' || kind == u'M';
}

} // namespace

// 'M' and 'R' each have their own title; every other letter, including 'D', gets the dialed title.
std::u16string_view CCall::TooltipTitle(char16_t kind) {
    return kind == u'M' ? u"UnAnswered Call" : kind == u'R' ? u"Answered Call" : u"Dialed Call";
}

// Both the name line and the number line print call.number, because a logged call is stored with
// its number in both places.
std::u16string CCall::DetailText(char16_t kind, const RecentCall& call) {
    const auto& number = call.number;
    switch (kind) {
    case u'D':
        // A dialed call with no duration never connected, so it is described as cancelled; one
        // with a duration is described as answered and shows its length.
        if (call.duration.empty())
            return u"\nName" + spaces(15) + number + u"\nNumber" + spaces(12) + number +
                   u"\nComments       Cancelled Call\n";
        return u"\nName" + spaces(16) + number + u"\nNumber" + spaces(12) + number + u"\nDuration" +
               spaces(12) + call.duration + u"\nComments       Answered Call\n";
    case u'R':
        return u"\nNAME" + spaces(16) + number + u"\nNubmer" + spaces(13) + number + u"\nTime" + spaces(18) +
               call.time + u"Duration" + spaces(12) + call.duration + u"\n";
    default:
        return u"\nNAME" + spaces(16) + number + u"\nNubmer" + spaces(13) + number + u"\nTime" + spaces(18) +
               call.time + u"\n";
    }
}

// An empty durationCost marks a server call that went unanswered, so the duration line is left out
// for it.
std::u16string CCall::ServerDetailText(const ServerCallRecord& record) {
    std::u16string text = u"\nName" + spaces(14) + record.number + u"\nNumber" + spaces(10) + record.number +
                          u"\nDate" + spaces(17) + record.callStartDate;
    if (record.durationCost.empty())
        return text + u"\nComments        Unanswered Call\n";
    return text + u"\nDuration" + spaces(10) + record.durationCost + u"\nComments     Answered Call\n";
}

// Searches only the top level and matches the label exactly; with duplicate labels the first one
// wins. If no folder matches and create is false, it returns 0; if create is true, it appends a
// new folder last.
int CCall::folder(std::u16string_view name, bool create) {
    for (int item : view().treeChildren(CallsTree, 0))
        if (view().treeLabel(CallsTree, item) == name)
            return item;
    if (!create)
        return 0;
    return view().treeInsert(CallsTree, 0, name, FolderImage, TreeInsert::Last);
}

void CCall::AddRecentCall(const std::u16string& number, const std::u16string& duration, char16_t kind) {
    // The time is taken before any check runs, so it records when the call was logged.
    const auto time = CallLog::TimeText(clock_.now());
    const int limit = CallLog::LimitOf(owner_.callsPerListText());
    if (number.empty() || !knownKind(kind))
        return;
    // The number "adjust" is not a call. It never gets a tree entry, and it only trims the list
    // and the folder when the list is already at the limit.
    const bool adjust = number == u"adjust";
    const RecentCall call{number, number, time, kind == u'M' ? std::u16string() : duration};
    auto& list = log.list(static_cast<CallLog::Kind>(kind));

    // Received and missed calls get their folder when the tree has none, so
    // they are seen whatever the tree was built from.
    const int parent = treeReady_ && attached() ? folder(folderName(kind), true) : 0;
    // Entries are inserted first, so the newest call sits at the top of its folder.
    if (parent && !adjust) {
        // Received calls always get the answered image. Dialed calls get it only with a duration,
        // and missed calls never get it.
        const int image =
            kind == u'R' || (kind == u'D' && !duration.empty()) ? AnsweredImage : UnansweredImage;
        const int entry = view().treeInsert(CallsTree, parent, number, image, TreeInsert::First);
        view().treeSetTooltip(CallsTree, entry, DetailText(kind, call), TooltipTitle(kind));
    }

    // Because new entries go first, the children past `limit` are the oldest ones. Example: with
    // limit 10, a folder holding 11 children after an insert loses entries[10].
    if (list.size() >= limit) {
        if (adjust)
            list.trim(limit);
        else
            list.add(call, limit);
        if (parent) {
            const auto entries = view().treeChildren(CallsTree, parent);
            for (std::size_t i = static_cast<std::size_t>(limit); i < entries.size(); ++i)
                view().treeRemove(CallsTree, entries[i]);
        }
    } else if (!adjust) {
        // Below the limit a real call is simply added, and "adjust" has nothing to do.
        list.add(call, limit);
    }
}

// The four checks do not exclude one another, so a single line that meets two of them logs two
// calls. A caller that is not answered is logged as missed; a number that was dialed and not
// answered is logged as dialed with no duration.
void CCall::RecordFinishedCall(const LineRecord& line) {
    if (line.incoming && !line.answering)
        AddRecentCall(line.remoteNumber, u"", u'M');
    if (line.calling && !line.answering)
        AddRecentCall(line.dialedNumber, u"", u'D');
    if (line.connected && line.direction == u'I')
        AddRecentCall(line.remoteNumber, line.durationText, u'R');
    else if (line.connected && line.direction == u'C')
        AddRecentCall(line.dialedNumber, line.durationText, u'D');
}

// The log list runs oldest first and each call is inserted first, which leaves the newest at the
// top. Here "answered" depends on the duration alone, so a received call with an empty duration
// gets the unanswered image.
void CCall::fillFolder(char16_t kind) {
    const int parent = folder(folderName(kind), true);
    // Oldest first in the list, newest first in the folder.
    for (const auto& call : log.list(static_cast<CallLog::Kind>(kind)).calls()) {
        const bool answered = !call.duration.empty();
        const int entry = view().treeInsert(CallsTree, parent, call.number,
                                            answered ? AnsweredImage : UnansweredImage, TreeInsert::First);
        view().treeSetTooltip(CallsTree, entry, DetailText(kind, call), TooltipTitle(kind));
    }
    view().treeExpand(CallsTree, parent);
}

void CCall::BuildRecentCallsTree() {
    // The records are fetched before the attach check, so they are read even when the method then
    // returns without building.
    const auto& records = owner_.serverCallRecords();
    if (!attached() || !treeReady_)
        return;
    auto& v = view();
    v.treeClear(CallsTree);
    const int dialed = folder(DialedFolder, true);
    // Caps the count so that indexing never goes past MaxServerCallRecords.
    const int count = std::min(records.count, MaxServerCallRecords);
    // Walks from the last record to the first while inserting each one first, so record 0 ends at
    // the top. The first empty number found from the end stops the loop. Example: with count 5 and
    // record 3 empty, only record 4 is shown.
    for (int i = count - 1; i >= 0; --i) {
        const auto& record = records.records[static_cast<std::size_t>(i)];
        if (record.number.empty())
            break;
        const int entry =
            v.treeInsert(CallsTree, dialed, record.number,
                         record.durationCost.empty() ? UnansweredImage : AnsweredImage, TreeInsert::First);
        v.treeSetTooltip(CallsTree, entry, ServerDetailText(record), TooltipTitle(u'D'));
    }
    v.treeExpand(CallsTree, dialed);
    // Folders are appended last, so the tree reads dialed, received, missed.
    fillFolder(u'R');
    fillFolder(u'M');
}

// When the files folder cannot be made, treeReady_ stays false. The tree is then never built and
// new calls reach only the log.
void CCall::onInitDialog() {
    auto& v = view();
    v.showWindow(false);
    v.setVisible(Close, true);
    v.setVisible(CallsHiddenClose, false);
    v.setVisible(PanelDetach, false);
    v.setVisible(PanelReattach, false);
    v.setTooltip(Close, u"Close");
    v.setTooltip(CallsTree, u"Tree Tool Tip");
    if (!files_.ensureFolder())
        return;
    v.treeSetTooltipWidth(CallsTree, 2000); // call details stay on one line each
    // Must be set before the build, which returns at once while this flag is false.
    treeReady_ = true;
    BuildRecentCallsTree();
}

// Only an item with a parent is a call entry; a selected top-level folder counts as no selection
// and gives 0.
int CCall::selectedEntry() const {
    const int item = view().treeSelected(CallsTree);
    return item && view().treeParent(CallsTree, item) ? item : 0;
}

void CCall::close() {
    hide();
    owner_.panelClosed(ShowCallsArrow);
}

// The checks run in this order: a busy line first, then the selection, then registration. The
// entry's label is the number that gets dialed.
void CCall::CallBack() {
    if (owner_.currentLineBusy()) {
        owner_.guardedMessage(u"Multiple calls are not allowed in the application");
        return;
    }
    const int entry = selectedEntry();
    if (!entry)
        return;
    if (!owner_.isRegistered()) {
        view().messageBox(u"You are not Registered", u"Ringlark", MessageButtons::Ok);
        return;
    }
    const auto number = view().treeLabel(CallsTree, entry);
    owner_.dialNumber(number);
    close();
}

// Call back is greyed unless a call entry is selected. The menu opens just below the menu button,
// at the button's position in the dialog resource offset by the window's origin; if the button is
// not found, it opens at the window's top-left corner. A nonzero choice is routed back through
// onCommand.
void CCall::showMenu() {
    auto& v = view();
    v.setMenuItemGreyed(MenuRecentCalls, CmdCallBack, selectedEntry() == 0);
    const auto* dialog = findDialog(DlgRecentCalls);
    int x = 0, y = 0;
    for (const auto& control : dialog->controls)
        if (control.id == CallsMenuButton)
            x = control.x, y = control.y + control.height;
    const auto rect = v.windowRect();
    if (const int chosen = v.popupMenu(MenuRecentCalls, rect.x + x, rect.y + y))
        onCommand(chosen);
}

void CCall::onCommand(int id) {
    switch (id) {
    case Close:
    case CallsHiddenClose:
        close();
        break;
    case CallsMenuButton:
        showMenu();
        break;
    case CmdCallBack:
        // Checks the selection again here, because a command can arrive with only a folder
        // selected.
        if (selectedEntry())
            CallBack();
        break;
    default:
        break;
    }
}

bool CCall::onKey(const KeyPress& key) {
    // The panel is never closed by Escape or Enter.
    return key.key == Key::Escape || key.key == Key::Enter;
}

// Showing the panel clears the selection, so Call back starts out greyed.
void CCall::onShown() {
    view().treeSelect(CallsTree, 0);
    view().setFocus(CallsMenuButton);
}

// The panel is moved by dragging its body, and the press also clears the selection.
void CCall::onBodyPressed() {
    view().startDrag();
    view().setFocus(CallsMenuButton);
    view().treeSelect(CallsTree, 0);
}

void CCall::onTreeActivated(int id) {
    // Activating a call entry dials it back; activating a folder does nothing.
    if (id == CallsTree && selectedEntry())
        CallBack();
}
