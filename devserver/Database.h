#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace devserver {

// A value bound to or read from a statement.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using Row = std::vector<Value>;

// The stand-in server's SQLite database: one connection, used by one request
// at a time. Every statement takes its values as bound parameters.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) and brings the schema up to date.
    bool Open(const std::string& path, std::string* error);
    // The same with a schema of the caller's: each entry brings the schema
    // from version i to i + 1, and entries are only ever appended.
    bool Open(const std::string& path, std::vector<std::string> migrations, std::string* error);

    // Runs a statement; returns the rows it produced. Throws std::runtime_error
    // on an SQL error.
    std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params = {});
    void Exec(const std::string& sql, const std::vector<Value>& params = {});
    std::int64_t LastInsertId();

    // Runs fn inside one transaction, committed when fn returns normally and
    // rolled back when it throws.
    template <typename Fn>
    void Transaction(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        Exec("BEGIN IMMEDIATE");
        try {
            fn();
            Exec("COMMIT");
        } catch (...) {
            Exec("ROLLBACK");
            throw;
        }
    }

    int SchemaVersion();

private:
    bool Migrate(std::string* error);

    sqlite3* m_db = nullptr;
    std::vector<std::string> m_migrations;
    // Held per statement, and across a whole transaction so that no other
    // request's statement lands inside it.
    std::recursive_mutex m_mutex;
};

std::int64_t AsInt(const Value& v);
double AsReal(const Value& v);
std::string AsText(const Value& v);

} // namespace devserver
