/*
 * Builds a fixed-size window from a dialog template and serves as the WindowPort through which a
 * DialogLogic reads and drives it. build creates one widget per control template, stores it in
 * controls_ under the control's id and installs this object as its event filter, so that clicks,
 * edits, slider moves, tree presses and keys all reach the logic tagged with that id. The logic
 * then addresses widgets only by id. A call for an id with no widget, or with a widget of another
 * kind, does nothing or returns an empty value. Tree items are handed out as integer handles kept
 * in treeItems_, and the modal run ends only through endDialog.
 */
#include "QtDialogHost.h"

#include "QtBitmapSlider.h"
#include "QtButtonST.h"
#include "QtCoolBtn.h"
#include "QtCustomEdit.h"
#include "QtMessages.h"
#include "QtZUBLabel.h"
#include "Skin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>

namespace {

// The explicit length means the view needs no terminating zero.
QString qs(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<int>(text.size()));
}

std::u16string u16s(const QString& text) {
    return text.toStdU16String();
}

// Tree images: 0 a folder, 1 a call nobody answered, 2 an answered call; others none.
QIcon treeImage(int image) {
    // Indexed by the image number once the range check below has passed; image 2, for example,
    // loads tree-answered at 16 by 14, the same icon size the tree widget is given.
    static const char* const names[3] = {"tree-folder", "tree-unanswered", "tree-answered"};
    if (image < 0 || image > 2)
        return {};
    return QIcon(skin::image(QLatin1String(names[image]), QSize(16, 14)));
}

// Keys matched by no branch keep the key a default KeyPress carries, which forwardKey compares
// with Key::Other before passing anything on.
KeyPress translate(const QKeyEvent* event) {
    KeyPress key;
    switch (event->key()) {
    case Qt::Key_Escape:
        key.key = Key::Escape;
        break;
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F5:
    case Qt::Key_F6:
        // Offsets from F1 on both sides, so Qt::Key_F4 becomes Key(int(Key::F1) + 3); this needs
        // the logic's F keys to follow one another as Qt's do.
        key.key = Key(int(Key::F1) + event->key() - Qt::Key_F1);
        break;
    case Qt::Key_Tab:
        key.key = Key::Tab;
        break;
    case Qt::Key_Backtab:
        key.key = Key::Backtab;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key.key = Key::Enter;
        break;
    case Qt::Key_Backspace:
        key.key = Key::Backspace;
        break;
    case Qt::Key_Delete:
        key.key = Key::Delete;
        break;
    default:
        // Qt reports a letter key by its upper-case code, so Ctrl+A becomes the control character
        // 'a' after toLower; digits pass through unchanged.
        if ((event->modifiers() & Qt::ControlModifier) &&
            ((event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) ||
             (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9))) {
            key.key = Key::Character;
            key.control = true;
            key.character = QChar(event->key()).toLower().unicode();
        } else if (event->text().size() == 1 && event->text().at(0).isPrint()) {
            // Otherwise only text of exactly one printable character counts; composed
            // multi-character text and control codes stay unrecognised.
            key.key = Key::Character;
            key.character = event->text().at(0).unicode();
        }
        break;
    }
    return key;
}

} // namespace

// The widgets are built before the logic is attached, so the logic can address every control from
// its first call.
QtDialogHost::QtDialogHost(const res::DialogTemplate& dialog, DialogLogic& logic, QWidget* parent)
    : QDialog(parent), dialog_(dialog), logic_(logic) {
    build();
    logic_.attach(this);
}

QtDialogHost::~QtDialogHost() {
    // Detaching comes first, so the logic keeps no pointer to a window that is being destroyed.
    logic_.attach(nullptr);
    removeTrayIcon();
}

