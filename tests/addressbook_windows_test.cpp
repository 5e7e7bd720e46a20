// The contacts and recent-calls panels in real windows, offscreen: a contact
// added through the details window, found by the search and called; a missed
// call called back from the tree; and the three windows as PNGs for review.
#include "addressbook/CallLog.h"
#include "app/CZUBSoftPhoneDlg.h"
#include "app/ui/QtUi.h"
#include "controls/QtDialogHost.h"
#include "core/Text.h"
#include "platform/DataFolder.h"
#include "support/Fakes.h"
#include "support/SampleAddressBook.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

using namespace res;

namespace {

// Drives the real main window and its contacts and recent-calls panels as offscreen Qt windows,
// with fake services behind them. RealMain builds a data folder in a temporary directory, opens
// the main dialog with a provisioning reply and queued HTTP answers, and requires it to end up
// registered. Each test then reaches panels through windowOf, which searches the top-level widgets
// for the host whose logic has a given dialog id, and presses controls by their resource ids.
// Popup menus and the details window run their own event loops, so the click that opens them does
// not return until they close. Their actions are therefore armed beforehand as single-shot timers
// that fire inside those loops.
QtDialogHost* windowOf(int dialogId) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* host = dynamic_cast<QtDialogHost*>(widget); host && host->logic().dialogId() == dialogId)
            return host;
    return nullptr;
}

// The control with this id must be a button, since it is cast to QAbstractButton before QTest
// clicks it.
void click(QtDialogHost* host, int id) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(host->control(id)), Qt::LeftButton);
}

// Yields null when the control with this id is not a QTreeWidget.
QTreeWidget* treeOf(QtDialogHost* host, int id) {
    return qobject_cast<QTreeWidget*>(host->control(id));
}

// Collects the first-column text of the direct children only. On the calls tree, the root gives
// the folder names and a folder gives its entries.
QStringList labels(const QTreeWidgetItem* parent) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}

// Scrolling first keeps visualItemRect inside the viewport, so the computed point lands on the
// item. A plain click precedes the double click, as it does with a real mouse.
void doubleClick(QTreeWidget* tree, QTreeWidgetItem* item) {
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// Chooses `command` from the popup menu that opens next.
void chooseFromNextMenu(int command) {
    // The menu is still opening when this is armed, and the click that opens it blocks in the
    // menu's loop; 50 ms later this lambda runs inside that loop. Every action whose data equals
    // the command must be enabled and is made active, and Return then triggers the active action.
    QTimer::singleShot(50, [command] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* action : menu->actions())
            if (action->data().toInt() == command) {
                QVERIFY(action->isEnabled());
                menu->setActiveAction(action);
            }
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

// The registered main window on real windows, fake services behind it.
struct RealMain {
    // Members initialise in declaration order, so temp must come first: messageLog and files both
    // build their paths from it.
    TempDir temp;
    QString messageLog = QString::fromStdString((temp.path() / "messages").string());
    DataFolder files{(temp.path() / "Ringlark").string()};
    FakePlatform platform;
    QtUi ui;
    std::unique_ptr<CZUBSoftPhoneDlg> main;
    std::unique_ptr<QtDialogHost> host;

    RealMain() {
        // Points RINGLARK_TEST_MESSAGES at a file inside the temporary directory before any window
        // is built.
        qputenv("RINGLARK_TEST_MESSAGES", messageLog.toUtf8());
        files.ensureFolder();
    }
    ~RealMain() {
        // The host was built over a reference to main's logic, so it is destroyed first. Both go
        // before the variable is unset.
        host.reset();
        main.reset();
        qunsetenv("RINGLARK_TEST_MESSAGES");
    }
    void open() {
        main = std::make_unique<CZUBSoftPhoneDlg>(platform.window(files, ui));
        // The reply and the user name are set before onInitDialog, which runs during open.
        main->replyText = fromUtf8(sampleProvisioningReply());
        main->userName = u"demo";
        // The same scrambled reply is queued eight times for the fake HTTP client, and an empty
        // page is served for the cdr address.
        for (int i = 0; i < 8; ++i)
            platform.http.queueScrambled("prepaid#12.40");
        platform.http.pages["http://127.0.0.1:8080/cdr?user=demo"] = "";
        // The host is built on the DlgMain template with main as its logic before onInitDialog
        // runs, so initialisation already has windows to work on.
        host = std::make_unique<QtDialogHost>(*findDialog(DlgMain), *main);
        main->onInitDialog();
        // With account 0 set, the calls the tests expect read "makeCall(0,...)".
        main->accountId = 0;
        host->show();
        QVERIFY(main->registered);
        // Start-up traffic is cleared so that dialed() reports only what the test itself causes.
        platform.engine.calls.clear();
    }
    std::vector<std::string> dialed() {
        std::vector<std::string> out;
        for (const auto& call : platform.engine.calls)
            if (call.rfind("makeCall", 0) == 0)
                out.push_back(call);
        return out;
    }
};

} // namespace

class AddressBookWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void contactIsAddedFoundAndCalled();
    void missedCallIsCalledBack();
    void windowsRenderForReview();
    void panelsAreSkinnedDockAndClose();
};

