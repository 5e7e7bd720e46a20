// Renders every window of the program into <folder>/<id>-<title>[-<state>].png,
// so the look can be reviewed without a display:
//   QT_QPA_PLATFORM=offscreen render_windows out/
// Each window is drawn once with sample texts. The main window and its two
// panels then run their own logic on fake services: registered and idle, with
// a connected call on line 1, an incoming call on line 2 and a conference.
// The call controls that lie outside the main window's visible area are
// drawn on a sheet of their own for each state.
#include "controls/QtDialogHost.h"
#include "controls/Skin.h"
#include "resources/ResourceIds.h"
#include "support/CallStates.h"
#include "support/RealMainWindow.h"
#include "support/SampleAddressBook.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

// A DialogLogic that overrides only dialogId, returning the id it was built with, so a host can
// draw any dialog from its resource alone without the program's own logic behind it.
class Still : public DialogLogic {
  public:
    explicit Still(int id) : id_(id) {}
    int dialogId() const override { return id_; }

  private:
    int id_;
};

// Sample texts where the running program would fill labels.
void fillSample(QtDialogHost& host) {
    // Chooses the sample texts by the id the host's logic reports, which for Still is the dialog
    // id it was given; dialogs without a case are drawn with their resource defaults.
    switch (host.logic().dialogId()) {
    case res::DlgMain:
        host.setText(res::HeaderLabel, u"Ringlark Telecom");
        host.setText(res::NumberLabel, u"0044 20 7946 0018");
        host.setText(res::StatusLabel, u"Ready : demo");
        host.setText(res::DurationLabel, u"00:01:12");
        host.setText(res::BalanceLabel, u"Balance : 12.40");
        host.setText(res::FooterLabel, u"www.ringlark.example");
        break;
    case res::DlgLogin:
        host.setText(res::UserNameEdit, u"demo");
        host.setText(res::PasswordEdit, u"secret");
        host.setText(res::LoginStatus, u"Registering...Please wait");
        break;
    case res::DlgSettings:
        host.addTreeItem(res::SettingsTree, u"General");
        for (int id : {res::OptConfirmOnClose, res::OptPromptUpgrade, res::OptLettersToDigits,
                       res::OptSendMessage, res::OptPlaceCall, res::OptRecordingFolder})
            host.setVisible(id, false);
        host.setDown(res::OptAlwaysOnTop, true);
        host.setText(res::OptCallsPerList, u"10");
        break;
    case res::DlgSipLogin:
        host.setText(res::SipDomainEdit, u"sip.ringlark.example");
        host.setText(res::SipPhoneIdEdit, u"4420794600");
        host.setText(res::SipPhonePinEdit, u"1234");
        break;
    case res::DlgContactProperties:
        host.setText(res::ContactNameEdit, u"Anna Diaz");
        host.setText(res::ContactNickNameEdit, u"Annie");
        host.setText(res::ContactAddressEdit, u"12 Harbour Road");
        host.setDown(res::ContactHomeRadio, true);
        host.setText(res::ContactCityEdit, u"Bristol");
        host.setText(res::ContactCountryEdit, u"UK");
        host.setText(res::ContactMobileEdit, u"07700900123");
        host.setText(res::ContactEmailEdit, u"anna@example.org");
        break;
    default:
        break;
    }
}

// Prints each written path on stdout and each failure on stderr; callers add !save(...) to a
// counter, so every file that could not be written counts as one failure.
bool save(const QPixmap& picture, const QString& file) {
    if (!picture.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// Searches the top-level widgets for a dialog host whose logic has this id and returns the first
// match, or nullptr when none is open (the panels are only open after their commands have run).
QtDialogHost* shownWindow(int dialogId) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* host = dynamic_cast<QtDialogHost*>(widget); host && host->logic().dialogId() == dialogId)
            return host;
    return nullptr;
}

