#include "platform/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, KoreanTravelsAsCodePage949) {
    // "한글" in code page 949 (EUC-KR): C7 D1 B1 DB.
    EXPECT_EQ(ToCodePage949(QStringLiteral("a한글1")), QByteArray("a\xC7\xD1\xB1\xDB" "1"));
    EXPECT_EQ(FromCodePage949(QByteArray("\xC7\xD1\xB1\xDB")), QStringLiteral("한글"));
    // A character the code page lacks becomes '?', and the rest survives.
    EXPECT_EQ(ToCodePage949(QStringLiteral("가😀나")), ToCodePage949(QStringLiteral("가?나")));
    // A broken byte costs one character, not the rest of the text.
    EXPECT_EQ(FromCodePage949(QByteArray("\xFF" "abc")), QStringLiteral("?abc"));
}