void AddressBookWindowsTest::contactIsAddedFoundAndCalled() {
    RealMain program;
    program.open();
    click(program.host.get(), Contacts);
    QtDialogHost* panel = windowOf(DlgContacts);
    QVERIFY(panel && panel->isVisible());
    // The contacts panel docks to the right of the main window, 247 px from its left edge.
    QCOMPARE(panel->pos().x(), program.host->pos().x() + 247);

    bool detailsShown = false;
    // Both timers are armed before the menu button is clicked. At 50 ms Add is chosen, which opens
    // the details window modally. At 150 ms the second timer runs inside that window's loop, fills
    // it in and presses OK.
    chooseFromNextMenu(CmdAddContact);
    QTimer::singleShot(150, [&] {
        QtDialogHost* details = windowOf(DlgContactProperties);
        QVERIFY(details && details->isVisible());
        QVERIFY2((details->windowFlags() & Qt::FramelessWindowHint) && !details->mask().isEmpty(),
                 "borderless, cut to its artwork");
        detailsShown = true;
        QTest::keyClicks(details->control(ContactNameEdit), "Anna Lee");
        QTest::keyClicks(details->control(ContactMobileEdit), "12345");
        QTest::keyClicks(details->control(ContactEmailEdit), "anna@example.org");
        click(details, ContactOk);
    });
    // Returns only once the menu and the details window have closed, so detailsShown can be
    // checked next.
    click(panel, ContactsMenuButton);
    QVERIFY(detailsShown);
    QTreeWidget* tree = treeOf(panel, ContactsTree);
    QCOMPARE(labels(tree->invisibleRootItem()), QStringList{"Anna Lee"});
    QTextDocument tip;
    // The tooltip is HTML; a QTextDocument turns it into plain text, so spacing and the title can
    // be checked as shown.
    tip.setHtml(tree->topLevelItem(0)->toolTip(0));
    QVERIFY2(tip.toPlainText().contains("     Mobile           12345    "), "the spaces are kept");
    QVERIFY2(tip.toPlainText().startsWith(QStringLiteral("\u24d8 Anna Lee")), "titled with the name");

    // A second contact, then the search narrows the list to the first.
    chooseFromNextMenu(CmdAddContact);
    QTimer::singleShot(150, [&] {
        QtDialogHost* details = windowOf(DlgContactProperties);
        QVERIFY(details);
        QTest::keyClicks(details->control(ContactNameEdit), "Bob");
        QTest::keyClicks(details->control(ContactPagerEdit), "777");
        QTest::keyClick(details->control(ContactPagerEdit), Qt::Key_Return); // Enter is OK
    });
    click(panel, ContactsMenuButton);
    QCOMPARE(labels(tree->invisibleRootItem()), (QStringList{"Anna Lee", "Bob"}));
    // "An" matches Anna Lee but not Bob.
    QTest::keyClicks(panel->control(ContactSearchEdit), "An");
    QCOMPARE(labels(tree->invisibleRootItem()), QStringList{"Anna Lee"});

    doubleClick(tree, tree->topLevelItem(0));
    QCOMPARE(program.dialed(), std::vector<std::string>{"makeCall(0,sip:12345@127.0.0.1)"});
    QVERIFY(!panel->isVisible());
    QVERIFY(program.host->isVisible(ShowContactsArrow));

    // What was added is in the file at exit.
    QVERIFY(program.main->ExitSequence());
    const auto saved = program.files.read(ContactFileName);
    QVERIFY(saved && *saved == program.main->contactsPanel().store.write());
    QCOMPARE(program.main->contactsPanel().store.count(), 2);
}

