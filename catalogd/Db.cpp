#include "Db.h"

#include <algorithm>
#include <charconv>

namespace catalogd {

std::optional<int64_t> ReadStoredInt(std::string_view text) {
    const char* end = text.data() + text.size();
    int64_t n = 0;
    auto [stop, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc()) return std::nullopt;
    if (stop < end && *stop == '.') stop = std::find_if(stop + 1, end, [](char c) { return c < '0' || c > '9'; });
    if (stop != end) return std::nullopt;
    return n;
}

bool IsPostgresLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string PrintableLocation(std::string_view location) {
    if (!IsPostgresLocation(location)) return std::string(location);
    // scheme://user:password@host... -> scheme://user@host...
    size_t start = location.find("://") + 3;
    size_t at = location.find('@', start);
    size_t slash = location.find('/', start);
    if (at == std::string_view::npos || (slash != std::string_view::npos && slash < at)) return std::string(location);
    size_t colon = location.find(':', start);
    if (colon == std::string_view::npos || colon > at) return std::string(location);
    return std::string(location.substr(0, colon)) + std::string(location.substr(at));
}

Db::Db(const std::string& location)
    : connection(IsPostgresLocation(location) ? OpenPostgres(location) : OpenSqlite(location)) {}

Db::~Db() {
    // Statements go before the connection they belong to.
    cache.clear();
}

Stmt& Db::Prepare(const std::string& sql) {
    auto it = cache.find(sql);
    if (it != cache.end()) {
        it->second->Reset();
        return *it->second;
    }
    auto [pos, inserted] = cache.emplace(sql, connection->Prepare(sql));
    (void)inserted;
    return *pos->second;
}

void Db::ResetStatements() {
    for (auto& [sql, stmt] : cache) stmt->Reset();
}

Transaction::Transaction(Db& db) : db(db) { db.BeginWrite(); }

Transaction::~Transaction() {
    if (done) return;
    try {
        db.Exec("ROLLBACK");
    } catch (const DbError&) {
        // Nothing more can be done from a destructor; the connection stays usable.
    }
}

void Transaction::Commit() {
    db.Exec("COMMIT");
    done = true;
}

}  // namespace catalogd
