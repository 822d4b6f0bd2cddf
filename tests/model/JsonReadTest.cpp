#include "model/JsonRead.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {
QJsonObject Parse(const char* json) { return QJsonDocument::fromJson(json).object(); }
} // namespace

TEST(JsonRead, TextAndIntegerRules) {
    const QJsonObject o = Parse(R"({"null":null, "lowerNull":"null", "upperNull":"NULL", "mixedNull":"Null",
        "text":"가나다", "int":42, "real":2.6, "negReal":-2.6, "numText":" 17 ", "realText":"3.5",
        "junk":"12abc", "bool":true, "object":{"a":1}, "huge":1e12})");
    struct Case {
        const char* member;
        const char* text;
        qint32 integer;
    } cases[] = {
        {"absent", "", 0},
        {"null", "-", 0},
        {"lowerNull", "-", 0},
        {"upperNull", "-", 0},
        {"mixedNull", "Null", 0},
        {"text", "가나다", 0},
        {"int", "42", 42},
        {"real", "2.6", 3},
        {"negReal", "-2.6", -3},
        {"numText", " 17 ", 17},
        {"realText", "3.5", 4},
        {"junk", "12abc", 0},
        {"bool", "true", 1},
        {"object", R"({"a":1})", 0},
        {"huge", "1000000000000", 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonText(o, QLatin1StringView(c.member)), QString::fromUtf8(c.text)) << c.member;
        EXPECT_EQ(JsonInt(o, QLatin1StringView(c.member)), c.integer) << c.member;
    }
}

TEST(JsonRead, ObjectMembers) {
    const QJsonObject o = Parse(R"({"obj":{"x":1}, "null":null, "text":"x", "arr":[1]})");
    EXPECT_TRUE(JsonObject(o, "obj"_L1).has_value());
    EXPECT_FALSE(JsonObject(o, "absent"_L1).has_value());
    EXPECT_FALSE(JsonObject(o, "null"_L1).has_value());
    EXPECT_THROW(JsonObject(o, "text"_L1), TReplyFormatError);
    EXPECT_THROW(JsonObject(o, "arr"_L1), TReplyFormatError);
    EXPECT_EQ(JsonArray(o, "arr"_L1).size(), 1);
    EXPECT_TRUE(JsonArray(o, "absent"_L1).isEmpty());
    EXPECT_THROW(JsonArray(o, "obj"_L1), TReplyFormatError);
}
