// The windows, offscreen: templates become real widgets, the window port
// reaches them, and clicks and keys come back to the logic by id.
#include "app/CZUBSoftPhoneApp.h"
#include "app/ui/QtUi.h"
#include "controls/QtDialogHost.h"
#include "core/Text.h"
#include "platform/DataFolder.h"
#include "settings/SettingsFiles.h"
#include "support/CallStates.h"
#include "support/Fakes.h"
#include "support/RealMainWindow.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace res;

namespace {

// Logic that records what reaches it.
class Recorder : public DialogLogic {
  public:
    // The id passed here is what dialogId reports, so a host built from the DlgMain template gets
    // logic that claims to be that dialog.
    explicit Recorder(int id) : id_(id) {}
    int dialogId() const override { return id_; }
    void onCommand(int id) override { commands.push_back(id); }
    // Only the kind of key is stored, not its character, so typing 7 is recorded as
    // Key::Character. The return value is whatever consumeKeys holds, which is true unless a test
    // changes it.
    bool onKey(const KeyPress& key) override {
        keys.push_back(key.key);
        return consumeKeys;
    }
    // Only counts the request and never closes the host, so clicksAndKeysReachTheLogic can show
    // that a close stays the logic's decision.
    void onCloseRequest() override { ++closeRequests; }
    std::vector<int> commands;
    std::vector<Key> keys;
    bool consumeKeys = true;
    int closeRequests = 0;

  private:
    int id_;
};

// Declared ahead because RealWindows::messages uses it; the definition follows the struct.
QStringList readLines(const QString& path);

// Yields null when nothing is modal or when the modal widget is not a QtDialogHost, such as a
// QMessageBox. The tests find each window this way, so they expect it to be the active modal
// widget when their timer fires.
QtDialogHost* activeWindow() {
    return dynamic_cast<QtDialogHost*>(QApplication::activeModalWidget());
}

// Sends a real left mouse click, so the command travels through the host's own button wiring
// instead of a direct onCommand call.
void click(QtDialogHost* host, int id) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(host->control(id)), Qt::LeftButton);
}

// The program on the real windows with fake services: a saved login that
// registers, every message box answered and logged.
struct RealWindows {
    // Members initialize in declaration order, so temp must come first: messageLog and files take
    // their paths from it, and app, built last, needs files, ui and platform.
    TempDir temp;
    QString messageLog = QString::fromStdString((temp.path() / "messages").string());
    DataFolder files{(temp.path() / "Ringlark").string()};
    QtUi ui;
    FakePlatform platform;
    CZUBSoftPhoneApp app{AppServices{[] { return true; }, platform.window(files, ui)}};

    // The first field of the account is the one read back as savePassword, so the default saves
    // the password for ann.
    explicit RealWindows(const AccountSettings& account = {1, u"ann", u"pw"}) {
        // With this variable set, message boxes answer on their own and append a line of the form
        // title, tab, text to messageLog, which is what messages() reads back.
        qputenv("RINGLARK_TEST_MESSAGES", messageLog.toUtf8());
        files.ensureFolder();
        // Written before app.run() so that start-up finds a saved login.
        files.save(AccountFileName, account.write(), true);
        // A 200 answer lets the saved login register.
        platform.engine.registrationAnswer = 200;
        // Empty call-record pages for both identities the tests use, so a fetch for ann or bob
        // finds a page.
        for (const char* user : {"ann", "bob"})
            platform.http.pages[std::string("http://127.0.0.1:8080/cdr?user=") + user] = "";
    }
    // Unset so that later tests get real message boxes unless they set the variable themselves.
    ~RealWindows() { qunsetenv("RINGLARK_TEST_MESSAGES"); }

