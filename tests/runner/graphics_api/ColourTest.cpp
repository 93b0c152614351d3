// Colour conversions: HSV both ways and colour merging.
#include "runner/graphics_api/ColourConvert.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Colour, ColourToHSVOfPrimariesAndGrey) {
    // Colours have red in the low byte, and hue maps 360 degrees to 255: green at 120 degrees
    // gives 85. For 0x0080FF, red is 255 and green 128, so the hue is 60 * 128 / 255 = 30.1
    // degrees, which gives 21.
    struct {
        uint32_t colour;
        int h, s, v;
    } cases[] = {{0x0000FF, 0, 255, 255}, {0x00FF00, 85, 255, 255}, {0xFF0000, 170, 255, 255},
                 {0x808080, 0, 0, 128},   {0x000000, 0, 0, 0},       {0x0080FF, 21, 255, 255}};
    for (auto c : cases) {
        ColourTriple hsv = ColourToHSV(c.colour);
        EXPECT_EQ(hsv.b[0], c.h) << std::hex << c.colour;
        EXPECT_EQ(hsv.b[1], c.s) << std::hex << c.colour;
        EXPECT_EQ(hsv.b[2], c.v) << std::hex << c.colour;
    }
}

TEST(Colour, HSVToColour) {
    ColourTriple hsv;
    hsv.b[0] = 255;
    hsv.b[1] = 255;
    hsv.b[2] = 255;
    EXPECT_EQ(HSVToColour(hsv), 0x0000FFu);  // hue 255 is 360 degrees, that is red
    hsv.b[0] = 85;
    EXPECT_EQ(HSVToColour(hsv), 0x00FF00u);
    // With no saturation the hue, still 85, has no effect: the value 100 = 0x64 fills the three
    // channels.
    hsv.b[1] = 0;
    hsv.b[2] = 100;
    EXPECT_EQ(HSVToColour(hsv), 0x646464u);
}

TEST(Colour, MergeRoundsHalvesToEvenAndWraps) {
    // Halfway between 0 and 255 is 127.5; the even neighbour is 128 = 0x80.
    EXPECT_EQ(MergeColour(0x000000, 0x0000FF, 0.5f), 0x000080u);
    EXPECT_EQ(MergeColour(0x102030, 0x102030, 0.3f), 0x102030u);
    EXPECT_EQ(MergeColour(0xFF000000u, 0x000000, 0.0f), 0u);  // the top byte is dropped
    EXPECT_EQ(MergeColour(0x000000, 0x000080, 2.0f), 0x000000u);  // 256 wraps to 0
}

TEST(Colour, TriplesAndMessages) {
    ColourTriple t;
    MakeRGB(&t, 1, 2, 3);
    EXPECT_EQ(PackRGB(t), 0x010203u);
    // The same arguments are stored in the opposite order, so 1 lands in the low byte and not the
    // high one.
    MakeRGBReversed(&t, 1, 2, 3);
    EXPECT_EQ(PackRGB(t), 0x030201u);
    EXPECT_STREQ(IntToString("Creating instance for non-existing object: ", -12),
                 "Creating instance for non-existing object: -12");
}
