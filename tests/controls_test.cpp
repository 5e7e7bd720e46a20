// The skinned controls' rules: the slider's mouse and keys in pixels along its channel, the
// buttons' images and pixel copies, the split button's press and release.
#include "controls/CBitmapSlider.h"
#include "controls/CButtonST.h"
#include "controls/CCoolBtn.h"

#include <gtest/gtest.h>

namespace {

using Notice = CBitmapSlider::Notice;
using Report = CBitmapSlider::Report;
using SliderKey = CBitmapSlider::SliderKey;

// A channel of 110 pixels with margins of 5 and a thumb of 10: positions 0-90
// are one pixel each, and position p has its thumb centred at 10 + p.
CBitmapSlider slider(int position = 40) {
    // Checks the rules of the skinned controls as plain objects, without windows. For the bitmap
    // slider these are press, drag, release and keys in pixels along its channel; for CButtonST,
    // which image shows and how its pixel copies are made; for CCoolBtn, how its mode picks a menu
    // and how press and release are handled. Most slider tests start from the helper below, whose
    // 110 px channel maps positions 0 to 90 one pixel apart. Tests that need other geometry build
    // their slider directly.
    CBitmapSlider s;
    s.setGeometry(110, 10, 5, 5);
    s.setRange(0, 90);
    s.setPageSize(20);
    s.setPosition(position);
    return s;
}

} // namespace