    struct Relogin {
        int exitCode = -1;
        bool mainBack = false; // the main window was up again afterwards
        std::u16string status; // its status line then
    };
    // Runs the program, opens Account Login in its main window, lets `inLogin` act in the login
    // window, then ends the session.
    Relogin runRelogin(const std::function<void(QtDialogHost& main, QtDialogHost& login)>& inLogin) {
        Relogin outcome;
        QTimer::singleShot(50, [&] {
            QtDialogHost* main = activeWindow();
            // QVERIFY inside a lambda only returns from the lambda; the failure is still recorded
            // against the running test.
            QVERIFY(main);
            QTimer::singleShot(50, [&, main] {
                QtDialogHost* login = activeWindow();
                QVERIFY(login && login != main);
                inLogin(*main, *login);
            });
            // The command goes straight to the main window's logic, as a menu entry would send it,
            // not through a click.
            main->logic().onCommand(res::CmdAccountLogin);
            outcome.mainBack = main->isVisible();
            outcome.status = main->text(res::StatusLabel);
            // Passing main as the context object drops this call if the window is destroyed before
            // the timer fires.
            QTimer::singleShot(50, main, [&] { app.endSession(); });
        });
        outcome.exitCode = app.run();
        return outcome;
    }

    // A missing account file reads as empty bytes through value_or, and only the parsed record is
    // returned.
    AccountSettings saved() {
        return AccountSettings::read(files.read(AccountFileName).value_or(Bytes{})).record;
    }
    QStringList messages() { return readLines(messageLog); }
};

