// The reply path: bytes from the content server through both envelopes, the
// JSON document, every record reader and the record copies.

#include "FuzzSupport.h"
#include "model/JsonRead.h"
#include "model/Records.h"
#include "net/Envelope.h"
#include "store/FolderLayout.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Deep or wide documents are walked only this far, so that one input costs
// about as much as any other.
constexpr int kMaxDepth = 48;
// A budget shared by the whole recursive walk: each CheckValue call spends one unit.
constexpr int kMaxValues = 4000;
// A cap on how many objects of one reply go through CheckRecords, counted by readObject.
constexpr int kMaxRecordObjects = 64;

// Decodes a view as UTF-8 and cuts it to 200 characters so failure messages stay short.
QString Shown(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).left(200);
}

// Saturates to the qint32 range, e.g. 3000000000 becomes 2147483647. This is the value
// JsonValueInt is required to give for a large integer.
qint32 Clamped(qint64 value) {
    if (value > std::numeric_limits<qint32>::max()) {
        return std::numeric_limits<qint32>::max();
    }
    if (value < std::numeric_limits<qint32>::min()) {
        return std::numeric_limits<qint32>::min();
    }
    return static_cast<qint32>(value);
}

// The views of one value agree with each other.
void CheckValue(const TJsonRef& value, int depth, int& budget) {
    // The budget drops before any work. Once it is negative, every later call returns at once, so
    // a huge array is still iterated but its elements are no longer checked.
    if (--budget < 0) {
        return;
    }
    const QJsonValue::Type type = value.type();
    // Exactly one of the six kind predicates may be true for a parsed value.
    const int kinds = int(value.isNull()) + int(value.isBool()) + int(value.isDouble()) +
                      int(value.isString()) + int(value.isArray()) + int(value.isObject());
    FUZZ_CHECK(kinds == 1, u"a parsed value has %1 kinds"_s.arg(kinds));
    FUZZ_CHECK(!value.isInteger() || value.isDouble(), u"an integer that is not a number"_s);

    switch (type) {
    case QJsonValue::String: {
        const std::string_view bytes = value.stringView();
        const QString text = value.toString();
        // The decoded text, encoded back to UTF-8, must match the raw bytes the view points at.
        FUZZ_CHECK(text.toUtf8() == QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                   u"string and its view differ: "_s + Shown(bytes));
        const QString read = JsonValueText(value);
        // The literal strings "null" and "NULL" read as "-", just as a JSON null does below.
        if (bytes == "null" || bytes == "NULL") {
            FUZZ_CHECK(read == "-"_L1, u"a null text reads as "_s + read);
        } else {
            FUZZ_CHECK(read == text, u"text reads as something else: "_s + Shown(bytes));
        }
        // A string must not pass as an array, a number or true: its size, integer and boolean are
        // all zero or false.
        FUZZ_CHECK(value.size() == 0 && value.toInteger() == 0 && !value.toBool(),
                   u"a string answers as another kind"_s);
        break;
    }
    case QJsonValue::Double: {
        const double real = value.toDouble();
        FUZZ_CHECK(std::isfinite(real), u"a parsed number is not finite"_s);
        if (value.isInteger()) {
            const qint64 integer = value.toInteger();
            FUZZ_CHECK(JsonValueInt(value) == Clamped(integer),
                       u"integer %1 reads as %2"_s.arg(integer).arg(JsonValueInt(value)));
            // Below 9e15 (under 2^53) a double holds every integer exactly, so the integer and the
            // double can be compared directly.
            if (std::fabs(real) < 9e15) {
                FUZZ_CHECK(static_cast<double>(integer) == real,
                           u"integer %1 and its double %2 differ"_s.arg(integer).arg(real));
                FUZZ_CHECK(JsonValueText(value) == QString::number(integer),
                           u"integer %1 reads as text %2"_s.arg(integer).arg(JsonValueText(value)));
            }
        } else {
            // A real number reads back as itself from its text.
            bool ok = false;
            // The text of a non-integer must print enough digits to parse back to the same double,
            // e.g. 0.1 to "0.1" to 0.1.
            const double again = JsonValueText(value).toDouble(&ok);
            FUZZ_CHECK(ok && again == real,
                       u"number %1 reads as text %2"_s.arg(real).arg(JsonValueText(value)));
        }
        break;
    }
    case QJsonValue::Null:
        FUZZ_CHECK(JsonValueText(value) == "-"_L1 && JsonValueInt(value) == 0, u"null reads as a value"_s);
        break;
    case QJsonValue::Bool:
        FUZZ_CHECK(JsonValueInt(value) == (value.toBool() ? 1 : 0), u"a boolean reads as another integer"_s);
        break;
    case QJsonValue::Array: {
        qsizetype count = 0;
        for (const TJsonRef element : value) {
            ++count;
            // Elements are always counted, but recursion stops at kMaxDepth, so very deep nesting
            // is only partly checked.
            if (depth < kMaxDepth) {
                CheckValue(element, depth + 1, budget);
            }
        }
        FUZZ_CHECK(count == value.size(),
                   u"array of size %1 iterates %2 elements"_s.arg(value.size()).arg(count));
        break;
    }
    case QJsonValue::Object: {
        qsizetype count = 0;
        value.forEachMember([&](std::string_view name, const TJsonRef& member) {
            ++count;
            // With repeated names the first one is found; either way a
            // member that was just listed is there.
            FUZZ_CHECK(!value[name].isUndefined(), u"listed member not found: "_s + Shown(name));
            FUZZ_CHECK(value.contains(name), u"listed member not contained: "_s + Shown(name));
            if (depth < kMaxDepth) {
                CheckValue(member, depth + 1, budget);
            }
        });
        // Each member is listed once, repeated names included, so the count must equal the
        // object's size.
        FUZZ_CHECK(count == value.size(),
                   u"object of size %1 lists %2 members"_s.arg(value.size()).arg(count));
        break;
    }
    case QJsonValue::Undefined:
        FUZZ_CHECK(false, u"a parsed value is undefined"_s);
    }
    // Converting to a QJsonValue must keep the kind found at the top.
    FUZZ_CHECK(value.toQJsonValue().type() == type, u"Qt's copy of a value has another kind"_s);
}

