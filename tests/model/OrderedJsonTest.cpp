/*
 * Checks that TOrderedJson writes compact JSON with object members kept in the order they were
 * added, at every nesting level. It also checks that strings are escaped so TJsonDoc::Parse reads
 * them back unchanged. For scalars and member names, its output must match byte for byte what
 * QJsonDocument's compact writer produces. Each test builds values through Object, Array, Append
 * and Add, then compares ToJson with literal text or with Qt's own output.
 */
#include "model/Json.h"
#include "model/OrderedJson.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

TEST(OrderedJson, MembersKeepTheirOrderAtEveryLevel) {
    TOrderedJson list = TOrderedJson::Array();
    list.Append(TOrderedJson::Object({{u"z"_s, 1}, {u"a"_s, 2}}));
    list.Append(QJsonArray{3, u"x"_s});
    // The keys are deliberately not alphabetical ("userKey" before "examArray", "z" before "a"),
    // and QJsonObject sorts its keys, so the expected text matches only if insertion order
    // survives. The qint64 above the 32-bit range must print as a plain integer.
    const TOrderedJson body = TOrderedJson::Object({{u"userKey"_s, 12},
                                                    {u"examArray"_s, list},
                                                    {u"big"_s, qint64{5000000000}},
                                                    {u"rate"_s, 0.5},
                                                    {u"on"_s, true},
                                                    {u"none"_s, TOrderedJson()},
                                                    {u"empty"_s, TOrderedJson::Object()},
                                                    {u"nothing"_s, TOrderedJson::Array()}});
    EXPECT_EQ(body.ToJson(), R"({"userKey":12,"examArray":[{"z":1,"a":2},[3,"x"]],"big":5000000000,"rate":0.5,)"
                             R"("on":true,"none":null,"empty":{},"nothing":[]})");
}

TEST(OrderedJson, TextsAreEscapedAndReadBackUnchanged) {
    // Each of the quote, backslash, newline, tab and the \x01 control character needs escaping,
    // and the key holds a quote too.
    const QString odd = u"따옴표\" 역슬래시\\ 줄\n탭\t제어\x01 끝"_s;
    TOrderedJson body = TOrderedJson::Object();
    body.Add(u"이름 \"키\""_s, odd);
    const std::optional<TJsonDoc> doc = TJsonDoc::Parse(body.ToJson());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root()["이름 \"키\""].toString(), odd);
}

// Values and member names are written exactly as Qt's own writer writes
// them, whether they take the direct way or Qt's.
TEST(OrderedJson, ValuesAreWrittenAsQtWritesThem) {
    // Includes the cases where text formatting could drift from Qt's: an empty string, an unpaired
    // surrogate, -0.0, 2^53, 1e15, 1e20 and null.
    const QJsonValue values[] = {
        u"exam_key"_s, u""_s, u"첫 문항"_s, u"따옴표 \" 와 \\ 역슬래시"_s, u"줄\r\n바꿈\t탭"_s,
        QJsonValue(QString(QChar(0x01))), u"이모지 😀"_s, QJsonValue(QString(QChar(0xD800))),
        0, -5, 5001, 2147483647, qint64(999999999999999), 1e15, 1.5, -0.0, 9007199254740992.0, 1e20,
        true, false, QJsonValue(),
    };
    for (const QJsonValue& value : values) {
        // A QJsonDocument holds only an array or an object, so each scalar is wrapped in a
        // one-element array and the brackets are cut off with mid(1, size - 2); "[1.5]" becomes
        // "1.5".
        const QByteArray qt = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        EXPECT_EQ(TOrderedJson(value).ToJson(), qt.mid(1, qt.size() - 2)) << qt.toStdString();
        if (value.isString()) {
            // Member names are escaped like string values, so each string is also tried as the key
            // of a one-member object.
            const QJsonObject object{{value.toString(), 1}};
            EXPECT_EQ(TOrderedJson::Object({{value.toString(), 1}}).ToJson(),
                      QJsonDocument(object).toJson(QJsonDocument::Compact))
                << qt.toStdString();
        }
    }
}
