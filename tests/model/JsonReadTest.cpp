/*
 * Tests the JSON reading layer: TJsonDoc parses a reply, TJsonRef walks it, and the Json* helpers
 * read members by the program's rules for text, integers, keys, objects and lists. Each document
 * comes from the Doc fixture helper, and each case table names a member with its expected result.
 * The tests keep three ways of handling a member of the wrong kind apart: integer reads coerce it,
 * key reads give no value, and object or array reads throw TReplyFormatError. ForEachListedRecord
 * combines the key checks with that thrown error to skip bad records and count them.
 */
#include "JsonFixture.h"
#include "model/JsonRead.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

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
    // For text, absent is empty, and JSON null as well as the strings null and NULL read as "-",
    // but mixed-case Null is ordinary text. Values that are not text come back as compact JSON.
    // For integers, reals round half away from zero (2.6 to 3, -2.6 to -3, "3.5" to 4), numeric
    // text is trimmed, junk text is 0, true is 1, and anything past the 32-bit range clamps to
    // 2147483647.
    for (const Case& c : cases) {
        EXPECT_EQ(JsonText(o, c.member), QString::fromUtf8(c.text)) << c.member;
        EXPECT_EQ(JsonInt(o, c.member), c.integer) << c.member;
    }
}

TEST(JsonRead, ObjectMembers) {
    const TJsonDoc doc = Doc(R"({"obj":{"x":1}, "null":null, "text":"x", "arr":[1]})");
    const TJsonRef o = doc.root();
    // Absent and null both mean no object; a member of another kind is a format error, not an
    // empty result.
    EXPECT_TRUE(JsonObject(o, "obj").has_value());
    EXPECT_FALSE(JsonObject(o, "absent").has_value());
    EXPECT_FALSE(JsonObject(o, "null").has_value());
    EXPECT_THROW(JsonObject(o, "text"), TReplyFormatError);
    EXPECT_THROW(JsonObject(o, "arr"), TReplyFormatError);
    // An absent array reads as empty, but an object in its place throws.
    EXPECT_EQ(JsonArray(o, "arr").size(), 1);
    EXPECT_EQ(JsonArray(o, "absent").size(), 0);
    EXPECT_THROW(JsonArray(o, "obj"), TReplyFormatError);
}

// A key tells records apart: it is a whole number in the 32-bit range (or a
// text holding one), never a number rounded or clamped near what was sent.
// Absent and null are 0, "none", as for any integer member.
TEST(JsonRead, KeysAreWholeNumbersInRangeOrNoKeyAtAll) {
    const TJsonDoc doc = Doc(R"({"int":12, "negative":-5, "lowest":-2147483648, "highest":2147483647,
        "wholeReal":12.0, "text":"12", "spacedText":" 12 ", "signedText":"-7", "null":null,
        "true":true, "false":false, "half":1.5, "huge":1e30, "over":2147483648, "under":-2147483649,
        "overText":"2147483648", "realText":"1.5", "junk":"12abc", "emptyText":"", "object":{"k":1},
        "array":[12]})");
    const TJsonRef o = doc.root();
    struct Case {
        const char* member;
        std::optional<qint32> key;
    } cases[] = {
        {"int", 12},
        {"negative", -5},
        {"lowest", -2147483647 - 1},
        {"highest", 2147483647},
        {"wholeReal", 12},
        {"text", 12},
        {"spacedText", 12},
        {"signedText", -7},
        {"absent", 0},
        {"null", 0},
        {"true", std::nullopt},
        {"false", std::nullopt},
        {"half", std::nullopt},
        {"huge", std::nullopt},
        {"over", std::nullopt},
        {"under", std::nullopt},
        {"overText", std::nullopt},
        {"realText", std::nullopt},
        {"junk", std::nullopt},
        {"emptyText", std::nullopt},
        {"object", std::nullopt},
        {"array", std::nullopt},
    };
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // negation. Text keys are trimmed and may carry a sign, but empty text is refused, unlike an
    // absent member.
    for (const Case& c : cases) {
        EXPECT_EQ(JsonKey(o, c.member), c.key) << c.member;
    }
    // Ordinary integer members keep their rules.
    EXPECT_EQ(JsonInt(o, "half"), 2);
    EXPECT_EQ(JsonInt(o, "true"), 1);
    EXPECT_EQ(JsonInt(o, "over"), 2147483647);
}

