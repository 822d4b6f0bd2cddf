#include "Database.h"

#include <iterator>
#include <stdexcept>

namespace devserver {

namespace {

// Each entry brings the schema from version i to i + 1. Entries are only
// ever appended, so an existing database is migrated step by step.
const char* const kMigrations[] = {
    // 1: users
    R"sql(
    CREATE TABLE users (
        user_key   INTEGER PRIMARY KEY,
        user_id    TEXT NOT NULL UNIQUE,
        user_name  TEXT NOT NULL,
        user_level TEXT NOT NULL DEFAULT '',
        password   TEXT NOT NULL
    );
    )sql",
    // 2: version texts of the manager and its tools
    R"sql(
    CREATE TABLE versions (
        name    TEXT PRIMARY KEY,
        version TEXT NOT NULL
    );
    )sql",
    // 3: folder trees of every family, exams, passages, twin and same-exam
    // groups, and the marks of the demo content already added
    R"sql(
    CREATE TABLE categories (
        cl_key      INTEGER PRIMARY KEY AUTOINCREMENT,
        family      TEXT NOT NULL CHECK (family IN ('exam', 'linkexam', 'pat', 'examset', 'studybook')),
        parent_key  INTEGER NOT NULL DEFAULT 0,
        cl_name     TEXT NOT NULL,
        depth       INTEGER NOT NULL,
        state       TEXT NOT NULL DEFAULT 'close',
        block_order INTEGER NOT NULL DEFAULT 0,
        munit_key   INTEGER NOT NULL DEFAULT 0,
        sunit_key   INTEGER NOT NULL DEFAULT 0,
        punit_key   INTEGER NOT NULL DEFAULT 0,
        outline     TEXT NOT NULL DEFAULT '',
        comment     TEXT NOT NULL DEFAULT '',
        solution_id TEXT NOT NULL DEFAULT '',
        stage_id    TEXT NOT NULL DEFAULT '',
        company_key INTEGER NOT NULL DEFAULT 0,
        user_key    INTEGER NOT NULL DEFAULT 0,
        grade_id    TEXT NOT NULL DEFAULT '',
        revise_id   TEXT NOT NULL DEFAULT '',
        semester_id TEXT NOT NULL DEFAULT ''
    );
    CREATE INDEX categories_children ON categories (family, parent_key, block_order, cl_key);

    CREATE TABLE twin_groups (
        twins_key       INTEGER PRIMARY KEY AUTOINCREMENT,
        create_datetime TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
    );

    CREATE TABLE passages (
        examtext_key    INTEGER PRIMARY KEY,
        cl_key          INTEGER NOT NULL REFERENCES categories (cl_key),
        exam_key        INTEGER NOT NULL DEFAULT 0,
        text_height     INTEGER NOT NULL DEFAULT 0,
        make_user_key   INTEGER NOT NULL DEFAULT 0,
        create_datetime TEXT NOT NULL DEFAULT '',
        -- demo passages: the text their pictures show; their files are made on first request
        demo_text       TEXT NOT NULL DEFAULT ''
    );
    CREATE INDEX passages_folder ON passages (cl_key);

