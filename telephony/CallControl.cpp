/*
 * Drives the dialer's calls over a small table of lines. It turns engine call-state events, keypad
 * and keyboard input, line selection and button commands into engine requests (make, answer, hold,
 * retrieve, transfer, conference, release, record). It also turns them into the texts, tooltips,
 * faces and down states of the main window's controls. Every path shares lineTable, whose
 * currentLine is the line most actions apply to, along with numberText, conferenceText and a few
 * flags. Engine events arrive through OnCallState and OnCallIncoming, commands through onCommand
 * and onKey, and ring flashing and per-line durations through onTimer. OnCallState and onCommand
 * refresh the line texts after each step.
 */
#include "CallControl.h"

#include "core/Text.h"
#include "resources/ResourceIds.h"
#include "telephony/Engine.h"

#include <algorithm>
#include <cstdio>
#include <exception>

using namespace res;

namespace {

// The ring timer fires every 500 ms while a call waits to be answered, and each line's duration
// timer fires every second, which is what makes durationSeconds count seconds.
constexpr int RingPeriodMs = 500;
constexpr int DurationPeriodMs = 1000;
// Longest number the keypad and keyboard accept; warnTooLong's message quotes the same 25.
constexpr std::size_t MaxNumberLength = 25;

// Dialable characters, the ones that extend the number and play tones: digits, star and pound.
bool isDialChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#';
}

