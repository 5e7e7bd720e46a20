// The skinned controls of the real main window, offscreen: the volume sliders
// set the volume as they are dragged, and the buttons count every click.
#include "app/CZUBSoftPhoneDlg.h"
#include "app/ui/QtUi.h"
#include "controls/QtBitmapSlider.h"
#include "controls/QtButtonST.h"
#include "controls/QtCoolBtn.h"
#include "controls/QtCustomEdit.h"
#include "controls/QtDialogHost.h"
#include "controls/Skin.h"
#include "core/Text.h"
#include "platform/DataFolder.h"
#include "support/Fakes.h"
#include "support/RealMainWindow.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QToolTip>
#include <QtTest>

using namespace res;

namespace {

// Logic that records the commands it is sent.
class Commands : public DialogLogic {
  public:
    int dialogId() const override { return DlgMain; }
    void onCommand(int id) override { received.push_back(id); }
    std::vector<int> received;
};

void sendMouse(QWidget* slider, QEvent::Type type, QPoint at) {
    // Buttons held are none on release and the left button otherwise. Sending the event directly
    // allows types QTest does not offer, such as a bare double-click event.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(slider, &event);
}

QImage filled(QColor colour, QColor key) {
    // A square of `colour` with a key-coloured corner pixel.
    QImage image(8, 8, QImage::Format_ARGB32);
    // Pixel (0, 0) carries the key colour, while centreOf reads (4, 4), which is away from it.
    image.fill(colour);
    image.setPixelColor(0, 0, key);
    return image;
}

QColor centreOf(const QImage& image) {
    return image.pixelColor(4, 4);
}

// Texts of the actions of the menu that is open, then puts it away.
QStringList takeOpenMenu(bool* allHaveImages) {
    QStringList texts;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // With no popup open, returns an empty list and leaves the flag unchanged.
    if (!menu)
        return texts;
    *allHaveImages = true;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) {
            texts << action->text();
            *allHaveImages = *allHaveImages && !action->icon().isNull();
        }
    menu->close();
    return texts;
}

QStringList templateTexts(int menuId) {
    QStringList texts;
    // Items without a command are left out, matching the separators skipped in takeOpenMenu.
    for (const auto& item : findMenu(menuId)->items)
        if (item.command)
            texts << QString::fromStdU16String(std::u16string(item.text));
    return texts;
}

} // namespace

class ControlsWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void checkStyleButtonsLightWhileOnDimWhileOffAndGreyWhileDisabled() {
        Commands logic;
        QtDialogHost host(*findDialog(DlgMain), logic);
        host.show();
        auto* hold = dynamic_cast<QtButtonST*>(host.control(Hold));
        QVERIFY(hold && hold->hasImages() && hold->isCheckable());
        // The off face is captured before the click; at rest a check button shows its second
        // image.
        const QImage off = hold->shownImage();
        QCOMPARE(hold->shownImageKind(), CButtonST::Image::Second);

        QTest::mouseClick(hold, Qt::LeftButton);
        QCOMPARE(logic.received, std::vector<int>{Hold});
        QVERIFY(hold->isChecked());
        QCOMPARE(hold->shownImageKind(), CButtonST::Image::First);
        const QImage on = hold->shownImage();
        // The dim face is the lit one at 75 % wherever the artwork is drawn.
        int drawn = 0;
        for (int y = 0; y < on.height(); ++y)
            for (int x = 0; x < on.width(); ++x) {
                const QColor lit = on.pixelColor(x, y), dim = off.pixelColor(x, y);
                if (lit.alpha() == 0)
                    continue;
                ++drawn;
                // The dim red is the lit red times 75 / 100, truncated by integer division, the
                // same rule as CButtonST::darkened. Fully transparent pixels are skipped.
                QCOMPARE(dim.red(), lit.red() * 75 / 100);
                QCOMPARE(dim.alpha(), lit.alpha());
            }
        // Requires enough drawn pixels for the comparison to mean something.
        QVERIFY(drawn > 20);

        QTest::mouseClick(hold, Qt::LeftButton);
        QCOMPARE(hold->shownImageKind(), CButtonST::Image::Second);

