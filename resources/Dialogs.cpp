/*
 * Holds the compile-time tables that describe each window, its controls and the pop-up menus, and
 * hands them out by id. Each dialog entry points at a static array of control templates through a
 * span, and each menu entry points at a static array of items. The pointers and spans returned by
 * findDialog, findMenu and allDialogs therefore refer to storage that lasts for the whole run.
 * Lookups are linear scans in table order that return the first match, or nullptr for an unknown
 * id. loadString is a switch over string ids that yields an empty view for any id it does not
 * list.
 */
#include "Dialogs.h"

#include "ResourceIds.h"

#include <array>

namespace res {
namespace {

using K = ControlKind;

// The skin is 247 x 486 pixels; controls at x >= 260 lie outside it. They exist,
// keep their state and are driven by code, but cannot be clicked.
constexpr int Out = 260;

// Controls of the main window. Those inside the skin sit on a grid. The twelve keys form three
// columns at x 24, 94 and 164, each 60 wide with 10-pixel gaps, and rows that start at y 118,
// repeat every 44 pixels and are 38 high. So Key1 + 4, the 5 key, covers x 94 to 154 and y 162 to
// 200. The digits 1 to 9 take consecutive ids from Key1, which lets the keypad code index its key
// table by id - Key1. Every entry after the comment below starts at x Out or Out + 130, stacked 24
// pixels apart, beyond the 247-pixel width.
constexpr std::array mainControls{
    ControlTemplate{HeaderLabel, K::Label, 14, 10, 176, 18, u"", ""},
    ControlTemplate{Minimize, K::Button, 194, 8, 20, 20, u"_", "minimize"},
    ControlTemplate{Close, K::Button, 218, 8, 20, 20, u"x", "close"},
    ControlTemplate{NumberLabel, K::Label, 16, 38, 215, 32, u"", "number"},
    ControlTemplate{StatusLabel, K::Label, 16, 72, 215, 18, u"", "status"},
    ControlTemplate{DurationLabel, K::Label, 16, 92, 100, 16, u"", "small"},
    ControlTemplate{BalanceLabel, K::Label, 116, 92, 115, 16, u"Balance :", "small"},
    ControlTemplate{Key1, K::Button, 24, 118, 60, 38, u"1", "key"},
    ControlTemplate{Key1 + 1, K::Button, 94, 118, 60, 38, u"2", "key"},
    ControlTemplate{Key1 + 2, K::Button, 164, 118, 60, 38, u"3", "key"},
    ControlTemplate{Key1 + 3, K::Button, 24, 162, 60, 38, u"4", "key"},
    ControlTemplate{Key1 + 4, K::Button, 94, 162, 60, 38, u"5", "key"},
    ControlTemplate{Key1 + 5, K::Button, 164, 162, 60, 38, u"6", "key"},
    ControlTemplate{Key1 + 6, K::Button, 24, 206, 60, 38, u"7", "key"},
    ControlTemplate{Key1 + 7, K::Button, 94, 206, 60, 38, u"8", "key"},
    ControlTemplate{Key1 + 8, K::Button, 164, 206, 60, 38, u"9", "key"},
    ControlTemplate{KeyStar, K::Button, 24, 250, 60, 38, u"*", "key"},
    ControlTemplate{Key0, K::Button, 94, 250, 60, 38, u"0", "key"},
    ControlTemplate{KeyPound, K::Button, 164, 250, 60, 38, u"#", "key"},
    ControlTemplate{Back, K::Button, 164, 296, 60, 30, u"\u232b", "tool"},
    ControlTemplate{Call, K::Button, 24, 336, 96, 40, u"Call", "call"},
    ControlTemplate{End, K::Button, 128, 336, 96, 40, u"End", "end"},
    ControlTemplate{Contacts, K::Button, 14, 388, 52, 30, u"Contacts", "tool"},
    ControlTemplate{RecentCalls, K::Button, 70, 388, 52, 30, u"Calls", "tool"},
    ControlTemplate{MyAccount, K::Button, 126, 388, 52, 30, u"Account", "tool"},
    ControlTemplate{Settings, K::Button, 182, 388, 52, 30, u"Settings", "tool"},
    ControlTemplate{MicSlider, K::Slider, 16, 430, 100, 18, u"", "mic"},
    ControlTemplate{SpeakerSlider, K::Slider, 131, 430, 100, 18, u"", "speaker"},
    ControlTemplate{FooterLabel, K::Label, 14, 458, 219, 16, u"Footer", "small"},

    // Outside the visible area.
    ControlTemplate{NumberEdit, K::Edit, Out, 0, 120, 20, u"", ""},
    ControlTemplate{Line1, K::CheckButton, Out, 24, 60, 20, u"Line 1", "line"},
    ControlTemplate{Line1 + 1, K::CheckButton, Out, 48, 60, 20, u"Line 2", "line"},
    ControlTemplate{Line1 + 2, K::CheckButton, Out, 72, 60, 20, u"Line 3", "line"},
    ControlTemplate{Line1 + 3, K::CheckButton, Out, 96, 60, 20, u"Line 4", "line"},
    ControlTemplate{Line5, K::CheckButton, Out, 120, 60, 20, u"Line 5", "line"},
    ControlTemplate{Line6, K::CheckButton, Out, 144, 60, 20, u"Line 6", "line"},
    ControlTemplate{Hold, K::CheckButton, Out, 168, 60, 20, u"Hold", "hold"},
    ControlTemplate{Record, K::CheckButton, Out, 192, 60, 20, u"Record", "record"},
    ControlTemplate{AutoAnswer, K::CheckButton, Out, 216, 60, 20, u"Auto", "auto-answer"},
    ControlTemplate{DoNotDisturb, K::CheckButton, Out, 240, 60, 20, u"DND", "dnd"},
    ControlTemplate{AutoConference, K::CheckButton, Out, 264, 60, 20, u"AutoConf", "tool"},
    ControlTemplate{TransferHidden, K::Button, Out, 288, 60, 20, u"Transfer", "tool"},
    ControlTemplate{Transfer, K::CheckButton, Out, 312, 60, 20, u"Transfer", "transfer"},
    ControlTemplate{Conference, K::CheckButton, Out, 336, 60, 20, u"Conference", "conference"},
    ControlTemplate{Redial, K::Button, Out, 360, 60, 20, u"Redial", "tool"},
    ControlTemplate{Clear, K::Button, Out, 384, 60, 20, u"Clear", "tool"},
    ControlTemplate{Play, K::Button, Out, 408, 60, 20, u"Play", "tool"},
    ControlTemplate{RecordFileLabel, K::Label, Out, 432, 120, 20, u"", ""},
    ControlTemplate{IncomingLabel, K::Label, Out, 456, 120, 20, u"", ""},
    ControlTemplate{Help, K::Button, Out + 130, 0, 60, 20, u"Help", "tool"},
    ControlTemplate{Login, K::Button, Out + 130, 24, 60, 20, u"Login", "tool"},
    ControlTemplate{CheckRate, K::Button, Out + 130, 48, 60, 20, u"CheckRate", "tool"},
    ControlTemplate{ShowCallsArrow, K::Button, Out + 130, 72, 60, 20, u"<<", "tool"},
    ControlTemplate{ShowContactsArrow, K::Button, Out + 130, 96, 60, 20, u">>", "tool"},
    ControlTemplate{Feedback, K::Button, Out + 130, 120, 60, 20, u"FeedBack", "tool"},
    ControlTemplate{Games, K::Button, Out + 130, 144, 60, 20, u"Games", "tool"},
    ControlTemplate{VoiceTest, K::Button, Out + 130, 168, 60, 20, u"Voice Test", "tool"},
    ControlTemplate{Submit, K::Button, Out + 130, 192, 60, 20, u"Submit", "tool"},
    ControlTemplate{RateLabel, K::Label, Out + 130, 216, 120, 20, u"", ""},
    ControlTemplate{LastCallLabel, K::Label, Out + 130, 240, 120, 20, u"", ""},
    ControlTemplate{RemainingCaption, K::Label, Out + 130, 264, 120, 20, u"Remaining Time", ""},
    ControlTemplate{RemainingLabel, K::Label, Out + 130, 288, 120, 20, u"", ""},
    ControlTemplate{BalanceValueLabel, K::Label, Out + 130, 312, 120, 20, u"", ""},
    ControlTemplate{UserNameEdit, K::Edit, Out + 130, 336, 120, 20, u"", ""},
    ControlTemplate{PasswordEdit, K::PasswordEdit, Out + 130, 360, 120, 20, u"", ""},
    ControlTemplate{SavePasswordCheck, K::CheckBox, Out + 130, 384, 120, 20, u"Save Password", ""},
    ControlTemplate{WebControl, K::Web, Out + 130, 408, 120, 40, u"", ""},
};

// About box: an icon on the left with two text lines beside it. OK carries the standard IdOk
// rather than an id of its own. Its dialog entry gives no shape image, so the window is a 330 by
// 110 rectangle, and the button ends at x 314, y 98, inside that area.
constexpr std::array aboutControls{
    ControlTemplate{AboutIcon, K::Picture, 16, 16, 48, 48, u"", "icon"},
    ControlTemplate{AboutTitle, K::Label, 80, 18, 240, 18, u"Ringlark 1.0.7", ""},
    ControlTemplate{AboutText, K::Label, 80, 40, 240, 18, u"Copyright (C) 2026 Ringlark", ""},
    ControlTemplate{IdOk, K::Button, 244, 72, 70, 26, u"OK", "dialog"},
};

// Login window. The background picture spans the whole 300 x 260 client area given in its dialog
// entry. The user name, password and save-password controls reuse the ids of the main window's
// out-of-view counterparts, so code that reads those ids gets the same fields in either window.
// The busy picture lies at y 236 to 248, below the status line at 214 to 234.
constexpr std::array loginControls{
    ControlTemplate{LoginBackground, K::Picture, 0, 0, 300, 260, u"", "login-background"},
    ControlTemplate{LoginUserCaption, K::Label, 20, 70, 100, 20, u"Username :", "caption"},
    ControlTemplate{UserNameEdit, K::Edit, 124, 70, 156, 22, u"", ""},
    ControlTemplate{LoginPasswordCaption, K::Label, 20, 104, 100, 20, u"Password :", "caption"},
    ControlTemplate{PasswordEdit, K::PasswordEdit, 124, 104, 156, 22, u"", ""},
    ControlTemplate{SavePasswordCheck, K::CheckBox, 124, 136, 156, 20, u"Save Password", ""},
    ControlTemplate{LoginButton, K::Button, 60, 172, 80, 30, u"Login", "call"},
    ControlTemplate{LoginClose, K::Button, 160, 172, 80, 30, u"Close", "end"},
    ControlTemplate{LoginStatus, K::Label, 10, 214, 280, 20, u"", "status-centred"},
    ControlTemplate{LoginBusyPicture, K::Picture, 130, 236, 40, 12, u"", "busy"},
};

// The settings window holds its one page, the general options (dialog 138), in
// the page area right of the tree; the page's controls keep their own ids.
constexpr int IdStatic = -1;
// Origin of the page area; the page's controls are placed as offsets from it. The first option
// check box lands at 197 + 24, 33 + 32, that is (221, 65). The OK, Apply and Cancel row starts at
// y 33 + 348 = 381 and ends at 409, inside the 422-pixel height.
constexpr int PageX = 197, PageY = 33;
// Settings window controls. The entry with id -20 is the title caption. The tree fills the left
// column from x 6 to 188 and the page area spans x 197 to 584, within the 585-pixel width. Three
// captions share IdStatic, so they cannot be told apart by id. OK and Cancel carry 1120 and 1034,
// the same numbers the contact window uses for its own OK and Cancel.
constexpr std::array settingsControls{
    ControlTemplate{-20, K::Label, 40, 7, 300, 18, u"Settings", "title"},
    ControlTemplate{SettingsTree, K::Tree, 6, 35, 182, 379, u"", ""},
    ControlTemplate{SettingsPageArea, K::Label, PageX, PageY, 387, 387, u"", ""},
    ControlTemplate{IdStatic, K::Label, PageX + 12, PageY + 10, 300, 18, u"Basic Options", "group"},
    ControlTemplate{OptAlwaysOnTop, K::CheckBox, PageX + 24, PageY + 32, 340, 20,
                    u"Always on top of other applications", ""},
    ControlTemplate{OptLaunchAtStartup, K::CheckBox, PageX + 24, PageY + 56, 340, 20,
                    u"Launch when Window starts", ""},
    ControlTemplate{OptConfirmOnClose, K::CheckBox, PageX + 24, PageY + 80, 340, 20,
                    u"Confirm before closing application", ""},
    ControlTemplate{OptPromptUpgrade, K::CheckBox, PageX + 24, PageY + 104, 340, 20,
                    u"Prompt me when an upgrade is available", ""},
    ControlTemplate{OptLettersToDigits, K::CheckBox, PageX + 24, PageY + 128, 340, 20,
                    u"Turn letters into digits when typing into phone*", ""},
    ControlTemplate{IdStatic, K::Label, PageX + 12, PageY + 160, 300, 18, u"Recent Calls", "group"},
    ControlTemplate{IdStatic, K::Label, PageX + 24, PageY + 186, 230, 22, u"Number of calls in each list:",
                    ""},
    ControlTemplate{OptCallsPerList, K::Edit, PageX + 258, PageY + 186, 70, 22, u"", ""},
    ControlTemplate{OptRecordingFolder, K::Edit, PageX + 24, PageY + 226, 340, 22, u"", ""},
    ControlTemplate{OptSendMessage, K::CheckBox, PageX + 24, PageY + 256, 200, 20, u"Send a instant message",
                    ""},
    ControlTemplate{OptPlaceCall, K::CheckBox, PageX + 24, PageY + 280, 200, 20, u"Place a call", ""},
    ControlTemplate{OptOk, K::Button, PageX + 130, PageY + 348, 76, 28, u"OK", "dialog"},
    ControlTemplate{OptApply, K::Button, PageX + 214, PageY + 348, 76, 28, u"Apply", "dialog"},
    ControlTemplate{OptCancel, K::Button, PageX + 298, PageY + 348, 76, 28, u"Cancel", "dialog"},
};

// SIP account window. Three caption-and-edit rows start at y 62 and lie 34 pixels apart, followed
// by the Save check box. A row of three buttons at y 196 is spaced 86 pixels apart, and a row of
// two follows at y 240. The pin edit is a PasswordEdit; the other two fields are plain edits.
constexpr std::array sipLoginControls{
    ControlTemplate{SipBackground, K::Picture, 0, 0, 300, 290, u"", "sip-background"},
    ControlTemplate{SipDomainCaption, K::Label, 20, 62, 110, 20, u"SIP IP /Domain", "caption"},
    ControlTemplate{SipDomainEdit, K::Edit, 134, 62, 146, 22, u"", ""},
    ControlTemplate{SipPhoneIdCaption, K::Label, 20, 96, 110, 20, u"Phone Id", "caption"},
    ControlTemplate{SipPhoneIdEdit, K::Edit, 134, 96, 146, 22, u"", ""},
    ControlTemplate{SipPhonePinCaption, K::Label, 20, 130, 110, 20, u"Phone Pin", "caption"},
    ControlTemplate{SipPhonePinEdit, K::PasswordEdit, 134, 130, 146, 22, u"", ""},
    ControlTemplate{SipSaveCheck, K::CheckBox, 134, 162, 146, 20, u"Save", ""},
    ControlTemplate{SipRegister, K::Button, 24, 196, 80, 30, u"Register", "call"},
    ControlTemplate{SipCancel, K::Button, 110, 196, 80, 30, u"Cancel", "end"},
    ControlTemplate{SipSettings, K::Button, 196, 196, 80, 30, u"Settings", "tool"},
    ControlTemplate{SipSignUp, K::Button, 50, 240, 96, 28, u"Sign Up", "tool"},
    ControlTemplate{SipHome, K::Button, 154, 240, 96, 28, u"Home", "tool"},
};

constexpr std::array<ControlTemplate, 0> noControls{};

// The side panels. Captions without a control of their own have negative ids.
constexpr std::array recentCallsControls{
    ControlTemplate{-1, K::Label, 14, 10, 176, 18, u"Recent Calls", "status"},
    ControlTemplate{Close, K::Button, 218, 8, 20, 20, u"x", "close"},
    ControlTemplate{CallsTree, K::Tree, 10, 36, 227, 390, u"", ""},
    ControlTemplate{CallsMenuButton, K::SplitButton, 10, 436, 100, 30, u"Calls", "tool", 2},
    ControlTemplate{CallsHiddenClose, K::Button, Out, 10, 40, 20, u"", "tool"},
    ControlTemplate{PanelDetach, K::Button, Out, 40, 40, 20, u"Detach", "tool"},
    ControlTemplate{PanelReattach, K::Button, Out, 70, 40, 20, u"Reattach", "tool"},
};

// Contacts panel. It has the same frame as the recent-calls panel: a title at -1, a close button
// reusing Close, and the Detach and Reattach buttons beyond Out. It adds a search caption and edit
// above a shorter tree, 356 rather than 390 pixels high and starting at y 70, so both trees end at
// y 426. Its split button passes mode 3, which the header maps to the contacts menu; the
// recent-calls panel passes 2.
constexpr std::array contactsControls{
    ControlTemplate{-1, K::Label, 14, 10, 176, 18, u"Contacts", "status"},
    ControlTemplate{Close, K::Button, 218, 8, 20, 20, u"x", "close"},
    ControlTemplate{ContactSearchCaption, K::Label, 10, 40, 50, 22, u"Name", ""},
    ControlTemplate{ContactSearchEdit, K::Edit, 60, 40, 177, 22, u"", ""},
    ControlTemplate{ContactsTree, K::Tree, 10, 70, 227, 356, u"", ""},
    ControlTemplate{ContactsMenuButton, K::SplitButton, 10, 436, 100, 30, u"Options", "tool", 3},
    ControlTemplate{ContactsHiddenClose, K::Button, Out, 10, 40, 20, u"", "tool"},
    ControlTemplate{PanelDetach, K::Button, Out, 40, 40, 20, u"Detach", "tool"},
    ControlTemplate{PanelReattach, K::Button, Out, 70, 40, 20, u"Reattach", "tool"},
};

// Contact details window. The captions use the negative ids -2 to -8 and -10 to -14, and the two
// group frames use -1 and -9; -20 is the title caption, as in the settings window. The edits sit
// in columns starting at x 106 or 90 and at 292, with rows 26 to 28 pixels apart. Home and Office
// are the only radios here, so they make up the window's single radio group.
constexpr std::array contactPropertiesControls{
    ControlTemplate{-20, K::Label, 40, 7, 300, 18, u"Contact", "title"},
    ControlTemplate{-1, K::Group, 8, 36, 388, 186, u"Enter Details", ""},
    ControlTemplate{-2, K::Label, 18, 58, 86, 22, u"Name", ""},
    ControlTemplate{ContactNameEdit, K::Edit, 106, 58, 282, 22, u"", ""},
    ControlTemplate{-3, K::Label, 18, 84, 86, 22, u"Nick Name", ""},
    ControlTemplate{ContactNickNameEdit, K::Edit, 106, 84, 282, 22, u"", ""},
    ControlTemplate{-4, K::Label, 18, 110, 86, 22, u"Address", ""},
    ControlTemplate{ContactAddressEdit, K::Edit, 106, 110, 282, 22, u"", ""},
    ControlTemplate{ContactHomeRadio, K::Radio, 106, 134, 80, 20, u"Home", ""},
    ControlTemplate{ContactOfficeRadio, K::Radio, 196, 134, 80, 20, u"Office", ""},
    ControlTemplate{-5, K::Label, 18, 160, 86, 22, u"City", ""},
    ControlTemplate{ContactCityEdit, K::Edit, 106, 160, 100, 22, u"", ""},
    ControlTemplate{-6, K::Label, 214, 160, 76, 22, u"State", ""},
    ControlTemplate{ContactStateEdit, K::Edit, 292, 160, 96, 22, u"", ""},
    ControlTemplate{-7, K::Label, 18, 188, 86, 22, u"Country", ""},
    ControlTemplate{ContactCountryEdit, K::Edit, 106, 188, 100, 22, u"", ""},
    ControlTemplate{-8, K::Label, 214, 188, 76, 22, u"Pin Code", ""},
    ControlTemplate{ContactPinCodeEdit, K::Edit, 292, 188, 96, 22, u"", ""},
    ControlTemplate{-9, K::Group, 8, 228, 388, 116, u"Contact Methods", ""},
    ControlTemplate{-10, K::Label, 18, 250, 70, 22, u"Phone", ""},
    ControlTemplate{ContactPhoneEdit, K::Edit, 90, 250, 116, 22, u"", ""},
    ControlTemplate{-11, K::Label, 214, 250, 76, 22, u"Pager", ""},
    ControlTemplate{ContactPagerEdit, K::Edit, 292, 250, 96, 22, u"", ""},
    ControlTemplate{-12, K::Label, 18, 278, 70, 22, u"Mobile", ""},
    ControlTemplate{ContactMobileEdit, K::Edit, 90, 278, 116, 22, u"", ""},
    ControlTemplate{-13, K::Label, 214, 278, 76, 22, u"Fax", ""},
    ControlTemplate{ContactFaxEdit, K::Edit, 292, 278, 96, 22, u"", ""},
    ControlTemplate{-14, K::Label, 18, 306, 70, 22, u"Email", ""},
    ControlTemplate{ContactEmailEdit, K::Edit, 90, 306, 298, 22, u"", ""},
    ControlTemplate{ContactOk, K::Button, 224, 354, 80, 28, u"OK", "call"},
    ControlTemplate{ContactCancel, K::Button, 314, 354, 80, 28, u"Cancel", "tool"},
};

// Every window the program builds. Width and height give the client area; for the skinned windows
// they match the artwork, 247 x 486 for the main window and both side panels. This order is the
// one allDialogs returns and findDialog searches. Each id appears once, so findDialog's first
// match is the only match. DlgGeneralOptions has no entry because its controls are part of the
// settings table.
constexpr std::array dialogs{
    DialogTemplate{DlgAbout, u"About Ringlark", 330, 110, "", aboutControls},
    DialogTemplate{DlgMain, u"Ringlark", 247, 486, "main-skin", mainControls},
    DialogTemplate{DlgLogin, u"Ringlark Login", 300, 260, "login-background", loginControls},
    DialogTemplate{DlgRecentCalls, u"Recent Calls", 247, 486, "calls-background", recentCallsControls},
    DialogTemplate{DlgContacts, u"Contacts", 247, 486, "contacts-background", contactsControls},
    DialogTemplate{DlgContactProperties, u"Contact", 404, 392, "details-background",
                   contactPropertiesControls},
    DialogTemplate{DlgSettings, u"Settings", 585, 422, "settings-background", settingsControls},
    DialogTemplate{DlgSipLogin, u"SIP Account", 300, 290, "sip-background", sipLoginControls},
};

// Main pop-up menu. A command of 0 marks a separator, so the four commands are split by three
// separators.
constexpr std::array mainMenuItems{
    MenuItem{CmdAccountLogin, u"Account Login"},
    MenuItem{0, u""},
    MenuItem{CmdFeedback, u"Feedback"},
    MenuItem{0, u""},
    MenuItem{CmdAbout, u"About..."},
    MenuItem{0, u""},
    MenuItem{CmdExit, u"Exit"},
};

// Recent-calls split-button menu, with a single entry.
constexpr std::array recentCallsMenuItems{MenuItem{CmdCallBack, u"Call"}};

// Contacts split-button menu: add and call, then a separator, then edit and delete.
constexpr std::array contactsMenuItems{
    MenuItem{CmdAddContact, u"Add New Contact..."}, MenuItem{CmdCallContact, u"Call"},     MenuItem{0, u""},
    MenuItem{CmdEditContact, u"Edit..."},           MenuItem{CmdDeleteContact, u"Delete"},
};

// Empty item list for MenuNone, the menu of a split button that has no pop-up part; its span has
// size 0.
constexpr std::array<MenuItem, 0> noMenuItems{};

// Menus by id. MenuNone is listed with an empty item span, so looking it up returns a non-null
// template with nothing to show rather than nullptr.
constexpr std::array menus{MenuTemplate{MenuMain, mainMenuItems}, MenuTemplate{MenuNone, noMenuItems},
                           MenuTemplate{MenuRecentCalls, recentCallsMenuItems},
                           MenuTemplate{MenuContacts, contactsMenuItems}};

} // namespace

// Walks the dialogs table in order and returns the address of the matching static entry, which
// stays valid for the whole run. Returns nullptr when no entry has the id, for example for
// DlgGeneralOptions, whose page lives inside the settings table.
const DialogTemplate* findDialog(int id) {
    for (const auto& dialog : dialogs)
        if (dialog.id == id)
            return &dialog;
    return nullptr;
}

// Same linear search over the menus table. MenuNone yields its empty template, and any id not
// listed yields nullptr.
const MenuTemplate* findMenu(int id) {
    for (const auto& menu : menus)
        if (menu.id == id)
            return &menu;
    return nullptr;
}

// Returns a span over the whole static table in the order listed above, so callers can go through
// every window without knowing its id.
std::span<const DialogTemplate> allDialogs() {
    return dialogs;
}

// Only the about-menu string is known. Any other id, 0 included, gives an empty view, so a caller
// cannot tell an unknown id from an empty string.
std::u16string_view loadString(int id) {
    switch (id) {
    case StrAboutMenu:
        return u"&About Ringlark 1.0.7...";
    default:
        return {};
    }
}

} // namespace res