    CREATE TABLE exams (
        exam_key            INTEGER PRIMARY KEY,
        examtext_key        INTEGER NOT NULL DEFAULT 0,
        examtext_local      TEXT NOT NULL DEFAULT 'examtext',
        exam_name           TEXT NOT NULL,
        difficulty          TEXT NOT NULL CHECK (difficulty IN ('d1', 'd2', 'd3', 'd4')),
        obj_option          TEXT NOT NULL CHECK (obj_option IN ('D', 'Y', 'N')),
        sbj_option          TEXT NOT NULL CHECK (sbj_option IN ('D', 'Y', 'N')),
        des_option          TEXT NOT NULL CHECK (des_option IN ('D', 'Y', 'N')),
        base_lecture        INTEGER NOT NULL DEFAULT 0,
        hint_lecture        INTEGER NOT NULL DEFAULT 0,
        detail_lecture      INTEGER NOT NULL DEFAULT 0,
        obj_answer          TEXT NOT NULL DEFAULT '',
        sbj_answer          TEXT NOT NULL DEFAULT '',
        create_datetime     TEXT NOT NULL,
        twins_key           INTEGER NOT NULL DEFAULT 0,
        activity_section_id TEXT NOT NULL DEFAULT '',
        content_section_id  TEXT NOT NULL DEFAULT '',
        exam_level          TEXT NOT NULL DEFAULT '-',
        stage_id            TEXT NOT NULL DEFAULT '',
        cl_key              INTEGER NOT NULL REFERENCES categories (cl_key),
        make_user_key       INTEGER NOT NULL DEFAULT 0,
        -- demo exams: what their pictures show, as JSON; their files are made on first request
        demo_problem        TEXT NOT NULL DEFAULT ''
    );
    CREATE INDEX exams_folder ON exams (cl_key, exam_key);
    CREATE INDEX exams_twins ON exams (twins_key);

    CREATE TABLE same_groups (
        group_key       INTEGER PRIMARY KEY AUTOINCREMENT,
        user_key        INTEGER NOT NULL,
        create_datetime TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
    );
    CREATE TABLE same_group_exams (
        group_key INTEGER NOT NULL REFERENCES same_groups (group_key) ON DELETE CASCADE,
        exam_key  INTEGER NOT NULL REFERENCES exams (exam_key) ON DELETE CASCADE,
        PRIMARY KEY (group_key, exam_key)
    );
    CREATE INDEX same_group_exams_exam ON same_group_exams (exam_key);

