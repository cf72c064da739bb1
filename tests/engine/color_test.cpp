#include "effects/color.h"

#include <gtest/gtest.h>

using namespace cpx;

TEST(Smoke, Builds) { Bitmap b(2, 2); effects::negative(b); EXPECT_EQ(b.pixel(0, 0), colors::white); }