// The compact text of a document parses again to the same compact text.
void CheckCompactText(const TJsonRef& root) {
    // Serialising, parsing and serialising again must give identical bytes, so the compact form is
    // a fixed point after one pass.
    const QByteArray compact = root.toJson();
    QString error;
    const std::optional<TJsonDoc> again = TJsonDoc::Parse(compact, &error);
    FUZZ_CHECK(again.has_value(), u"compact text does not parse again: "_s + error);
    FUZZ_CHECK(again->root().type() == root.type(), u"compact text parses to another kind"_s);
    FUZZ_CHECK(again->root().toJson() == compact, u"compact text changes when written again"_s);
}

// A dummy card address: copies must never keep one.
template <typename Frame> Frame* SomeCard() {
    // The address of a static char, cast to the frame type. Here it is only stored and compared,
    // never read through.
    static char card;
    return reinterpret_cast<Frame*>(&card);
}

// Runs every record reader over one object. Fields a copy must carry over are set to true, and
// fields it must reset are set to nonzero or to a dummy pointer: frame pointers must come back
// null, order_no 3 as 0, comment_cnt 5 as 0.
void CheckRecords(const TJsonRef& o, const TFolderLayout& layout) {
    // Readers throw nothing but TReplyFormatError, and only for a member that
    // must be an object and is something else.
    try {
        std::unique_ptr<TCategoryInfo> category = ReadCategoryInfo(o);
        FUZZ_CHECK(category != nullptr, u"no category record"_s);
        // Setting both flags true lets the copy check prove that they are carried over.
        category->load_category = true;
        category->local_category = true;
        const std::unique_ptr<TCategoryInfo> copy = CopyCategoryInfo(*category);
        FUZZ_CHECK(copy->cl_key == category->cl_key && copy->parent_key == category->parent_key &&
                       copy->cl_name == category->cl_name && copy->depth == category->depth &&
                       copy->categ_status == category->categ_status && copy->order == category->order &&
                       copy->load_category && copy->local_category,
                   u"a category copy differs"_s);
    } catch (const TReplyFormatError& error) {
        const TJsonRef data = o["data"];
        // The only allowed refusal is for member "data" when it exists and is neither an object
        // nor null.
        FUZZ_CHECK(error.member() == "data"_L1 && !data.isObject() && !data.isNull() && !data.isUndefined(),
                   u"a category reply refused for member "_s + error.member());
    }

    std::unique_ptr<TExamInfo> exam = ReadExamInfo(o);
    exam->exam_frame = SomeCard<TFrameExam>();
    {
        const std::unique_ptr<TExamInfo> copy = CopyExamInfo(*exam);
        // A copy drops the frame pointer and leaves create_datetime empty, while the keys, name
        // and answer match.
        FUZZ_CHECK(copy->exam_frame == nullptr && copy->exam_key == exam->exam_key &&
                       copy->exam_name == exam->exam_name && copy->obj_answer == exam->obj_answer &&
                       copy->cl_key == exam->cl_key && copy->create_datetime.isEmpty(),
                   u"an exam copy differs"_s);
    }

    std::unique_ptr<TExamTextInfo> passage = ReadExamTextInfo(o);
    // A freshly read passage has no frame and is not local.
    FUZZ_CHECK(passage->examtext_frame == nullptr && !passage->is_local,
               u"a passage record refers to a card"_s);

    std::unique_ptr<TLinkExamInfo> link = ReadLinkExamInfo(o);
    link->linkexam_frame = SomeCard<TFrameLinkExam>();
    {
        const std::unique_ptr<TLinkExamInfo> copy = CopyLinkExamInfo(*link);
        FUZZ_CHECK(copy->linkexam_frame == nullptr && copy->linkexam_key == link->linkexam_key &&
                       copy->linkexam_name == link->linkexam_name &&
                       copy->vx_lecture_key == link->vx_lecture_key,
                   u"a link exam copy differs"_s);
        const std::unique_ptr<TExamSetExamInfo> item = LinkExamToExamSetExam(*link);
        // Conversion keeps the key, and the type must be empty, "obj", "sbj" or "des".
        FUZZ_CHECK(item->linkexam_key == link->linkexam_key &&
                       (item->exam_type.isEmpty() || item->exam_type == "obj"_L1 ||
                        item->exam_type == "sbj"_L1 || item->exam_type == "des"_L1),
                   u"a link exam turns into exam set item of type "_s + item->exam_type);
        FUZZ_CHECK(LinkExamToRow(*link).size() == 16, u"a link exam row without 16 columns"_s);
        FUZZ_CHECK(LinkExamReplyToRow(o).size() == 6, u"a link exam reply row without 6 columns"_s);
    }

    // An exam set item written by the program reads back as the same item.
    {
        // Both reads pass 7 as the second argument, so the round trip compares items read the same
        // way.
        const std::unique_ptr<TExamSetExamInfo> item = ReadExamSetExamInfo(o, 7);
        const QByteArray written = ExamSetExamToJson(*item).ToJson();
        const std::optional<TJsonDoc> document = TJsonDoc::Parse(written);
        FUZZ_CHECK(document && document->root().isObject(), u"a written exam set item does not parse"_s);
        const std::unique_ptr<TExamSetExamInfo> again = ReadExamSetExamInfo(document->root(), 7);
        FUZZ_CHECK(again->exam_key == item->exam_key && again->examtext_key == item->examtext_key &&
                       again->linkexam_key == item->linkexam_key &&
                       again->linkexam_code == item->linkexam_code &&
                       again->linkexam_name == item->linkexam_name && again->pat_key == item->pat_key &&
                       again->difficulty == item->difficulty && again->obj_option == item->obj_option &&
                       again->sbj_option == item->sbj_option && again->des_option == item->des_option &&
                       again->exam_no == item->exam_no && again->exam_type == item->exam_type &&
                       again->exam_point == item->exam_point,
                   u"an exam set item reads back differently: "_s + QString::fromUtf8(written.left(300)));
        // Whatever the object holds, the item read from it must carry a nonzero number.
        FUZZ_CHECK(item->exam_no != 0, u"an exam set item without a number"_s);
    }

    // These readers are run only to check that they do not fault; their results are discarded.
    ReadLinkExamPatInfo(o);

    std::unique_ptr<TConceptInfo> conceptRecord = ReadConceptInfo(o);
    conceptRecord->concept_frame = SomeCard<TFrameConcept>();
    conceptRecord->order_no = 3;
    {
        const std::unique_ptr<TConceptInfo> copy = CopyConceptInfo(*conceptRecord);
        FUZZ_CHECK(copy->concept_frame == nullptr && copy->order_no == 0 &&
                       copy->concept_key == conceptRecord->concept_key &&
                       copy->concept_name == conceptRecord->concept_name,
                   u"a concept copy differs"_s);
    }

    std::unique_ptr<TPatInfo> pattern = ReadPatInfo(o);
    pattern->pat_frame = SomeCard<TFramePat>();
    {
        const std::unique_ptr<TPatInfo> copy = CopyPatInfo(*pattern);
        FUZZ_CHECK(copy->pat_frame == nullptr && copy->pat_key == pattern->pat_key &&
                       copy->pat_name == pattern->pat_name,
                   u"a pattern copy differs"_s);
    }

    std::unique_ptr<TCsInfo> report = ReadCsInfo(o);
    report->cs_frame = SomeCard<TFrameCs>();
    report->comment_cnt = 5;
    {
        const std::unique_ptr<TCsInfo> copy = CopyCsInfo(*report);
        FUZZ_CHECK(copy->cs_frame == nullptr && copy->comment_cnt == 0 && copy->cs_key == report->cs_key &&
                       copy->cs_content == report->cs_content,
                   u"an error report copy differs"_s);
    }

    std::unique_ptr<TLectureInfo> lecture = ReadLectureInfo(o);
    // A lecture is kept exactly when JsonInt gives a lecture_key above zero, e.g. 0 or a missing
    // key gives nullptr.
    FUZZ_CHECK((lecture != nullptr) == (JsonInt(o, "lecture_key") > 0),
               u"a lecture record kept or skipped wrongly"_s);
    if (lecture) {
        lecture->lecture_frame = SomeCard<TFrameLecture>();
        const std::unique_ptr<TLectureInfo> copy = CopyLectureInfo(*lecture);
        FUZZ_CHECK(copy->lecture_frame == nullptr && copy->lecture_key == lecture->lecture_key &&
                       copy->lecture_name == lecture->lecture_name,
                   u"a lecture copy differs"_s);
    }

    ReadStudyBookInfo(o);
    ReadFormatFileInfo(o);

    // An item of the synchronisation list: the lecture file it names lands in
    // the lecture's own folder, whatever the reply says.
    const TSyncItem sync = ReadSyncItem(o, layout);
    FUZZ_CHECK(sync.exam != nullptr, u"a sync item without its exam"_s);
    if (sync.lecture) {
        const QString folder = layout.GetLocalLectureFolder(sync.lecture->lecture_key) + u'/';
        // cleanPath resolves "..", so a name like "../../x" ends up outside the folder and fails.
        // The slash test forbids subfolders, and the size test forbids the bare folder.
        const QString path = QDir::cleanPath(sync.lecture->download_path);
        FUZZ_CHECK(path.startsWith(folder) && !path.mid(folder.size()).contains(u'/') &&
                       path.size() > folder.size(),
                   u"a sync item's lecture file lands outside its folder: "_s + sync.lecture->download_path);
        const std::unique_ptr<TLectureDownInfo> copy = CopyLectureDownInfo(*sync.lecture);
        FUZZ_CHECK(copy->download_path == sync.lecture->download_path, u"a lecture download copy differs"_s);
    }
}