void AddressBookWindowsTest::missedCallIsCalledBack() {
    RealMain program;
    program.open();
    auto& main = *program.main;
    // These events on call 7 must leave it as the only entry under Missed Calls.
    main.OnCallState(7, 2);
    main.OnCallIncoming(7, u"sip:5551234@127.0.0.1");
    main.OnCallState(7, 6);

    click(program.host.get(), RecentCalls);
    QtDialogHost* panel = windowOf(DlgRecentCalls);
    QVERIFY(panel && panel->isVisible());
    // The recent-calls panel docks on the other side, 247 px left of the main window.
    QCOMPARE(panel->pos().x() + 247, program.host->pos().x());
    QTreeWidget* tree = treeOf(panel, CallsTree);
    QCOMPARE(labels(tree->invisibleRootItem()),
             (QStringList{"Dialed Calls", "Received Calls", "Missed Calls"}));
    // The third folder is Missed Calls, in the order checked just above.
    QTreeWidgetItem* missed = tree->topLevelItem(2);
    QCOMPARE(labels(missed), QStringList{"5551234"});

    doubleClick(tree, tree->topLevelItem(0)); // a folder calls nobody
    QVERIFY(program.dialed().empty());
    // Only an entry dials; its number is taken back into a SIP URI at 127.0.0.1.
    doubleClick(tree, missed->child(0));
    QCOMPARE(program.dialed(), std::vector<std::string>{"makeCall(0,sip:5551234@127.0.0.1)"});
    QVERIFY(!panel->isVisible());
}

// A dozen contacts, a few calls of each kind, and the details window.
void AddressBookWindowsTest::windowsRenderForReview() {
    RealMain program;
    // The contacts file is saved before open, so the dozen contacts are loaded at start.
    program.files.save(ContactFileName, sample::dozenContacts().write(), false);
    program.open();
    auto& main = *program.main;
    sample::callsOfEachKind(main);

    // The output folder comes from the WINDOWS_FOLDER macro and is created if it is missing.
    const QString folder = QStringLiteral(WINDOWS_FOLDER);
    QDir().mkpath(folder);
    click(program.host.get(), Contacts);
    click(program.host.get(), RecentCalls);
    QtDialogHost* contacts = windowOf(DlgContacts);
    QtDialogHost* calls = windowOf(DlgRecentCalls);
    QVERIFY(contacts && calls);
    QCOMPARE(treeOf(contacts, ContactsTree)->topLevelItemCount(), 12);
    treeOf(contacts, ContactsTree)->setCurrentItem(treeOf(contacts, ContactsTree)->topLevelItem(2));
    treeOf(calls, CallsTree)->setCurrentItem(treeOf(calls, CallsTree)->topLevelItem(1)->child(0));
    // Lets the selection changes repaint before the windows are grabbed.
    QApplication::processEvents();
    QVERIFY(contacts->grab().save(folder + "/186-Contacts-a-dozen.png"));
    QVERIFY(calls->grab().save(folder + "/181-Recent-Calls-each-kind.png"));

    bool rendered = false;
    treeOf(contacts, ContactsTree)->topLevelItem(2)->setSelected(true);
    // Armed before onCommand, which opens the details window modally for the third contact. The
    // lambda grabs the window inside its loop and cancels it, so the call can return.
    QTimer::singleShot(100, [&] {
        QtDialogHost* details = windowOf(DlgContactProperties);
        QVERIFY(details);
        QApplication::processEvents();
        rendered = details->grab().save(folder + "/187-Contact-edit.png");
        click(details, ContactCancel);
    });
    main.contactsPanel().onCommand(CmdEditContact);
    QVERIFY(rendered);
}

