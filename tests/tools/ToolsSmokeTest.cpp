#include "tools/Tools.h"

#include <gtest/gtest.h>

// Replaced by the tool channel tests.
TEST(Tools, LibraryLinks) { SUCCEED(); }
