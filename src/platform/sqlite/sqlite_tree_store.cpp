/*
 * Stores a tree of integers in one SQLite table, a row for each leaf, and reads nodes back as
 * JSON. Inner nodes have no row: they exist only through the escaped paths of the leaves below
 * them. A writable store goes through schema, prepared statements and identity stamp before it is
 * handed out; a read-only one only prepares its statements, so the table must already be there. A
 * batch of writes is one transaction that starts with the stamp. A read answers a leaf directly,
 * and otherwise picks child names first and then rebuilds each child from its rows. The methods
 * share the prepared statements, so each use ends with a reset.
 */
#include "platform/sqlite/sqlite_tree_store.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/cloud/key_escape.h"
#include "platform/sqlite/sqlite_files.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Long enough to ride out another program's short write, short enough not to stall the worker.
constexpr int kBusyTimeoutMs = 200;

// path: the escaped keys joined by "/"; parent and grandparent likewise (null above the root);
// parent_key and key: the raw keys of the parent and of the leaf.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS tree_leaves (path TEXT PRIMARY KEY NOT NULL,"
    " parent TEXT NOT NULL, grandparent TEXT, parent_key TEXT, key TEXT NOT NULL,"
    " value INTEGER NOT NULL) WITHOUT ROWID";
// The ordered read: the children of a node by one child's value.
constexpr const char* kCreateChildIndex =
    "CREATE INDEX IF NOT EXISTS tree_leaves_by_child"
    " ON tree_leaves (grandparent, key, value, parent_key)";
// Finds the leaves directly under a node, which the index by grandparent cannot: the listing of
// children needs both.
constexpr const char* kCreateParentIndex =
    "CREATE INDEX IF NOT EXISTS tree_leaves_by_parent ON tree_leaves (parent, key)";
bool is_damage(int code) {
  // Extended result codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff
  // is 11, SQLITE_CORRUPT.
  code &= 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Run in this order at each writable open. The journal mode cannot change inside a transaction,
// the sync level belongs to the connection and not to the file, and the indexes need the table.
constexpr const char* kSchema[] = {
    "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL", kCreateTable,
    kCreateChildIndex,           kCreateParentIndex,
};

std::string join(const std::string& parent, const std::string& escaped_key) {
  // The root is the empty path, so its children get no leading "/": "a", not "/a".
  return parent.empty() ? escaped_key : parent + "/" + escaped_key;
}

void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  // SQLite takes its own copy, because callers pass temporaries such as path + "/" that are gone
  // before the statement steps. An empty string binds as empty text and not as NULL, which the NOT
  // NULL parent of a top-level leaf depends on.
  sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Runs a statement that returns no rows and resets it.
bool run(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  // A reset alone keeps the old bindings. apply() leaves two parameters of the insert unbound for
  // a top-level leaf and counts on them being NULL.
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_DONE;
}

// Binds the range of every path strictly below `path`: those that start with path + "/".
void bind_below(sqlite3_stmt* statement, int first, const std::string& path) {
  // For "a/b" the range runs from "a/b/" up to, not including, "a/b0": "a/b/c" is in it, "a/b-x"
  // and "a/bc" are not. The node's own row is outside too, so the statements add path = ?1. Takes
  // two parameters, first and first + 1.
  bind_text(statement, first, path + "/");
  bind_text(statement, first + 1, path + "0");  // "0" is the character after "/"
}

}  // namespace

struct SqliteTreeStore::Statements {
  struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;
  // stamp stays null in a store opened for reading only; set_values() refuses to write by that.
  Statement begin, commit, rollback, delete_subtree, delete_leaf, insert, select_leaf, subtree,
      top_by_child, without_child, children, stamp;
};

