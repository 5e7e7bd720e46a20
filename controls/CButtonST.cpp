/*
 * Decides which of a skinned button's two images shows and which colour pair it uses, and turns
 * single pixels into the darkened or grey pixels of derived images. Both pixel rules pass the key
 * colour through unchanged, so the transparent mask survives.
 */
#include "CButtonST.h"

CButtonST::Image CButtonST::shownImage() const {
    const bool lit = pressed_ || (checkStyle_ ? checked_ : over_);
    return lit || !hasSecond_ ? Image::First : Image::Second;
}

CButtonST::ColourSlot CButtonST::backgroundSlot(bool focused) const {
    if (over_)
        return BackIn;
    return focused ? BackFocus : BackOut;
}

CButtonST::Rgb CButtonST::darkened(Rgb pixel, Rgb key) {
    if (pixel == key)
        return pixel;
    // Integer division rounds down: for example, 200 becomes 150 and 3 becomes 2.
    const auto dim = [](std::uint8_t channel) { return std::uint8_t(channel * 75 / 100); };
    return {dim(pixel.r), dim(pixel.g), dim(pixel.b)};
}

CButtonST::Rgb CButtonST::greyed(Rgb pixel, Rgb key) {
    if (pixel == key)
        return pixel;
    // In thousandths, so that white stays 255 exactly.
    const auto grey = std::uint8_t((299 * pixel.r + 587 * pixel.g + 114 * pixel.b) / 1000);
    return {grey, grey, grey};
}
