/*
 * Wraps the SQLite C API. statement owns one prepared statement and finalizes it when destroyed,
 * database owns one connection and configures it on open, and transaction brackets work between
 * BEGIN IMMEDIATE and COMMIT or ROLLBACK. Every failing call throws sqlite_error with SQLite's own
 * message appended.
 */
#include "db/sqlite.hpp"

namespace telvy::db {

namespace {
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw sqlite_error(std::string(what) + ": " + sqlite3_errmsg(db));
}
} // namespace

statement::statement(sqlite3* db, std::string_view sql) : m_db(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

statement::~statement() {
    sqlite3_finalize(m_stmt);
}

statement::statement(statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) {
    // Nulling the source means its destructor finalizes a null pointer, which SQLite treats as a
    // no-op.
    other.m_stmt = nullptr;
}

void statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(m_db, "bind");
}

void statement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string_view may point at a temporary
    // that dies right after this call.
    if (sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(m_db, "bind");
}

void statement::bind(int index, std::nullptr_t) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        fail(m_db, "bind");
}

void statement::bind(int index, const std::optional<std::string>& value) {
    if (value)
        bind(index, std::string_view(*value));
    else
        bind(index, nullptr);
}

bool statement::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, "step");
}

bool statement::is_null(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::int64_t statement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string statement::text(int column) const {
    // The text is fetched before sqlite3_column_bytes so the length refers to the text form. A
    // NULL column gives an empty string here, so optional_text tests is_null first.
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

std::optional<std::string> statement::optional_text(int column) const {
    if (is_null(column))
        return std::nullopt;
    return text(column);
}

database::database(const std::string& path) {
    // NOMUTEX leaves the connection without SQLite's own locking, so a database object must be
    // used by one thread at a time. A failed open can still leave a handle, which is why it is
    // closed.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw sqlite_error("open " + path + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

database::~database() {
    sqlite3_close(m_db);
}

void database::exec(std::string_view sql) {
    std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw sqlite_error("exec: " + message);
    }
}

transaction::transaction(database& db) : m_db(db) {
    // IMMEDIATE takes the write lock at the start, so later writes in the transaction never have
    // to upgrade a read lock.
    m_db.exec("BEGIN IMMEDIATE");
}

transaction::~transaction() {
    if (!m_done) {
        try {
            // Errors are swallowed because a destructor that throws during unwinding would
            // terminate the program.
            m_db.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void transaction::commit() {
    m_db.exec("COMMIT");
    // Set only after COMMIT succeeds, so a failed commit still rolls back in the destructor.
    m_done = true;
}

} // namespace telvy::db
