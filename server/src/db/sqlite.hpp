#pragma once
// A thin RAII layer over SQLite: one connection, prepared statements with typed binding.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace telvy::db {

struct sqlite_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class statement {
  public:
    statement(sqlite3* db, std::string_view sql);
    ~statement();
    statement(statement&& other) noexcept;
    statement& operator=(statement&&) = delete;
    statement(const statement&) = delete;

    void bind(int index, std::int64_t value);
    void bind(int index, int value) { bind(index, static_cast<std::int64_t>(value)); }
    void bind(int index, bool value) { bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    void bind(int index, std::string_view value);
    void bind(int index, const std::string& value) { bind(index, std::string_view(value)); }
    void bind(int index, const char* value) {
        value ? bind(index, std::string_view(value)) : bind(index, nullptr);
    }
    void bind(int index, std::nullptr_t);
    void bind(int index, const std::optional<std::string>& value);

    template <class... Args> void bind_all(const Args&... args) {
        int index = 0;
        (bind(++index, args), ...);
    }

    // True while a row is available.
    bool step();

    bool is_null(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;

  private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

class database {
  public:
    // Opens (creating if needed) the file, or an in-memory database for ":memory:".
    explicit database(const std::string& path);
    ~database();
    database(const database&) = delete;
    database& operator=(const database&) = delete;

    void exec(std::string_view sql);
    statement prepare(std::string_view sql) { return statement(m_db, sql); }

    template <class... Args> statement query(std::string_view sql, const Args&... args) {
        statement st(m_db, sql);
        st.bind_all(args...);
        return st;
    }
    // Runs a statement that returns no rows; yields the number of changed rows.
    template <class... Args> int run(std::string_view sql, const Args&... args) {
        statement st = query(sql, args...);
        st.step();
        return sqlite3_changes(m_db);
    }

  private:
    sqlite3* m_db = nullptr;
};

// Commits at commit(); rolls back when destroyed without it.
class transaction {
  public:
    explicit transaction(database& db);
    ~transaction();
    transaction(const transaction&) = delete;
    transaction& operator=(const transaction&) = delete;
    void commit();

  private:
    database& m_db;
    bool m_done = false;
};

} // namespace telvy::db