std::unique_ptr<SqliteTreeStore> SqliteTreeStore::open(const std::filesystem::path& file,
                                                       std::string& error, bool* damaged) {
  bool proven = false;
  // Each failure leaves through here. Returning null also drops the store, which closes the
  // connection; damaged is optional and is set only for codes that mean a corrupt file or no
  // database.
  auto failed = [&](int code, std::string why) -> std::unique_ptr<SqliteTreeStore> {
    error = std::move(why);
    proven = proven || is_damage(code);
    if (damaged) *damaged = proven;
    return nullptr;
  };
  if (damaged) *damaged = false;
  sqlite_files::make_private(file);
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The store owns the handle before the result is looked at, since SQLite can hand out a handle
  // that needs closing even when the open fails.
  std::unique_ptr<SqliteTreeStore> store(new SqliteTreeStore(file, raw));
  if (rc != SQLITE_OK) return failed(rc, raw ? sqlite3_errmsg(raw) : "out of memory");
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Every page is read before anything is written: a garbled page is found now, not by every
  // later write.
  sqlite3_stmt* check = nullptr;
  int code = sqlite3_prepare_v2(raw, "PRAGMA quick_check", -1, &check, nullptr);
  std::string verdict;
  // A sound file gives the single row "ok"; otherwise the first row names a problem, and one is
  // enough to refuse the file. The row's code is turned into SQLITE_OK so that below only real
  // errors count as failures.
  if (code == SQLITE_OK && (code = sqlite3_step(check)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    verdict = text ? text : "";
    code = SQLITE_OK;
  }
  sqlite3_finalize(check);
  if (code != SQLITE_OK && code != SQLITE_DONE) return failed(code, sqlite3_errmsg(raw));
  if (code == SQLITE_OK && verdict != "ok")
    return failed(SQLITE_CORRUPT, "its pages do not read whole: " + verdict);
  for (const char* sql : kSchema) {
    char* message = nullptr;
    if (int schema = sqlite3_exec(raw, sql, nullptr, nullptr, &message); schema != SQLITE_OK) {
      // The message is copied before it is freed, and may be null when SQLite had no memory for
      // it.
      std::string why = message ? message : sqlite3_errmsg(raw);
      sqlite3_free(message);
      return failed(schema, why);
    }
  }
  // SQLite falls back to a read-only connection when the file cannot be written, and the schema
  // statements can still pass when everything exists already, so this is asked outright.
  if (sqlite3_db_readonly(raw, "main") == 1)
    return failed(SQLITE_READONLY, "the file is read-only");
  if (!store->prepare(error) || !store->stamp(error)) return failed(sqlite3_errcode(raw), error);
  return store;
}

std::unique_ptr<SqliteTreeStore> SqliteTreeStore::open_read_only(const std::filesystem::path& file,
                                                                 std::string& error) {
  // Without the create flag a missing file is an error. Preparing the writing statements works on
  // such a connection; only running them would fail.
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<SqliteTreeStore> store(new SqliteTreeStore(file, raw));
  if (rc != SQLITE_OK) {
    error = raw ? sqlite3_errmsg(raw) : "out of memory";
    return nullptr;
  }
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  if (!store->prepare(error)) return nullptr;
  return store;
}

// Every commit stamps the header with the file's identity, by which its log is known.
bool SqliteTreeStore::stamp(std::string& error) {
  uint32_t identity = sqlite_files::identity_of(db_);
  if (identity == 0) {
    // A file without an identity gets one in a commit of its own. The statement prepared below
    // carries the same number, so later commits repeat it.
    identity = sqlite_files::new_identity();
    const std::string sql = sqlite_files::stamp_sql(identity);
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return false;
    }
  }
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sqlite_files::stamp_sql(identity).c_str(), -1,
                                    SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  statements_->stamp.reset(raw);
  if (rc != SQLITE_OK) error = sqlite3_errmsg(db_);
  return rc == SQLITE_OK;
}

SqliteTreeStore::SqliteTreeStore(std::filesystem::path file, sqlite3* db)
    : file_(std::move(file)), db_(db), statements_(std::make_unique<Statements>()) {}

SqliteTreeStore::~SqliteTreeStore() {
  // Statements go before their connection: sqlite3_close_v2 puts off the real close while any of
  // them is left.
  statements_.reset();
  sqlite3_close_v2(db_);
}