// A missing or unreadable file gives an empty list. SkipEmptyParts drops the empty piece after a
// trailing newline, so "a\nb\n" yields two lines.
QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class WindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void trayClickHidesTheWindowWithoutEndingTheProgram();
    void accountLoginKeepsTheProgramUnderTheNewIdentity();
    void closingAReloginRegistersThePreviousIdentityAgain();
    void loginWindowLimitsAndChecks();
    void firstLoginFetchesTheCallRecordsOnceTheWindowIsUp();
    void terminationEndsTheProgramFromWhereverItArrives();
    void textFromOutsideIsNeverMarkup();
    void callStatesRenderForReview();
    void optionsFromTheContextMenuApplyAlwaysOnTop();
    void sipAccountWindowTakesWhatIsTyped();
    void loginBusyPictureRunsWhileShown();

    // Checks the DlgMain template against its 247 by 486 skin. The first list must lie wholly
    // inside the window. The second list must exist but not even overlap it, so a control that is
    // only half visible still fails.
    void mainWindowControlsLieInsideOrOutsideTheSkin() {
        Recorder logic(DlgMain);
        QtDialogHost host(*findDialog(DlgMain), logic);
        QCOMPARE(host.size(), QSize(247, 486));
        const QRect visibleArea(0, 0, 247, 486);
        const int inside[] = {Key1,         KeyPound,      Call,          End,         Settings,
                              MyAccount,    Contacts,      Back,          RecentCalls, Minimize,
                              Close,        MicSlider,     SpeakerSlider, HeaderLabel, NumberLabel,
                              BalanceLabel, DurationLabel, StatusLabel,   FooterLabel};
        for (int id : inside) {
            // The id number is the failure message, so a failing check names the control.
            QVERIFY2(host.control(id), qPrintable(QString::number(id)));
            QVERIFY2(visibleArea.contains(host.control(id)->geometry()), qPrintable(QString::number(id)));
        }
        const int outside[] = {Line1,
                               Line1 + 3,
                               Line5,
                               Hold,
                               Record,
                               AutoAnswer,
                               DoNotDisturb,
                               Transfer,
                               Conference,
                               Redial,
                               Clear,
                               Play,
                               Help,
                               Login,
                               CheckRate,
                               ShowCallsArrow,
                               ShowContactsArrow,
                               RateLabel,
                               LastCallLabel,
                               RemainingLabel,
                               WebControl,
                               UserNameEdit,
                               PasswordEdit,
                               NumberEdit,
                               Submit};
        for (int id : outside) {
            QVERIFY2(host.control(id), qPrintable(QString::number(id)));
            QVERIFY2(!visibleArea.intersects(host.control(id)->geometry()), qPrintable(QString::number(id)));
        }
    }

    // Everything goes through a WindowPort reference, the interface the logic sees, and is then
    // checked on the widgets themselves.
    void windowPortReachesTheWidgets() {
        Recorder logic(DlgMain);
        QtDialogHost host(*findDialog(DlgMain), logic);
        WindowPort& port = host;
        // The é checks that non-ASCII text survives the trip from std::u16string to the widget and
        // back.
        port.setText(StatusLabel, u"Ready : \u00e9mile");
        QCOMPARE(port.text(StatusLabel), std::u16string(u"Ready : \u00e9mile"));
        port.setText(UserNameEdit, u"ann");
        QCOMPARE(qobject_cast<QLineEdit*>(host.control(UserNameEdit))->text(), QStringLiteral("ann"));
        // Setting Line1 + 1 down must leave Line1 up, so each id reaches only its own button.
        port.setDown(Line1 + 1, true);
        QVERIFY(port.isDown(Line1 + 1));
        QVERIFY(!port.isDown(Line1));
        port.setVisible(BalanceLabel, false);
        QVERIFY(!port.isVisible(BalanceLabel));
        port.setEnabled(Call, false);
        QVERIFY(!port.isEnabled(Call));
        port.setTooltip(Call, u"Dial");
        QCOMPARE(host.control(Call)->toolTip(), QStringLiteral("Dial"));
        // The face name is kept as the dynamic property "face" on the widget.
        port.setFace(Line1, "hold");
        QCOMPARE(host.control(Line1)->property("face").toString(), QStringLiteral("hold"));
    }

    void clicksAndKeysReachTheLogic() {
        Recorder logic(DlgMain);
        QtDialogHost host(*findDialog(DlgMain), logic);
        // The window is shown and exposed first so that mouse and key events reach real, visible
        // controls.
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::mouseClick(qobject_cast<QAbstractButton*>(host.control(Key1 + 4)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(host.control(Close)), Qt::LeftButton);
        // Close arrives as an ordinary command, in click order, without closing anything by
        // itself.
        QCOMPARE(logic.commands, (std::vector<int>{Key1 + 4, Close}));

        // Return is reported as Key::Enter and the digit 7 as Key::Character.
        host.setFocus(NumberEdit);
        QTest::keyClick(host.control(NumberEdit), Qt::Key_Escape);
        QTest::keyClick(host.control(NumberEdit), Qt::Key_Return);
        QTest::keyClick(host.control(NumberEdit), Qt::Key_Tab);
        QTest::keyClick(host.control(NumberEdit), Qt::Key_7);
        QCOMPARE(logic.keys, (std::vector<Key>{Key::Escape, Key::Enter, Key::Tab, Key::Character}));
        QVERIFY2(host.isVisible(), "Escape and Enter never close the window by themselves");

        // close() becomes one onCloseRequest; because Recorder does nothing with it, the host
        // stays visible.
        host.close();
        QCOMPARE(logic.closeRequests, 1);
        QVERIFY2(host.isVisible(), "closing is the logic's decision");
    }

    // The variable is set before the box is asked for. For OkCancel, the box answers Ok without
    // showing, and the newline in the text is logged as the two characters \n, so each message
    // stays on one line.
    void messageBoxesAnswerThroughTheTestSetting() {
        QTemporaryDir temp;
        const QString log = temp.filePath("messages");
        qputenv("RINGLARK_TEST_MESSAGES", log.toUtf8());
        Recorder logic(DlgMain);
        QtDialogHost host(*findDialog(DlgMain), logic);
        QCOMPARE(host.messageBox(u"Wrong Username/Password \nPlease contact support team", u"Ringlark",
                                 MessageButtons::OkCancel),
                 MessageResult::Ok);
        // Unset before the log is read, so later tests that expect real boxes are not affected.
        qunsetenv("RINGLARK_TEST_MESSAGES");
        QCOMPARE(readLines(log), QStringList{QStringLiteral(
                                     "Ringlark\tWrong Username/Password \\nPlease contact support team")});
    }

    // The whole start with the real windows: saved login, main window, then
    // the session ends while the window is up.
    void sessionEndSavesTheAccountFile() {
        // Builds the same set-up as RealWindows by hand, without the message variable and without
        // queued replies.
        TempDir temp;
        DataFolder files((temp.path() / "Ringlark").string());
        QVERIFY(files.ensureFolder());
        files.save(AccountFileName, AccountSettings{1, u"ann", u"pw"}.write(), true);
        QtUi ui;
        FakePlatform platform;
        FakeEngine& engine = platform.engine;
        ManualClock& clock = platform.clock;
        CZUBSoftPhoneApp app(AppServices{[] { return true; }, platform.window(files, ui)});
        // Every wait on the fake clock sets registeredSinceStart on the main window, so whatever
        // start-up waits for is seen as done during that wait.
        clock.duringWait = [&](int) { app.mainWindow()->registeredSinceStart = true; };
        bool sawWindow = false;
        // Fires inside app.run()'s event loop. A visible modal window of 247 by 486 is taken as
        // the main window being up before the session ends.
        QTimer::singleShot(50, [&] {
            auto* window = QApplication::activeModalWidget();
            sawWindow = window && window->isVisible() && window->size() == QSize(247, 486);
            app.endSession();
        });
        QCOMPARE(app.run(), 0);
        QVERIFY(sawWindow);
        QCOMPARE(engine.count("shutdown()"), 2); // the window's, then the program's as it ends
        // Dereferences the read without a fallback, so the account file must exist after the run.
        const auto saved = AccountSettings::read(*files.read(AccountFileName)).record;
        QCOMPARE(saved.savePassword, 1);
        QVERIFY(saved.userName == u"ann");
    }

    // Clicking Close shows a confirmation box, which the variable answers with Ok and logs. The
    // program then ends with 0 on its own, with no endSession call.
    void closeButtonAsksAndQuits() {
        TempDir temp;
        const QString log = QString::fromStdString((temp.path() / "messages").string());
        qputenv("RINGLARK_TEST_MESSAGES", log.toUtf8());
        DataFolder files((temp.path() / "Ringlark").string());
        QVERIFY(files.ensureFolder());
        files.save(AccountFileName, AccountSettings{1, u"ann", u"pw"}.write(), true);
        QtUi ui;
        FakePlatform platform;
        FakeEngine& engine = platform.engine;
        ManualClock& clock = platform.clock;
        CZUBSoftPhoneApp app(AppServices{[] { return true; }, platform.window(files, ui)});
        clock.duringWait = [&](int) { app.mainWindow()->registeredSinceStart = true; };
        QTimer::singleShot(50, [&] {
            auto* host = dynamic_cast<QtDialogHost*>(QApplication::activeModalWidget());
            QVERIFY(host);
            QTest::mouseClick(qobject_cast<QAbstractButton*>(host->control(Close)), Qt::LeftButton);
        });
        QCOMPARE(app.run(), 0);
        // Unset before the assertions so that a failure here cannot leave it set for later tests.
        qunsetenv("RINGLARK_TEST_MESSAGES");
        QCOMPARE(readLines(log), QStringList{QStringLiteral(
                                     "Confirm to Quit\tAre you sure you want to close the Application?")});
        QCOMPARE(engine.count("shutdown()"), 2); // the window's, then the program's as it ends
    }
};