// The windows side by side as they stand on the desk: recent calls, main window, contacts.
QPixmap desk(QtDialogHost& main) {
    QtDialogHost* calls = shownWindow(res::DlgRecentCalls);
    QtDialogHost* contacts = shownWindow(res::DlgContacts);
    // Three 247-pixel columns plus 16 pixels of gaps: recent calls at x 0, the main window at 255
    // (247 + 8) and contacts at 510. A panel that is not open leaves its column in the background
    // colour.
    QPixmap out(247 * 3 + 16, 486);
    out.fill(QColor(0x3a, 0x40, 0x4c));
    QPainter painter(&out);
    if (calls)
        painter.drawPixmap(0, 0, calls->grab());
    painter.drawPixmap(255, 0, main.grab());
    if (contacts)
        painter.drawPixmap(510, 0, contacts->grab());
    return out;
}

// The call controls outside the visible area, each with its tooltip.
QPixmap outsideControls(QtDialogHost& main) {
    // The four line buttons are taken as Line1 and the three ids after it; each id gets one
    // 26-pixel row in this order.
    const int ids[] = {res::Line1,  res::Line1 + 1, res::Line1 + 2,  res::Line1 + 3,  res::Hold,
                       res::Record, res::Transfer,  res::Conference, res::AutoAnswer, res::DoNotDisturb};
    constexpr int Row = 26;
    constexpr int Wide = 120; // wider than in the window, so their whole text shows
    // Ten rows of 26 pixels plus 4 pixels above and below gives 268 pixels of height; the width is
    // the widened control plus a 170-pixel column for the tooltip, which starts at Wide + 18.
    QPixmap out(Wide + 170, Row * int(std::size(ids)) + 8);
    out.fill(QColor(0x14, 0x1b, 0x2a));
    QPainter painter(&out);
    painter.setPen(QColor(0xc9, 0xd6, 0xe8));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    int y = 4;
    for (int id : ids) {
        // A control the main window does not have is skipped, but y still advances, so every id
        // keeps its fixed row.
        if (QWidget* control = main.control(id)) {
            const QSize was = control->size();
            // The control is widened only for the grab and then given its old size back, so later
            // pictures of the main window are not affected.
            control->resize(Wide, was.height());
            painter.drawPixmap(8, y + 2, control->grab());
            control->resize(was);
            painter.drawText(QRect(Wide + 18, y, 150, Row), Qt::AlignVCenter, control->toolTip());
        }
        y += Row;
    }
    return out;
}

// The program's icon at the sizes the tray and the window lists use, on a dark and a light ground.
QPixmap icons() {
    const int sizes[] = {16, 22, 24, 32, 48, 64};
    // Each size has a 72-pixel column and is centred in a 64-pixel square. A 16-pixel icon is
    // offset by (64 - 16) / 2 = 24, so it is drawn at y 32 on the dark top half and at y 112 on
    // the light half that starts at y 80.
    QPixmap out(8 + 72 * int(std::size(sizes)), 160);
    out.fill(QColor(0x14, 0x1b, 0x2a));
    QPainter painter(&out);
    painter.fillRect(0, 80, out.width(), 80, QColor(0xf4, 0xf6, 0xfa));
    int x = 8;
    for (int size : sizes) {
        const QPixmap icon = skin::appIcon().pixmap(size, size);
        painter.drawPixmap(x + (64 - size) / 2, 8 + (64 - size) / 2, icon);
        painter.drawPixmap(x + (64 - size) / 2, 88 + (64 - size) / 2, icon);
        x += 72;
    }
    return out;
}

int renderStill(const QString& folder) {
    // Returns the number of dialog pictures that could not be written.
    int failures = 0;
    for (const auto& dialog : res::allDialogs()) {
        Still logic(dialog.id);
        QtDialogHost host(dialog, logic);
        fillSample(host);
        host.show();
        host.applyShape();
        // Lets the queued events from show and applyShape run before the grab.
        QApplication::processEvents();
        QString title = QString::fromUtf16(dialog.title.data(), int(dialog.title.size()));
        // Spaces in the title become dashes, so a dialog 102 titled "Ringlark" is written as
        // 102-Ringlark.png.
        title.replace(' ', '-');
        failures += !save(host.grab(), QStringLiteral("%1/%2-%3.png").arg(folder).arg(dialog.id).arg(title));
    }
    return failures;
}