void QtDialogHost::build() {
    // A template with a shape image gets a frameless, translucent window painted from that image;
    // others keep the standard frame.
    const bool skinned = !dialog_.shapeImage.empty();
    setWindowTitle(qs(dialog_.title));
    setWindowIcon(skin::appIcon());
    setFixedSize(dialog_.width, dialog_.height);
    // Exposed as properties, so style-sheet selectors can match windows by skin and by dialog id.
    setProperty("skinned", skinned);
    setProperty("dialog", dialog_.id);
    if (skinned) {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        // The shape image is requested at the template's size, the same size setFixedSize gave the
        // window, so that paintEvent and applyShape cover the window exactly.
        skin_ = skin::image(QString::fromLatin1(dialog_.shapeImage.data(), int(dialog_.shapeImage.size())),
                            QSize(dialog_.width, dialog_.height));
    }
    setStyleSheet(skin::styleSheet());
    // Each control sits at its template coordinates, gets an object name made from its id (id 1002
    // gives c1002), and has its presses and keys routed through eventFilter.
    for (const auto& control : dialog_.controls) {
        QWidget* widget = makeControl(control);
        widget->setGeometry(control.x, control.y, control.width, control.height);
        widget->setProperty("skin", QString::fromLatin1(control.image.data(), int(control.image.size())));
        widget->setObjectName(QStringLiteral("c%1").arg(control.id));
        widget->installEventFilter(this);
        // An edit lying wholly outside the window's rectangle goes out of sight; in a
        // 300-pixel-wide window, an edit at x 400 does not intersect rect().
        if (auto* edit = dynamic_cast<QtCustomEdit*>(widget))
            edit->setOutOfSight(!rect().intersects(widget->geometry()));
        // A duplicate id replaces the earlier map entry, while both widgets stay on the window.
        controls_.insert(control.id, widget);
    }
}

// Creates the widget for one control kind and wires its signals to the logic with the control's
// id. Label, Web and any kind the switch does not list fall out of the switch and become a
// plain-text QtZUBLabel.
QWidget* QtDialogHost::makeControl(const res::ControlTemplate& control) {
    using K = res::ControlKind;
    const QString text = qs(control.text);
    const int id = control.id;
    switch (control.kind) {
    case K::Button:
    case K::CheckButton: {
        auto* button = new QtButtonST(text, this);
        button->setCheckStyle(control.kind == K::CheckButton);
        // Neither auto-default nor focusable, so Enter reaches keyPressEvent and the logic instead
        // of pressing a button.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        // Starts with the art that has no face name; setFace swaps in a named face later.
        showFace(button, control.image, {});
        connect(button, &QPushButton::clicked, this, [this, id] { logic_.onCommand(id); });
        return button;
    }
    case K::SplitButton: {
        auto* button = new QtCoolBtn(text, control.mode, this);
        button->setAutoDefault(false);
        // The window's own command for the button opens its menu, greyed as the window wants it.
        button->onMenu = [this, id](int, QPoint) { logic_.onCommand(id); };
        // Both the menu part and the main part end in the same onCommand(id) call.
        button->onCommand = [this, id] { logic_.onCommand(id); };
        return button;
    }
    case K::CheckBox: {
        auto* box = new QCheckBox(text, this);
        connect(box, &QCheckBox::clicked, this, [this, id] { logic_.onCommand(id); });
        return box;
    }
    case K::Edit:
    case K::PasswordEdit: {
        auto* edit = new QtCustomEdit(text, this);
        if (control.kind == K::PasswordEdit)
            edit->setEchoMode(QLineEdit::Password);
        // textEdited fires only for the user's edits and not for setText, so text the logic sets
        // is never reported back to it.
        connect(edit, &QLineEdit::textEdited, this, [this, id] { logic_.onEditChanged(id); });
        return edit;
    }
    case K::Slider: {
        auto* slider = new QtBitmapSlider(Qt::Horizontal, this);
        // Position 0 lies at the right end, so that the loudest, position 0, lies where users look for it.
        slider->setReversed(true);
        slider->onMoving = [this, id](int position) { logic_.onSliderMoving(id, position); };
        slider->onMoved = [this, id](int position) { logic_.onSliderMoved(id, position); };
        return slider;
    }
    case K::Tree: {
        auto* tree = new QTreeWidget(this);
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(false); // until an item gets children
        tree->setIconSize(QSize(16, 14));
        // A double-click does not toggle expansion; it goes to onTreeActivated, while a single
        // click goes to onCommand.
        tree->setExpandsOnDoubleClick(false);
        tree->setStyleSheet(
            QStringLiteral("QToolTip { background-color: rgb(220, 220, 220); color: #1c2430; }"));
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, id] { logic_.onTreeActivated(id); });
        connect(tree, &QTreeWidget::itemClicked, this, [this, id] { logic_.onCommand(id); });
        // Mouse presses land on the viewport, not on the tree, so the viewport carries the tree id
        // for eventFilter to report a left press through onTreePressed.
        tree->viewport()->setProperty("treeId", id);
        tree->viewport()->installEventFilter(this);
        return tree;
    }
    case K::Radio: {
        auto* radio = new QRadioButton(text, this);
        connect(radio, &QRadioButton::clicked, this, [this, id] { logic_.onCommand(id); });
        return radio;
    }
    case K::Group: {
        auto* group = new QGroupBox(text, this);
        // Clicks pass through the group to whatever lies beneath it, often the window body, where
        // they trigger onBodyPressed.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        return group;
    }
    case K::Picture: {
        auto* picture = new QLabel(this);
        picture->setTextFormat(Qt::PlainText);
        const QString image = QString::fromLatin1(control.image.data(), int(control.image.size()));
        picture->setPixmap(skin::image(image, QSize(control.width, control.height)));
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (image == QLatin1String("busy"))
            animateBusy(picture);
        return picture;
    }
    case K::Label:
    case K::Web:
        break;
    }
    auto* label = new QtZUBLabel(this);
    // Labels show operator replies and file contents: never as markup, which could load files.
    label->setTextFormat(Qt::PlainText);
    label->setLabelText(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents); // presses reach the window body
    return label;
}