TEST(BitmapSlider, APressNearTheThumbKeepsItsHoldAndAFarOneMakesTheThumbJump) {
    struct Case {
        int pressAt;
        std::optional<Notice> onPress;
        int dragTo;
        std::optional<Notice> onDrag;
    };
    // The thumb at 40 is centred at 50 and half a thumb is 5. A press at 56 is 6 away, so the
    // centre jumps there and the position becomes 46; a drag to 66 then gives 56. A press at 45
    // keeps a hold of -5, so a drag back to 45 leaves the position at 40 and reports nothing.
    const Case cases[] = {
        {50, std::nullopt, 60, Notice{Report::Moving, 50}}, // on the centre
        {53, std::nullopt, 63, Notice{Report::Moving, 50}}, // 3 right of it: the hold stays 3 right
        {45, std::nullopt, 45, std::nullopt},               // half a thumb away is still near
        {56, Notice{Report::Moving, 46}, 66,
         Notice{Report::Moving, 56}}, // further: the centre jumps to the pointer
        {20, Notice{Report::Moving, 10}, 15, Notice{Report::Moving, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressAt);
        auto s = slider(40);
        EXPECT_EQ(s.press(c.pressAt), c.onPress);
        EXPECT_TRUE(s.dragging());
        EXPECT_EQ(s.drag(c.dragTo), c.onDrag);
        // A release always reports Moved with the final position, even when nothing moved.
        EXPECT_EQ(s.release(), (Notice{Report::Moved, s.position()}));
    }
}

TEST(BitmapSlider, DraggingKeepsTheThumbBetweenTheMargins) {
    auto s = slider(40);
    s.press(50);
    // Clamped at 0, the centre sits at 10, the left margin plus half the thumb. With the hold at
    // the centre, a drag to 3 also clamps to 0, so nothing is reported.
    EXPECT_EQ(s.drag(-1000), (Notice{Report::Moving, 0}));
    EXPECT_EQ(s.thumbCentre(), 10);
    EXPECT_EQ(s.drag(3), std::nullopt) << "no change, no notice";
    EXPECT_EQ(s.drag(1000), (Notice{Report::Moving, 90}));
    // 100 is 110 minus the right margin of 5 and half the thumb.
    EXPECT_EQ(s.thumbCentre(), 100);
    EXPECT_EQ(s.release(), (Notice{Report::Moved, 90}));
    // The drag ended with the first release, so a second release reports nothing.
    EXPECT_EQ(s.release(), std::nullopt);
    EXPECT_EQ(s.drag(50), std::nullopt) << "the pointer moves the thumb only while pressed";
}

TEST(BitmapSlider, KeysMoveByOneOrAPageOrToAnEndWithinTheRange) {
    struct Case {
        int from;
        SliderKey key;
        int to;
    };
    // A page moves 20 and arrows move 1; Left and Up go down, Right and Down go up. Each move
    // clamps to 0..90, and even a move that changes nothing reports Moved.
    const Case cases[] = {
        {40, SliderKey::PageUp, 20},   {40, SliderKey::PageDown, 60}, {40, SliderKey::Home, 0},
        {40, SliderKey::End, 90},      {40, SliderKey::Left, 39},     {40, SliderKey::Up, 39},
        {40, SliderKey::Right, 41},    {40, SliderKey::Down, 41},     {5, SliderKey::PageUp, 0},
        {80, SliderKey::PageDown, 90}, {0, SliderKey::Left, 0},       {90, SliderKey::Down, 90}};
    for (const auto& c : cases) {
        auto s = slider(c.from);
        EXPECT_EQ(s.key(c.key), (Notice{Report::Moved, c.to})) << c.from << " key " << int(c.key);
    }
}

TEST(BitmapSlider, ADisabledSliderTakesNoInputAndDisablingEndsADrag) {
    auto s = slider(40);
    s.setEnabled(false);
    EXPECT_EQ(s.press(80), std::nullopt);
    EXPECT_EQ(s.key(SliderKey::End), std::nullopt);
    EXPECT_EQ(s.position(), 40);

    s.setEnabled(true);
    s.press(50);
    // Disabling mid-drag ends the drag, so later drags and releases report nothing.
    s.setEnabled(false);
    EXPECT_FALSE(s.dragging());
    EXPECT_EQ(s.drag(90), std::nullopt);
    EXPECT_EQ(s.release(), std::nullopt);
}

TEST(BitmapSlider, AReversedSliderStartsAtTheFarEnd) {
    auto s = slider(0);
    // Reversed, position 0 is at the right end, centre 100. A press at 20 is 10 px along from the
    // left, so it gives 90 - 10 = 80, and a drag far right reaches 0.
    s.setReversed(true);
    EXPECT_EQ(s.thumbCentre(), 100);
    EXPECT_EQ(s.press(20), (Notice{Report::Moving, 80}));
    EXPECT_EQ(s.drag(200), (Notice{Report::Moving, 0}));
}

TEST(BitmapSlider, AWideRangeOnAShortChannelReachesBothEndsAndAProgramSetIsClamped) {
    CBitmapSlider s;
    // 100 px minus margins of 2 and a thumb of 14 leaves 82 px of travel for 65,536 values, so
    // each pixel skips many positions. Setting a value outside the range clamps it to the nearer
    // end.
    s.setGeometry(100, 14, 2, 2);
    s.setRange(0, 65535);
    s.setPosition(70000);
    EXPECT_EQ(s.position(), 65535);
    s.setPosition(-5);
    EXPECT_EQ(s.position(), 0);
    s.press(s.thumbCentre());
    EXPECT_EQ(s.drag(1000), (Notice{Report::Moving, 65535}));
    EXPECT_EQ(s.drag(-1000), (Notice{Report::Moving, 0}));
    int last = 0;
    // Walking the pointer right one pixel at a time must report strictly rising positions and end
    // at 65535.
    for (int at = 0; at < 100; ++at) { // the pointer going right never moves the thumb back
        if (auto moved = s.drag(at)) {
            EXPECT_GT(moved->position, last) << at;
            last = moved->position;
        }
    }
    EXPECT_EQ(last, 65535);
}

TEST(BitmapSlider, AChannelNoLongerThanItsThumbNeverMoves) {
    CBitmapSlider s;
    // A 10 px channel with a 14 px thumb has no travel, so press and drag report nothing. The
    // release still reports the unchanged 30.
    s.setGeometry(10, 14);
    s.setRange(0, 100);
    s.setPosition(30);
    EXPECT_EQ(s.press(0), std::nullopt);
    EXPECT_EQ(s.drag(50), std::nullopt);
    EXPECT_EQ(s.release(), (Notice{Report::Moved, 30}));
}

TEST(ButtonST, WhichImageShows) {
    using Image = CButtonST::Image;
    struct Case {
        bool checkStyle, on, pressed, over, hasSecond;
        Image shown;
    };
    // For a push button, pressing or hovering shows the first image and rest shows the second. For
    // a check button, on or pressed shows the first, and hovering alone does not. With no second
    // image, the first shows in every case.
    const Case cases[] = {
        {false, false, false, false, true, Image::Second}, // at rest
        {false, false, true, false, true, Image::First},   // pressed
        {false, false, false, true, true, Image::First},   // under the pointer
        {false, false, false, false, false, Image::First}, // only one image
        {true, false, false, false, true, Image::Second},  // check style, off
        {true, true, false, false, true, Image::First},    // check style, on
        {true, false, false, true, true, Image::Second},   // the pointer does not light a check button
        {true, false, true, false, true, Image::First},    // pressed, before it turns on
        {true, true, false, false, false, Image::First},
    };
    for (const Case& c : cases) {
        CButtonST button;
        button.setCheckStyle(c.checkStyle);
        button.setCheck(c.on);
        button.setPressed(c.pressed);
        button.setPointerOver(c.over);
        button.setHasSecondImage(c.hasSecond);
        EXPECT_EQ(button.shownImage(), c.shown) << c.checkStyle << c.on << c.pressed << c.over << c.hasSecond;
    }
}

TEST(ButtonST, DarkenedAndGreyCopiesKeepTheKeyColour) {
    using Rgb = CButtonST::Rgb;
    const Rgb magenta{255, 0, 255};
    struct Case {
        Rgb pixel, key, darkened, grey;
    };
    // Darkening keeps 75% of each channel, truncated: 255 gives 191, 100 gives 75, 3 gives 2. Grey
    // is 0.299 R + 0.587 G + 0.114 B, truncated: pure green gives 149.7, so 149, and (100, 3, 1)
    // gives 31.78, so 31. A pixel equal to the key is returned as is, even when the key is itself
    // grey.
    const Case cases[] = {
        {{255, 255, 255}, magenta, {191, 191, 191}, {255, 255, 255}}, // white stays white in grey
        {{0, 0, 0}, magenta, {0, 0, 0}, {0, 0, 0}},
        {{255, 0, 0}, magenta, {191, 0, 0}, {76, 76, 76}},
        {{0, 255, 0}, magenta, {0, 191, 0}, {149, 149, 149}},
        {{0, 0, 255}, magenta, {0, 0, 191}, {29, 29, 29}},
        {{100, 3, 1}, magenta, {75, 2, 0}, {31, 31, 31}},
        {magenta, magenta, magenta, magenta},                     // the key is never touched
        {{254, 0, 255}, magenta, {190, 0, 191}, {105, 105, 105}}, // one off the key is no key
        {{128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CButtonST::darkened(c.pixel, c.key), c.darkened) << int(c.pixel.r);
        EXPECT_EQ(CButtonST::greyed(c.pixel, c.key), c.grey) << int(c.pixel.r);
    }
}

TEST(ButtonST, TheColourPairFollowsThePointerThenTheFocus) {
    CButtonST button;
    // An unset slot holds no colour. Pointer-over picks BackIn, which wins over focus (BackFocus),
    // and otherwise BackOut applies.
    EXPECT_FALSE(button.colour(CButtonST::BackOut)) << "unset: the desktop's colours";
    button.setColour(CButtonST::BackOut, {1, 2, 3});
    EXPECT_EQ(button.colour(CButtonST::BackOut), (CButtonST::Rgb{1, 2, 3}));
    EXPECT_EQ(button.backgroundSlot(false), CButtonST::BackOut);
    EXPECT_EQ(button.backgroundSlot(true), CButtonST::BackFocus);
    button.setPointerOver(true);
    EXPECT_EQ(button.backgroundSlot(true), CButtonST::BackIn);
    button.resetColours();
    EXPECT_FALSE(button.colour(CButtonST::BackOut));
}

TEST(CoolBtn, TheModePicksTheMenu) {
    // Mode 1 names menu 183 yet reports no menu, mode 3 uses 185, and modes 0, 2 and 4 use 184.
    // For a width of 100, x = 84 is in the drop-down part, while 83 and 100 are not.
    EXPECT_EQ(CCoolBtn(1).menuId(), 183);
    EXPECT_FALSE(CCoolBtn(1).hasMenu());
    EXPECT_EQ(CCoolBtn(3).menuId(), 185);
    for (int mode : {0, 2, 4})
        EXPECT_EQ(CCoolBtn(mode).menuId(), 184) << mode;
    EXPECT_TRUE(CCoolBtn(3).inDropDown(84, 100));
    EXPECT_FALSE(CCoolBtn(3).inDropDown(83, 100));
    EXPECT_FALSE(CCoolBtn(3).inDropDown(100, 100));
}

TEST(CoolBtn, APressShowsTheMenuUnlessItsFlagIsStillSet) {
    using Press = CCoolBtn::Press;
    CCoolBtn button(3);
    // Showing the menu sets the flag. The next press only clears it, because that press is the
    // click that closed the menu; the press after that shows the menu again. menuDone clears the
    // flag, so the next press shows the menu at once.
    EXPECT_EQ(button.press(), Press::ShowMenu);
    EXPECT_TRUE(button.menuFlag());
    EXPECT_EQ(button.press(), Press::ClearFlagOnly) << "the press that put the menu away";
    EXPECT_FALSE(button.menuFlag());
    EXPECT_FALSE(button.release(true)) << "a menu's press posts nothing";
    EXPECT_EQ(button.press(), Press::ShowMenu);
    button.menuDone();
    EXPECT_EQ(button.press(), Press::ShowMenu) << "a menu put away by a choice leaves no flag";
}

TEST(CoolBtn, ACapturedPressPostsOnlyWhenItEndsOverTheButton) {
    CCoolBtn button(1);
    // Mode 1 has no menu, so a press captures the mouse instead. One post comes only from a
    // release over the button; a second release posts nothing, and so does a release elsewhere or
    // a press that moved off before its release.
    EXPECT_EQ(button.press(), CCoolBtn::Press::Capture);
    EXPECT_TRUE(button.release(true));
    EXPECT_FALSE(button.release(true)) << "one post per press";

    button.press();
    EXPECT_FALSE(button.release(false)) << "released elsewhere";

    button.press();
    button.pointerMoved(false);
    button.pointerMoved(true);
    EXPECT_FALSE(button.release(true)) << "moving off cancelled it";
}
