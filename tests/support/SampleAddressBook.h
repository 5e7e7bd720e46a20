#pragma once

// The address book the review pictures show: a dozen contacts with a number
// of each kind, server records of answered and unanswered calls, and this
// run's received and missed calls.

#include "addressbook/ContactStore.h"
#include "app/CZUBSoftPhoneDlg.h"
#include "core/Text.h"

#include <string>

namespace sample {

inline ContactStore dozenContacts() {
    ContactStore store;
    const char16_t* names[] = {u"Ann Baker", u"andy Cole", u"Anna Diaz", u"Bob Evans",
                               u"Carla Fox", u"Dev Gupta", u"Eve Hart",  u"Femi Ito",
                               u"Gus Jones", u"Hana Kim",  u"Ivan Lund", u"Jo Moss"};
    int n = 0;
    for (const char16_t* name : names) {
        ContactRecord c;
        c[FieldName] = name;
        c[FieldAddressType] = u"HA";
        const ContactField kind[] = {FieldMobile, FieldPhone, FieldPager};
        c[kind[n % 3]] = u16(std::to_string(5550100 + n));
        store.AddContact(c);
        ++n;
    }
    return store;
}

// Fills the recent-calls panel of `main` with calls of each kind.
inline void callsOfEachKind(CZUBSoftPhoneDlg& main) {
    auto& records = main.serverCalls;
    records.records[0] = {u"2001", u"2026-12-10", u"09:12", u"00:02:10"};
    records.records[1] = {u"2002", u"2026-12-10", u"11:40", u""};
    records.records[2] = {u"2003", u"2026-12-11", u"08:05", u"00:00:45"};
    records.count = 3;
    for (auto number : {u"5550111", u"5550112"})
        main.AddRecentCall(number, u"00:03:21", u'R');
    for (auto number : {u"5550121", u"5550122", u"5550123"})
        main.AddRecentCall(number, u"", u'M');
    main.BuildRecentCallsTree();
}

} // namespace sample
