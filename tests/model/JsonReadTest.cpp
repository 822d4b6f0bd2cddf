#include "JsonFixture.h"
#include "model/JsonRead.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

TEST(JsonRead, TextAndIntegerRules) {
    const TJsonDoc doc = Doc(R"({"null":null, "lowerNull":"null", "upperNull":"NULL", "mixedNull":"Null",
        "text":"가나다", "int":42, "real":2.6, "negReal":-2.6, "numText":" 17 ", "realText":"3.5",
        "junk":"12abc", "bool":true, "object":{"a":1}, "huge":1e12, "big":123456789012})");
    const TJsonRef o = doc.root();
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
        {"big", "123456789012", 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonText(o, c.member), QString::fromUtf8(c.text)) << c.member;
        EXPECT_EQ(JsonInt(o, c.member), c.integer) << c.member;
    }
}

TEST(JsonRead, ObjectMembers) {
    const TJsonDoc doc = Doc(R"({"obj":{"x":1}, "null":null, "text":"x", "arr":[1]})");
    const TJsonRef o = doc.root();
    EXPECT_TRUE(JsonObject(o, "obj").has_value());
    EXPECT_FALSE(JsonObject(o, "absent").has_value());
    EXPECT_FALSE(JsonObject(o, "null").has_value());
    EXPECT_THROW(JsonObject(o, "text"), TReplyFormatError);
    EXPECT_THROW(JsonObject(o, "arr"), TReplyFormatError);
    EXPECT_EQ(JsonArray(o, "arr").size(), 1);
    EXPECT_EQ(JsonArray(o, "absent").size(), 0);
    EXPECT_THROW(JsonArray(o, "obj"), TReplyFormatError);
}

TEST(Json, DocumentsAndConversions) {
    EXPECT_FALSE(TJsonDoc::Parse("{\"a\":"));
    EXPECT_FALSE(TJsonDoc::Parse(""));
    EXPECT_FALSE(TJsonDoc::Parse(QByteArray()));  // no buffer at all
    EXPECT_FALSE(TJsonDoc::Parse("{\"a\":\"\xFF\"}"));  // not UTF-8
    EXPECT_TRUE(IsValidUtf8("가나"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));

    const TJsonDoc doc = Doc(R"({"list":[1,"두",null,{"k":[true]}],"n":-2.5,"e":{}})");
    const TJsonRef list = doc.root()["list"];
    QStringList seen;
    for (const TJsonRef item : list) {
        seen << JsonValueText(item);
    }
    EXPECT_EQ(seen, (QStringList{"1", "두", "-", R"({"k":[true]})"}));
    EXPECT_TRUE(TJsonRef().isUndefined());
    EXPECT_TRUE(doc.root()["n"]["x"].isUndefined());
    EXPECT_EQ(doc.root()["e"].size(), 0);
    QStringList names;
    doc.root().forEachMember([&](std::string_view name, const TJsonRef&) { names << QString::fromUtf8(name.data(), name.size()); });
    EXPECT_EQ(names, (QStringList{"list", "n", "e"}));

    const QJsonObject copy = doc.root().toQJsonValue().toObject();
    EXPECT_EQ(copy.value("n").toDouble(), -2.5);
    EXPECT_EQ(copy.value("list").toArray().at(3).toObject().value("k").toArray().at(0).toBool(), true);
    EXPECT_TRUE(copy.value("list").toArray().at(2).isNull());
}