    CREATE TABLE seed_marks (
        name TEXT PRIMARY KEY
    );
    )sql",
    // 4: same-passage groups; exam and passage keys kept in ranges that never
    // meet (passages 1 ... 999999, exams from 1000000 up: kPassageKeyLimit)
    R"sql(
    CREATE TABLE same_text_groups (
        group_key       INTEGER PRIMARY KEY AUTOINCREMENT,
        user_key        INTEGER NOT NULL,
        create_datetime TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
    );
    CREATE TABLE same_text_group_passages (
        group_key    INTEGER NOT NULL REFERENCES same_text_groups (group_key) ON DELETE CASCADE,
        examtext_key INTEGER NOT NULL REFERENCES passages (examtext_key) ON DELETE CASCADE,
        PRIMARY KEY (group_key, examtext_key)
    );
    CREATE INDEX same_text_group_passages_passage ON same_text_group_passages (examtext_key);

    CREATE TRIGGER passages_key_range AFTER INSERT ON passages
    WHEN NEW.examtext_key < 1 OR NEW.examtext_key >= 1000000
    BEGIN
        SELECT RAISE(ABORT, 'passage key out of range');
    END;
    CREATE TRIGGER passages_key_change AFTER UPDATE OF examtext_key ON passages
    WHEN NEW.examtext_key < 1 OR NEW.examtext_key >= 1000000
    BEGIN
        SELECT RAISE(ABORT, 'passage key out of range');
    END;
    CREATE TRIGGER exams_key_range AFTER INSERT ON exams
    WHEN NEW.exam_key < 1000000
    BEGIN
        SELECT RAISE(ABORT, 'exam key out of range');
    END;
    CREATE TRIGGER exams_key_change AFTER UPDATE OF exam_key ON exams
    WHEN NEW.exam_key < 1000000
    BEGIN
        SELECT RAISE(ABORT, 'exam key out of range');
    END;
    )sql",
    // 5: lectures and the items they are matched to, and the exams' tags
    R"sql(
    CREATE TABLE lectures (
        lecture_key      INTEGER PRIMARY KEY AUTOINCREMENT,
        lecture_code     TEXT NOT NULL DEFAULT '',
        lecture_type     TEXT NOT NULL CHECK (lecture_type IN ('c-mp4', 'e-mp4', 'c-ryx', 'e-ryx', 'c-img', 'e-img')),
        lecture_name     TEXT NOT NULL DEFAULT '',
        play_seconds     INTEGER NOT NULL DEFAULT 0,
        status           TEXT NOT NULL DEFAULT 'created'
                         CHECK (status IN ('active', 'created', 'request', 'inactive', '-')),
        lecture_level    TEXT NOT NULL DEFAULT '',
        content_key      INTEGER NOT NULL DEFAULT 0,
        content_type     TEXT NOT NULL CHECK (content_type IN ('exam', 'concept')),
        manager_name     TEXT NOT NULL DEFAULT '',
        make_user_key    INTEGER NOT NULL DEFAULT 0,
        client_user_key  INTEGER NOT NULL DEFAULT 0,
        request_datetime TEXT NOT NULL DEFAULT '',
        update_datetime  TEXT NOT NULL DEFAULT '',
        order_no         INTEGER NOT NULL DEFAULT 0,
        block_order      INTEGER NOT NULL DEFAULT 0,
        cl_key           INTEGER NOT NULL DEFAULT 0
    );
    CREATE INDEX lectures_folder ON lectures (cl_key, lecture_key);
    CREATE INDEX lectures_content ON lectures (content_type, content_key);

    -- which lecture an exam or a concept shows at which level
    CREATE TABLE lecture_matches (
        content_key   INTEGER NOT NULL,
        content_type  TEXT NOT NULL CHECK (content_type IN ('exam', 'concept')),
        lecture_level TEXT NOT NULL,
        lecture_key   INTEGER NOT NULL REFERENCES lectures (lecture_key) ON DELETE CASCADE,
        block_order   INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (content_type, content_key, lecture_level, lecture_key)
    );
    CREATE INDEX lecture_matches_lecture ON lecture_matches (lecture_key);

    -- the exams' tags ("F1" ... "F14")
    CREATE TABLE exam_parts (
        exam_key INTEGER NOT NULL REFERENCES exams (exam_key) ON DELETE CASCADE,
        part_id  TEXT NOT NULL CHECK (part_id GLOB 'F[0-9]*'),
        PRIMARY KEY (exam_key, part_id)
    );
    )sql",
    // 6: patterns of the unit tree, link exams (an exam placed under a
    // pattern in a link-exam folder), and the exam sets and study books that
    // name link exams
    R"sql(
    CREATE TABLE patterns (
        pat_key         INTEGER PRIMARY KEY AUTOINCREMENT,
        pat_name        TEXT NOT NULL,
        status          TEXT NOT NULL DEFAULT 'active',
        pat_type        TEXT NOT NULL CHECK (pat_type IN ('base', 'app', 'adv', 'other')),
        d1_linkexam_key INTEGER NOT NULL DEFAULT 0,
        d2_linkexam_key INTEGER NOT NULL DEFAULT 0,
        d3_linkexam_key INTEGER NOT NULL DEFAULT 0,
        d4_linkexam_key INTEGER NOT NULL DEFAULT 0,
        block_order     INTEGER NOT NULL DEFAULT 0,
        munit_key       INTEGER NOT NULL,
        sunit_key       INTEGER NOT NULL,
        punit_key       INTEGER NOT NULL DEFAULT 0,
        create_datetime TEXT NOT NULL DEFAULT ''
    );
    CREATE INDEX patterns_unit ON patterns (munit_key, sunit_key, punit_key, block_order, pat_key);
    CREATE INDEX categories_unit ON categories (family, munit_key, sunit_key, punit_key);

    CREATE TABLE link_exams (
        linkexam_key        INTEGER PRIMARY KEY AUTOINCREMENT,
        linkexam_code       TEXT NOT NULL DEFAULT '',
        linkexam_name       TEXT NOT NULL,
        exam_key            INTEGER NOT NULL,
        examtext_key        INTEGER NOT NULL DEFAULT 0,
        cl_key              INTEGER NOT NULL REFERENCES categories (cl_key),
        pat_key             INTEGER NOT NULL REFERENCES patterns (pat_key),
        difficulty          TEXT NOT NULL CHECK (difficulty IN ('d1', 'd2', 'd3', 'd4')),
        obj_option          TEXT NOT NULL CHECK (obj_option IN ('D', 'Y', 'N')),
        sbj_option          TEXT NOT NULL CHECK (sbj_option IN ('D', 'Y', 'N')),
        des_option          TEXT NOT NULL CHECK (des_option IN ('D', 'Y', 'N')),
        activity_section_id TEXT NOT NULL DEFAULT '',
        content_section_id  TEXT NOT NULL DEFAULT '',
        exam_level          TEXT NOT NULL DEFAULT '-',
        stage_id            TEXT NOT NULL DEFAULT '',
        obj_answer          TEXT NOT NULL DEFAULT '',
        sbj_answer          TEXT NOT NULL DEFAULT '',
        vx_lecture_key      INTEGER NOT NULL DEFAULT 0,
        block_order         INTEGER NOT NULL DEFAULT 0,
        user_key            INTEGER NOT NULL DEFAULT 0,
        create_datetime     TEXT NOT NULL DEFAULT ''
    );
    -- an exam is placed in a folder at most once
    CREATE UNIQUE INDEX link_exams_placed ON link_exams (cl_key, exam_key);
    CREATE INDEX link_exams_pattern ON link_exams (pat_key, block_order, linkexam_key);
    CREATE INDEX link_exams_exam ON link_exams (exam_key);
    CREATE INDEX link_exams_code ON link_exams (linkexam_code);

    CREATE TABLE exam_sets (
        examset_key      INTEGER PRIMARY KEY AUTOINCREMENT,
        examset_name     TEXT NOT NULL,
        examset_code     TEXT NOT NULL DEFAULT '',
        solution_id      TEXT NOT NULL DEFAULT '',
        type_key         INTEGER NOT NULL DEFAULT 0,
        grade_id         TEXT NOT NULL DEFAULT '',
        exam_cnt         INTEGER NOT NULL DEFAULT 0,
        totaldiff_id     TEXT NOT NULL DEFAULT '',
        start_munit_name TEXT NOT NULL DEFAULT '',
        end_munit_name   TEXT NOT NULL DEFAULT '',
        make_user_name   TEXT NOT NULL DEFAULT '',
        update_datetime  TEXT NOT NULL DEFAULT '',
        cl_key           INTEGER NOT NULL DEFAULT 0,
        company_key      INTEGER NOT NULL DEFAULT 0,
        stage_id         TEXT NOT NULL DEFAULT ''
    );
    CREATE TABLE exam_set_items (
        examset_key      INTEGER NOT NULL REFERENCES exam_sets (examset_key) ON DELETE CASCADE,
        exam_no          INTEGER NOT NULL,
        linkexam_key     INTEGER NOT NULL,
        choice_exam_type TEXT NOT NULL DEFAULT '',
        exam_point       REAL NOT NULL DEFAULT 0,
        PRIMARY KEY (examset_key, exam_no)
    );
    CREATE INDEX exam_set_items_linkexam ON exam_set_items (linkexam_key);

    CREATE TABLE study_books (
        studybook_key   INTEGER PRIMARY KEY AUTOINCREMENT,
        studybook_code  TEXT NOT NULL DEFAULT '',
        studybook_name  TEXT NOT NULL,
        studybook_type  TEXT NOT NULL DEFAULT '',
        series          TEXT NOT NULL DEFAULT '',
        block_order     INTEGER NOT NULL DEFAULT 0,
        grade_id        TEXT NOT NULL DEFAULT '',
        semester_id     TEXT NOT NULL DEFAULT '',
        revise_id       TEXT NOT NULL DEFAULT '',
        totaldiff_id    TEXT NOT NULL DEFAULT '',
        status          TEXT NOT NULL DEFAULT '',
        cl_key          INTEGER NOT NULL DEFAULT 0,
        stage_id        TEXT NOT NULL DEFAULT '',
        cover_file_key  INTEGER NOT NULL DEFAULT 0,
        solution_id     TEXT NOT NULL DEFAULT '',
        make_user_key   INTEGER NOT NULL DEFAULT 0,
        make_user_name  TEXT NOT NULL DEFAULT '',
        version         TEXT NOT NULL DEFAULT ''
    );
    CREATE TABLE study_book_items (
        studybook_key INTEGER NOT NULL REFERENCES study_books (studybook_key) ON DELETE CASCADE,
        section_no    INTEGER NOT NULL DEFAULT 0,
        list          TEXT NOT NULL DEFAULT 'exam' CHECK (list IN ('exam', 'concept')),
        exam_key      INTEGER NOT NULL DEFAULT 0,
        examtext_key  INTEGER NOT NULL DEFAULT 0,
        linkexam_key  INTEGER NOT NULL DEFAULT 0,
        linkexam_code TEXT NOT NULL DEFAULT '',
        linkexam_name TEXT NOT NULL DEFAULT '',
        pat_key       INTEGER NOT NULL DEFAULT 0,
        difficulty    TEXT NOT NULL DEFAULT '',
        obj_option    TEXT NOT NULL DEFAULT '',
        sbj_option    TEXT NOT NULL DEFAULT '',
        des_option    TEXT NOT NULL DEFAULT '',
        exam_no       INTEGER NOT NULL DEFAULT 0,
        exam_type     TEXT NOT NULL DEFAULT '',
        exam_point    REAL NOT NULL DEFAULT 0
    );
    CREATE INDEX study_book_items_book ON study_book_items (studybook_key, section_no, exam_no);
    CREATE INDEX study_book_items_linkexam ON study_book_items (linkexam_key);
    )sql",
    // 7: lecture codes "L" and the key in six digits (they were "EL..."),
    // the makers' lookups, the lectures' uploaded files, the staff who process content error reports, the
    // reports and their comments
    R"sql(
    UPDATE lectures SET lecture_code = 'L' || substr(lecture_code, 3) WHERE lecture_code GLOB 'EL[0-9]*';
    CREATE INDEX lectures_code ON lectures (lecture_code);
    CREATE INDEX lectures_maker ON lectures (make_user_key, request_datetime);
    -- the name of the file uploaded for a lecture (in its folder of the file
    -- area); empty for the demo lectures, whose files are made on request
    ALTER TABLE lectures ADD COLUMN file_name TEXT NOT NULL DEFAULT '';

    ALTER TABLE users ADD COLUMN report_staff INTEGER NOT NULL DEFAULT 0;

    CREATE TABLE content_reports (
        cs_key          INTEGER PRIMARY KEY AUTOINCREMENT,
        cs_type         TEXT NOT NULL DEFAULT '',
        solution_id     TEXT NOT NULL DEFAULT '',
        company_key     INTEGER NOT NULL DEFAULT 0,
        write_user_key  INTEGER NOT NULL DEFAULT 0,
        write_user_type TEXT NOT NULL DEFAULT '',
        write_user_name TEXT NOT NULL DEFAULT '',
        cs_datetime     TEXT NOT NULL,
        cs_code         TEXT NOT NULL,
        cs_options      TEXT NOT NULL DEFAULT '',
        cs_content      TEXT NOT NULL DEFAULT '',
        cs_status       TEXT NOT NULL DEFAULT 'writed'
                        CHECK (cs_status IN ('writed', 'inprocess', 'hold', 'sendback', 'complete')),
        proc_user_key   INTEGER NOT NULL DEFAULT 0,
        proc_datetime   TEXT NOT NULL DEFAULT '',
        proc_content    TEXT NOT NULL DEFAULT ''
    );
    CREATE INDEX content_reports_date ON content_reports (cs_datetime);
    CREATE INDEX content_reports_status ON content_reports (cs_status);
    CREATE INDEX content_reports_code ON content_reports (cs_code);

    -- user_name is kept with the comment: a reporter is no user of this server
    CREATE TABLE report_comments (
        comment_key      INTEGER PRIMARY KEY AUTOINCREMENT,
        cs_key           INTEGER NOT NULL REFERENCES content_reports (cs_key) ON DELETE CASCADE,
        user_key         INTEGER NOT NULL,
        user_name        TEXT NOT NULL DEFAULT '',
        comment_datetime TEXT NOT NULL,
        comment_content  TEXT NOT NULL
    );
    CREATE INDEX report_comments_report ON report_comments (cs_key, comment_datetime, comment_key);
    )sql",
    // 8: concepts, filed in folders of the exam tree, and the units of the
    // unit tree they are linked to. A concept's three lecture keys are not
    // kept here: they are the lectures matched to it (lecture_matches,
    // content type 'concept'), so that adding, replacing or deleting a
    // lecture shows at once.
    R"sql(
    CREATE TABLE concepts (
        concept_key     INTEGER PRIMARY KEY,
        cl_key          INTEGER NOT NULL REFERENCES categories (cl_key),
        concept_name    TEXT NOT NULL,
        make_user_key   INTEGER NOT NULL DEFAULT 0,
        create_datetime TEXT NOT NULL,
        block_order     INTEGER NOT NULL DEFAULT 0,
        image_cnt       INTEGER NOT NULL DEFAULT 0,
        -- demo concepts: their pictures and packages are made on first request
        demo            INTEGER NOT NULL DEFAULT 0
    );
    CREATE INDEX concepts_folder ON concepts (cl_key, block_order, concept_key);

    CREATE TABLE unit_concepts (
        munit_key   INTEGER NOT NULL,
        sunit_key   INTEGER NOT NULL,
        punit_key   INTEGER NOT NULL DEFAULT 0,
        concept_key INTEGER NOT NULL REFERENCES concepts (concept_key) ON DELETE CASCADE,
        block_order INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (munit_key, sunit_key, punit_key, concept_key)
    );
    CREATE INDEX unit_concepts_order ON unit_concepts (munit_key, sunit_key, punit_key, block_order);
    CREATE INDEX unit_concepts_concept ON unit_concepts (concept_key);
    )sql",
    // 9: when each user last logged in (empty: never); the report routes
    // store comments only for users who have
    R"sql(
    ALTER TABLE users ADD COLUMN login_datetime TEXT NOT NULL DEFAULT '';
    )sql",
};

} // namespace

