/*
 * Gives the windows their look: SVG artwork compiled in as resources and rendered to pixmaps and
 * icons, a style sheet keyed by widget properties, and helpers for tooltip text. Every picture
 * goes through image(), which registers the resources before its first lookup and keeps each
 * name-and-size rendering for the life of the process. appIcon and menuImage build on image().
 * wrapLines breaks text to a pixel width measured with a font's metrics, and plainTip keeps text
 * that Qt would take for markup shown as written.
 */
#include "Skin.h"

#include "resources/ResourceIds.h"

#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextDocument>

#include <utility>

// The artwork sits in a static library, whose resources the linker would
// otherwise drop; registering them once by hand keeps them.
static void registerArtwork() {
    // A function-local static is initialised once, so the resources are registered on the first
    // call only and later calls do nothing.
    static const bool registered = [] {
        Q_INIT_RESOURCE(skin);
        return true;
    }();
    (void)registered;
}

namespace skin {

// Looks in the cache first. On a miss it renders ":/skin/<name>.svg" and stores the result, a null
// pixmap too when the name is empty or no such file exists, so a missing image is not looked for
// again.
QPixmap image(const QString& name, QSize size) {
    // Faces are asked for again at every change of a line's call: each picture is drawn once.
    static QHash<QString, QPixmap> drawn;
    // One entry per name and size: image("menu-call", QSize(16, 16)) is kept as "menu-call@16x16",
    // apart from any other size of the same image.
    const QString key = QStringLiteral("%1@%2x%3").arg(name).arg(size.width()).arg(size.height());
    if (auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    registerArtwork();
    const QString path = QStringLiteral(":/skin/%1.svg").arg(name);
    QPixmap pixmap;
    if (!name.isEmpty() && QFile::exists(path)) {
        QSvgRenderer renderer(path);
        pixmap = QPixmap(size);
        // Transparent first, so whatever the SVG does not cover stays see-through.
        pixmap.fill(Qt::transparent);
        // The painter ends with this block, so drawing is finished before the pixmap is stored and
        // returned.
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    drawn.insert(key, pixmap);
    return pixmap;
}

QIcon appIcon() {
    // Rendered once: every window and the tray use it.
    static const QIcon icon = [] {
        QIcon rendered;
        // Each size is rendered from the SVG itself rather than scaled from one bitmap, so the
        // icon holds its own picture for each of these sizes.
        for (int size : {16, 24, 32, 48, 64, 128})
            rendered.addPixmap(image(QStringLiteral("icon"), QSize(size, size)));
        return rendered;
    }();
    return icon;
}

// `text` with every line wider than `pixels` broken, at its last space that fits where there is one.
// Spaces at a line's end hang over the edge, as in any text layout.
QString wrapLines(const QString& text, const QFontMetrics& metrics, int pixels) {
    // A width of zero or less sets no limit: the text comes back unchanged.
    if (pixels <= 0)
        return text;
    // The line without its trailing spaces; only this part is measured, so trailing spaces never
    // force a break.
    const auto inked = [](const QString& line) {
        int end = line.size();
        while (end > 0 && line.at(end - 1) == QLatin1Char(' '))
            --end;
        return line.left(end);
    };
    QStringList out;
    // Each line between newlines is wrapped on its own, and the existing breaks stay.
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (metrics.horizontalAdvance(inked(line)) > pixels) {
            // The longest prefix whose width fits, but at least one character, so every round
            // shortens the line even when a single character is too wide.
            int fits = 1;
            while (fits < line.size() && metrics.horizontalAdvance(line.left(fits + 1)) <= pixels)
                ++fits;
            // The search runs backwards from index fits, so a space just past the fitting prefix
            // also counts. For "hello world" where "hello wor" fits, fits is 9 and the space is at
            // 5, so "hello" is emitted and "world" goes on.
            const int space = line.lastIndexOf(QLatin1Char(' '), fits);
            // A space at index 0 would leave an empty line. In that case, as when there is no
            // space at all, the line is cut hard after fits characters.
            const int cut = space > 0 ? space : fits;
            out << line.left(cut);
            // The space at a break is dropped; a hard cut loses nothing.
            line = line.mid(space > 0 ? cut + 1 : cut);
        }
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

QIcon menuImage(int command) {
    // Command ids to image names. Both call commands share one picture, and a command not listed
    // gets an empty icon.
    static constexpr std::pair<int, const char*> pictures[] = {
        {res::CmdCallBack, "menu-call"},
        {res::CmdCallContact, "menu-call"},
        {res::CmdAddContact, "menu-add"},
        {res::CmdEditContact, "menu-edit"},
        {res::CmdDeleteContact, "menu-delete"},
        {res::CmdAccountLogin, "menu-login"},
        {res::CmdFeedback, "menu-feedback"},
        {res::CmdAbout, "menu-about"},
        {res::CmdExit, "menu-exit"},
    };
    for (const auto& [id, name] : pictures)
        if (id == command)
            return QIcon(image(QLatin1String(name), QSize(16, 16)));
    return {};
}

QString plainTip(const QString& text) {
    // Text that Qt::mightBeRichText takes for markup is converted to HTML that shows the same
    // characters, with its lines kept unbroken; other text is returned as is.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}

QString styleSheet() {
    // Rules pick widgets by the dynamic properties dialog, skinned, skin and face, and by object
    // names such as c1122. Where rules set the same thing, the more specific selector wins, and
    // among equals the later one, so QDialog[skinned="false"] QLabel overrides the colour of the
    // plain QLabel rule.
    return QStringLiteral(R"(
QDialog { background: #f4f6fa; }
QDialog[skinned="true"] { background: transparent; }
QDialog[dialog="319"] QLabel[skin="caption"], QDialog[dialog="319"] QCheckBox { font: bold 15px "Arial Black"; }
QDialog[dialog="319"] QLabel[skin="status-centred"] { font: 14px "Arial Black"; }
QDialog[dialog="225"] QCheckBox { background: #cccccc; color: #1c2430; padding: 0 4px; }
QDialog[dialog="225"] QLineEdit#c1122 { background: #ffffff; }
QDialog[dialog="134"] QCheckBox, QDialog[dialog="134"] QLabel { color: #1c2430; font: 13px "DejaVu Sans"; }
QDialog[dialog="134"] QLabel[skin="group"] { font: bold 13px "DejaVu Sans"; }
QDialog[dialog="134"] QTreeWidget { border: none; background: transparent; color: #1c2430; font: 13px "DejaVu Sans"; }
QDialog[dialog="187"] QLabel, QDialog[dialog="187"] QRadioButton { color: #1c2430; font: 12px "DejaVu Sans"; background: transparent; }
QDialog[dialog="187"] QLineEdit, QDialog[dialog="134"] QLineEdit { font: 13px "DejaVu Sans"; }
QDialog[dialog="187"] QRadioButton::indicator {
    width: 12px; height: 12px; border: 1px solid #5a6d92; border-radius: 7px; background: #ffffff;
}
QDialog[dialog="187"] QRadioButton::indicator:checked {
    border-color: #2f5b86;
    background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #2f5b86, stop:0.55 #2f5b86, stop:0.65 #ffffff, stop:1 #ffffff);
}
QDialog[dialog="187"] QGroupBox { color: #2f5b86; font: bold 12px "DejaVu Sans"; border: none; margin-top: 4px; }
QDialog[dialog="187"] QGroupBox::title { subcontrol-origin: margin; left: 6px; top: -2px; }
QDialog[dialog="134"] QLabel[skin="title"], QDialog[dialog="187"] QLabel[skin="title"] {
    color: #e8eef8; font: bold 14px "DejaVu Sans";
}
QDialog[dialog="181"] QTreeWidget, QDialog[dialog="186"] QTreeWidget {
    border: none; background: transparent; color: #e8eef8; font: 12px "DejaVu Sans";
    selection-background-color: #2f5b86; selection-color: #ffffff; outline: 0;
}
QDialog[dialog="181"] QTreeWidget::item, QDialog[dialog="186"] QTreeWidget::item { padding: 2px 0; }
QDialog[dialog="181"] QTreeWidget::item:hover, QDialog[dialog="186"] QTreeWidget::item:hover { background: #1a2a44; }
QDialog[dialog="181"] QTreeWidget::item:selected, QDialog[dialog="186"] QTreeWidget::item:selected { background: #2f5b86; color: #ffffff; }
QDialog[dialog="186"] QLabel#c1121 { font: 900 14px "Arial Black"; color: #e8eef8; }
QMenu { background: #1d2636; color: #e8eef8; border: 1px solid #3b4a63; padding: 4px 0; font: 12px "DejaVu Sans"; }
QMenu::item { padding: 5px 22px 5px 8px; }
QMenu::icon { padding-left: 8px; }
QMenu::item:selected { background: #2f5b86; }
QMenu::item:disabled { color: #6b778a; }
QMenu::separator { height: 1px; background: #3b4a63; margin: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }
QScrollBar::handle:vertical { background: #3d5277; border-radius: 3px; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
QLabel { color: #e8eef8; background: transparent; }
QDialog[skinned="false"] QLabel { color: #1c2430; }
QLabel[skin="number"] { font: bold 20px "DejaVu Sans"; color: #ffffff; }
QLabel[skin="status"] { font: 12px "DejaVu Sans"; color: #9fd3ff; }
QLabel[skin="status-centred"] { font: 12px "DejaVu Sans"; color: #9fd3ff; qproperty-alignment: AlignCenter; }
QLabel[skin="caption"] { font: bold 13px "DejaVu Sans"; }
QLabel[skin="group"] { font: bold 12px "DejaVu Sans"; }
QLabel[skin="small"] { font: 11px "DejaVu Sans"; color: #c9d6e8; }
QPushButton {
    color: #ffffff; border: 1px solid #3b4a63; border-radius: 6px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3d4c66, stop:1 #2a3549);
    font: 11px "DejaVu Sans";
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #50618a, stop:1 #34425c); }
QPushButton:pressed, QPushButton:checked { background: #1d2636; }
QPushButton:disabled { color: #7d8799; }
QPushButton[skin="key"] { font: bold 18px "DejaVu Sans"; border-radius: 8px; }
QPushButton[skin="call"] {
    font: bold 14px "DejaVu Sans"; border-color: #2f7d46;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #43b564, stop:1 #2b8a47);
}
QPushButton[skin="end"] {
    font: bold 14px "DejaVu Sans"; border-color: #8a2b2b;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d65050, stop:1 #a53434);
}
QPushButton[skin="tool"] { font: 10px "DejaVu Sans"; border-radius: 5px; }
QPushButton[skin="line"], QPushButton[skin="hold"], QPushButton[skin="record"], QPushButton[skin="transfer"],
QPushButton[skin="conference"], QPushButton[skin="auto-answer"], QPushButton[skin="dnd"] {
    font: 10px "DejaVu Sans"; border-radius: 5px; text-align: left; padding-left: 3px;
}
QDialog[dialog="181"] QPushButton[skin="tool"], QDialog[dialog="186"] QPushButton[skin="tool"] { font: 12px "DejaVu Sans"; }
QPushButton[face="recording"] { background: #a53434; }
QPushButton[skin="minimize"], QPushButton[skin="close"] {
    border: none; border-radius: 10px; font: bold 12px "DejaVu Sans"; background: #34425c;
}
QPushButton[skin="close"]:hover { background: #c94040; }
QPushButton[skin="dialog"] { color: #1c2430; background: #e3e8f0; border-color: #9aa6b8; }
QPushButton[face="hold"] { background: #b8860b; }
QPushButton[face="incoming"] { background: #2b8a47; }
QPushButton[face="conference"] { background: #5b4a9e; }
QLineEdit { border: 1px solid #9aa6b8; border-radius: 4px; padding: 2px 4px; background: #ffffff; color: #1c2430; }
QCheckBox { color: #e8eef8; }
QSlider::groove:horizontal { height: 4px; background: #1d2636; border-radius: 2px; }
QSlider::handle:horizontal { width: 12px; margin: -5px 0; border-radius: 6px; background: #9fd3ff; }
)");
}

} // namespace skin
