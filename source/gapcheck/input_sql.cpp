// The record list's SQL dump: its statements are run one at a time in an
// in-memory SQLite database (sqlite3_complete tells where a statement ends,
// sqlite3_exec runs it); after each, the rows of the table gaps are taken
// out and deleted, so memory holds one statement's rows at most. An
// authorizer lets the dump create the table gaps and insert into it, and
// nothing else (no ATTACH, no functions, no reads of tables, no recursive
// queries); PRAGMA statements are ignored. A statement that fails is reported with its line and
// SQLite's message, and reading goes on.
#include "input.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace gapcheck {

namespace {

constexpr const char* kTable =
    "CREATE TABLE gaps (gapsize INTEGER,ismax BOOLEAN,primecat TEXT,isfirst TEXT,"
    "gapcert TEXT,discoverer TEXT,year INTEGER,merit REAL,primedigits INTEGER,"
    "startprime BLOB)";

struct Guard {
    bool trusted = false; // our own statements
};

int authorize(void* data, int action, const char* a, const char*, const char*, const char*) {
    if (static_cast<Guard*>(data)->trusted) return SQLITE_OK;
    auto is_gaps = [](const char* name) {
        return name != nullptr && sqlite3_stricmp(name, "gaps") == 0;
    };
    auto is_schema = [](const char* name) {
        return name != nullptr && (sqlite3_stricmp(name, "sqlite_master") == 0 ||
                                   sqlite3_stricmp(name, "sqlite_schema") == 0);
    };
    switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_INSERT:
        return is_gaps(a) || (action == SQLITE_INSERT && is_schema(a)) ? SQLITE_OK : SQLITE_DENY;
    // What creating the table does to the schema table.
    case SQLITE_UPDATE:
    case SQLITE_READ:
        return is_schema(a) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_TRANSACTION:
        return SQLITE_OK;
    // An INSERT of several rows runs as a SELECT of its VALUES; reading any
    // table but the schema is still refused.
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        return SQLITE_IGNORE;
    default:
        return SQLITE_DENY;
    }
}

// A statement still running after ten million steps of SQLite's machine is
// stopped: an INSERT of values needs a few dozen.
int progress(void*) {
    return 1;
}

class SqlSource : public Source {
  public:
    SqlSource(std::FILE* f, std::string name, bool owned)
        : file_(f), owned_(owned), name_(std::move(name)), lines_(f) {
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxRecord));
        sqlite3_limit(db_, SQLITE_LIMIT_SQL_LENGTH, static_cast<int>(kMaxRecord));
        sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_set_authorizer(db_, authorize, &guard_);
        sqlite3_progress_handler(db_, 10000000, progress, nullptr);
    }
    ~SqlSource() override {
        if (db_) sqlite3_close(db_);
        if (owned_) std::fclose(file_);
    }
    bool next(Item& item) override;

  private:
    bool run_statement(const std::string& sql, uint64_t line);
    void take_rows(uint64_t line);
    bool trusted(const char* sql, std::string* message = nullptr);

    std::FILE* file_;
    bool owned_;
    std::string name_;
    LineReader lines_;
    sqlite3* db_ = nullptr;
    Guard guard_;
    bool have_table_ = false;
    std::deque<Item> ready_;
};

bool SqlSource::trusted(const char* sql, std::string* message) {
    guard_.trusted = true;
    char* text = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &text);
    guard_.trusted = false;
    if (message && text) *message = text;
    sqlite3_free(text);
    return rc == SQLITE_OK;
}

Item problem(const std::string& file, uint64_t line, const std::string& reason) {
    Item item;
    item.file = file;
    item.line = line;
    item.reason = reason;
    return item;
}

bool SqlSource::run_statement(const std::string& sql, uint64_t line) {
    if (!have_table_) have_table_ = trusted("SELECT 1 FROM gaps LIMIT 0");
    char* text = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &text);
    std::string message = text ? text : "";
    sqlite3_free(text);
    if (rc != SQLITE_OK && !have_table_ && message.find("no such table") != std::string::npos) {
        // A dump without its CREATE TABLE line: the list's own table.
        have_table_ = trusted(kTable);
        text = nullptr;
        rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &text);
        message = text ? text : "";
        sqlite3_free(text);
    }
    if (rc != SQLITE_OK) {
        take_rows(line); // rows of a statement that failed half-way
        ready_.push_back(problem(name_, line, "SQL statement: " + message));
        return false;
    }
    take_rows(line);
    return true;
}