        hold->setEnabled(false);
        // Disabled, every drawn pixel of the top-left 16 by 16 must have equal red, green and
        // blue.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QColor c = hold->shownImage().pixelColor(x, y);
                QVERIFY(c.alpha() == 0 || (c.red() == c.green() && c.green() == c.blue()));
            }

        // A line's face follows its call.
        auto* line = dynamic_cast<QtButtonST*>(host.control(Line1));
        const QImage idle = line->shownImage();
        // setFace swaps a line button's face by name, and an empty name restores the idle face.
        host.setFace(Line1, "hold");
        QVERIFY(line->shownImage() != idle);
        host.setFace(Line1, "");
        QCOMPARE(line->shownImage(), idle);
    }

    void theNumberFieldOutOfSightKeepsNoCaretBlinkingWhileItHasTheFocus() {
        // Timers of an edit: its own and its text control's, which runs the caret.
        const auto timersOf = [](QWidget* edit) {
            QObjectList objects = edit->findChildren<QObject*>();
            objects << edit;
            int count = 0;
            for (QObject* object : objects)
                count += QAbstractEventDispatcher::instance()->registeredTimers(object).size();
            return count;
        };
        RealMainWindow window;
        QWidget* host = window.host.get();
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host));
        auto* number = host->findChild<QLineEdit*>(QStringLiteral("c%1").arg(NumberEdit));
        // The number field lies outside the window's rectangle yet holds the focus.
        QVERIFY(number && !host->rect().intersects(number->geometry()));
        QVERIFY(number->hasFocus());
        QTest::keyClick(number, Qt::Key_5); // keys still reach the dialer through it
        auto* shown = host->findChild<QLabel*>(QStringLiteral("c%1").arg(NumberLabel));
        QVERIFY(shown);
        QCOMPARE(shown->text(), QStringLiteral("5"));
        // Out of sight, it may register no timers at all.
        QCOMPARE(timersOf(number), 0);

        // An edit in sight blinks as usual.
        QDialog dialog;
        auto* edit = new QtCustomEdit(&dialog);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        QVERIFY(timersOf(edit) > 0);
    }

    void aButtonsImagesFollowThePointerAndItsColoursAreItsOwn() {
        QDialog window;
        window.setStyleSheet(skin::styleSheet());
        QtButtonST button(QString(), &window);
        button.setGeometry(0, 0, 60, 30);
        const QColor key(255, 0, 255);
        // Red is the first image and blue the second. At rest the second shows; entering, or
        // pressing, shows the first.
        button.setBitmaps(filled(Qt::red, key), key, filled(Qt::blue, key), key);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(centreOf(button.shownImage()), QColor(Qt::blue));
        QVERIFY2(button.shownImage().pixelColor(0, 0).alpha() == 0, "the key colour is see-through");

        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&button, &enter);
        QCOMPARE(centreOf(button.shownImage()), QColor(Qt::red));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        QCOMPARE(centreOf(button.shownImage()), QColor(Qt::blue));
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(centreOf(button.shownImage()), QColor(Qt::red));
        QTest::mouseRelease(&button, Qt::LeftButton);

        button.setBitmaps(filled(QColor(200, 100, 40), key), key, QtButtonST::Copy::Grey);
        // 0.299 × 200 + 0.587 × 100 + 0.114 × 40 = 123.06, truncated to 123.
        QCOMPARE(centreOf(button.shownImage()), QColor(123, 123, 123)); // 0.299 R + 0.587 G + 0.114 B

        button.setColour(CButtonST::BackOut, QColor(200, 0, 0));
        // (4, 15) is inside the 60 by 30 button, so it shows the BackOut background once one is
        // set. After resetColours, the pixel must no longer be that colour.
        QCOMPARE(button.grab().toImage().pixelColor(4, 15), QColor(200, 0, 0));
        button.resetColours();
        QVERIFY(button.grab().toImage().pixelColor(4, 15) != QColor(200, 0, 0));

        // Three 60-character words must wrap onto several lines, each at most 400 px wide in the
        // tooltip font.
        button.setTooltipText(QString(60, 'x') + ' ' + QString(60, 'y') + ' ' + QString(60, 'z'));
        const QStringList lines = button.toolTip().split('\n');
        QVERIFY(lines.size() > 1);
        for (const QString& line : lines)
            QVERIFY(QFontMetrics(QToolTip::font()).horizontalAdvance(line) <= 400);
    }

    void aLabelOverArtworkLeavesNoTraceOfItsOldText() {
        Commands logic;
        QtDialogHost host(*findDialog(DlgMain), logic);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QRect under = host.control(StatusLabel)->geometry();
        // What the screen shows of the window, after every pending repaint.
        auto onScreen = [&] {
            QApplication::processEvents();
            return host.screen()->grabWindow(host.winId()).toImage().copy(under);
        };
        host.setText(StatusLabel, u"");
        const QImage bare = onScreen();
        host.setText(StatusLabel, u"WWWWWWWWWWWWWWWWWWWW");
        QVERIFY(onScreen() != bare);
        host.setText(StatusLabel, u"");
        QCOMPARE(onScreen(), bare);
        QVERIFY2(!host.control(StatusLabel)->autoFillBackground(), "the artwork shows through");
    }

    void thePanelsSplitButtonsOpenTheirModesMenuWithImages() {
        RealMainWindow window;
        QVERIFY(window.main.registered);
        // Contacts uses menu 185 and Recent Calls uses 184, as CCoolBtn's modes 3 and 2 pick in
        // the pure tests.
        for (auto [opener, dialog, button, menu] :
             {std::tuple{Contacts, DlgContacts, ContactsMenuButton, 185},
              std::tuple{RecentCalls, DlgRecentCalls, CallsMenuButton, 184}}) {
            QTest::mouseClick(qobject_cast<QAbstractButton*>(window.host->control(opener)), Qt::LeftButton);
            QtDialogHost* panel = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* h = dynamic_cast<QtDialogHost*>(w); h && h->logic().dialogId() == dialog)
                    panel = h;
            QVERIFY(panel && panel->isVisible());
            auto* split = dynamic_cast<QtCoolBtn*>(panel->control(button));
            QVERIFY(split);
            QCOMPARE(split->menuId(), menu);
            QStringList shown;
            bool images = false;
            // Armed before the press, because the press opens the menu in its own loop and returns
            // only after the lambda has closed it.
            QTimer::singleShot(50, [&] { shown = takeOpenMenu(&images); });
            QTest::mousePress(split, Qt::LeftButton, {}, QPoint(10, 10)); // returns when the menu is gone
            QCOMPARE(shown, templateTexts(menu));
            QVERIFY2(images, "every item has its picture");
            // After the menu has closed, the release must leave no menu flag set.
            QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(10, 10));
            QVERIFY(!split->menuFlag());
        }
    }

    void aPressThatPutsTheMenuAwayDoesNotOpenItAgain() {
        QtCoolBtn button(QStringLiteral("Calls"), 2);
        button.resize(100, 30);
        button.show();
        int menus = 0, commands = 0;
        button.onCommand = [&] { ++commands; };
        // The nested press inside onMenu plays the click that puts the menu away. It only clears
        // the flag, so one menu opens and the release posts no command.
        button.onMenu = [&](int menuId, QPoint) {
            ++menus;
            QCOMPARE(menuId, 184);
            // The click that closes a menu reaches the button again while the menu is up.
            QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 10));
        };
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(menus, 1);
        QCOMPARE(commands, 0);
        // The flag was already cleared, so the next press opens the menu again.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(menus, 2);
    }

    void aSplitButtonWithoutAMenuPostsItsCommandWhenReleasedOverIt() {
        QtCoolBtn button(QStringLiteral("Go"), 1);
        button.resize(100, 30);
        button.show();
        int menus = 0, commands = 0;
        button.onMenu = [&](int, QPoint) { ++menus; };
        button.onCommand = [&] { ++commands; };
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(commands, 1);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 10));
        // x = 150 is past the 100 px width, so this release posts nothing.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(150, 10));
        QVERIFY2(commands == 1, "released off the button");
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 10));
        // Moving off the button while pressed cancels the press, even though the release then
        // lands back on the button.
        QMouseEvent away(QEvent::MouseMove, QPoint(150, 10), button.mapToGlobal(QPoint(150, 10)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &away);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY2(commands == 1, "moving off cancelled it");
        QCOMPARE(menus, 0);
    }

    void aDoubleClickOnAButtonIsTwoPresses() {
        // Typing "55" quickly on the keypad is a double click on one key.
        Commands logic;
        QtDialogHost host(*findDialog(DlgMain), logic);
        host.show();
        QWidget* five = host.control(Key1 + 4);
        const QPoint at = five->rect().center();
        // Qt sends press, release, double-click, release for a quick double click. The
        // double-click event must count as a second press, giving two commands.
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                          QEvent::MouseButtonRelease})
            sendMouse(five, type, at);
        QCOMPARE(logic.received, (std::vector<int>{Key1 + 4, Key1 + 4}));
    }

    void draggingTheSpeakerSliderSetsThePlaybackVolume() {
        RealMainWindow window;
        FakePlatform& platform = window.platform;
        QtDialogHost& host = *window.host;
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        auto* speaker = dynamic_cast<QtBitmapSlider*>(host.control(SpeakerSlider));
        QVERIFY(speaker);
        // The speaker starts at position 32000, while the playback element starts at 65535 on both
        // channels.
        QCOMPARE(speaker->position(), 32000);
        const std::string pcm = FakeMixer::key(*platform.mixer.playback);
        QCOMPARE(platform.mixer.volumes[pcm], (std::vector<long>{65535, 65535}));

        // The right end is the loudest: dragging right raises the volume step by step.
        platform.mixer.sets.clear();
        QPoint at = speaker->thumbCentre();
        sendMouse(speaker, QEvent::MouseButtonPress, at);
        std::vector<long> heard;
        for (int step = 0; step < 3; ++step) {
            at.rx() += 10;
            sendMouse(speaker, QEvent::MouseMove, at);
            // The volume is 65535 minus the position on both channels, so the position falls as
            // the pointer goes right.
            QCOMPARE(platform.mixer.volumes[pcm],
                     (std::vector<long>{65535 - speaker->position(), 65535 - speaker->position()}));
            heard.push_back(platform.mixer.volumes[pcm][0]);
        }
        QVERIFY2(heard[0] > 65535 - 32000 && heard[0] < heard[1] && heard[1] < heard[2],
                 "each step of the drag is heard, louder to the right");
        const auto setsWhileDragging = platform.mixer.sets.size();
        sendMouse(speaker, QEvent::MouseButtonRelease, at);
        // Releasing adds no mixer sets beyond those made during the drag.
        QCOMPARE(platform.mixer.sets.size(), setsWhileDragging);

        // A click on the thumb and a key report only where the thumb ends: no volume.
        at = speaker->thumbCentre();
        sendMouse(speaker, QEvent::MouseButtonPress, at);
        sendMouse(speaker, QEvent::MouseButtonRelease, at);
        const int before = speaker->position();
        QTest::keyClick(speaker, Qt::Key_Home);
        // Home takes the position to 0, yet neither this nor the click on the thumb changes the
        // mixer.
        QCOMPARE(speaker->position(), 0);
        QVERIFY(before != 0);
        QCOMPARE(platform.mixer.sets.size(), setsWhileDragging);

        // A press away from the thumb takes it there at once, and that is heard.
        const QPoint leftEnd(1, speaker->height() / 2);
        // x = 1 is far from the thumb, so the press jumps it to the left end: position 65535,
        // volume 0.
        sendMouse(speaker, QEvent::MouseButtonPress, leftEnd);
        sendMouse(speaker, QEvent::MouseButtonRelease, leftEnd);
        QCOMPARE(speaker->position(), 65535);
        QCOMPARE(platform.mixer.volumes[pcm], (std::vector<long>{0, 0}));

        // The microphone slider drives the microphone.
        auto* mic = dynamic_cast<QtBitmapSlider*>(host.control(MicSlider));
        platform.mixer.sets.clear();
        at = mic->thumbCentre();
        sendMouse(mic, QEvent::MouseButtonPress, at);
        sendMouse(mic, QEvent::MouseMove, at + QPoint(-15, 0));
        sendMouse(mic, QEvent::MouseButtonRelease, at + QPoint(-15, 0));
        QVERIFY(!platform.mixer.sets.empty());
        // Every set from the microphone slider goes to "Mic capture 0", again as 65535 minus the
        // position.
        for (const auto& set : platform.mixer.sets)
            QCOMPARE(set.element, std::string("Mic capture 0"));
        QCOMPARE(platform.mixer.volumes["Mic capture 0"][0], long(65535 - mic->position()));
    }
};

QTEST_MAIN(ControlsWindowsTest)
#include "controls_windows_test.moc"
