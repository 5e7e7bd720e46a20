#pragma once

#include <array>
#include <cstdint>
#include <optional>

// What a skinned button shows when, and how its derived images are made; the
// widget draws it. No toolkit here.
class CButtonST {
  public:
    struct Rgb {
        std::uint8_t r = 0, g = 0, b = 0;
        bool operator==(const Rgb&) const = default;
    };
    enum class Image { First, Second };
    // Three pairs of background and text colours: pointer over, pointer away, focused.
    enum ColourSlot { BackIn, ForeIn, BackOut, ForeOut, BackFocus, ForeFocus, ColourSlotCount };

    void setCheckStyle(bool on) { checkStyle_ = on; }
    bool checkStyle() const { return checkStyle_; }
    void setCheck(bool on) { checked_ = on; }
    bool check() const { return checked_; }
    void setPressed(bool pressed) { pressed_ = pressed; }
    void setPointerOver(bool over) { over_ = over; }
    bool pointerOver() const { return over_; }
    void setHasSecondImage(bool has) { hasSecond_ = has; }

    // The first image while pressed, while a check-style button is on, and
    // while the pointer is over a normal button; otherwise the second if there is one.
    Image shownImage() const;

    // Unset slots take the desktop's own button colours.
    void setColour(ColourSlot slot, Rgb colour) { colours_[slot] = colour; }
    void resetColours() { colours_ = {}; }
    std::optional<Rgb> colour(ColourSlot slot) const { return colours_[slot]; }
    // The pair in use now: over, else focused, else away.
    ColourSlot backgroundSlot(bool focused) const;

    // Every channel at 75 %; the key colour stays, so the mask stays.
    static Rgb darkened(Rgb pixel, Rgb key);
    // Grey of the pixel's luminance (0.299 R + 0.587 G + 0.114 B); the key colour stays.
    static Rgb greyed(Rgb pixel, Rgb key);

  private:
    bool checkStyle_ = false, checked_ = false, pressed_ = false, over_ = false, hasSecond_ = false;
    std::array<std::optional<Rgb>, ColourSlotCount> colours_{};
};