// One provisioning reply is queued for start-up. The account file is deleted while the window is
// up, so finding ann in it at the end shows that the exit wrote it again.
void WindowsTest::trayClickHidesTheWindowWithoutEndingTheProgram() {
    RealWindows program;
    program.platform.http.queueScrambled(sampleProvisioningReply());
    bool hidden = false, stillRunning = false, shownAgain = false;
    QTimer::singleShot(50, [&] {
        QtDialogHost* main = activeWindow();
        QVERIFY(main);
        std::filesystem::remove(program.files.path(AccountFileName)); // the exit must write it again
        main->logic().onTrayClick(TrayClick::LeftDown);
        hidden = !main->isVisible();
        // Tied to main and armed after the window hides. The fact that it runs at all shows the
        // event loop kept going, and a second left-down on the tray shows the window again.
        QTimer::singleShot(100, main, [&, main] {
            stillRunning = true;
            main->logic().onTrayClick(TrayClick::LeftDown);
            shownAgain = main->isVisible();
            program.app.endSession();
        });
    });
    QCOMPARE(program.app.run(), 0);
    QVERIFY(hidden);
    QVERIFY2(stillRunning, "hiding the window does not end the program");
    QVERIFY(shownAgain);
    QVERIFY(program.saved().userName == u"ann");
}