bool SqliteTreeStore::prepare(std::string& error) {
  // Compiling fails when the table or a column is missing, so this also tells whether the file has
  // the expected schema.
  Statements& s = *statements_;
  const std::pair<Statements::Statement*, const char*> all[] = {
      {&s.begin, "BEGIN IMMEDIATE"},
      {&s.commit, "COMMIT"},
      {&s.rollback, "ROLLBACK"},
      {&s.delete_subtree, "DELETE FROM tree_leaves WHERE path = ?1 OR (path >= ?2 AND path < ?3)"},
      {&s.delete_leaf, "DELETE FROM tree_leaves WHERE path = ?1"},
      {&s.insert,
       "INSERT INTO tree_leaves (path, parent, grandparent, parent_key, key, value)"
       " VALUES (?1, ?2, ?3, ?4, ?5, ?6)"},
      {&s.select_leaf, "SELECT value FROM tree_leaves WHERE path = ?1"},
      {&s.subtree,
       "SELECT path, value FROM tree_leaves WHERE path = ?1 OR (path >= ?2 AND path < ?3)"},
      {&s.top_by_child,
       "SELECT parent_key FROM tree_leaves WHERE grandparent = ?1 AND key = ?2"
       " ORDER BY value DESC, parent_key DESC LIMIT ?3"},
      // Children that lack the child: grandchildren's parents and direct leaves.
      {&s.without_child,
       "SELECT name FROM (SELECT parent_key AS name FROM tree_leaves WHERE grandparent = ?1"
       " UNION SELECT key AS name FROM tree_leaves WHERE parent = ?1)"
       " WHERE name NOT IN (SELECT parent_key FROM tree_leaves"
       " WHERE grandparent = ?1 AND key = ?2) ORDER BY name DESC LIMIT ?3"},
      {&s.children,
       "SELECT name FROM (SELECT parent_key AS name FROM tree_leaves WHERE grandparent = ?1"
       " UNION SELECT key AS name FROM tree_leaves WHERE parent = ?1)"
       " ORDER BY name DESC LIMIT ?2"},
  };
  for (auto [statement, sql] : all) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement->reset(raw);
    if (rc != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

// Needs a path that is not empty and an open transaction, both seen to by set_values(). Writing 5
// at a, b, c removes "a/b/c" with all below it and any leaves at "a" and "a/b", then inserts path
// "a/b/c", parent "a/b", grandparent "a", parent_key "b", key "c".
bool SqliteTreeStore::apply(const Write& write) {
  Statements& s = *statements_;
  const std::string path = escape_path(write.path);
  // The node becomes a leaf: nothing stays below it, and no node above it stays a leaf.
  bind_text(s.delete_subtree.get(), 1, path);
  bind_below(s.delete_subtree.get(), 2, path);
  if (!run(s.delete_subtree.get())) return false;
  TreePath ancestor;
  for (size_t i = 0; i + 1 < write.path.size(); ++i) {
    ancestor.push_back(write.path[i]);
    bind_text(s.delete_leaf.get(), 1, escape_path(ancestor));
    if (!run(s.delete_leaf.get())) return false;
  }
  const size_t depth = write.path.size();
  const TreePath parent(write.path.begin(), write.path.end() - 1);
  sqlite3_stmt* insert = s.insert.get();
  bind_text(insert, 1, path);
  bind_text(insert, 2, escape_path(parent));
  // A top-level leaf has neither grandparent nor parent_key; they stay NULL. Having both or none
  // keeps NULL out of the NOT IN list of without_child, where it would make the test match
  // nothing.
  if (depth >= 2) {
    bind_text(insert, 3, escape_path(TreePath(write.path.begin(), write.path.end() - 2)));
    bind_text(insert, 4, write.path[depth - 2]);
  }
  bind_text(insert, 5, write.path.back());
  sqlite3_bind_int64(insert, 6, write.value);
  return run(insert);
}

bool SqliteTreeStore::set_values(const std::vector<Write>& writes, std::string& error,
                                 bool* damaged) {
  Statements& s = *statements_;
  if (damaged) *damaged = false;
  // A null why means that SQLite failed. Message and code are taken before the rollback, which
  // would replace them. The rollback runs only while a transaction is open: a failed BEGIN opens
  // none, and some errors end it by themselves.
  auto failed = [&](const char* why) {
    error = why ? why : sqlite3_errmsg(db_);
    if (damaged && !why) *damaged = is_damage(sqlite3_errcode(db_));
    if (!sqlite3_get_autocommit(db_)) run(s.rollback.get());
    return false;
  };
  if (!s.stamp) return failed("the table is open for reading only");
  if (!run(s.begin.get()) || !run(s.stamp.get())) return failed(nullptr);
  for (const Write& write : writes) {
    // Also undoes the writes before it in the batch; apply() could not take the last key of an
    // empty path.
    if (write.path.empty()) return failed("the root cannot hold a value");
    if (!apply(write)) return failed(nullptr);
  }
  if (!run(s.commit.get())) return failed(nullptr);
  return true;
}

// Appends to out without clearing it; get() relies on that to put a second list after the first.
bool SqliteTreeStore::names(sqlite3_stmt* statement, std::vector<std::string>& out) {
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    out.emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_DONE;
}

bool SqliteTreeStore::subtree(const std::string& path, Json& out) {
  sqlite3_stmt* statement = statements_->subtree.get();
  bind_text(statement, 1, path);
  bind_below(statement, 2, path);
  int rc;
  bool valid = true;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    const std::string row(text, static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    const int64_t value = sqlite3_column_int64(statement, 1);
    if (row == path) {
      out = value;
      continue;
    }
    if (!out.is_object()) out = Json::object();
    // With path "a", the row "a/b/c" leaves "b/c": out gets an object under "b", and "c" in it
    // gets the value. The walk starts from out for each row, as adding a key can move the values
    // of an ordered object.
    Json* node = &out;
    std::string_view rest = std::string_view(row).substr(path.size() + 1);
    while (valid) {
      const size_t slash = rest.find('/');
      auto key = unescape_key(rest.substr(0, slash));
      if (!key) {
        // Later rows are still stepped through but no longer stored, and the result is false.
        valid = false;
        break;
      }
      node = &(*node)[*key];
      if (slash == std::string_view::npos) break;
      if (!node->is_object()) *node = Json::object();
      rest = rest.substr(slash + 1);
    }
    if (valid) *node = value;
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_DONE && valid;
}

std::optional<Json> SqliteTreeStore::get(const TreeQuery& query, std::string& error) {
  Statements& s = *statements_;
  const std::string node = escape_path(query.path);
  auto failed = [&]() -> std::optional<Json> {
    error = sqlite3_errmsg(db_);
    return std::nullopt;
  };
  if (!query.path.empty()) {
    bind_text(s.select_leaf.get(), 1, node);
    const int rc = sqlite3_step(s.select_leaf.get());
    const int64_t value = rc == SQLITE_ROW ? sqlite3_column_int64(s.select_leaf.get(), 0) : 0;
    sqlite3_reset(s.select_leaf.get());
    if (rc == SQLITE_ROW) return Json(value);
    if (rc != SQLITE_DONE) return failed();
  }
  // SQLite reads a negative LIMIT as no limit, so -1 stands for none asked, and a negative request
  // is raised to 0 to keep it from meaning everything.
  const int64_t limit = query.limit_to_last ? std::max(0, *query.limit_to_last) : -1;
  // Highest first, then turned round: the query's order is ascending.
  std::vector<std::string> chosen;
  if (query.order_by_child) {
    bind_text(s.top_by_child.get(), 1, node);
    bind_text(s.top_by_child.get(), 2, *query.order_by_child);
    sqlite3_bind_int64(s.top_by_child.get(), 3, limit);
    if (!names(s.top_by_child.get(), chosen)) return failed();
    // Children without that child come first in the order, so last of all here.
    if (limit < 0 || static_cast<int64_t>(chosen.size()) < limit) {
      bind_text(s.without_child.get(), 1, node);
      bind_text(s.without_child.get(), 2, *query.order_by_child);
      // With a limit of 5 and 3 children found above, 2 more are asked for.
      sqlite3_bind_int64(s.without_child.get(), 3,
                         limit < 0 ? -1 : limit - static_cast<int64_t>(chosen.size()));
      if (!names(s.without_child.get(), chosen)) return failed();
    }
  } else {
    bind_text(s.children.get(), 1, node);
    sqlite3_bind_int64(s.children.get(), 2, limit);
    if (!names(s.children.get(), chosen)) return failed();
  }
  // A node with nothing to list, or a limit of 0, gives JSON null and is no error.
  if (chosen.empty()) return Json();
  Json result = Json::object();
  // Names chosen as c, b, a are added as a, b, c; the ordered object keeps that order.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    Json child;
    if (!subtree(join(node, escape_key(*it)), child)) {
      if (error.empty()) error = "a stored key is not validly escaped";
      return std::nullopt;
    }
    result[*it] = std::move(child);
  }
  return result;
}

}  // namespace engine