// m_db can be set even when Open failed, since sqlite3_open_v2 usually hands back a handle that
// carries the error; it is closed here either way.
Database::~Database() {
    if (m_db) {
        sqlite3_close(m_db);
    }
}

// Uses the built-in migrations, copied into strings; the other overload takes a caller's own list,
// whose length is the schema version the database ends at.
bool Database::Open(const std::string& path, std::string* error) {
    return Open(path, std::vector<std::string>(std::begin(kMigrations), std::end(kMigrations)), error);
}

bool Database::Open(const std::string& path, std::vector<std::string> migrations, std::string* error) {
    // Stored before opening, because Migrate reads m_migrations for both the target version and
    // the script of each step.
    m_migrations = std::move(migrations);
    // CREATE makes the file when it is missing, and a new file starts at user_version 0, so every
    // migration runs; FULLMUTEX makes SQLite serialize use of the handle on its side as well.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // On failure the handle, if there is one, holds the message and is left for the destructor
        // to close.
        if (error) {
            *error = m_db ? sqlite3_errmsg(m_db) : "cannot open database";
        }
        return false;
    }
    // A statement that meets a lock held by another connection retries for up to 5000 ms before
    // failing with SQLITE_BUSY, which Query turns into an exception.
    sqlite3_busy_timeout(m_db, 5000);
    try {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec("PRAGMA foreign_keys=ON");
    } catch (const std::exception& e) {
        if (error) {
            *error = e.what();
        }
        return false;
    }
    return Migrate(error);
}