// Replies are used in queue order: provisioning at start-up, then a postpaid reply, provisioning
// for the login window, and then the main window's next pass, which takes another provisioning
// reply and a second postpaid reply.
void WindowsTest::accountLoginKeepsTheProgramUnderTheNewIdentity() {
    RealWindows program;
    auto& http = program.platform.http;
    http.queueScrambled(sampleProvisioningReply()); // start-up
    http.queueScrambled("postpaid#1.00");
    http.queueScrambled(sampleProvisioningReply()); // the login window
    http.queueScrambled(sampleProvisioningReply()); // the main window's pass after it
    http.queueScrambled("postpaid#2.00");
    bool loginShown = false, mainHidden = false;
    const auto relogin = program.runRelogin([&](QtDialogHost& main, QtDialogHost& login) {
        loginShown = login.logic().dialogId() == DlgLogin;
        mainHidden = !main.isVisible();
        login.setText(UserNameEdit, u"bob");
        login.setText(PasswordEdit, u"bobpw");
        // Unticks the save-password box, yet the saved record keeps savePassword at 1, as checked
        // below.
        login.setDown(SavePasswordCheck, false);
        click(&login, LoginButton);
    });
    QCOMPARE(relogin.exitCode, 0);
    // After the login, the status line names the new identity.
    QCOMPARE(relogin.status, std::u16string(u"Ready : bob"));
    QVERIFY(loginShown);
    QVERIFY(mainHidden);
    QVERIFY2(relogin.mainBack, "the program runs on under the new identity");
    const auto saved = program.saved();
    QVERIFY(saved.userName == u"bob");
    QVERIFY(saved.password == u"bobpw");
    QCOMPARE(saved.savePassword, 1); // the subscriber's earlier choice stays
}

// Runs both cases against a fresh program each time. Four provisioning replies are queued so that
// no pass runs out of replies.
void WindowsTest::closingAReloginRegistersThePreviousIdentityAgain() {
    struct Case {
        const char* name;
        bool refused; // the new identity was refused before Close
    };
    for (const Case& c : {Case{"closed at once", false}, Case{"closed after a refusal", true}}) {
        RealWindows program;
        auto& http = program.platform.http;
        auto& engine = program.platform.engine;
        for (int i = 0; i < 4; ++i)
            http.queueScrambled(sampleProvisioningReply());
        const auto relogin = program.runRelogin([&](QtDialogHost&, QtDialogHost& login) {
            if (c.refused) {
                // A 401 answer makes bob's registration fail and fills LoginStatus. The answer is
                // set back to 200 before Close, so ann can register again.
                engine.registrationAnswer = 401;
                login.setText(UserNameEdit, u"bob");
                login.setText(PasswordEdit, u"wrong");
                click(&login, LoginButton);
                QCOMPARE(login.text(LoginStatus), std::u16string(u"Wrong Username/Password"));
                engine.registrationAnswer = 200;
            }
            click(&login, LoginClose);
        });
        QCOMPARE(relogin.exitCode, 0);
        QVERIFY2(relogin.mainBack, c.name);
        // The same registerAccount line for ann must be counted twice: once at start-up and once
        // after the login window closes.
        QVERIFY2(engine.count(
                     "registerAccount(sip:ann@127.0.0.1,sip:ann@127.0.0.1,*,ann,pw,null,1,300,7078,30)") == 2,
                 c.name);
        // The refused attempt must not replace the saved identity.
        QVERIFY2(program.saved().userName == u"ann", c.name);
    }
}

void WindowsTest::loginWindowLimitsAndChecks() {
    // An empty, unsaved login makes start-up open the login window first, and there is no network.
    RealWindows program({0, u"", u""});
    program.platform.network.connected = false;
    QString typed;
    QTimer::singleShot(50, [&] {
        QtDialogHost* login = activeWindow();
        QVERIFY(login);
        // Fifty characters are typed one by one, but only forty are kept, so the user-name edit
        // caps input at 40.
        QTest::keyClicks(login->control(UserNameEdit), QString(50, QLatin1Char('a')));
        typed = QString::fromStdU16String(login->text(UserNameEdit));
        login->setText(PasswordEdit, u"pw");
        // With no network, Login shows one message and sends no HTTP request. Close then ends the
        // program with exit code 0.
        click(login, LoginButton);
        click(login, LoginClose);
    });
    QCOMPARE(program.app.run(), 0);
    QCOMPARE(typed.size(), 40);
    QCOMPARE(program.messages(), QStringList{QStringLiteral("Ringlark\tInternet is not available!")});
    QVERIFY(program.platform.http.sent.empty());
}

