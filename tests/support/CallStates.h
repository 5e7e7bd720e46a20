#pragma once

// The main window's busy states, reached through its own logic with the fake
// engine's events: a connected call on line 1, an incoming call on line 2,
// then both lines in a conference.

#include "app/CZUBSoftPhoneDlg.h"
#include "resources/ResourceIds.h"

namespace callstates {

// Dials 2001 on line 1 and lets the engine answer it; 73 seconds pass.
inline void connectLine1(CZUBSoftPhoneDlg& main) {
    using namespace res;
    for (int id : {Key1 + 1, Key0, Key0, Key1})
        main.onCommand(id);
    main.onCommand(Call);
    for (int state : {1, 3, 4, 5})
        main.OnCallState(1, state);
    for (int tick = 0; tick < 73; ++tick)
        main.onTimer(LineTimerBase);
}

// 5551234 calls in on line 2, which the subscriber looks at.
inline void ringLine2(CZUBSoftPhoneDlg& main) {
    main.OnCallState(2, 2);
    main.OnCallIncoming(2, u"sip:5551234@127.0.0.1");
    main.onCommand(res::Line1 + 1);
}

// Line 2 is answered and joined to line 1.
inline void conference(CZUBSoftPhoneDlg& main) {
    main.onCommand(res::Call);
    main.OnCallState(2, 4);
    main.OnCallState(2, 5);
    main.onCommand(res::Conference);
}

} // namespace callstates