// Both panels are borderless, cut to their artwork, docked beside the main
// window, and closed by their own button; a press into the tree starts at
// its first item; the contacts' tips stay narrow.
void AddressBookWindowsTest::panelsAreSkinnedDockAndClose() {
    RealMain program;
    ContactStore store;
    // The long middle name exercises tooltip wrapping. All three contacts share one mobile number.
    for (auto name : {u"Zoe", u"Maximilian Alexander Featherstonehaugh", u"Al"}) {
        ContactRecord c;
        c[FieldName] = name;
        c[FieldMobile] = u"0044207946001800";
        store.AddContact(c);
    }
    program.files.save(ContactFileName, store.write(), false);
    program.open();
    QtDialogHost& main = *program.host;

    struct Case {
        int opener, dialog, tree, reopen;
        int dx; // where the panel stands, from the main window's left edge
    };
    // Both panels are run through the same checks; only the opener, the tree, the reopening arrow
    // and the docking side (+247 or -247) differ.
    for (const Case& c : {Case{Contacts, DlgContacts, ContactsTree, ShowContactsArrow, 247},
                          Case{RecentCalls, DlgRecentCalls, CallsTree, ShowCallsArrow, -247}}) {
        click(&main, c.opener);
        QtDialogHost* panel = windowOf(c.dialog);
        QVERIFY(panel && panel->isVisible());
        QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
        // Both panels are 247 by 486. The mask must leave out the corner pixel and keep the centre
        // (123, 243).
        QCOMPARE(panel->size(), QSize(247, 486));
        QVERIFY2(!panel->mask().isEmpty() && !panel->mask().contains(QPoint(0, 0)) &&
                     panel->mask().contains(QPoint(123, 243)),
                 "cut to the rounded artwork");
        QCOMPARE(panel->pos(), main.pos() + QPoint(c.dx, 0));
        // The reopening arrow stays hidden while the panel is open.
        QVERIFY(!main.isVisible(c.reopen));

        QTreeWidget* tree = treeOf(panel, c.tree);
        QVERIFY(tree->topLevelItemCount() > 0);
        QVERIFY(tree->selectedItems().isEmpty());
        // The press lands 5 px above the bottom of the viewport, which must select the first item.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 5));
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{tree->topLevelItem(0)});

        // Its body moves it, as a caption would, and clears the tree's selection.
        const QPoint body(123, 478);
        // The point must have no child widget, so the press reaches the panel itself.
        QCOMPARE(panel->childAt(body), nullptr);
        // The pointer is placed at the press point first, so the panel can measure the move from
        // global positions.
        QCursor::setPos(panel->mapToGlobal(body));
        QTest::mousePress(panel, Qt::LeftButton, {}, body);
        QVERIFY(tree->selectedItems().isEmpty());
        QCursor::setPos(panel->mapToGlobal(body) + QPoint(0, 30));
        // Sent by hand, because it needs the left button held during the move.
        QMouseEvent drag(QEvent::MouseMove, body + QPoint(0, 30), QCursor::pos(), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &drag);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, body + QPoint(0, 30));
        // The panel follows the pointer 30 px down and keeps its side offset.
        QCOMPARE(panel->pos(), main.pos() + QPoint(c.dx, 30));

        click(panel, Close);
        QVERIFY(!panel->isVisible());
        QVERIFY(main.isVisible(c.reopen));
        click(&main, c.reopen); // the arrow brings it back where it was left
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->pos(), main.pos() + QPoint(c.dx, 30));
        click(panel, Close);
    }

    // The Name caption asks for a heavy face; where it is not installed, a bold one stands in.
    const QFontInfo caption(windowOf(DlgContacts)->control(ContactSearchCaption)->font());
    QCOMPARE(caption.pixelSize(), 14);
    QVERIFY(caption.weight() >= QFont::Bold || caption.bold());

    QTreeWidget* tree = treeOf(windowOf(DlgContacts), ContactsTree);
    // Each tooltip line, trimmed and measured in a bold tooltip font, must fit in 200 px, and
    // every tip must have more than one line.
    QFont bold = QToolTip::font();
    bold.setBold(true);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTextDocument tip;
        tip.setHtml(tree->topLevelItem(i)->toolTip(0));
        const QStringList lines = tip.toPlainText().split('\n');
        QVERIFY(lines.size() > 1);
        for (const QString& line : lines)
            QVERIFY2(QFontMetrics(bold).horizontalAdvance(line.trimmed()) <= 200, qPrintable(line));
    }
    QTextDocument longName;
    longName.setHtml(tree->topLevelItem(1)->toolTip(0));
    // simplified() joins wrapped lines with single spaces, so a name broken across lines still
    // matches in full.
    QVERIFY2(longName.toPlainText().simplified().contains("Maximilian Alexander Featherstonehaugh"),
             "a long name is broken, not cut");
}

QTEST_MAIN(AddressBookWindowsTest)
#include "addressbook_windows_test.moc"