void WindowsTest::firstLoginFetchesTheCallRecordsOnceTheWindowIsUp() {
    // The name and password are present but not saved, so start-up shows the login window rather
    // than logging in by itself.
    RealWindows program({0, u"ann", u"pw"});
    program.platform.http.queueScrambled(sampleProvisioningReply());
    QTimer::singleShot(50, [&] {
        QtDialogHost* login = activeWindow();
        QVERIFY(login);
        // Armed before the click. Fifty milliseconds later it expects exactly one call-record
        // fetch, for ann, and then ends the session.
        QTimer::singleShot(50, [&] {
            QCOMPARE(program.platform.http.fetched,
                     std::vector<std::string>{"http://127.0.0.1:8080/cdr?user=ann"});
            program.app.endSession();
        });
        click(login, LoginButton);
    });
    QCOMPARE(program.app.run(), 0);
    // Still one fetch after the run, so nothing fetched the records a second time.
    QCOMPARE(program.platform.http.fetched.size(), size_t(1));
}

void WindowsTest::terminationEndsTheProgramFromWhereverItArrives() {
    // While the login window waits for the registration.
    {
        RealWindows program({0, u"ann", u"pw"});
        program.platform.http.queueScrambled(sampleProvisioningReply());
        // Each wait on the clock both asks the session to end and runs the posted work. That way
        // the end request and the registration answer both arrive while the login window is
        // waiting.
        program.platform.clock.duringWait = [&](int) {
            program.app.endSession();
            program.platform.poster.runAll(); // and the 200 arrives too
        };
        QTimer::singleShot(50, [&] { click(activeWindow(), LoginButton); });
        QCOMPARE(program.app.run(), 0);
        // The engine is initialised once, for the login attempt.
        QCOMPARE(program.platform.engine.count("init(4,5070)"), 1);
        QVERIFY2(program.platform.http.posts("&faazdj=kgbyku") == 0, "the main window never opened");
    }
    // While the start-up's message box is up.
    {
        // A missing mixer makes start-up show a message box. With the variable unset, it is a real
        // QMessageBox that the timer must find and dismiss before it ends the session.
        RealWindows program;
        qunsetenv("RINGLARK_TEST_MESSAGES"); // a real box this time
        program.platform.mixer.present = false;
        QTimer::singleShot(100, [&] {
            QVERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            QtUi::dismissNestedModals();
            program.app.endSession();
        });
        QCOMPARE(program.app.run(), 0);
        QVERIFY2(program.platform.http.sent.empty(), "nothing provisioned after the request to end");
        // Ending during that box stops start-up before provisioning or engine set-up, and the
        // saved login is left as it was.
        QCOMPARE(program.platform.engine.count("init(4,5070)"), 0);
        QCOMPARE(program.saved().savePassword, 1);
    }
}

void WindowsTest::textFromOutsideIsNeverMarkup() {
    Recorder logic(DlgMain);
    QtDialogHost host(*findDialog(DlgMain), logic);
    // Markup-like text must show literally in every label and tooltip.
    const std::u16string hostile = u"<img src=\"/dev/zero\"><b>12.40</b>";
    for (int id : {BalanceLabel, HeaderLabel, FooterLabel, StatusLabel}) {
        host.setText(id, hostile);
        auto* label = qobject_cast<QLabel*>(host.control(id));
        // The labels are forced to plain text, and the text reads back unchanged.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(host.text(id) == hostile);
    }
    // The tooltip is rendered as HTML and must give back exactly the original text, so it is
    // escaped before display.
    host.setTooltip(Call, hostile);
    QTextDocument shown;
    shown.setHtml(host.control(Call)->toolTip());
    QCOMPARE(shown.toPlainText(), QString::fromStdU16String(hostile));

    // Armed before messageBox, which waits until the box is closed. The timer checks that the box
    // shows plain text and then accepts it.
    QTimer::singleShot(50, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        box->accept();
    });
    host.messageBox(hostile, u"Ringlark", MessageButtons::Ok);
}

