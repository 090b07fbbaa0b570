#include "menu/captions.h"

namespace vorsk {

const std::array<std::string_view, kCaptionCount> CaptionList = {
    " Vorskaldreach! ",
    " Version 1.50 ",
    " Heavy Metal 4Ever ",
    " Napalm Death ",
    " Megadeth ",
    " Pantera ",
    " Metallica ",
    " Slayer  ",
    " FearFactory ",
    " WhiteZombie ",
    " Guns & Roses ",
    " Type O-Negative ",
    " Black Sabbath ",
    " Varek n' Ilsune 4ever ",
    " Deicide ",
    " Morbid Angel ",
    " ZaRGoTHiK Softwarez ",
};

std::string_view captionText(int index) {
    return CaptionList.at(static_cast<std::size_t>(index - 1));
}

}  // namespace vorsk