bool allDigits(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::u16string lineName(int line, bool blank) {
    return (blank ? u"Line " : u"Line") + std::u16string(1, char16_t(u'1' + line));
}

// "%.2d:%.2d:%.2d" of a number of seconds.
std::u16string clockText(int seconds) {
    // Takes whole hours off first, then whole minutes. For example, 3725 seconds gives 1 hour with
    // 125 left, then 2 minutes with 5 left, which prints as 01:02:05. Hours are not capped at 24.
    int hours = 0, minutes = 0;
    if (seconds >= 3600) {
        hours = seconds / 3600;
        seconds %= 3600;
    }
    if (seconds >= 60) {
        minutes = seconds / 60;
        seconds %= 60;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", hours, minutes, seconds);
    return u16(text);
}

// Star and pound get word names. Any other character is narrowed to one byte, so the digit 7 gives
// Dtmf-7.wav.
std::string toneFile(char16_t c) {
    if (c == u'*')
        return "Dtmf-star.wav";
    if (c == u'#')
        return "Dtmf-pound.wav";
    return std::string("Dtmf-") + char(c) + ".wav";
}

// The user part of "sip:user@domain"; everything after the ":" when there is no "@".
std::u16string userPart(const std::u16string& uri) {
    // For example, sip:200@host gives 200. Text without a colon gives an empty result, because
    // only what follows the first colon is kept.
    const auto colon = uri.find(u':');
    std::u16string rest = colon == std::u16string::npos ? std::u16string() : uri.substr(colon + 1);
    if (const auto at = rest.find(u'@'); at != std::u16string::npos)
        rest.erase(at);
    return rest;
}

// "host", "host:port", "[v6]" or "[v6]:port": the host alone.
std::u16string hostPart(const std::u16string& address) {
    // A bracketed form returns what lies between the brackets, so [v6]:port gives v6. Exactly one
    // colon marks host:port and the text is cut there; no colon, or several as in a bare IPv6
    // address, leaves the text whole.
    if (!address.empty() && address.front() == u'[')
        return address.substr(1, address.find(u']') - 1);
    if (std::count(address.begin(), address.end(), u':') == 1)
        return address.substr(0, address.find(u':'));
    return address;
}

// Each search resumes just past the inserted text, so output is never rescanned: replacing :: with
// : in a::::b gives a::b, not a:b.
void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    for (auto at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

void CallControl::setStatus(std::u16string_view text) {
    view().setText(StatusLabel, text);
}

// Returns the controller to idle. It resets the table, clears the typed number and the conference
// text, and marks only the first line as selected. It also stops every duration timer and the ring
// timer and releases Transfer. No engine call is released here.
void CallControl::ResetLineTable() {
    lineTable.reset();
    numberText.clear();
    conferenceText.clear();
    endRequested = wasConnected = false;
    for (int line = 0; line < LineCount; ++line) {
        view().setDown(Line1 + line, line == 0);
        view().stopTimer(LineTimerBase + line);
    }
    showLineStates();
    view().stopTimer(RingTimer);
    view().setDown(Transfer, false);
}

// Negative ids never match, so -1, the id of a free line, is never found. Otherwise the first line
// holding the id wins.
int CallControl::lineOf(int callId) const {
    if (callId < 0)
        return -1;
    for (int line = 0; line < LineCount; ++line)
        if (lineTable.lines[std::size_t(line)].callId == callId)
            return line;
    return -1;
}

// For example, number 200 with registrar host pbx gives sip:200@pbx, converted to UTF-8 for the
// engine.
std::string CallControl::destination(const std::u16string& number) const {
    return toUtf8(u"sip:" + number + u"@" + window_.registrarHost());
}

// Keeps numberText and the number label in step. ResetLineTable clears numberText without touching
// the label.
void CallControl::showNumber(std::u16string text) {
    numberText = std::move(text);
    view().setText(NumberLabel, numberText);
}

// Later checks override earlier ones: an incoming call replaces the hold tip and face. A
// conference member shows the conference face unless it is on hold, in which case the hold face
// set above stays. With no state set, the tip is the line name without a space and the face is
// empty.
void CallControl::UpdateLineButton(int line) {
    const auto& record = lineTable.lines[std::size_t(line)];
    std::u16string tip = lineName(line, false);
    std::string face;
    if (record.onHold) {
        tip = u"ON HOLD";
        face = "hold";
    }
    if (record.incoming) {
        tip = u"INCOMING CALL";
        face = "incoming";
    }
    if (record.inConference) {
        if (record.onHold) {
            tip = u"Conferece on hold";
        } else {
            tip = u"On Conference";
            face = "conference";
        }
    }
    view().setTooltip(Line1 + line, tip);
    view().setFace(Line1 + line, face);
}

void CallControl::showLineStates() {
    // The line buttons lie outside the skin; their texts label the window menu's line entries.
    for (int line = 0; line < LineCount; ++line) {
        const auto& record = lineTable.lines[std::size_t(line)];
        std::u16string text = lineName(line, true) + u": " + record.statusText;
        if (record.onHold)
            text += u" (on hold)";
        view().setText(Line1 + line, text);
    }
}

// Engine events.

void CallControl::OnCallState(int callId, int state) {
    // The line texts are refreshed even when handleCallState returns early or catches an
    // exception.
    handleCallState(callId, state);
    showLineStates();
}

void CallControl::handleCallState(int callId, int state) {
    // Every event is dropped while the registrar's host is unreachable: the message is shown and
    // no line changes, even for a disconnect.
    if (!services_.network.isConnected(toUtf8(hostPart(window_.registrarHost())))) {
        window_.guardedMessage(u"Internet is not available!");
        return;
    }
    // Events are matched mainly against the current line; events for other lines are found through
    // lineOf.
    auto& cur = current();
    const int here = lineTable.currentLine;
    try {
        switch (state) {
        // Calling: a new id while the current line is busy is taken as the engine's second
        // transfer leg, and an idle current line adopts the id. Only the current line's own call
        // is then marked as calling, so a transfer leg never is.
        case 1: // calling
            if (cur.inUse && cur.callId != callId) {
                cur.transferCallId = callId; // the engine's second leg of a transfer
                cur.transferText = u"Transfering...";
                view().setText(HeaderLabel, cur.transferText);
            }
            if (!cur.inUse)
                cur.callId = callId;
            if (cur.callId == callId) {
                cur.calling = cur.inUse = true;
                cur.statusText = u"Calling...";
                setStatus(cur.statusText);
                view().setEnabled(res::End, true);
                UpdateLineButton(here);
            }
            break;
        // Incoming: the call goes to the lowest-numbered free line and rings aloud only when that
        // line is current. With no free line the call is recorded nowhere, but the ring timer
        // still starts.
        case 2: { // incoming
            int line = -1;
            for (int i = 0; i < LineCount && line < 0; ++i)
                if (!lineTable.lines[std::size_t(i)].inUse)
                    line = i;
            if (line >= 0) {
                auto& record = lineTable.lines[std::size_t(line)];
                record.callId = callId;
                record.incoming = record.inUse = true;
                record.statusText = u"Incoming...";
                if (line == here) {
                    setStatus(record.statusText);
                    services_.sound.play("Ring.wav", true);
                }
                UpdateLineButton(line);
            }
            view().startTimer(RingTimer, RingPeriodMs);
            break;
        }
        // Early: ignored for the transfer leg. Otherwise it marks the current line, or the line
        // holding the call, as ringing; an unknown id changes nothing.
        case 3: // early
            if (cur.transferCallId != -1 && callId == cur.transferCallId)
                break;
            if (cur.callId == callId) {
                cur.ringing = true;
                cur.statusText = u"Ringing...";
                setStatus(cur.statusText);
            } else if (const int line = lineOf(callId); line >= 0) {
                lineTable.lines[std::size_t(line)].ringing = true;
                lineTable.lines[std::size_t(line)].statusText = u"Ringing...";
            }
            break;
        // Connecting: when the transfer leg connects, the original call is released so the third
        // party stays on the line.
        case 4: // connecting
            if (cur.transferCallId != -1 && callId == cur.transferCallId) {
                services_.engine.releaseCall(cur.callId); // the transferred party takes over
            } else if (cur.callId == callId) {
                cur.answering = true;
                cur.statusText = u"Answer...";
                setStatus(cur.statusText);
            } else if (const int line = lineOf(callId); line >= 0) {
                lineTable.lines[std::size_t(line)].answering = true;
                lineTable.lines[std::size_t(line)].statusText = u"Answer...";
            }
            break;
        // Confirmed: the transfer leg becomes the line's call, and the Transfer button is released
        // if it is still down.
        case 5: // confirmed
            if (cur.transferCallId != -1 && callId == cur.transferCallId) {
                cur.callId = cur.transferCallId;
                cur.transferCallId = -1;
                cur.statusText = u"Connected...";
                setStatus(cur.statusText);
                wasConnected = true;
                cur.transferText = u"Transfer Succed...";
                view().setText(HeaderLabel, cur.transferText);
                cur.transferring = false;
                if (view().isDown(Transfer))
                    TransferCommand();
                break;
            }
            if (cur.callId == callId) {
                if (cur.calling)
                    cur.direction = u'C';
                else if (cur.incoming)
                    cur.direction = u'I';
                cur.connected = true;
                cur.calling = cur.incoming = false;
                wasConnected = true;
                cur.statusText = u"Connected...";
                setStatus(cur.statusText);
                startDuration(here);
                services_.sound.stop();
                UpdateLineButton(here);
            } else if (const int line = lineOf(callId); line >= 0) {
                auto& record = lineTable.lines[std::size_t(line)];
                if (record.calling) {
                    // Placed from a line that is no longer current: it waits on hold.
                    record.direction = u'C';
                    services_.engine.holdCall(callId);
                    record.onHold = true;
                } else if (record.incoming) {
                    record.direction = u'I';
                }
                record.connected = true;
                record.calling = record.incoming = false;
                record.statusText = u"Connected...";
                startDuration(line);
                UpdateLineButton(line);
            }
            // Every confirmed event except the transfer leg's reaches this point, so the ring
            // flash stops even if another line is still incoming.
            view().stopTimer(RingTimer);
            break;
        case 6:
            disconnected(callId);
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
        window_.guardedMessage(u"Error occured above updaterecentcall");
    }
}

// Four cases, checked in order: the transfer leg failed; the original call ended while a transfer
// leg is pending, so the leg takes its place; the current line's call ended; or a call on another
// line ended. afterDisconnect runs only for the last two.
void CallControl::disconnected(int callId) {
    auto& cur = current();
    const int here = lineTable.currentLine;
    if (cur.transferCallId != -1 && callId == cur.transferCallId) {
        cur.transferText = u"Transfer Failed...";
        view().setText(HeaderLabel, cur.transferText);
        cur.transferCallId = -1;
        cur.transferring = false;
        if (view().isDown(Transfer))
            TransferCommand();
        return;
    }
    if (cur.transferCallId != -1 && callId == cur.callId) {
        view().setText(HeaderLabel, u"Transfering...");
        cur.callId = cur.transferCallId;
        cur.transferCallId = -1;
        return;
    }
    if (callId >= 0 && callId == cur.callId) {
        // With Do Not Disturb, an incoming call that ends unanswered is only reported as missed,
        // and the duration, balance and call-record refresh below are skipped.
        if (lineTable.doNotDisturb && cur.incoming) {
            setStatus(u"Missed Call...");
        } else {
            setStatus(u"Disconnected...");
            stopDuration(here);
            view().setText(DurationLabel, u"");
            view().setTooltip(res::Call, u"ReDial");
            cur.redialAvailable = true;
            view().setEnabled(res::End, false);
            // Pauses briefly, then asks for the balance only if a call has connected since the
            // last disconnect.
            services_.clock.wait(300);
            if (wasConnected) {
                window_.QueryBalance();
                wasConnected = false;
            }
            setStatus(u"Ready : " + window_.readyUser());
            window_.FetchCallRecords();
        }
        cur.statusText = u"Ready To Call...";
        showNumber(u"");
        cur.transferText.clear();
        view().setText(RateLabel, u"");
        // The call is logged before clearLine below resets the line's number and duration.
        window_.RecordFinishedCall(here); // kept in the call log, received and missed calls too
        window_.BuildRecentCallsTree();
        // Membership is read before clearLine resets it. The line can then still be removed from
        // conferenceText, and the selection moves to a remaining member, or to the first line when
        // none is left.
        const bool wasMember = cur.inConference;
        clearLine(cur);
        stopDuration(here);
        services_.sound.stop();
        UpdateLineButton(here);
        if (view().isDown(Transfer))
            TransferCommand();
        if (cur.transferring) {
            view().setText(HeaderLabel, u"Call Transfered");
            cur.transferring = false;
        }
        if (wasMember) {
            removeFromConference(here);
            int next = -1;
            for (int i = 0; i < LineCount && next < 0; ++i)
                if (lineTable.lines[std::size_t(i)].inConference)
                    next = i;
            SelectLine(next >= 0 ? next : 0);
        } else {
            view().setFace(Line1 + here, "");
        }
    } else if (const int line = lineOf(callId); line >= 0) {
        // A call ending on another line always frees it.
        auto& record = lineTable.lines[std::size_t(line)];
        // A call on another line: its timer stops and the line is logged and freed, without
        // touching the number display.
        stopDuration(line);
        window_.RecordFinishedCall(line);
        clearLine(record);
        record.statusText = u"Disconnected...";
        record.statusText = u"Ready To Call...";
        removeFromConference(line);
        UpdateLineButton(line);
        // While a conference is shown, the status is refreshed to the shortened member list.
        if (view().isDown(res::Conference))
            setStatus(conferenceText);
    }
    afterDisconnect();
}

// Returns a record to the free state. statusText, dialedNumber, the transfer fields and
// redialAvailable are left as they are, which is what lets Redial reuse the last number.
void CallControl::clearLine(LineRecord& line) {
    line.calling = line.incoming = line.ringing = line.answering = line.connected = line.onHold = line.inUse =
        line.inConference = false;
    line.direction = 0;
    line.callId = -1;
    line.durationSeconds = 0;
    line.remoteNumber.clear();
    line.durationText.clear();
}

// Removes every occurrence of the line's digit, then tidies the separators. Removing index 1 from
// Conference Line (1:2:3) leaves (1::3), which becomes (1:3). Removing index 2 leaves (1:2:),
// which becomes (1:2).
void CallControl::removeFromConference(int line) {
    lineTable.lines[std::size_t(line)].inConference = false;
    const char16_t digit = char16_t(u'1' + line);
    conferenceText.erase(std::remove(conferenceText.begin(), conferenceText.end(), digit),
                         conferenceText.end());
    replaceAll(conferenceText, u"::", u":");
    replaceAll(conferenceText, u":)", u")");
}

// Runs after any disconnect. It stops the ring flash once no line is incoming, stops recording
// once every line is free, and ends the conference once fewer than two members remain.
void CallControl::afterDisconnect() {
    const bool anyIncoming = std::any_of(lineTable.lines.begin(), lineTable.lines.end(),
                                         [](const LineRecord& line) { return line.incoming; });
    if (!anyIncoming)
        view().stopTimer(RingTimer);
    const bool anyInUse = std::any_of(lineTable.lines.begin(), lineTable.lines.end(),
                                      [](const LineRecord& line) { return line.inUse; });
    if (!anyInUse && recording) {
        services_.engine.callRecordingStop();
        recording = false;
        view().setDown(res::Record, false);
        view().setFace(res::Record, "");
    }
    if (lineTable.conferenceMode && conferenceMembers() < 2) {
        setStatus(current().statusText);
        view().setVisible(DurationLabel, true);
        endConference();
    }
}

int CallControl::conferenceMembers() const {
    return int(std::count_if(lineTable.lines.begin(), lineTable.lines.end(),
                             [](const LineRecord& line) { return line.inConference; }));
}

// Conference off: the other members wait on hold.
void CallControl::endConference() {
    view().setDown(res::Conference, false);
    lineTable.conferenceMode = false;
    for (int line = 0; line < LineCount; ++line) {
        auto& record = lineTable.lines[std::size_t(line)];
        // The current line stays live; only the other members not yet on hold are put on hold.
        if (line != lineTable.currentLine && record.inConference && !record.onHold) {
            services_.engine.holdCall(record.callId);
            record.onHold = true;
        }
    }
    // Membership is cleared on every line only after the holds, because the first loop needs the
    // flags.
    for (int line = 0; line < LineCount; ++line) {
        lineTable.lines[std::size_t(line)].inConference = false;
        UpdateLineButton(line);
    }
}

void CallControl::OnCallIncoming(int callId, const std::u16string& remoteUri) {
    // Only a call already placed on a line by the incoming event gets its remote number. Do Not
    // Disturb rejects the call. Otherwise auto answer calls Call, which answers only when the
    // current line is the incoming one.
    if (const int line = lineOf(callId); line >= 0) {
        auto& record = lineTable.lines[std::size_t(line)];
        record.remoteNumber = userPart(remoteUri);
        if (line == lineTable.currentLine)
            view().setText(NumberLabel, record.remoteNumber);
    }
    if (lineTable.doNotDisturb)
        services_.engine.releaseCall(callId);
    else if (lineTable.autoAnswer)
        Call();
    showLineStates();
}

// Commands.

bool CallControl::onCommand(int id) {
    const bool handled = handleCommand(id);
    showLineStates();
    return handled;
}

bool CallControl::handleCommand(int id) {
    // Ids 1000 to 1011 index the table in id order: Key1 + 4 gives 5, KeyStar gives *, Key0 gives
    // 0 and KeyPound gives #.
    if (id >= Key1 && id <= KeyPound) {
        static constexpr char16_t Keys[] = u"123456789*0#";
        keypad(Keys[id - Key1]);
        return true;
    }
    // Line buttons select a line by their offset from Line1.
    if (id >= Line1 && id < Line1 + LineCount) {
        SelectLine(id - Line1);
        return true;
    }
    switch (id) {
    case res::Call:
        Call();
        break;
    case res::End:
        End();
        break;
    case Hold:
        HoldCommand();
        break;
    case Transfer:
        TransferCommand();
        break;
    case res::Conference:
        ConferenceCommand();
        break;
    case res::Redial:
        Redial();
        break;
    case res::Record:
        RecordCommand();
        break;
    case Play:
        PlayCommand();
        break;
    case Back:
        backCommand();
        break;
    case Clear:
        clearCommand();
        break;
    case AutoAnswer:
        // Each toggle keeps its flag and the button's down state together and returns focus to the
        // number edit.
        lineTable.autoAnswer = !lineTable.autoAnswer;
        view().setDown(AutoAnswer, lineTable.autoAnswer);
        view().setFocus(NumberEdit);
        break;
    case DoNotDisturb:
        lineTable.doNotDisturb = !lineTable.doNotDisturb;
        view().setDown(DoNotDisturb, lineTable.doNotDisturb);
        view().setFocus(NumberEdit);
        break;
    default:
        // Unknown ids report false; onCommand still refreshes the line texts.
        return false;
    }
    return true;
}

void CallControl::Call() {
    auto& cur = current();
    // Clears endRequested so that a later Enter can end the call again, and re-enables End.
    endRequested = false;
    view().setEnabled(res::End, true);
    if (!window_.isRegistered()) {
        window_.guardedMessage(u"You are not Registered");
        return;
    }
    // The steps run in order. An unanswered incoming call on the current line is answered with
    // code 200, and nothing else happens.
    if (cur.incoming && !cur.connected) {
        services_.engine.answerCall(cur.callId, 200);
        return;
    }
    // With Transfer down and a number typed, the current call is handed over. The line's callId is
    // still set, so the dialing branch below places no second call.
    if (view().isDown(Transfer) && !numberText.empty()) {
        services_.engine.xferCall(cur.callId, destination(numberText));
        cur.transferring = true;
        cur.transferText = u"Transferring...";
        view().setText(HeaderLabel, cur.transferText);
        // transferring is already set, so this call releases the Transfer button and leaves
        // transfer mode.
        TransferCommand();
    }
    if (!numberText.empty()) {
        view().setTooltip(res::Call, u"Dial");
        // A number containing * or # is refused; only all-digit numbers are dialed, and only from
        // a line with no call.
        if (!allDigits(numberText)) {
            window_.guardedMessage(u"Please enter destination phone number");
            return;
        }
        if (cur.callId == -1) {
            cur.callId = services_.engine.makeCall(window_.engineAccount(), destination(numberText));
            cur.dialedNumber = numberText;
        }
    } else if (!window_.modalGuardRaised()) {
        // With nothing typed, the last dialed number is put back, so the next Call dials it.
        if (cur.dialedNumber.empty()) {
            view().setTooltip(res::Call, u"Dial");
            window_.guardedMessage(u"Please Enter Phone Number");
        } else {
            // The last number comes back; the next Call dials it.
            view().setTooltip(res::Call, u"ReDial");
            showNumber(cur.dialedNumber);
            view().setTooltip(res::Call, u"Dial");
        }
    }
    view().setFocus(NumberEdit);
}

void CallControl::End() {
    auto& cur = current();
    endRequested = true;
    view().setEnabled(res::End, false);
    // In a conference every member's call is released, the current one included; otherwise the
    // typed number is cleared. The current call and any pending transfer leg are then released.
    // The line records are freed only when the engine reports the disconnects.
    if (cur.inConference) {
        for (const auto& line : lineTable.lines)
            if (line.inConference)
                services_.engine.releaseCall(line.callId);
    } else {
        showNumber(u"");
    }
    if (cur.inUse) {
        if (cur.callId != -1) {
            services_.engine.releaseCall(cur.callId);
            view().setEnabled(res::End, false);
            if (cur.transferCallId != -1)
                services_.engine.releaseCall(cur.transferCallId);
        }
    } else {
        showNumber(u"");
        view().setTooltip(res::Call, cur.redialAvailable ? u"ReDial" : u"Dial");
    }
    view().setFocus(NumberEdit);
}

void CallControl::HoldCommand() {
    auto& cur = current();
    // Toggles hold on a connected current line. On any other line it only resets the Hold button
    // and leaves the line button as it is.
    if (cur.connected && !cur.onHold) {
        view().setFace(Hold, "hold");
        view().setDown(Hold, true);
        cur.onHold = true;
        setStatus(u"On Hold...");
        services_.engine.holdCall(cur.callId);
    } else if (cur.connected) {
        cur.onHold = false;
        setStatus(u"Connected...");
        services_.engine.retrieveCall(cur.callId);
        view().setDown(Hold, false);
    } else {
        view().setDown(Hold, false);
        view().setFace(Hold, "");
        return;
    }
    UpdateLineButton(lineTable.currentLine);
}

void CallControl::TransferCommand() {
    auto& cur = current();
    // Leaves transfer mode when already in it, when the line is not connected or when a transfer
    // is under way, and restores the header to the line's transfer text. Otherwise it clears the
    // number so that the target can be typed.
    if (lineTable.transferMode || !cur.connected || cur.transferring) {
        view().setDown(Transfer, false);
        lineTable.transferMode = false;
        view().setText(HeaderLabel, cur.transferText);
    } else {
        showNumber(u"");
        view().setDown(Transfer, true);
        view().setText(HeaderLabel, u"Enter Number + Press Call");
        lineTable.transferMode = true;
    }
}

void CallControl::ConferenceCommand() {
    auto& cur = current();
    conferenceText = u"Conference Line (";
    int connected = 0, lastConnected = -1;
    for (int line = 0; line < LineCount; ++line) {
        if (lineTable.lines[std::size_t(line)].connected) {
            conferenceText += char16_t(u'1' + line);
            conferenceText += u':';
            ++connected;
            lastConnected = line;
        }
    }
    if (conferenceText.back() == u':')
        conferenceText.pop_back();
    conferenceText += u')';

    // A conference starts only from a connected current line that is not yet a member, with at
    // least two connected lines. Each of those lines is retrieved and marked as a member, and the
    // engine joins them through the last connected line's call. Any other press ends the
    // conference, or, when the current line is not a member, only resets the button and status.
    if (!cur.inConference && connected >= 2 && cur.connected) {
        for (int line = 0; line < LineCount; ++line) {
            auto& record = lineTable.lines[std::size_t(line)];
            if (!record.connected)
                continue;
            services_.engine.retrieveCall(record.callId);
            record.onHold = false;
            record.inConference = true;
            UpdateLineButton(line);
        }
        setStatus(conferenceText);
        services_.engine.callConference(lineTable.lines[std::size_t(lastConnected)].callId);
        view().setVisible(DurationLabel, false);
        view().setDown(res::Conference, true);
        lineTable.conferenceMode = true;
    } else {
        conferenceText.clear();
        if (window_.isRegistered()) {
            setStatus(cur.statusText);
            view().setVisible(DurationLabel, true);
        }
        view().setDown(res::Conference, false);
        if (cur.inConference)
            endConference();
    }
    view().setFocus(NumberEdit);
}

// Puts one line's call on hold and redraws its button.
void CallControl::holdLine(int line) {
    auto& record = lineTable.lines[std::size_t(line)];
    services_.engine.holdCall(record.callId);
    record.onHold = true;
    UpdateLineButton(line);
}

void CallControl::SelectLine(int k) {
    // Moves the selection mark and currentLine together, then takes one of two paths. For a
    // conference member, the conference stays if another member exists: held members are retrieved
    // and connected non-members are held. A lone member leaves the conference. For any other line,
    // its state is shown, its held call is retrieved and every other connected line is held.
    for (int line = 0; line < LineCount; ++line)
        view().setDown(Line1 + line, line == k);
    lineTable.currentLine = k;
    endRequested = false; // an End on the line left behind must not keep Enter from ending this one
    view().setText(RateLabel, u"");
    auto& selected = current();

    if (selected.inConference) {
        view().setVisible(DurationLabel, false);
        bool otherMember = false;
        for (int line = 0; line < LineCount; ++line)
            otherMember = otherMember || (line != k && lineTable.lines[std::size_t(line)].inConference);
        if (otherMember) {
            view().setDown(res::Conference, true);
            setStatus(conferenceText);
        } else {
            lineTable.conferenceMode = false;
            view().setDown(res::Conference, false);
            selected.inConference = false;
            UpdateLineButton(k);
            setStatus(selected.statusText);
        }
        for (int line = 0; line < LineCount; ++line) {
            auto& record = lineTable.lines[std::size_t(line)];
            if (line != k && record.connected && !record.onHold && !record.inConference) {
                holdLine(line);
            } else if (record.connected && record.onHold && record.inConference) {
                services_.engine.retrieveCall(record.callId);
                record.onHold = false;
                UpdateLineButton(line);
            } else if (line != k && record.incoming) {
                UpdateLineButton(line);
            }
        }
    } else {
        view().setVisible(DurationLabel, true);
        view().setTooltip(Line1 + k, lineName(k, true));
        view().setFace(Line1 + k, "");
        // Hold, Transfer and Conference are released on each switch to a non-conference line.
        for (int id : {int(Hold), int(Transfer), int(res::Conference)})
            view().setDown(id, false);
        setStatus(window_.isRegistered() ? selected.statusText : u"Registering...");
        view().setText(HeaderLabel, selected.transferText);
        lineTable.transferMode = false;
        if (!selected.connected)
            view().setText(DurationLabel, u"");
        if (selected.incoming)
            services_.sound.play("Ring.wav", true);
        else
            services_.sound.stop();
        // The number shown follows direction, set when the call connected: dialedNumber for a call
        // placed here, remoteNumber for one received, nothing for an idle line.
        if (selected.calling || selected.direction == u'C')
            showNumber(selected.dialedNumber);
        else if (selected.incoming || selected.direction == u'I')
            showNumber(selected.remoteNumber);
        else
            showNumber(u"");
        if (selected.connected && selected.onHold) {
            services_.engine.retrieveCall(selected.callId);
            selected.onHold = false;
        }
        for (int line = 0; line < LineCount; ++line) {
            const auto& record = lineTable.lines[std::size_t(line)];
            if (line != k && record.connected && !record.onHold)
                holdLine(line);
            else if (line != k && record.incoming)
                UpdateLineButton(line);
        }
        // Auto answer also fires when a ringing line is selected, not only when the call arrives.
        if (lineTable.autoAnswer && selected.incoming)
            Call();
    }
    view().setFocus(NumberEdit);
}

void CallControl::Redial() {
    const auto& cur = current();
    // Works only on a free line with a remembered number. The number is shown first because Call
    // dials numberText.
    if (!cur.dialedNumber.empty() && !cur.inUse) {
        showNumber(cur.dialedNumber);
        Call();
    }
    view().setDown(res::Conference, false);
    view().setFocus(NumberEdit);
}

// Keypad and keyboard.

bool CallControl::numberEntryAllowed() {
    // A number can be typed only on a free line, or on a busy one while a transfer target is being
    // entered.
    return !current().inUse || view().isDown(Transfer);
}

void CallControl::playTone(char16_t c) {
    services_.sound.play(toneFile(c), false);
}

void CallControl::warnTooLong() {
    if (!window_.modalGuardRaised())
        window_.guardedMessage(u"You can enter upto 25 digits");
    view().setFocus(NumberEdit);
}

void CallControl::keypad(char16_t c) {
    // Does nothing until registered. On a connected call the key is also sent as a DTMF digit. If
    // the number cannot be edited, only the tone plays. Past 25 characters the key is refused with
    // a warning. When no line button is down, the first line is marked.
    if (!window_.isRegistered())
        return;
    if (c >= u'0' && c <= u'9')
        view().setTooltip(res::Call, u"Dial");
    if (current().connected)
        services_.engine.dialDtmf(current().callId, toUtf8(std::u16string(1, c)), 1);
    view().setEnabled(res::End, true);
    if (!numberEntryAllowed()) {
        playTone(c);
        return;
    }
    if (numberText.size() >= MaxNumberLength) {
        warnTooLong();
        return;
    }
    showNumber(numberText + c);
    playTone(c);
    bool anySelected = false;
    for (int line = 0; line < LineCount; ++line)
        anySelected = anySelected || view().isDown(Line1 + line);
    if (!anySelected)
        view().setDown(Line1, true);
    view().setFocus(NumberEdit);
}

void CallControl::typed(char16_t c) {
    // Keyboard counterpart of keypad. Spaces and other non-dial characters change nothing. It
    // checks neither registration nor the 25-character limit; onKey checks the length before
    // calling it.
    if (c == u' ')
        return;
    if (numberEntryAllowed() && isDialChar(c)) {
        showNumber(numberText + c);
        view().setTooltip(res::Call, u"Dial");
    }
    if (isDialChar(c)) {
        if (current().connected)
            services_.engine.dialDtmf(current().callId, toUtf8(std::u16string(1, c)), 1);
        playTone(c);
        view().setEnabled(res::End, true);
    }
}

void CallControl::backspaceKey() {
    const std::size_t before = numberText.size();
    if (numberEntryAllowed() && !numberText.empty())
        showNumber(numberText.substr(0, numberText.size() - 1));
    // ReDial is offered when a redial is available and the number had at most one character before
    // the key, so it is now empty. With 1 character before, the tooltip reads ReDial; with 3, it
    // reads Dial.
    view().setTooltip(res::Call, current().redialAvailable && before <= 1 ? u"ReDial" : u"Dial");
}

void CallControl::backCommand() {
    const std::size_t before = numberText.size();
    if (numberEntryAllowed() && !numberText.empty())
        showNumber(numberText.substr(0, numberText.size() - 1));
    // Same edit as backspaceKey, but when a redial is available and the number was already empty,
    // the tooltip is left as it was.
    if (!current().redialAvailable)
        view().setTooltip(res::Call, u"Dial");
    else if (before >= 2)
        view().setTooltip(res::Call, u"Dial");
    else if (before == 1)
        view().setTooltip(res::Call, u"ReDial");
}

void CallControl::clearCommand() {
    // The tooltip turns to ReDial even when nothing was cleared.
    view().setTooltip(res::Call, u"ReDial");
    if (numberEntryAllowed())
        showNumber(u"");
    view().setFocus(NumberEdit);
}

bool CallControl::onKey(const KeyPress& key) {
    // Focus returns to the number edit before every key, handled or not.
    view().setFocus(NumberEdit);
    switch (key.key) {
    case Key::Enter: {
        const auto& cur = current();
        // A transfer being typed is completed by Enter as by Call, not the call it would hand over ended.
        if (lineTable.transferMode && !numberText.empty())
            Call();
        else if (!(cur.calling || cur.connected || cur.ringing || cur.transferring))
            Call();
        else if (!endRequested)
            End();
        return true;
    }
    case Key::F1:
    case Key::F2:
    case Key::F3:
    case Key::F4:
    case Key::F5:
    case Key::F6: {
        // Only the selection mark moves; the current line stays.
        const int mark = int(key.key) - int(Key::F1);
        // F1 to F6 give marks 0 to 5, and only the button for the pressed key stays down; mark 0
        // is Line1.
        for (int line = 0; line < 6; ++line)
            view().setDown(line < LineCount ? Line1 + line : Line5 + line - LineCount, line == mark);
        return true;
    }
    case Key::Backspace:
        backspaceKey();
        return true;
    case Key::Character:
        // The limit is checked here because typed does not check it; a period is exempt.
        if (numberText.size() >= MaxNumberLength && key.character != u'.') {
            warnTooLong();
            return true;
        }
        typed(key.character);
        return true;
    case Key::Escape:
        // Escape is consumed and does nothing.
        return true;
    default:
        return false;
    }
}

// Timers.

bool CallControl::onTimer(int timerId) {
    if (timerId == RingTimer) {
        // Each ring tick flashes the window. The timer runs until afterDisconnect, a confirmed
        // call or ResetLineTable stops it.
        view().flash();
        return true;
    }
    if (timerId >= LineTimerBase && timerId < LineTimerBase + LineCount) {
        durationStep(timerId - LineTimerBase);
        return true;
    }
    return false;
}

void CallControl::startDuration(int line) {
    view().startTimer(LineTimerBase + line, DurationPeriodMs);
}

void CallControl::stopDuration(int line) {
    view().stopTimer(LineTimerBase + line);
}

void CallControl::durationStep(int line) {
    auto& record = lineTable.lines[std::size_t(line)];
    // The text is built before the increment, so the first tick, one second after connecting,
    // shows 00:00:00, and the nth tick shows n - 1 seconds. Only the current connected line
    // updates the label; every line keeps its own durationText.
    const std::u16string text = clockText(record.durationSeconds);
    if (line == lineTable.currentLine && record.connected)
        view().setText(DurationLabel, text);
    record.durationText = text;
    ++record.durationSeconds;
}

// Recording.

std::u16string CallControl::RecordingFileName(const std::u16string& folder, const LocalTime& at) {
    // Builds the name from the folder, the date as day, month and year, and a 12-hour time with an
    // AM_ or PM suffix: at 15:04:09 the time part is 030409_PM. Doubled slashes, such as from a
    // folder that ends in /, are collapsed.
    char date[40], time[40];
    std::snprintf(date, sizeof date, "%.2d%.2d%.2d_", at.day, at.month, at.year);
    std::snprintf(time, sizeof time, "%.2d%.2d%.2d_%s", at.hour % 12, at.minute, at.second,
                  at.hour <= 12 ? "AM_" : "PM");
    std::u16string name = folder + u"/SoftphoneRecording_" + u16(date) + u16(time) + u".wav";
    replaceAll(name, u"//", u"/");
    return name;
}

void CallControl::RecordCommand() {
    // Starting records the current line's call to a new time-stamped file in the recording folder.
    // Stopping does not depend on which line is current.
    if (recording) {
        services_.engine.callRecordingStop();
        recording = false;
        view().setDown(res::Record, false);
        view().setFace(res::Record, "");
        return;
    }
    const auto name = RecordingFileName(window_.recordingPath(), services_.clock.now());
    services_.engine.callRecordingStart(current().callId, toUtf8(name));
    recording = true;
    view().setDown(res::Record, true);
    view().setFace(res::Record, "recording");
}

void CallControl::PlayCommand() {
    // The button's own text holds the state. Play asks for a wav file and plays it once, then
    // changes the text to Stop. Any other text stops playback and restores Play. Cancelling the
    // file choice changes nothing.
    if (view().text(Play) == u"Play") {
        const auto chosen = view().chooseOpenFile(u"*.wav");
        if (!chosen.empty()) {
            view().setText(RecordFileLabel, chosen);
            view().setText(Play, u"Stop");
            services_.sound.play(toUtf8(chosen), false);
        }
    } else {
        view().setText(Play, u"Play");
        services_.sound.stop();
    }
}