// The main window during a connected call, an incoming call on line 2 and a
// conference, as PNG files beside the other windows' for review.
void WindowsTest::callStatesRenderForReview() {
    // RealMainWindow supplies the main logic and its host. A registered window is required before
    // any call state is drawn.
    RealMainWindow window;
    CZUBSoftPhoneDlg& main = window.main;
    QtDialogHost& host = *window.host;
    QVERIFY(main.registered);
    const QString folder = QStringLiteral(WINDOWS_FOLDER);
    QDir().mkpath(folder);
    // Events are processed first so that pending repaints land before grab. For example,
    // "connected" is saved as WINDOWS_FOLDER/102-Ringlark-connected.png.
    auto render = [&](const char* name) {
        QApplication::processEvents();
        QVERIFY(host.grab().save(folder + "/102-Ringlark-" + name + ".png"));
    };

    callstates::connectLine1(main);
    QCOMPARE(host.text(StatusLabel), std::u16string(u"Connected..."));
    render("connected");

    callstates::ringLine2(main);
    QCOMPARE(host.text(StatusLabel), std::u16string(u"Incoming..."));
    render("incoming");

    callstates::conference(main);
    QCOMPARE(host.text(StatusLabel), std::u16string(u"Conference Line (1:2)"));
    render("conference");
}

namespace {

// Chooses the entry `text` of the popup menu that is open.
bool chooseFromPopup(const QString& text) {
    // Returns false when no popup menu is open or no entry matches the text exactly. A match is
    // made active and Return is pressed, so the action fires as it would for a user.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    for (QAction* action : menu->actions())
        if (action->text() == text) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
    return false;
}

// Saves the host's picture as name.png in WINDOWS_FOLDER, creating the folder when needed.
void renderForReview(QtDialogHost* host, const QString& name) {
    const QString folder = QStringLiteral(WINDOWS_FOLDER);
    QDir().mkpath(folder);
    QApplication::processEvents();
    QVERIFY(host->grab().save(folder + "/" + name + ".png"));
}

} // namespace

// The timers are armed in reverse order of need. Sending the context menu event opens the popup;
// the timer armed before it finds that popup and chooses Options. Inside that, the timer armed
// before the choice finds the settings window. The session ends only after the popup call returns.
void WindowsTest::optionsFromTheContextMenuApplyAlwaysOnTop() {
    RealWindows program;
    program.platform.http.queueScrambled(sampleProvisioningReply());
    bool menuChosen = false, settingsShown = false, onTopAtApply = false, closed = false;
    QTimer::singleShot(50, [&] {
        QtDialogHost* main = activeWindow();
        QVERIFY(main);
        QVERIFY(!(main->windowFlags() & Qt::WindowStaysOnTopHint));
        QTimer::singleShot(50, [&, main] {
            QTimer::singleShot(50, [&, main] {
                QtDialogHost* settings = activeWindow();
                QVERIFY(settings && settings != main);
                settingsShown = settings->logic().dialogId() == DlgSettings;
                QVERIFY2((settings->windowFlags() & Qt::FramelessWindowHint) && !settings->mask().isEmpty(),
                         "borderless, cut to its artwork");
                // Apply stays disabled until an option changes; ticking Always on top enables it.
                QVERIFY(!settings->isEnabled(OptApply));
                QVERIFY(settings->text(OptCallsPerList) == u"10");
                click(settings, OptAlwaysOnTop);
                QVERIFY(settings->isEnabled(OptApply));
                renderForReview(settings, QStringLiteral("134-Settings-open"));
                click(settings, OptApply);
                // Apply must set stays-on-top on the main window at once, while the settings
                // window is still open.
                onTopAtApply = main->windowFlags() & Qt::WindowStaysOnTopHint;
                // Enter in the number edit neither applies nor closes the window.
                settings->setText(OptCallsPerList, u"");
                QTest::keyClick(settings->control(OptCallsPerList), Qt::Key_Return);
                QVERIFY(settings->isVisible());
                settings->setText(OptCallsPerList, u"20");
                // OK saves 20 and closes the window. The settings file must then read as complete
                // with both changes.
                click(settings, OptOk);
                closed = !settings->isVisible();
            });
            menuChosen = chooseFromPopup(QStringLiteral("Options..."));
        });
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, main->mapToGlobal(at));
        QApplication::sendEvent(main, &event);
        QTimer::singleShot(50, main, [&] { program.app.endSession(); });
    });
    QCOMPARE(program.app.run(), 0);
    QVERIFY(menuChosen);
    QVERIFY(settingsShown);
    QVERIFY2(onTopAtApply, "Apply makes the main window stay on top at once");
    QVERIFY(closed);
    QVERIFY(program.messages().isEmpty());
    const auto saved = ApplicationSettings::read(program.files.read(ApplicationFileName).value_or(Bytes{}));
    QVERIFY(saved.complete);
    QVERIFY(saved.record.alwaysOnTop);
    QVERIFY(saved.record.callsPerList == u"20");
}

