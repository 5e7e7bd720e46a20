#pragma once

#include "CButtonST.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <optional>

// A button that shows one or two images beside its text, on its skin: the
// first while it is pressed, on (check style) or under the pointer, else the
// second. Images are cut by their key colour; the second may be a darkened or
// grey copy of the first. A double click counts as a press.
class QtButtonST : public QPushButton {
  public:
    enum class Copy { Darkened, Grey };

    explicit QtButtonST(const QString& text, QWidget* parent = nullptr);

    void setBitmaps(const QImage& first, QColor firstKey, const QImage& second = {}, QColor secondKey = {});
    void setBitmaps(const QImage& first, QColor key, Copy second);
    bool hasImages() const { return !first_.isNull(); }
    CButtonST::Image shownImageKind() const { return rules().shownImage(); }
    // What is drawn now: the shown image, or its grey copy while disabled.
    QImage shownImage() const;

    void setCheckStyle(bool on) { setCheckable(on); }
    // A colour slot; unset slots keep the skin's colours.
    void setColour(CButtonST::ColourSlot slot, QColor colour, bool repaint = true);
    void resetColours();
    void setGreyedWhenDisabled(bool on);
    // Long tips are broken at 400 pixels.
    void setTooltipText(const QString& text);
    // Shown below the button on a click.
    void setPopupMenu(QMenu* menu) { popup_ = menu; }

    // Copies of `image` whose key-colour pixels are see-through and keep the key colour.
    static QImage keyed(const QImage& image, QColor key);
    static QImage darkenedCopy(const QImage& keyedImage, QColor key);
    static QImage greyCopy(const QImage& keyedImage, QColor key);

  protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    const CButtonST& rules() const;
    void refresh();
    // Style rules of the button's own kind, kept under its colour slots.
    void setOwnRules(const QString& rules);

  private:
    QImage first_, second_; // keyed
    QColor firstKey_, secondKey_;
    mutable CButtonST rules_;
    bool over_ = false, greyedWhenDisabled_ = true;
    QPointer<QMenu> popup_;
    QString ownRules_;
    void applyOwnRules();
};