void fillPanels(CZUBSoftPhoneDlg& main) {
    CContact& contacts = main.contactsPanel();
    const ContactStore samples = sample::dozenContacts();
    for (const auto& contact : samples.contacts())
        contacts.store.AddContact(contact);
    contacts.Search(u""); // lists them all
    sample::callsOfEachKind(main);
}

// `window` with the menu its command `id` opens drawn where it opens.
QPixmap withMenu(QtDialogHost& window, int id) {
    QPixmap out;
    // The timer is set before the command runs so that it can still fire if the command waits
    // while its menu is open. Inside the timer, the window and the active popup are grabbed
    // together and the menu is closed. If no popup is active, out stays a null pixmap, its save
    // fails and it counts as a failure.
    QTimer::singleShot(50, [&] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            // The menu's position is made relative to the window. The canvas is the union of the
            // two rectangles, so a menu that reaches past the window's edge makes the picture
            // larger.
            const QRect menuRect(menu->pos() - window.pos(), menu->size());
            out = QPixmap(QRect(QPoint(0, 0), window.size()).united(menuRect).size());
            out.fill(QColor(0x3a, 0x40, 0x4c));
            QPainter painter(&out);
            painter.drawPixmap(0, 0, window.grab());
            painter.drawPixmap(menuRect.topLeft(), menu->grab());
            menu->close();
        }
    });
    window.logic().onCommand(id);
    return out;
}

int renderBusy(const QString& folder) {
    RealMainWindow window;
    CZUBSoftPhoneDlg& main = window.main;
    QtDialogHost& host = *window.host;
    fillPanels(main);
    int failures = 0;
    // Writes two files for each state, the main window and the sheet of outside controls, as
    // 102-Ringlark-<state>.png and 102-Ringlark-<state>-call-controls.png.
    const auto render = [&](const QString& state) {
        QApplication::processEvents();
        failures += !save(host.grab(), QStringLiteral("%1/102-Ringlark-%2.png").arg(folder, state));
        failures += !save(outsideControls(host),
                          QStringLiteral("%1/102-Ringlark-%2-call-controls.png").arg(folder, state));
    };

    render(QStringLiteral("registered"));
    // Opens both panels so that shownWindow and desk can find them, then selects the third contact
    // so the desk picture shows a selection.
    main.onCommand(res::RecentCalls);
    main.onCommand(res::Contacts);
    if (QtDialogHost* contacts = shownWindow(res::DlgContacts)) {
        auto* tree = qobject_cast<QTreeWidget*>(contacts->control(res::ContactsTree));
        tree->setCurrentItem(tree->topLevelItem(2));
    }
    QApplication::processEvents();
    failures += !save(desk(host), folder + QStringLiteral("/102-Ringlark-with-panels.png"));
    if (QtDialogHost* contacts = shownWindow(res::DlgContacts))
        failures += !save(withMenu(*contacts, res::ContactsMenuButton), folder + "/186-Contacts-menu.png");

    // The call states are applied one after another with nothing reset between them, so each
    // render shows the result of every earlier step.
    callstates::connectLine1(main);
    render(QStringLiteral("connected"));
    callstates::ringLine2(main);
    render(QStringLiteral("incoming"));
    callstates::conference(main);
    render(QStringLiteral("conference"));
    // Both panel commands are sent again before the second desk picture; desk draws whichever of
    // the two panels are open at that point.
    main.onCommand(res::Contacts);
    main.onCommand(res::RecentCalls);
    QApplication::processEvents();
    failures += !save(desk(host), folder + QStringLiteral("/102-Ringlark-conference-with-panels.png"));
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Without an argument the pictures go to "windows" under the current directory; mkpath also
    // creates any missing parent folders.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("windows");
    QDir().mkpath(folder);
    const int failures =
        renderStill(folder) + renderBusy(folder) + !save(icons(), folder + QStringLiteral("/icons.png"));
    return failures == 0 ? 0 : 1;
}