int Database::SchemaVersion() { return static_cast<int>(AsInt(Query("PRAGMA user_version").at(0).at(0))); }

bool Database::Migrate(std::string* error) {
    try {
        // Example: a database at version 7 with nine scripts runs the entries at indexes 7 and 8
        // and ends at 9. A database already at or past the list's length runs nothing and still
        // succeeds.
        const int current = SchemaVersion();
        const int target = static_cast<int>(m_migrations.size());
        for (int version = current; version < target; ++version) {
            // Each step makes its own Transaction call holding both its script and the version
            // bump. The version is written only after the script has run, so a script that throws
            // never bumps it, and the next Open starts again from the stored version.
            Transaction([&] {
                char* message = nullptr;
                const std::string& sql = m_migrations[static_cast<size_t>(version)];
                // sqlite3_exec runs every statement of a multi-statement script; Query could not,
                // since it compiles only the first statement of its text.
                if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
                    // SQLite allocates the message, so it is copied into text before sqlite3_free
                    // releases it.
                    std::string text = message ? message : "migration failed";
                    sqlite3_free(message);
                    throw std::runtime_error(text);
                }
                Exec("PRAGMA user_version=" + std::to_string(version + 1));
            });
        }
    } catch (const std::exception& e) {
        if (error) {
            *error = e.what();
        }
        return false;
    }
    return true;
}

