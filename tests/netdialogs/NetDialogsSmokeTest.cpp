#include "net/dialogs/TransferDialogs.h"

#include <gtest/gtest.h>

// Replaced by the transfer dialog tests.
TEST(NetDialogs, LibraryLinks) { SUCCEED(); }
