#pragma once
#include <array>
#include <string_view>

namespace vorsk {

inline constexpr int kCaptionCount = 17;

// The saver's captions; the spaces around each are part of it.
extern const std::array<std::string_view, kCaptionCount> CaptionList;

// Caption 1 to kCaptionCount.
std::string_view captionText(int index);

}  // namespace vorsk