std::vector<Row> Database::Query(const std::string& sql, const std::vector<Value>& params) {
    // The lock is held from prepare to finalize, so the statement and any sqlite3_errmsg read
    // belong to the same call on this connection.
    std::lock_guard lock(m_mutex);
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement of sql is compiled: the tail pointer is not read, so anything after
    // the first statement is ignored.
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    // SQLite numbers parameters from 1, so params[0] fills the first ?. Each Value alternative has
    // its own branch: null, int64 and double, with string as the remaining case.
    for (size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        const Value& v = params[i];
        if (std::holds_alternative<std::nullptr_t>(v)) {
            sqlite3_bind_null(stmt, index);
        } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
            sqlite3_bind_int64(stmt, index, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            sqlite3_bind_double(stmt, index, *d);
        } else {
            const std::string& s = std::get<std::string>(v);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on s
            // outliving the statement; the explicit length keeps any embedded zero bytes.
            sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            // The message is copied before sqlite3_finalize, which can change the connection's
            // error state.
            const std::string message = sqlite3_errmsg(m_db);
            sqlite3_finalize(stmt);
            throw std::runtime_error(message);
        }
        const int columns = sqlite3_column_count(stmt);
        Row row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // Types are read per cell, not per column, because SQLite lets one column hold
            // different types in different rows, so the alternatives in a Row follow what was
            // stored.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_NULL:
                row.emplace_back(nullptr);
                break;
            // Text and blob cells both come out as strings here, sized by sqlite3_column_bytes so
            // embedded zeros survive; a null text pointer gives an empty string.
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    // Finalize runs on both the done path and the step-error path; a failed prepare leaves stmt
    // null, so that path has nothing to finalize.
    sqlite3_finalize(stmt);
    return rows;
}

// Exec goes through Query, so it takes the same lock, throws the same errors and discards any rows
// the statement returns.
void Database::Exec(const std::string& sql, const std::vector<Value>& params) { Query(sql, params); }

// Gives the rowid of the latest successful INSERT on this connection, whichever thread made it.
std::int64_t Database::LastInsertId() {
    std::lock_guard lock(m_mutex);
    return sqlite3_last_insert_rowid(m_db);
}

// Examples: a double 2.9 gives 2 and -2.9 gives -2, truncated toward zero; the text "12abc" gives
// 12 because stoll stops at the first non-digit; the text "abc", a number too big for 64 bits, or
// a null gives 0.
std::int64_t AsInt(const Value& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
        return *n;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return static_cast<std::int64_t>(*d);
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        try {
            // std::stoll skips leading whitespace and throws invalid_argument or out_of_range, and
            // both map to 0.
            return std::stoll(*s);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

// Only numbers are converted: text, even "2.5", and null give 0.0.
double AsReal(const Value& v) {
    if (const auto* d = std::get_if<double>(&v)) {
        return *d;
    }
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
        return static_cast<double>(*n);
    }
    return 0.0;
}

// Doubles go through std::to_string, which writes six decimals, so 2.5 becomes "2.500000"; a null
// gives an empty string.
std::string AsText(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        return *s;
    }
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
        return std::to_string(*n);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return std::to_string(*d);
    }
    return {};
}

} // namespace devserver