// A reply's list is an array, or nothing (null, or an absent member of an
// object "value"); anything else is a reply the program cannot read.
TEST(JsonRead, ReplyListsAreArraysOrNothing) {
    struct Case {
        const char* value; // the reply's "value"; nullptr: none at all
        const char* member;
        bool readable;
        qsizetype size;
    } cases[] = {
        {"[{},{}]", "", true, 2},
        {"[]", "", true, 0},
        {"null", "", true, 0},
        {nullptr, "", false, 0},
        {R"("[]")", "", false, 0},
        {"{}", "", false, 0},
        {"7", "", false, 0},
        {R"({"lectureArray":[{}]})", "lectureArray", true, 1},
        {R"({"lectureArray":[]})", "lectureArray", true, 0},
        {R"({"lectureArray":null})", "lectureArray", true, 0},
        {R"({"lecture_cnt":0})", "lectureArray", true, 0},
        {"null", "lectureArray", true, 0},
        {nullptr, "lectureArray", false, 0},
        {R"({"lectureArray":{}})", "lectureArray", false, 0},
        {R"({"lectureArray":"x"})", "lectureArray", false, 0},
        {R"({"lectureArray":true})", "lectureArray", false, 0},
        {R"("text")", "lectureArray", false, 0},
        {"[[]]", "lectureArray", false, 0},
    };
    for (const Case& c : cases) {
        // A null value pointer leaves the value member out: "null" gives
        // {"code":"OK","value":null}, while nullptr gives {"code":"OK"}.
        const std::string reply =
            std::string(R"({"code":"OK")") + (c.value ? std::string(R"(,"value":)") + c.value : "") + "}";
        const TJsonDoc doc = Doc(reply.c_str());
        // With an empty member name, the value itself must be an array or null. With a name, the
        // value must be null or an object whose member is an array, null or absent. So [[]] is
        // unreadable there, and an object holding only a count still gives an empty list.
        const std::optional<TJsonRef> list = JsonReplyList(doc.root()["value"], c.member);
        ASSERT_EQ(list.has_value(), c.readable) << reply << " " << c.member;
        if (list) {
            EXPECT_EQ(list->size(), c.size) << reply;
        }
    }
}

// The records of a list whose keys are keys are listed, numbered among
// themselves; every other entry is left out and counted.
TEST(JsonRead, ListedRecordsLeaveOutEntriesWithoutKeys) {
    const TJsonDoc doc = Doc(R"([{"k":1,"p":2}, {"k":true,"p":3}, 5, {"k":"4","p":5}, {"k":1.5,"p":6},
        {"k":6,"p":2147483648}, {"p":7}, {"k":2147483648}, {"k":8,"data":"x"}, null])");
    const std::string_view keys[] = {"k", "p"};
    QStringList listed;
    // In order: the entries with k 1 and with k "4" are listed at positions 1 and 2. true, the
    // bare 5, 1.5, the out-of-range p, the out-of-range k and null are left out. The entry with
    // only p reads its absent k as 0 and is listed third. The entry whose data is text passes the
    // key check, but its callback throws, so it is left out too, making 7.
    const int leftOut = ForEachListedRecord(doc.root(), keys, [&](const TJsonRef& object, int position) {
        // A record with a member of the wrong kind stops its reader.
        JsonObject(object, "data");
        listed << u"%1:%2"_s.arg(position).arg(JsonInt(object, "k"));
    });
    EXPECT_EQ(listed, (QStringList{u"1:1"_s, u"2:4"_s, u"3:0"_s}));
    EXPECT_EQ(leftOut, 7);
}

TEST(Json, DocumentsAndConversions) {
    // Truncated text, an empty string and a null QByteArray all fail to parse, and so does a
    // string holding a byte that is not valid UTF-8.
    EXPECT_FALSE(TJsonDoc::Parse("{\"a\":"));
    EXPECT_FALSE(TJsonDoc::Parse(""));
    EXPECT_FALSE(TJsonDoc::Parse(QByteArray()));  // no buffer at all
    EXPECT_FALSE(TJsonDoc::Parse("{\"a\":\"\xFF\"}"));  // not UTF-8
    EXPECT_TRUE(IsValidUtf8("가나"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));

    const TJsonDoc doc = Doc(R"({"list":[1,"두",null,{"k":[true]}],"n":-2.5,"e":{}})");
    const TJsonRef list = doc.root()["list"];
    QStringList seen;
    // Each item reads as text: numbers as written, null as "-", objects as compact JSON.
    for (const TJsonRef item : list) {
        seen << JsonValueText(item);
    }
    EXPECT_EQ(seen, (QStringList{"1", "두", "-", R"({"k":[true]})"}));
    // A default ref, and a member looked up on a number, are both undefined rather than errors.
    EXPECT_TRUE(TJsonRef().isUndefined());
    EXPECT_TRUE(doc.root()["n"]["x"].isUndefined());
    EXPECT_EQ(doc.root()["e"].size(), 0);
    QStringList names;
    // Members are visited in document order.
    doc.root().forEachMember([&](std::string_view name, const TJsonRef&) { names << QString::fromUtf8(name.data(), name.size()); });
    EXPECT_EQ(names, (QStringList{"list", "n", "e"}));

    // toQJsonValue converts the tree to Qt's JSON types and keeps numbers, nested arrays and null.
    const QJsonObject copy = doc.root().toQJsonValue().toObject();
    EXPECT_EQ(copy.value("n").toDouble(), -2.5);
    EXPECT_EQ(copy.value("list").toArray().at(3).toObject().value("k").toArray().at(0).toBool(), true);
    EXPECT_TRUE(copy.value("list").toArray().at(2).isNull());
}
