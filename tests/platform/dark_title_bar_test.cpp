/*
 * Checks that a dark title bar cannot be set on X11.
 */
#include "platform/dark_title_bar.h"

#include <gtest/gtest.h>

namespace {

TEST(DarkTitleBar, IsNotAvailableOnX11) { EXPECT_FALSE(platform::set_dark_title_bar("0x1234")); }

}  // namespace
