/*
 * Serves the school service's five upload pages. Each route streams a multipart body into Parts
 * under an upload budget, and stops reading early when a text part is too long or the body is
 * malformed. It then hands the parts to Serve, which records what came when recording is on,
 * applies any configured fault, and checks the parts against the page's field rules from kPages. A
 * lecture upload then creates an item row; any other page adds a file to an existing school key.
 * Item and file rows live in SQLite, and file contents are written under the data folder; Items
 * and StoredFilePath read both back, and m_requests is shared under m_mutex.
 */
#include "peers/SchoolPeer.h"

#include "Connections.h"
#include "Replies.h"
#include "platform/CodePage.h"
#include "platform/SafeFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <iconv.h>
#include <optional>
#include <set>

namespace devserver {

// One multipart part as it is streamed in: the header callback creates it, then the content
// callback appends each chunk to its content.
struct SchoolPeer::Part {
    std::string name;
    std::string filename; // empty for a text part
    std::string contentType;
    std::string content;
};

namespace {

// The pages, by file name below kPageFolder.
constexpr char kLecturePage[] = "logic_lecture_file_upload.jsp";
constexpr char kHwpPage[] = "logic_hwp_file_upload.jsp";
constexpr char kPreviewPage[] = "logic_preview_file_upload.jsp";
constexpr char kImagePage[] = "logic_image_file_upload.jsp";
constexpr char kExplainPage[] = "logic_explain_image_file_upload.jsp";

// What a field must hold.
struct FieldRule {
    // Number and SchoolKey fields are parsed with DecimalNumber in Serve; Name and Text fields go
    // to CheckPeerName or CheckPeerText and are never parsed as numbers.
    enum Kind {
        Number,    // a decimal number from min to max
        Name,      // a name (CheckPeerName)
        Text,      // any text up to kPeerTextLength characters
        SchoolKey, // the key of an item this service made
    };
    const char* name;
    Kind kind;
    // Inclusive bounds, used only by the Number kind; Fixed sets both to the same value so that
    // exactly one number is accepted.
    int min = 0;
    int max = 0;
};

// A Number rule whose range is a single value. Fixed("exam_type", 1) accepts "1", and also "01",
// because DecimalNumber accepts leading zeros.
constexpr FieldRule Fixed(const char* name, int value) {
    return {name, FieldRule::Number, value, value};
}

// The lecture upload's fields, in the order Serve demands. There is no SchoolKey rule here, so
// schoolKey stays 0 for this page and Serve creates a new item.
const std::vector<FieldRule> kLectureFields = {
    Fixed("lecture_key", 0),
    Fixed("exam_type", 1),
    Fixed("make_school_key", 1),
    Fixed("make_teacher_key", 120106),
    {"cl1", FieldRule::Number, 0, INT_MAX},
    {"cl2", FieldRule::Number, 0, INT_MAX},
    {"cl3", FieldRule::Number, 0, INT_MAX},
    {"cl4", FieldRule::Number, 0, INT_MAX},
    {"lecture_name", FieldRule::Name},
    Fixed("lecture_type", 2),
    Fixed("play_seconds", 8),
    {"answer", FieldRule::Text},
    {"answer_type", FieldRule::Number, 1, 3},
    {"difficulty", FieldRule::Number, 1, 3},
    Fixed("block_order", 0),
};

// Fields of the pages that add a file to an item; the SchoolKey rule picks the existing item that
// the file goes to.
const std::vector<FieldRule> kItemFields = {
    {"lecture_key", FieldRule::SchoolKey},
    Fixed("make_school_key", 1),
};

// Like kItemFields, with two more fixed numbers the preview page must send; order still matters.
const std::vector<FieldRule> kPreviewFields = {
    {"lecture_key", FieldRule::SchoolKey},
    Fixed("make_school_key", 1),
    Fixed("exam_type", 1),
    Fixed("lecture_type", 2),
};

// Ties a page's file name to its field rules and to the file name Serve demands of the uploaded
// part.
struct Page {
    const char* name;
    const std::vector<FieldRule>* fields;
    // The file name the page takes for the school key (0 on the lecture page).
    std::string (*fileName)(int key);
};

// RegisterRoutes makes one route per entry, and Serve looks pages up here by name. With school key
// 1001 the demanded names are B000000001.ryx (lecture, key ignored), 1001.ryh, B000001001.png,
// 1001.zip and 1001-explain.png.
const Page kPages[] = {
    {kLecturePage, &kLectureFields, [](int) { return std::string("B000000001.ryx"); }},
    {kHwpPage, &kItemFields, [](int key) { return std::to_string(key) + ".ryh"; }},
    {kPreviewPage, &kPreviewFields,
     [](int key) {
         char name[32];
         // %09d pads the key to nine digits. Even the longest int text (11 characters) plus "B"
         // and ".png" fits the 32-byte buffer, so the name is never cut.
         std::snprintf(name, sizeof(name), "B%09d.png", key);
         return std::string(name);
     }},
    {kImagePage, &kItemFields, [](int key) { return std::to_string(key) + ".zip"; }},
    {kExplainPage, &kItemFields, [](int key) { return std::to_string(key) + "-explain.png"; }},
};

// The most bytes a text part may have: a character of the code page takes
// at most two. A longer part is refused as it comes, before the rest of the
// body is read.
constexpr size_t kTextPartBytes = 2 * static_cast<size_t>(kPeerTextLength);

// Code page 949 to UTF-8; nullopt when a byte sequence is not a character
// of the code page. The text grows by what is converted, a buffer at a time.
std::optional<std::string> DecodeStrict949(const std::string& bytes) {
    // The converter is opened on each call, so no iconv state is shared between calls; a failed
    // open is treated like undecodable text.
    iconv_t cd = iconv_open("UTF-8", "CP949");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    bool ok = true;
    // iconv fails with E2BIG when the 4096-byte buffer fills, which is not an error: the filled
    // part is appended and the loop goes round with a fresh buffer. Any other failure, such as an
    // invalid or truncated sequence, ends the loop with ok false.
    while (ok && inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        ok = rc != static_cast<size_t>(-1) || errno == E2BIG;
        // Appended even on failure, but the whole result is then dropped.
        out.append(buffer, sizeof(buffer) - outLeft);
    }
    if (ok) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        // A call with no input flushes any pending shift state, which iconv needs at the end of a
        // conversion.
        ok = iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
        out.append(buffer, sizeof(buffer) - outLeft);
    }
    iconv_close(cd);
    if (!ok) {
        return std::nullopt;
    }
    return out;
}

// "text/plain; charset=EUC-KR", spelled in any case, the charset quoted or not.
bool IsEucKrText(const std::string& contentType) {
    // Examples: `Text/Plain; Charset="euc-kr"` gives true; "text/plain" with no charset gives
    // false, and so does a parameter with no '=' such as "text/plain; charset".
    const QStringList parts = QString::fromStdString(contentType).split(QLatin1Char(';'));
    if (parts.value(0).trimmed().compare(QLatin1String("text/plain"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    bool euckr = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts[i].trimmed();
        const qsizetype eq = parameter.indexOf(QLatin1Char('='));
        if (eq < 0) {
            return false;
        }
        QString value = parameter.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
            value = value.mid(1, value.size() - 2);
        }
        // Parameters other than charset are allowed and ignored; if charset appears more than
        // once, the last one decides.
        if (parameter.left(eq).trimmed().compare(QLatin1String("charset"), Qt::CaseInsensitive) == 0) {
            euckr = value.compare(QLatin1String("EUC-KR"), Qt::CaseInsensitive) == 0;
        }
    }
    return euckr;
}

std::optional<int> DecimalNumber(const std::string& text) {
    // The pattern must match the whole text: an optional minus and one to ten digits. "+5", " 5"
    // and "" are refused, and ten digits always fit std::stoll without throwing.
    static const QRegularExpression digits(QStringLiteral("\\A-?[0-9]{1,10}\\z"));
    if (!digits.match(QString::fromStdString(text)).hasMatch()) {
        return std::nullopt;
    }
    const long long value = std::stoll(text);
    // Ten digits can still exceed int, as "2147483648" or "9999999999" do; these give nullopt.
    if (value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

} // namespace

SchoolPeer::SchoolPeer(PeerOptions options) : PeerServer(std::move(options), "school") {}

SchoolPeer::~SchoolPeer() {
    // Stops serving before the members that the handlers reach through this are destroyed.
    Stop();
}

std::vector<std::string> SchoolPeer::Migrations() const {
    // The seeded sqlite_sequence row makes AUTOINCREMENT hand out 1001 as the first school key, so
    // no item has key 0, the value Serve uses to mean a new item. The UNIQUE pair lets Serve
    // insert file rows with INSERT OR IGNORE: uploading the same file name again overwrites the
    // file but keeps a single row.
    return {R"sql(
    CREATE TABLE items (
        school_key      INTEGER PRIMARY KEY AUTOINCREMENT,
        fields          TEXT NOT NULL,
        create_datetime TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
    );
    -- school keys are handed out from 1001 on
    INSERT INTO sqlite_sequence (name, seq) VALUES ('items', 1000);
    CREATE TABLE item_files (
        file_id    INTEGER PRIMARY KEY AUTOINCREMENT,
        school_key INTEGER NOT NULL REFERENCES items (school_key),
        page       TEXT NOT NULL,
        file_name  TEXT NOT NULL,
        UNIQUE (school_key, file_name)
    );
    )sql"};
}

void SchoolPeer::RegisterRoutes(httplib::Server& server) {
    RegisterListing(server, kListingPath, "school service stand-in: items",
                    {"school_key", "lecture_name", "cl1-cl4", "answer_type", "answer", "difficulty", "files"}, [this] {
                        // One listing row per item. A missing field shows as empty text, and cl1
                        // to cl4 are joined with dashes, as in "3-0-12-7".
                        ListingRows rows;
                        for (const Item& item : Items()) {
                            const auto field = [&item](const char* name) {
                                const auto found = item.fields.find(name);
                                return found == item.fields.end() ? std::string() : found->second;
                            };
                            std::string files;
                            for (const std::string& file : item.files) {
                                // Each file is shown by its full stored path, one per line.
                                files += (files.empty() ? "" : "\n") + StoredFilePath(item.school_key, file);
                            }
                            rows.push_back({std::to_string(item.school_key), field("lecture_name"),
                                            field("cl1") + "-" + field("cl2") + "-" + field("cl3") + "-" + field("cl4"),
                                            field("answer_type"), field("answer"), field("difficulty"), files});
                        }
                        return rows;
                    });
    for (const Page& page : kPages) {
        const std::string path = std::string(kPageFolder) + page.name;
        MarkUploadAddress(server, path);
        // This form of Post takes a content reader, so the handler sees the body while it is being
        // read and can stop reading early.
        server.Post(path, [this, name = std::string(page.name)](const httplib::Request& req,
                                                                httplib::Response& res,
                                                                const httplib::ContentReader& reader) {
            // Every byte read, header texts included, is charged to one budget per request. Once
            // Take refuses, the reader stops, and the request is later refused as too large.
            UploadBudget budget;
            const auto fits = [&budget](size_t size) { return budget.Take(size); };
            std::vector<Part> parts;
            std::optional<std::string> tooLong; // the name of a text part past kTextPartBytes
            bool complete = false;
            if (req.is_multipart_form_data()) {
                complete = reader(
                    [&](const httplib::MultipartFormData& header) {
                        parts.push_back({header.name, header.filename, header.content_type, {}});
                        // Header texts are charged as well, so a body made of many small parts
                        // pays for its headers too.
                        return fits(header.name.size() + header.filename.size() + header.content_type.size());
                    },
                    [&](const char* data, size_t size) {
                        // Content that arrives before any header has no part to go to, so it stops
                        // the read.
                        if (parts.empty() || !fits(size)) {
                            return false;
                        }
                        Part& part = parts.back();
                        // Only text parts are capped, and the subtraction cannot wrap because a
                        // part's content never grows past kTextPartBytes. If the cap were 2000
                        // with 1500 bytes stored, a 600-byte chunk would exceed the 500 left, stop
                        // the read and record the part's name.
                        if (part.filename.empty() && size > kTextPartBytes - part.content.size()) {
                            tooLong = part.name;
                            return false;
                        }
                        part.content.append(data, size);
                        return true;
                    });
            } else {
                // A body that is not multipart is still read through the budget, so an oversized
                // one is refused as too large rather than as not an upload.
                complete = reader([&fits](const char*, size_t size) { return fits(size); });
                if (complete) {
                    ReplyLegacy(res, false, "파일 업로드 요청이 아닙니다.");
                    return;
                }
            }
            // Checked before the budget so that a field that is too long gets its own refusal, one
            // that names the field.
            if (!complete && tooLong) {
                // A refusal like any other; what is left of the body is not
                // read.
                res.status = 200;
                if (ServedRequest* served = CurrentRequest()) {
                    // The connection is closed after this reply because the unread rest of the
                    // body would otherwise be read as the start of the next request.
                    res.set_header("Connection", "close");
                    served->CloseAfterReply();
                }
                ReplyLegacy(res, false,
                            QStringLiteral("항목 %1의 값이 너무 깁니다.").arg(Q(*tooLong)).toStdString());
                return;
            }
            if (!complete) {
                ServedRequest* served = CurrentRequest();
                // An exceeded budget, a timed-out read or a missing served request gets the
                // general body refusal; anything else that stopped the reader is treated as a
                // malformed multipart body.
                if (budget.exceeded() || !served || served->timedOut()) {
                    RefuseBody(res, budget.exceeded() ? BodyRefusal::TooLarge : BodyRefusal::Incomplete, budget.limit());
                    return;
                }
                // Parts that do not follow the multipart rules (or a client
                // that went away, which reads no reply): what is left of the
                // body is not read.
                res.status = 200;
                res.set_header("Connection", "close");
                served->CloseAfterReply();
                ReplyLegacy(res, false, "업로드 본문의 형식이 올바르지 않습니다.");
                return;
            }
            try {
                // Any exception out of Serve, including a failed file write, becomes a failure
                // reply in the legacy envelope that carries the exception text.
                Serve(name, req, parts, res);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "school: %s failed: %s\n", req.path.c_str(), e.what());
                ReplyLegacy(res, false, "서버 내부 오류: " + std::string(e.what()));
            }
        });
    }
}

void SchoolPeer::Serve(const std::string& pageName, const httplib::Request&, const std::vector<Part>& parts,
                       httplib::Response& res) {
    // The route names come from kPages, so every name passed in matches an entry here.
    const Page* page = nullptr;
    for (const Page& p : kPages) {
        if (pageName == p.name) {
            page = &p;
        }
    }
    // What came, recorded before anything is checked (when a test asks).
    Request record{pageName, {}, {}, {}};
    for (const Part& part : parts) {
        if (!part.filename.empty()) {
            record.fileNames.push_back(part.filename);
        } else {
            // Recording keeps an undecodable field as well, through the lenient FromCodePage949,
            // so a test can see what a refused request held.
            const std::optional<std::string> decoded = DecodeStrict949(part.content);
            record.fields.emplace_back(
                part.name,
                decoded ? *decoded : FromCodePage949(QByteArray::fromStdString(part.content)).toStdString());
            record.fieldContentTypes.push_back(part.contentType);
        }
    }
    {
        std::lock_guard lock(m_mutex);
        if (recording()) {
            m_requests.push_back(std::move(record));
        }
    }

    // FailReply refuses before any check or storage. When ApplyFault returns true it has written
    // the reply itself, and nothing is stored. BadValue comes into play only at the end.
    const PeerFault fault = FaultOf(pageName);
    if (fault == PeerFault::FailReply) {
        ReplyLegacy(res, false, "요청을 처리하지 못했습니다.");
        return;
    }
    if (ApplyFault(fault, res)) {
        return;
    }
    // Every refusal uses the legacy envelope with success set to false; returning its void result
    // lets each check end Serve in one statement.
    const auto refuse = [&res](const QString& why) { ReplyLegacy(res, false, why.toStdString()); };

    // The file parts, then one text part per field.
    std::vector<const Part*> files;
    std::vector<std::pair<std::string, std::string>> fields;
    // File parts must be named "file" and must come before every text part. Text parts must be
    // declared as EUC-KR text and decode strictly, so a single stray byte refuses the request.
    for (const Part& part : parts) {
        if (!part.filename.empty()) {
            if (part.name != "file") {
                return refuse(QStringLiteral("파일 항목의 이름은 file이어야 합니다: %1").arg(Q(part.name)));
            }
            if (!fields.empty()) {
                return refuse(
                    QStringLiteral("파일은 다른 항목보다 앞에 와야 합니다: %1").arg(Q(part.filename)));
            }
            files.push_back(&part);
            continue;
        }
        if (!IsEucKrText(part.contentType)) {
            return refuse(QStringLiteral("항목 %1의 형식이 EUC-KR 텍스트가 아닙니다: %2")
                              .arg(Q(part.name), Q(part.contentType)));
        }
        const std::optional<std::string> value = DecodeStrict949(part.content);
        if (!value) {
            return refuse(QStringLiteral("항목 %1의 값을 EUC-KR로 읽을 수 없습니다.").arg(Q(part.name)));
        }
        fields.emplace_back(part.name, *value);
    }
    // Exactly one file part per request.
    if (files.empty()) {
        return refuse(QStringLiteral("업로드할 파일이 없습니다."));
    }
    if (files.size() > 1) {
        return refuse(QStringLiteral("파일은 한 번에 하나만 올릴 수 있습니다."));
    }

    // Every field of the page once, in its order, and nothing else.
    const std::vector<FieldRule>& rules = *page->fields;
    // After these two loops every field is known and appears once, and every rule has a field. So
    // fields and rules have the same size, and the indexed walk below stays in range.
    std::set<std::string> seen;
    for (const auto& [name, value] : fields) {
        const bool known =
            std::any_of(rules.begin(), rules.end(), [&](const FieldRule& r) { return name == r.name; });
        if (!known) {
            return refuse(QStringLiteral("알 수 없는 항목입니다: %1").arg(Q(name)));
        }
        if (!seen.insert(name).second) {
            return refuse(QStringLiteral("같은 항목이 두 번 왔습니다: %1").arg(Q(name)));
        }
    }
    for (const FieldRule& rule : rules) {
        if (!seen.count(rule.name)) {
            return refuse(QStringLiteral("필수 항목이 없습니다: %1").arg(QLatin1String(rule.name)));
        }
    }
    int schoolKey = 0;
    // Order is checked position by position: sending cl2 before cl1 is refused at cl1's place,
    // with the message naming cl2.
    for (size_t i = 0; i < rules.size(); ++i) {
        const FieldRule& rule = rules[i];
        const auto& [name, value] = fields[i];
        if (name != rule.name) {
            return refuse(QStringLiteral("항목의 순서가 올바르지 않습니다: %1 자리에 %2")
                              .arg(QLatin1String(rule.name), Q(name)));
        }
        if (rule.kind == FieldRule::Name || rule.kind == FieldRule::Text) {
            const QString field = QStringLiteral("항목 %1").arg(Q(name));
            const QString why =
                rule.kind == FieldRule::Name ? CheckPeerName(field, Q(value)) : CheckPeerText(field, Q(value));
            if (!why.isEmpty()) {
                return refuse(why);
            }
            continue;
        }
        // Number and SchoolKey fields must be decimal. A SchoolKey must also name an existing
        // item, and its value picks the item that the file goes to.
        const std::optional<int> number = DecimalNumber(value);
        if (!number) {
            return refuse(QStringLiteral("항목 %1이 숫자가 아닙니다: %2").arg(Q(name), Q(value)));
        }
        if (rule.kind == FieldRule::SchoolKey) {
            if (*number <= 0 ||
                db().Query("SELECT 1 FROM items WHERE school_key = ?", {std::int64_t{*number}}).empty()) {
                return refuse(QStringLiteral("없는 강의 번호입니다: %1").arg(*number));
            }
            schoolKey = *number;
        } else if (*number < rule.min || *number > rule.max) {
            return refuse(QStringLiteral("항목 %1의 값이 올바르지 않습니다: %2").arg(Q(name)).arg(*number));
        }
    }
    // On the lecture page schoolKey is still 0 here, so the fixed lecture file name is demanded;
    // the other pages derive the name from the item's key.
    const std::string wanted = page->fileName(schoolKey);
    if (files.front()->filename != wanted) {
        return refuse(QStringLiteral("파일 이름이 올바르지 않습니다: %1 (%2이어야 합니다)")
                          .arg(Q(files.front()->filename), Q(wanted)));
    }

    // Carried out: a new item for the lecture, else one more file of the item.
    db().Transaction([&] {
        // A new item stores its fields as a compact JSON object of the UTF-8 texts and takes its
        // key from the insert, 1001 for the first one.
        if (schoolKey == 0) {
            QJsonObject object;
            for (const auto& [name, value] : fields) {
                object.insert(Q(name), Q(value));
            }
            db().Exec("INSERT INTO items (fields) VALUES (?)",
                      {QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString()});
            schoolKey = static_cast<int>(db().LastInsertId());
        }
        // The same path that StoredFilePath builds: the data folder, then items, the school key
        // and the file name.
        const std::string path = dataDir() + "/items/" + std::to_string(schoolKey) + "/" + wanted;
        QString why;
        if (!WriteFileAtomically(Q(path), QByteArray::fromStdString(files.front()->content), &why)) {
            // A failed write is thrown out of the transaction body with the writer's reason; the
            // catch in the route turns it into a failure reply.
            throw std::runtime_error(why.toStdString());
        }
        // Inserted after the write, so a file row exists only for a file that was written.
        db().Exec("INSERT OR IGNORE INTO item_files (school_key, page, file_name) VALUES (?, ?, ?)",
                  {std::int64_t{schoolKey}, pageName, wanted});
    });
    // Only the lecture page answers with a value, the new school key. Under the BadValue fault it
    // answers a non-number instead, after the item has already been stored.
    if (pageName != kLecturePage) {
        ReplyLegacy(res, true, "");
    } else if (fault == PeerFault::BadValue) {
        ReplyLegacy(res, true, "abc");
    } else {
        ReplyLegacy(res, true, std::to_string(schoolKey));
    }
}

std::vector<SchoolPeer::Item> SchoolPeer::Items() const {
    Database& database = db();
    std::vector<Item> items;
    // One query for the items, plus one query per item for its files.
    for (const Row& row : database.Query("SELECT school_key, fields FROM items ORDER BY school_key")) {
        Item item;
        item.school_key = static_cast<int>(AsInt(row[0]));
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(AsText(row[1]))).object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            item.fields[it.key().toStdString()] = it.value().toString().toStdString();
        }
        // Ordered by file_id, so files come in arrival order; a re-uploaded file keeps its first
        // place because its row is never replaced.
        for (const Row& file :
             database.Query("SELECT file_name FROM item_files WHERE school_key = ? ORDER BY file_id",
                            {std::int64_t{item.school_key}})) {
            item.files.push_back(AsText(file[0]));
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::string SchoolPeer::StoredFilePath(int schoolKey, const std::string& fileName) const {
    Database& database = db();
    // A path is given only when a file row exists for that pair, so a name never uploaded gives ""
    // even if the item's folder exists.
    if (database
            .Query("SELECT 1 FROM item_files WHERE school_key = ? AND file_name = ?",
                   {std::int64_t{schoolKey}, fileName})
            .empty()) {
        return {};
    }
    return dataDir() + "/items/" + std::to_string(schoolKey) + "/" + fileName;
}

void SchoolPeer::DropRecords() {
    m_requests.clear();
}

std::vector<SchoolPeer::Request> SchoolPeer::Requests() const {
    // Returns a copy made under the lock, so the caller can read it while handlers keep appending.
    std::lock_guard lock(m_mutex);
    return m_requests;
}

} // namespace devserver