void QtDialogHost::animateBusy(QLabel* picture) {
    // The dots run round while the picture shows, so a wait is seen to be one.
    const QPixmap dots = picture->pixmap(Qt::ReturnByValue);
    // The timer is a child of the label, so it is deleted together with the label.
    auto* timer = new QTimer(picture);
    connect(timer, &QTimer::timeout, picture, [picture, dots] {
        if (picture->isHidden() || dots.isNull())
            return;
        // Each 150 ms tick bumps the frame count stored on the label and redraws the original dots
        // shifted right by a third of their width, wrapping round; for a 30-pixel image, frames 1,
        // 2 and 3 shift by 10, 20 and 0. A second copy drawn one width further left fills the gap
        // the shift opens.
        const int frame = picture->property("busyFrame").toInt() + 1;
        const int shift = (frame * dots.width() / 3) % dots.width();
        QPixmap shown(dots.size());
        shown.setDevicePixelRatio(dots.devicePixelRatio());
        shown.fill(Qt::transparent);
        QPainter painter(&shown);
        painter.drawPixmap(shift, 0, dots);
        painter.drawPixmap(shift - dots.width(), 0, dots);
        painter.end();
        picture->setPixmap(shown);
        picture->setProperty("busyFrame", frame);
    });
    timer->start(150);
}

int QtDialogHost::runModal() {
    // ended_ is set when endDialog has already run, for example while the logic was initialising;
    // then no window is shown.
    if (ended_)
        return result();
    // QDialog::exec() would also end when the window is merely hidden (the
    // tray's click, a login window in front); only endDialog ends this run.
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    // loop_ lets endDialog quit this loop; it is cleared afterwards because the loop object lives
    // only for this call.
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
    return result();
}