// A reply list read with one reader: every entry is an object and becomes a
// record (the lecture reader may skip entries), or the list is refused.
template <typename Record, typename Reader>
void CheckList(const TJsonRef& array, Reader reader, bool mayThrowForObjects, bool maySkip) {
    // Records first whether every entry is an object, since that decides whether reading may
    // throw.
    bool allObjects = true;
    for (const TJsonRef entry : array) {
        allObjects = allObjects && entry.isObject();
    }
    try {
        const TOwnedList<Record> list = ReadRecordList<Record>(array, reader);
        FUZZ_CHECK(allObjects, u"a list with an entry that is not an object was read"_s);
        // With maySkip, fewer records than entries are allowed; otherwise the counts must be
        // equal.
        FUZZ_CHECK(maySkip ? qsizetype(list.size()) <= array.size() : qsizetype(list.size()) == array.size(),
                   u"a list of %1 entries read as %2 records"_s.arg(array.size()).arg(list.size()));
    } catch (const TReplyFormatError& error) {
        // A refusal is accepted when some entry is not an object, or when the reader is flagged as
        // able to throw for objects.
        FUZZ_CHECK(!allObjects || mayThrowForObjects, u"a list of objects refused for "_s + error.member());
    }
}

void CheckLists(const TJsonRef& array) {
    // Only the category reader may throw on object entries (its "data" rule), and only the lecture
    // reader may skip entries.
    CheckList<TCategoryInfo>(array, ReadCategoryInfo, true, false);
    CheckList<TExamInfo>(array, ReadExamInfo, false, false);
    CheckList<TLinkExamInfo>(array, ReadLinkExamInfo, false, false);
    CheckList<TConceptInfo>(array, ReadConceptInfo, false, false);
    CheckList<TPatInfo>(array, ReadPatInfo, false, false);
    CheckList<TCsInfo>(array, ReadCsInfo, false, false);
    CheckList<TLectureInfo>(array, ReadLectureInfo, false, true);
    CheckList<TStudyBookInfo>(array, ReadStudyBookInfo, false, false);
}