std::string column_text(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    const int n = sqlite3_column_bytes(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : "";
}

void SqlSource::take_rows(uint64_t line) {
    if (!have_table_) have_table_ = trusted("SELECT 1 FROM gaps LIMIT 0");
    if (!have_table_) return;
    guard_.trusted = true;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            db_, "SELECT gapsize, merit, primedigits, startprime FROM gaps ORDER BY rowid", -1, &st,
            nullptr) != SQLITE_OK) {
        ready_.push_back(problem(name_, line, std::string("table gaps: ") + sqlite3_errmsg(db_)));
        guard_.trusted = false;
        return;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        Item item = problem(name_, line, "");
        item.layout = "sql";
        const int64_t gap = sqlite3_column_int64(st, 0);
        const int merit_type = sqlite3_column_type(st, 1);
        if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || gap <= 0 ||
            (gap % 2 == 1 && gap != 1)) {
            item.reason = "gapsize: expected a positive even integer (or 1), found \"" +
                          column_text(st, 0) + "\"";
        } else if (merit_type != SQLITE_FLOAT && merit_type != SQLITE_INTEGER) {
            item.reason = "merit: expected a number, found \"" + column_text(st, 1) + "\"";
        } else if (sqlite3_column_type(st, 2) != SQLITE_INTEGER ||
                   sqlite3_column_int64(st, 2) <= 0) {
            item.reason =
                "primedigits: expected a positive integer, found \"" + column_text(st, 2) + "\"";
        } else if (sqlite3_column_type(st, 3) == SQLITE_NULL) {
            item.reason = "startprime: missing";
        } else {
            item.start = column_text(st, 3);
            if (item.start.find('\0') != std::string::npos) {
                item.reason = "startprime: holds a NUL byte";
                item.start.clear();
            } else {
                // The list keeps merits to four decimals; the dump holds the
                // number, not its text.
                item.fields = gap_fields{0,
                                         4,
                                         static_cast<uint64_t>(gap),
                                         sqlite3_column_double(st, 1),
                                         sqlite3_column_int64(st, 2),
                                         0};
                item.read = true;
            }
        }
        ready_.push_back(std::move(item));
    }
    sqlite3_finalize(st);
    sqlite3_exec(db_, "DELETE FROM gaps", nullptr, nullptr, nullptr);
    guard_.trusted = false;
}

bool blank_or_comment(const std::string& line) {
    const size_t i = line.find_first_not_of(" \t\r\v\f");
    return i == std::string::npos || line.compare(i, 2, "--") == 0;
}

// A line that begins a statement of a dump: INSERT INTO or CREATE TABLE.
bool starts_statement(const std::string& line) {
    const size_t i = line.find_first_not_of(" \t\r\v\f");
    if (i == std::string::npos) return false;
    const char* p = line.c_str() + i;
    return sqlite3_strnicmp(p, "INSERT INTO", 11) == 0 ||
           sqlite3_strnicmp(p, "CREATE TABLE", 12) == 0;
}

bool SqlSource::next(Item& item) {
    while (ready_.empty()) {
        if (db_ == nullptr) return false;
        std::string sql, line;
        uint64_t first = 0;
        bool too_long = false, complete = false, aborted = false;
        while (lines_.next(line, too_long)) {
            if (sql.empty() && !too_long && blank_or_comment(line)) continue;
            if (!sql.empty() && starts_statement(line)) {
                // A statement left open (a quote lost, say) ends where the
                // next one begins, so that one bad line costs one record.
                ready_.push_back(problem(name_, first,
                                         "SQL statement: incomplete, the next one begins at line " +
                                             std::to_string(lines_.number())));
                sql.clear();
                first = lines_.number();
            }
            if (first == 0) first = lines_.number();
            if (too_long || sql.size() + line.size() > kMaxRecord) {
                ready_.push_back(
                    problem(name_, lines_.number(),
                            "line longer than " + std::to_string(kMaxLine) + " bytes"));
                aborted = true;
                break;
            }
            if (line.find('\0') != std::string::npos) {
                ready_.push_back(problem(name_, lines_.number(), "binary data: a NUL byte"));
                aborted = true;
                break;
            }
            sql += line;
            sql += '\n';
            if (sqlite3_complete(sql.c_str())) {
                complete = true;
                break;
            }
        }
        if (complete) {
            run_statement(sql, first);
        } else if (aborted) {
            continue;
        } else if (!sql.empty()) {
            ready_.push_back(
                problem(name_, first, "SQL statement: cut off at the end of the file"));
        } else if (ready_.empty()) {
            return false;
        }
    }
    item = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

} // namespace

std::unique_ptr<Source> sql_source(std::FILE* f, const std::string& name) {
    return std::make_unique<SqlSource>(f, name, false);
}

namespace detail {
std::unique_ptr<Source> owned_sql_source(std::FILE* f, const std::string& name) {
    return std::make_unique<SqlSource>(f, name, true);
}
std::unique_ptr<Source> owned_text_source(std::FILE* f, const std::string& name);
} // namespace detail

// An SQL dump by its name or its first statement.
std::unique_ptr<Source> open_source(const std::string& path, std::string* error) {
    std::FILE* f = path == "-" ? nullptr : std::fopen(path.c_str(), "rb");
    if (path == "-") {
        // Standard input is spooled to a temporary file (disk, not memory),
        // so that its first statement can be looked at like a file's.
        f = std::tmpfile();
        if (f != nullptr) {
            char chunk[1 << 16];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
                std::fwrite(chunk, 1, n, f);
            std::rewind(f);
        }
    }
    if (f == nullptr) {
        *error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    bool sql = path.size() > 4 && sqlite3_stricmp(path.c_str() + path.size() - 4, ".sql") == 0;
    if (!sql) {
        char head[4096];
        const size_t n = std::fread(head, 1, sizeof head - 1, f);
        head[n] = '\0';
        std::rewind(f);
        // Skip comment lines ("--") and white space, then look at the word.
        const char* p = head;
        for (;;) {
            while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
            if (p[0] == '-' && p[1] == '-') {
                while (*p && *p != '\n') ++p;
                continue;
            }
            break;
        }
        sql = sqlite3_strnicmp(p, "CREATE TABLE", 12) == 0 ||
              sqlite3_strnicmp(p, "INSERT INTO", 11) == 0 || sqlite3_strnicmp(p, "BEGIN", 5) == 0 ||
              sqlite3_strnicmp(p, "PRAGMA", 6) == 0;
    }
    return sql ? detail::owned_sql_source(f, path) : detail::owned_text_source(f, path);
}

} // namespace gapcheck
