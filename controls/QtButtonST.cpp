/*
 * A Qt push button driven by CButtonST rules. Images are keyed into ARGB with alpha 0 at key
 * pixels, and the second image can be built as a darkened or grey copy of the first. refresh asks
 * the rules which image to show and installs it as the icon. Colour slots become style sheet rules
 * appended after the button's own rules. The pressed, released and toggled signals, and the enter,
 * leave and enable-change events, all call refresh.
 */
#include "QtButtonST.h"

#include "Skin.h"

#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QToolTip>

namespace {

CButtonST::Rgb rgbOf(QRgb pixel) {
    return {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel))};
}

// Skips pixels whose alpha is 0 so that cut pixels keep the key colour, and writes back each
// transformed pixel with its original alpha.
template <typename Rule> QImage transformed(const QImage& keyedImage, QColor key, Rule rule) {
    QImage out = keyedImage.convertToFormat(QImage::Format_ARGB32);
    const CButtonST::Rgb keyRgb = rgbOf(key.rgb());
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue; // cut by the mask: stays the key colour
            const CButtonST::Rgb done = rule(rgbOf(line[x]), keyRgb);
            line[x] = qRgba(done.r, done.g, done.b, qAlpha(line[x]));
        }
    }
    return out;
}

// Callers pass only slots they have checked are set.
QString cssColour(const std::optional<CButtonST::Rgb>& colour) {
    return QColor(colour->r, colour->g, colour->b).name();
}

} // namespace

// Every state signal redraws the icon. A click shows the popup menu at the button's bottom-left
// corner; QPointer becomes null if the menu is deleted, and the check then skips it.
QtButtonST::QtButtonST(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    connect(this, &QAbstractButton::pressed, this, &QtButtonST::refresh);
    connect(this, &QAbstractButton::released, this, &QtButtonST::refresh);
    connect(this, &QAbstractButton::toggled, this, &QtButtonST::refresh);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (popup_)
            popup_->exec(mapToGlobal(rect().bottomLeft()));
    });
}

// Compares RGB only, ignoring alpha. RGB_MASK clears the alpha byte, so a matching pixel keeps the
// key's colour but becomes fully transparent. For example, a key of 0xFFFF00FF is stored as
// 0x00FF00FF.
QImage QtButtonST::keyed(const QImage& image, QColor key) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = key.rgb() & RGB_MASK;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & RGB_MASK) == keyRgb)
                line[x] = keyRgb; // alpha 0, the colour kept
    }
    return out;
}

QImage QtButtonST::darkenedCopy(const QImage& keyedImage, QColor key) {
    return transformed(keyedImage, key, &CButtonST::darkened);
}

QImage QtButtonST::greyCopy(const QImage& keyedImage, QColor key) {
    return transformed(keyedImage, key, &CButtonST::greyed);
}

void QtButtonST::setBitmaps(const QImage& first, QColor firstKey, const QImage& second, QColor secondKey) {
    firstKey_ = firstKey;
    secondKey_ = secondKey;
    first_ = keyed(first, firstKey);
    second_ = second.isNull() ? QImage() : keyed(second, secondKey);
    refresh();
}

void QtButtonST::setBitmaps(const QImage& first, QColor key, Copy second) {
    const QImage cut = keyed(first, key);
    // The derived copy is made from the keyed first image and reuses the first image's key colour
    // as its own.
    setBitmaps(first, key, second == Copy::Darkened ? darkenedCopy(cut, key) : greyCopy(cut, key), key);
}

// Copies the widget's live state into the mutable rules on every call, which lets it stay const.
const CButtonST& QtButtonST::rules() const {
    rules_.setCheckStyle(isCheckable());
    rules_.setCheck(isChecked());
    rules_.setPressed(isDown());
    rules_.setPointerOver(over_);
    rules_.setHasSecondImage(!second_.isNull());
    return rules_;
}

QImage QtButtonST::shownImage() const {
    if (first_.isNull())
        return {};
    const bool second = rules().shownImage() == CButtonST::Image::Second;
    const QImage& image = second ? second_ : first_;
    // The grey copy is computed again on each call and keyed with the key of whichever image is
    // shown.
    if (!isEnabled() && greyedWhenDisabled_)
        return greyCopy(image, second ? secondKey_ : firstKey_);
    return image;
}

void QtButtonST::refresh() {
    if (first_.isNull())
        return;
    // The style draws the icon beside the text, on the skin.
    const QPixmap shown = QPixmap::fromImage(shownImage());
    QIcon icon;
    icon.addPixmap(shown, QIcon::Normal);
    icon.addPixmap(shown, QIcon::Disabled);
    icon.addPixmap(shown, QIcon::Active);
    setIcon(icon);
    setIconSize(first_.size());
}

void QtButtonST::setColour(CButtonST::ColourSlot slot, QColor colour, bool repaint) {
    rules_.setColour(slot, rgbOf(colour.rgb()));
    // The style sheet is rebuilt on every slot change.
    applyOwnRules();
    if (repaint)
        update();
}

void QtButtonST::setOwnRules(const QString& rules) {
    ownRules_ = rules;
    applyOwnRules();
}

// The button's own rules come first and the slot rules follow. The hover rule is written after the
// focus rule so that, at equal specificity, pointer-over wins, matching backgroundSlot.
void QtButtonST::applyOwnRules() {
    // The colour slots become this button's own rules over the window's skin.
    QString sheet = ownRules_;
    const auto rule = [&](const char* state, CButtonST::ColourSlot back, CButtonST::ColourSlot fore) {
        QString body;
        if (rules_.colour(back))
            body += QStringLiteral("background: %1; ").arg(cssColour(rules_.colour(back)));
        if (rules_.colour(fore))
            body += QStringLiteral("color: %1; ").arg(cssColour(rules_.colour(fore)));
        if (!body.isEmpty())
            sheet += QStringLiteral("QPushButton%1 { %2}\n").arg(QLatin1String(state), body);
    };
    rule("", CButtonST::BackOut, CButtonST::ForeOut);
    rule(":focus", CButtonST::BackFocus, CButtonST::ForeFocus);
    rule(":hover", CButtonST::BackIn, CButtonST::ForeIn);
    setStyleSheet(sheet);
}

void QtButtonST::resetColours() {
    rules_.resetColours();
    applyOwnRules();
}

void QtButtonST::setGreyedWhenDisabled(bool on) {
    greyedWhenDisabled_ = on;
    refresh();
}

void QtButtonST::setTooltipText(const QString& text) {
    // Text is wrapped to 400 pixels as measured in the tooltip font.
    setToolTip(skin::plainTip(skin::wrapLines(text, QFontMetrics(QToolTip::font()), 400)));
}

void QtButtonST::enterEvent(QEvent* event) {
    // over_ feeds the rules' pointer-over state, which selects the first image for buttons that
    // are not check-style.
    over_ = true;
    refresh();
    QPushButton::enterEvent(event);
}

void QtButtonST::leaveEvent(QEvent* event) {
    over_ = false;
    refresh();
    QPushButton::leaveEvent(event);
}

void QtButtonST::changeEvent(QEvent* event) {
    // Enabling or disabling the button swaps in or out the grey copy.
    if (event->type() == QEvent::EnabledChange)
        refresh();
    QPushButton::changeEvent(event);
}