// Parses a reply through the JSON envelope and checks the reply log and prompts. Then it walks the
// document, checks refusal messages, and runs the record readers over the root, its value and
// their lists.
void CheckJsonEnvelope(const QByteArray& reply) {
    const QString logPath = FuzzScratchFolder() + u"/result.log"_s;
    // Deleting the log first means the "logged" flag shows whether this call wrote it.
    QFile::remove(logPath);
    TFuzzPrompter prompter;
    const TPostResult result = ParseJsonEnvelope(reply, prompter, logPath);
    bool logged = false;
    const QByteArray log = ReadWholeFile(logPath, &logged);

    // An empty reply gives no outcome, no document and no log, and exactly one "I" message with
    // the empty-reply text.
    if (reply.isEmpty()) {
        FUZZ_CHECK(!result.ret && !result.json && !logged, u"an empty reply was taken"_s);
        FUZZ_CHECK(prompter.kinds == "I"_L1 && prompter.texts.first() == QString::fromUtf8(kEmptyReplyText),
                   u"an empty reply showed "_s + prompter.kinds);
        return;
    }
    // The reply log holds the reply as text, followed by a line break.
    FUZZ_CHECK(logged && log.endsWith('\n') && IsValidUtf8(log), u"the reply log is missing or not text"_s);
    // The log must equal the reply plus a line break only when the reply is valid UTF-8. Otherwise
    // the log need only be UTF-8 text ending in '\n'.
    if (IsValidUtf8(reply)) {
        FUZZ_CHECK(log.chopped(1) == reply, u"the reply log differs from the reply"_s);
    }

    // An unparsed reply must not count as OK, and it shows exactly one "I" message with the
    // bad-reply text.
    if (!result.json) {
        FUZZ_CHECK(!result.ret, u"a reply that was not read is taken as OK"_s);
        FUZZ_CHECK(prompter.kinds == "I"_L1 && prompter.texts.first() == QString::fromUtf8(kBadReplyText),
                   u"an unreadable reply showed "_s + prompter.kinds);
        return;
    }
    FUZZ_CHECK(prompter.kinds.isEmpty(),
               u"a readable reply showed a message: "_s + prompter.texts.join(u'|'));
    const TJsonRef root = result.json->root();
    FUZZ_CHECK(root.isObject(), u"a reply that is not an object was taken"_s);
    // The outcome is true exactly when "code" is the string "OK", e.g. "ok" or the number 0 give
    // false.
    FUZZ_CHECK(result.ret == (root["code"].isString() && root["code"].stringView() == "OK"),
               u"the outcome disagrees with the reply's code"_s);

    // One budget covers the whole tree, so a reply costs at most kMaxValues checks.
    int budget = kMaxValues;
    CheckValue(root, 0, budget);
    CheckCompactText(root);

    // A refusal shows exactly one message, never an empty one.
    {
        // A fresh prompter ensures that only ShowRefusal's messages are counted.
        TFuzzPrompter refusal;
        ShowRefusal(refusal, result, u"refused"_s);
        if (result.ret) {
            FUZZ_CHECK(refusal.kinds.isEmpty(), u"an accepted reply shows a refusal"_s);
        } else {
            FUZZ_CHECK(refusal.kinds == "F"_L1 && !refusal.texts.first().isEmpty(),
                       u"a refusal showed "_s + refusal.kinds);
        }
    }

    // The records: the reply object itself, the value, and the objects in
    // the value's lists, as the screens read them.
    const TUserInfo user{};
    // A default user and fixed folders. The sync-item path check compares against this layout's
    // lecture folder.
    const TFolderLayout layout(u"/fuzz/roaming"_s, u"/fuzz/programs"_s, user);
    int objects = 0;
    // The counter rises only for objects, because the && stops early for anything else, and past
    // kMaxRecordObjects objects are skipped.
    const auto readObject = [&](const TJsonRef& o) {
        if (o.isObject() && objects++ < kMaxRecordObjects) {
            CheckRecords(o, layout);
        }
    };
    const auto readArray = [&](const TJsonRef& array) {
        if (!array.isArray()) {
            return;
        }
        CheckLists(array);
        for (const TJsonRef entry : array) {
            readObject(entry);
        }
    };
    readObject(root);
    // The reply's value is read three ways: as one object, as a list, and member by member.
    const TJsonRef value = result.value();
    readObject(value);
    readArray(value);
    value.forEachMember([&](std::string_view name, const TJsonRef& member) {
        readObject(member);
        readArray(member);
        // With a repeated name, lookups find the first member of that name.
        const TJsonRef found = value[name];
        try {
            // JsonArray may throw. That is accepted only when the member is neither an array nor
            // null, so a null member must give a non-array without throwing.
            FUZZ_CHECK(JsonArray(value, name).isArray() == found.isArray(), u"JsonArray disagrees"_s);
        } catch (const TReplyFormatError&) {
            FUZZ_CHECK(!found.isArray() && !found.isNull(), u"an array member refused"_s);
        }
    });
}