void QtDialogHost::setText(int id, std::u16string_view text) {
    QWidget* widget = control(id);
    // Tried before QLabel, since a QtZUBLabel takes its text through setLabelText; an unknown id
    // yields a null widget, which every cast rejects.
    if (auto* skinned = dynamic_cast<QtZUBLabel*>(widget))
        skinned->setLabelText(qs(text));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(qs(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(qs(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(qs(text));
}

std::u16string QtDialogHost::text(int id) const {
    // Only labels, edits and buttons have text here; trees, sliders and unknown ids give an empty
    // string.
    QWidget* widget = control(id);
    if (auto* label = qobject_cast<QLabel*>(widget))
        return u16s(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return u16s(edit->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return u16s(button->text());
    return {};
}

void QtDialogHost::setVisible(int id, bool visible) {
    if (QWidget* widget = control(id))
        widget->setVisible(visible);
}

bool QtDialogHost::isVisible(int id) const {
    QWidget* widget = control(id);
    // isHidden is the control's own flag, so a control reads as visible even while the whole
    // window is hidden.
    return widget && !widget->isHidden();
}

void QtDialogHost::setEnabled(int id, bool enabled) {
    if (QWidget* widget = control(id))
        widget->setEnabled(enabled);
}

bool QtDialogHost::isEnabled(int id) const {
    QWidget* widget = control(id);
    return widget && widget->isEnabled();
}

void QtDialogHost::setDown(int id, bool down) {
    // Checkable buttons take the state as checked, others are only drawn pressed; neither path
    // emits clicked, so the logic does not hear its own change.
    if (auto* button = qobject_cast<QAbstractButton*>(control(id))) {
        if (button->isCheckable())
            button->setChecked(down);
        else
            button->setDown(down);
    }
}

bool QtDialogHost::isDown(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(control(id));
    return button && (button->isCheckable() ? button->isChecked() : button->isDown());
}

void QtDialogHost::setTooltip(int id, std::u16string_view tip) {
    // Tooltips guess at markup: what looks like it is spelled out, so it shows as written.
    if (auto* button = dynamic_cast<QtButtonST*>(control(id)))
        button->setTooltipText(qs(tip));
    else if (QWidget* widget = control(id))
        widget->setToolTip(skin::plainTip(qs(tip)));
}

// Looks up face-<image>-<face> first and falls back to face-<image>; image mute with face on tries
// face-mute-on, then face-mute. If neither exists, the button keeps the art it has.
void QtDialogHost::showFace(QtButtonST* button, std::string_view image, std::string_view face) {
    // Buttons with artwork of their own show it lit while on, dimmed while off.
    const QString base = QStringLiteral("face-") + QString::fromLatin1(image.data(), int(image.size()));
    const QString faced = base + QLatin1Char('-') + QString::fromLatin1(face.data(), int(face.size()));
    QImage art = skin::image(faced, QSize(16, 16)).toImage();
    if (art.isNull())
        art = skin::image(base, QSize(16, 16)).toImage();
    if (!art.isNull())
        button->setBitmaps(art, QColor(255, 0, 255), QtButtonST::Copy::Darkened);
}

void QtDialogHost::setFace(int id, std::string_view face) {
    // Reloads the art for each template entry with this id, then stores the face as a property and
    // re-polishes the widget, which is how Qt re-applies style-sheet rules that select on a
    // changed property.
    if (auto* button = dynamic_cast<QtButtonST*>(control(id)))
        for (const auto& c : dialog_.controls)
            if (c.id == id)
                showFace(button, c.image, face);
    if (QWidget* widget = control(id)) {
        widget->setProperty("face", QString::fromLatin1(face.data(), int(face.size())));
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

void QtDialogHost::setFocus(int id) {
    if (QWidget* widget = control(id))
        widget->setFocus(Qt::OtherFocusReason);
}

int QtDialogHost::focusedControl() const {
    // Gives 0 when focus is on no widget in controls_, for example on a widget inside a control
    // rather than the control itself.
    QWidget* focused = focusWidget();
    for (auto it = controls_.cbegin(); it != controls_.cend(); ++it)
        if (it.value() == focused)
            return it.key();
    return 0;
}

void QtDialogHost::setRange(int id, int minimum, int maximum) {
    if (auto* slider = dynamic_cast<QtBitmapSlider*>(control(id)))
        slider->setRange(minimum, maximum);
}

void QtDialogHost::setPosition(int id, int position) {
    if (auto* slider = dynamic_cast<QtBitmapSlider*>(control(id)))
        slider->setPosition(position); // what the logic sets is no move of the user's: nothing reported
}

void QtDialogHost::setLimit(int id, int maxCharacters) {
    // Qt counts the limit in UTF-16 units and truncates any current text that is longer.
    if (auto* edit = qobject_cast<QLineEdit*>(control(id)))
        edit->setMaxLength(maxCharacters);
}

void QtDialogHost::addTreeItem(int id, std::u16string_view text) {
    // The first item added to an empty tree becomes current. These items carry no handle:
    // treeItems_ does not list them and handleOf reads 0 for them.
    if (auto* tree = qobject_cast<QTreeWidget*>(control(id))) {
        auto* item = new QTreeWidgetItem(tree, QStringList(qs(text)));
        if (tree->topLevelItemCount() == 1)
            tree->setCurrentItem(item);
    }
}

MessageResult QtDialogHost::messageBox(std::u16string_view text, std::u16string_view title,
                                       MessageButtons buttons) {
    return showMessage(this, text, title, buttons);
}

// Rebuilt from the template on every call: command 0 becomes a separator, and commands greyed for
// this menu id through setMenuItemGreyed are disabled. Returns the chosen command, or 0 for an
// unknown or dismissed menu.
int QtDialogHost::popupMenu(int menuId, int x, int y) {
    const auto* menuTemplate = res::findMenu(menuId);
    if (!menuTemplate)
        return 0;
    QMenu menu(this);
    for (const auto& item : menuTemplate->items) {
        if (item.command == 0)
            menu.addSeparator();
        else {
            QAction* action = menu.addAction(skin::menuImage(item.command), qs(item.text));
            action->setData(item.command);
            action->setEnabled(!greyedCommands_.value(menuId).contains(item.command));
        }
    }
    QAction* chosen = menu.exec(QPoint(x, y));
    return chosen ? chosen->data().toInt() : 0;
}

int QtDialogHost::popupMenuAtCursor(int menuId) {
    const QPoint at = QCursor::pos();
    return popupMenu(menuId, at.x(), at.y());
}

// The pattern goes inside the filter's parentheses, so *.wav gives Sound files (*.wav); a
// cancelled dialog gives an empty string.
std::u16string QtDialogHost::chooseOpenFile(std::u16string_view pattern) {
    const QString filter = tr("Sound files (%1)").arg(qs(pattern));
    return u16s(QFileDialog::getOpenFileName(this, tr("Open"), QDir::homePath(), filter));
}

void QtDialogHost::startTimer(int timerId, int intervalMs) {
    // One QTimer per id, created on first use and reused after that; starting a timer that is
    // already running restarts its interval, so repeated calls never stack ticks.
    QTimer*& timer = timers_[timerId];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timerId] { logic_.onTimer(timerId); });
    }
    timer->start(intervalMs);
}

void QtDialogHost::stopTimer(int timerId) {
    if (QTimer* timer = timers_.value(timerId))
        timer->stop();
}

void QtDialogHost::showWindow(bool shown) {
    // raise puts the window above its siblings but, unlike raiseWindow, does not ask for
    // activation.
    if (shown) {
        show();
        raise();
    } else {
        hide();
    }
}

bool QtDialogHost::isWindowShown() const {
    // Qualified so it reaches the widget's own visibility rather than the per-control isVisible
    // overload.
    return QDialog::isVisible();
}

void QtDialogHost::raiseWindow() {
    show();
    raise();
    activateWindow();
}

void QtDialogHost::minimizeWindow() {
    showMinimized();
}

void QtDialogHost::endDialog(int result) {
    // ended_ is set before done, so that closeEvent and reject let the window go if they run; the
    // loop is then quit only if runModal is inside it.
    ended_ = true;
    done(result);
    if (loop_)
        loop_->quit();
}

WindowRect QtDialogHost::windowRect() const {
    // Includes the window frame, so x and y are the outer corner that move also positions.
    const QRect frame = frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

void QtDialogHost::moveWindow(int x, int y) {
    move(x, y);
}

void QtDialogHost::centreOnScreen(int offsetX) {
    // Centres the window over the full screen geometry, then shifts it sideways; on a
    // 1920-pixel-wide screen at x 0, a 400-pixel-wide window gets x 760 + offsetX.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2 + offsetX, area.y() + (area.height() - height()) / 2);
}

void QtDialogHost::applyShape() {
    // The mask follows the skin's transparency, so the window takes no clicks outside the drawn
    // shape; unskinned windows keep no mask.
    if (!skin_.isNull())
        setMask(skin_.mask());
}

void QtDialogHost::setTopmost(bool topmost) {
    const bool wasShown = QDialog::isVisible();
    // Changing window flags hides a widget, so a window that was up is shown again.
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (wasShown)
        show();
}

void QtDialogHost::startDrag() {
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // The window system cannot move it for us: follow the mouse ourselves.
    dragging_ = true;
    // The cursor's offset from the frame corner is kept so mouseMoveEvent can move the frame with
    // the cursor; a cursor at (500, 300) over a frame at (450, 280) gives (50, 20).
    dragOffset_ = QCursor::pos() - frameGeometry().topLeft();
}

void QtDialogHost::flash() {
    // Asks the platform to draw attention to the window without activating it.
    QApplication::alert(this);
}

// The icon id is ignored; every window shows the application icon.
void QtDialogHost::setIcon(int) {
    setWindowIcon(skin::appIcon());
}

void QtDialogHost::addSystemMenuItem(int command, std::u16string_view text) {
    // A command of 0 becomes a separator when contextMenuEvent builds the menu.
    systemMenu_.append({command, qs(text)});
}

void QtDialogHost::addContextCommand(std::u16string_view submenu, int id) {
    contextCommands_.append({qs(submenu), id});
}

void QtDialogHost::addTrayIcon(int, std::u16string_view tip) {
    // Only one tray icon per window: later calls keep the first icon and its tip.
    if (tray_ || !QSystemTrayIcon::isSystemTrayAvailable())
        return; // without a tray the menu stays reachable from Settings
    tray_ = new QSystemTrayIcon(skin::appIcon(), this);
    tray_->setToolTip(qs(tip));
    // A single click reports LeftDown, a double click LeftDoubleClick and a context request
    // RightUp; any other reason, such as a middle click, is dropped.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            logic_.onTrayClick(TrayClick::LeftDown);
            break;
        case QSystemTrayIcon::DoubleClick:
            logic_.onTrayClick(TrayClick::LeftDoubleClick);
            break;
        case QSystemTrayIcon::Context:
            logic_.onTrayClick(TrayClick::RightUp);
            break;
        default:
            break;
        }
    });
    tray_->show();
}

QTreeWidget* QtDialogHost::tree(int id) const {
    return qobject_cast<QTreeWidget*>(control(id));
}

// Handles live in column 0's user role; a null item, such as the parent of a top-level item, gives
// 0.
int QtDialogHost::handleOf(const QTreeWidgetItem* item) const {
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

// Drops the handles of the item and of all its descendants, so no handle outlives the items
// deleted after this.
void QtDialogHost::forgetItems(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i)
        forgetItems(item->child(i));
    treeItems_.remove(handleOf(item));
}

void QtDialogHost::treeClear(int id) {
    if (auto* t = tree(id)) {
        // Handles have to be forgotten while the items still exist, before clear deletes them.
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            forgetItems(t->topLevelItem(i));
        t->clear();
    }
}

// Parent 0 means the top level, and an unknown parent handle inserts nothing and returns 0. First
// inserts at the front, Sorted before the first child whose label is greater ignoring case, and
// anything else at the end; Bob inserted among Alice and carl goes between them. Handles count up
// from 1 and are never reused.
int QtDialogHost::treeInsert(int id, int parent, std::u16string_view label, int image, TreeInsert where) {
    auto* t = tree(id);
    if (!t)
        return 0;
    QTreeWidgetItem* under = parent ? treeItems_.value(parent) : t->invisibleRootItem();
    if (!under)
        return 0;
    // The tree starts without expand decorations, and the first nested item turns them on for
    // good.
    if (parent)
        t->setRootIsDecorated(true);
    const QString text = qs(label);
    int at = under->childCount();
    if (where == TreeInsert::First)
        at = 0;
    else if (where == TreeInsert::Sorted)
        for (int i = 0; i < under->childCount(); ++i)
            if (QString::compare(under->child(i)->text(0), text, Qt::CaseInsensitive) > 0) {
                at = i;
                break;
            }
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setIcon(0, treeImage(image));
    const int handle = nextTreeItem_++;
    item->setData(0, Qt::UserRole, handle);
    under->insertChild(at, item);
    treeItems_.insert(handle, item);
    return handle;
}

void QtDialogHost::treeRemove(int /*id*/, int item) {
    if (QTreeWidgetItem* found = treeItems_.value(item)) {
        forgetItems(found);
        // Deleting an item takes it out of its tree and deletes its children too, whose handles
        // forgetItems has already dropped.
        delete found;
    }
}

void QtDialogHost::treeSetTooltip(int id, int item, std::u16string_view tip, std::u16string_view title) {
    if (QTreeWidgetItem* found = treeItems_.value(item)) {
        // The raw tip and title stay on the item, so treeSetTooltipWidth can rewrap them later.
        found->setData(0, TipRole, qs(tip));
        found->setData(0, TipTitleRole, qs(title));
        showTooltip(id, found);
    }
}

void QtDialogHost::showTooltip(int id, QTreeWidgetItem* item) {
    // Detail texts line up with spaces and line feeds: keep every one of them.
    const QFont bold = [] {
        QFont font = QToolTip::font();
        font.setBold(true);
        return font;
    }();
    // The title is measured in bold, as it is shown, and the tip in the plain tooltip font; both
    // are wrapped to the width stored for this tree.
    const int width = tooltipWidths_.value(id);
    const QString title = skin::wrapLines(QStringLiteral("\u24d8 ") + item->data(0, TipTitleRole).toString(),
                                          QFontMetrics(bold), width);
    const QString tip =
        skin::wrapLines(item->data(0, TipRole).toString(), QFontMetrics(QToolTip::font()), width);
    // The title is escaped and the tip converted with pre-formatted white space, so neither text
    // is read as markup in the rich-text tooltip.
    item->setToolTip(0,
                     QStringLiteral("<p style='white-space:pre'><b>%1</b></p>").arg(title.toHtmlEscaped()) +
                         Qt::convertFromPlainText(tip, Qt::WhiteSpacePre));
}

void QtDialogHost::treeSetTooltipWidth(int id, int pixels) {
    tooltipWidths_.insert(id, pixels);
    // treeItems_ holds the items of every tree, so only items of this tree that already carry a
    // tip are rewrapped.
    for (QTreeWidgetItem* item : std::as_const(treeItems_))
        if (item->treeWidget() == tree(id) && !item->data(0, TipRole).isNull())
            showTooltip(id, item);
}

std::u16string QtDialogHost::treeLabel(int /*id*/, int item) const {
    const QTreeWidgetItem* found = treeItems_.value(item);
    return found ? u16s(found->text(0)) : std::u16string();
}

std::vector<int> QtDialogHost::treeChildren(int id, int parent) const {
    std::vector<int> children;
    auto* t = tree(id);
    // Parent 0 lists the top-level items; an unknown tree or handle gives an empty list.
    const QTreeWidgetItem* under = !t ? nullptr : parent ? treeItems_.value(parent) : t->invisibleRootItem();
    if (under)
        for (int i = 0; i < under->childCount(); ++i)
            children.push_back(handleOf(under->child(i)));
    return children;
}

int QtDialogHost::treeParent(int /*id*/, int item) const {
    const QTreeWidgetItem* found = treeItems_.value(item);
    // Top-level items give 0, because their parent() is null.
    return found ? handleOf(found->parent()) : 0;
}

void QtDialogHost::treeSelect(int id, int item) {
    auto* t = tree(id);
    if (!t)
        return;
    // An unknown handle leaves the tree with no current and no selected item.
    t->clearSelection();
    QTreeWidgetItem* found = treeItems_.value(item);
    t->setCurrentItem(found);
    if (found)
        found->setSelected(true);
}

int QtDialogHost::treeSelected(int id) const {
    auto* t = tree(id);
    if (!t)
        return 0;
    // Reads the selection, not the current item; 0 when nothing is selected.
    const auto selected = t->selectedItems();
    return selected.isEmpty() ? 0 : handleOf(selected.first());
}

void QtDialogHost::treeExpand(int /*id*/, int item) {
    if (QTreeWidgetItem* found = treeItems_.value(item))
        found->setExpanded(true);
}

void QtDialogHost::setMenuItemGreyed(int menuId, int command, bool greyed) {
    // Takes effect the next time popupMenu builds that menu.
    if (greyed)
        greyedCommands_[menuId].insert(command);
    else
        greyedCommands_[menuId].remove(command);
}

void QtDialogHost::removeTrayIcon() {
    if (tray_) {
        tray_->hide();
        // Deleted through the event loop, so the icon is not destroyed while one of its own
        // signals may still be running.
        tray_->deleteLater();
        tray_ = nullptr;
    }
}

bool QtDialogHost::forwardKey(QKeyEvent* event) {
    // True only when the logic took the key; unrecognised keys, and keys the logic declines, get
    // normal handling.
    const KeyPress key = translate(event);
    if (key.key == Key::Other)
        return false;
    return logic_.onKey(key);
}

// Sees the events of every control and of each tree viewport. A left press on a viewport tagged
// with treeId is reported and then still handled by the tree, so a tree with id 0 is never
// reported. Any key the logic takes is swallowed before the control sees it, so an edit receives
// only the keys the logic declines.
bool QtDialogHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (const int treeId = watched->property("treeId").toInt())
            logic_.onTreePressed(treeId);
    }
    if (event->type() == QEvent::KeyPress && forwardKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void QtDialogHost::keyPressEvent(QKeyEvent* event) {
    // Never let the dialog's own Escape and Enter handling close the window.
    forwardKey(event);
    event->accept();
}

// The logic decides first what Tab and Backtab do; Qt moves focus only when the logic declines.
bool QtDialogHost::focusNextPrevChild(bool next) {
    KeyPress key;
    key.key = next ? Key::Tab : Key::Backtab;
    if (logic_.onKey(key))
        return true;
    return QDialog::focusNextPrevChild(next);
}

void QtDialogHost::mousePressEvent(QMouseEvent* event) {
    // Presses over labels, pictures and groups also arrive here, because those widgets let mouse
    // events through.
    if (event->button() == Qt::LeftButton)
        logic_.onBodyPressed();
    QDialog::mousePressEvent(event);
}

void QtDialogHost::mouseMoveEvent(QMouseEvent* event) {
    // Only after startDrag fell back to moving the window itself; the release below ends it.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(QCursor::pos() - dragOffset_);
    QDialog::mouseMoveEvent(event);
}

void QtDialogHost::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

void QtDialogHost::contextMenuEvent(QContextMenuEvent* event) {
    // A borderless window has no system menu of its own; this one stands in.
    if (systemMenu_.isEmpty())
        return;
    QMenu menu(this);
    QAction* minimizeAction = menu.addAction(tr("Minimize"));
    QAction* closeAction = menu.addAction(tr("Close"));
    // Submenus are created the first time each title appears. Each entry mirrors its button's
    // text, check state and enabled state, or shows the id when the control is not a button.
    QHash<QString, QMenu*> submenus;
    for (const auto& [title, id] : contextCommands_) {
        QMenu*& submenu = submenus[title];
        if (!submenu)
            submenu = menu.addMenu(title);
        auto* button = qobject_cast<QAbstractButton*>(control(id));
        QAction* action = submenu->addAction(button ? button->text() : QString::number(id));
        action->setData(id);
        action->setCheckable(button && button->isCheckable());
        action->setChecked(button && button->isChecked());
        action->setEnabled(button && button->isEnabled());
    }
    for (const auto& [command, text] : systemMenu_) {
        if (command == 0)
            menu.addSeparator();
        else
            menu.addAction(skin::menuImage(command), text)->setData(command);
    }
    // Minimize is handled here, while Close goes to the logic like any other close request; any
    // other choice sends its stored command or control id to onCommand.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == minimizeAction)
        showMinimized();
    else if (chosen == closeAction)
        logic_.onCloseRequest();
    else if (chosen)
        logic_.onCommand(chosen->data().toInt());
}

void QtDialogHost::paintEvent(QPaintEvent* event) {
    // The skin is drawn under the children; with the translucent background, pixels the skin
    // leaves transparent stay see-through.
    if (!skin_.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, skin_);
    }
    QDialog::paintEvent(event);
}

void QtDialogHost::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // onFirstSize runs on the first show only, and onShown runs after it on every show.
    if (!sizedOnce_) {
        sizedOnce_ = true;
        logic_.onFirstSize();
    }
    logic_.onShown();
}

void QtDialogHost::closeEvent(QCloseEvent* event) {
    // Until endDialog has run, a close is refused and turned into a request, which the logic may
    // answer by calling endDialog.
    if (ended_) {
        event->accept();
        return;
    }
    event->ignore();
    logic_.onCloseRequest();
}

void QtDialogHost::reject() {
    // QDialog routes Escape and similar dismissals here; until the dialog has ended, they too
    // become close requests.
    if (ended_)
        QDialog::reject();
    else
        logic_.onCloseRequest();
}
