// Drawing constants: colours (c_*, as 0xBBGGRR), text alignment (fa_*) and blend modes (bm_*).
#pragma once

namespace game {

inline constexpr double kWhite = 16777215, kBlack = 0, kRed = 255, kGreen = 32768;
inline constexpr double kGrey = 8421504, kYellow = 65535;
inline constexpr double kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2;
inline constexpr double kBlendNormal = 0, kBlendMax = 2;

}  // namespace game