// Legacy replies never produce a document. An empty reply is refused with one "I" message, and any
// other text is accepted.
void CheckLegacyEnvelope(const QByteArray& bytes) {
    const QString reply = QString::fromUtf8(bytes);
    TFuzzPrompter prompter;
    const TPostResult result = ParseLegacyEnvelope(reply, prompter);
    FUZZ_CHECK(!result.json, u"a legacy reply read as JSON"_s);
    if (reply.isEmpty()) {
        FUZZ_CHECK(!result.ret && prompter.kinds == "I"_L1, u"an empty legacy reply was taken"_s);
        return;
    }
    FUZZ_CHECK(result.ret && prompter.kinds.isEmpty(), u"a legacy reply was refused"_s);
    // The payload is what stands between a marker and the end mark.
    if (!result.ret_value.isEmpty()) {
        // The payload must appear in the reply immediately followed by "<END_DATA>".
        FUZZ_CHECK(reply.contains(result.ret_value + u"<END_DATA>"_s),
                   u"a payload that is not in the reply"_s);
        FUZZ_CHECK(!result.ret_value.contains(u"<END_DATA>"_s), u"a payload runs past the end mark"_s);
    }
    const qsizetype ok = reply.indexOf(u"SERVER_RET = OK<BR>"_s);
    if (ok >= 0 && reply.indexOf(u"<END_DATA>"_s, ok + 19) >= 0) {
        // 19 is the length of "SERVER_RET = OK<BR>", so the expected payload is the text from the
        // first OK marker to the next end mark, e.g. "SERVER_RET = OK<BR>abc<END_DATA>" gives
        // "abc".
        const QString expected = reply.mid(ok + 19, reply.indexOf(u"<END_DATA>"_s, ok + 19) - ok - 19);
        FUZZ_CHECK(result.ret_value == expected, u"the payload after the OK marker was not taken"_s);
    }
}

// The document alone, from any bytes, and from an empty text that has no
// data at all (a null byte array, as reading an empty file gives).
void CheckDocument(const QByteArray& text) {
    QString error;
    // Empty input is passed as a null byte array. A document is returned exactly when no error
    // text is set.
    const std::optional<TJsonDoc> document = TJsonDoc::Parse(text.isEmpty() ? QByteArray() : text, &error);
    FUZZ_CHECK(document.has_value() == error.isEmpty(), u"a parse result and its error disagree: "_s + error);
    if (document) {
        // A parse may succeed only on valid UTF-8 text.
        FUZZ_CHECK(IsValidUtf8(text), u"text that is not UTF-8 parsed"_s);
        CheckCompactText(document->root());
    }
}

} // namespace

// Each input is checked as a bare document, as a JSON envelope reply, and as a legacy reply.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply = FuzzBytes(data, size);
    CheckDocument(reply);
    CheckJsonEnvelope(reply);
    CheckLegacyEnvelope(reply);
    return 0;
}