void WindowsTest::sipAccountWindowTakesWhatIsTyped() {
    RealWindows program;
    program.platform.http.queueScrambled(sampleProvisioningReply());
    CZUBSoftPhoneDlg* dialer = nullptr;
    SipAccount account;
    bool ended = false;
    QPoint shownAt;
    QTimer::singleShot(50, [&] {
        QtDialogHost* main = activeWindow();
        QVERIFY(main);
        // The main window's logic is kept so that the account list can be read after registration.
        dialer = dynamic_cast<CZUBSoftPhoneDlg*>(&main->logic());
        QTimer::singleShot(50, [&, main] {
            QtDialogHost* sip = activeWindow();
            QVERIFY(sip && sip != main);
            QCOMPARE(sip->logic().dialogId(), DlgSipLogin);
            shownAt = sip->pos();
            // With every field blank, SipRegister logs one message about the domain and leaves the
            // window open.
            click(sip, SipRegister); // everything blank
            QTest::keyClicks(sip->control(SipDomainEdit), QStringLiteral("sip.example"));
            QTest::keyClicks(sip->control(SipPhoneIdEdit), QStringLiteral("4420"));
            QTest::keyClicks(sip->control(SipPhonePinEdit), QStringLiteral("1234"));
            renderForReview(sip, QStringLiteral("225-SIP-Account-typed"));
            // After the fields are typed, SipRegister closes the window and stores the values as
            // the first account, marked default.
            click(sip, SipRegister);
            ended = !sip->isVisible();
            account = dialer->options().accounts[0];
        });
        // Ctrl+L opens the SIP window through the timer armed above. Once it returns, focus is
        // back on NumberEdit.
        QTest::keyClick(main, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(main->focusedControl(), NumberEdit);
        QTimer::singleShot(50, main, [&] { program.app.endSession(); });
    });
    QCOMPARE(program.app.run(), 0);
    QVERIFY(dialer);
    QVERIFY(ended);
    // The SIP window opens at a fixed spot, 370 by 250.
    QCOMPARE(shownAt, QPoint(370, 250));
    QCOMPARE(program.messages(), QStringList{QStringLiteral("Ringlark\tSIP IP/Domain must not be blank")});
    QVERIFY(account.registrar == u"sip.example");
    QVERIFY(account.userName == u"4420");
    QVERIFY(account.password == u"1234");
    QCOMPARE(account.isDefault, 1);
}

void WindowsTest::loginBusyPictureRunsWhileShown() {
    Recorder logic(DlgLogin);
    QtDialogHost host(*findDialog(DlgLogin), logic);
    host.show();
    QWidget* busy = host.control(LoginBusyPicture);
    // The first frame is captured right after show. QTRY_VERIFY then spins the event loop until
    // busyFrame reaches 1, or times out, and the picture must differ from that first frame.
    const QImage still = qobject_cast<QLabel*>(busy)->pixmap(Qt::ReturnByValue).toImage();
    QTRY_VERIFY(busy->property("busyFrame").toInt() >= 1);
    QVERIFY(qobject_cast<QLabel*>(busy)->pixmap(Qt::ReturnByValue).toImage() != still);
}

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
