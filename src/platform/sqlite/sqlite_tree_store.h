#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/tree_query.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// A tree of integers kept in one SQLite file, one row per leaf. Each row also names its parent
// and its parent's parent, so that "the children of a node ordered by one child's value,
// last N" is an index range read of N rows rather than a scan of the table. Keys are stored
// escaped in paths (a key can never address another node) and raw beside them. Used from one
// thread at a time.
class SqliteTreeStore {
 public:
  struct Write {
    TreePath path;
    int64_t value;
  };

  // Opens the file for writing, creating it when missing (0600); nothing and an error text
  // when it cannot be used, with `damaged` set when that is because the file is proven
  // damaged (it is not a database, or its pages do not read whole) rather than because it
  // cannot be written now (read-only, locked by another program, a full disk).
  static std::unique_ptr<SqliteTreeStore> open(const std::filesystem::path& file,
                                               std::string& error, bool* damaged = nullptr);
  // Opens an existing file for reading only, changing nothing in it.
  static std::unique_ptr<SqliteTreeStore> open_read_only(const std::filesystem::path& file,
                                                         std::string& error);
  ~SqliteTreeStore();

  // Applies the writes in order in one durable transaction; false (and an error text) when it
  // could not be committed, in which case none of them is applied. `damaged` tells, then,
  // whether SQLite found the file damaged.
  bool set_values(const std::vector<Write>& writes, std::string& error, bool* damaged = nullptr);
  // The node the query reads (its children as the query orders and limits them), null when the
  // node does not exist; nothing when the file could not be read.
  std::optional<nlohmann::ordered_json> get(const TreeQuery& query, std::string& error);

  const std::filesystem::path& file() const { return file_; }

 private:
  struct Statements;
  SqliteTreeStore(std::filesystem::path file, sqlite3* db);
  bool prepare(std::string& error);
  bool stamp(std::string& error);
  bool apply(const Write& write);
  bool subtree(const std::string& path, nlohmann::ordered_json& out);
  bool names(sqlite3_stmt* statement, std::vector<std::string>& out);

  std::filesystem::path file_;
  sqlite3* db_;
  std::unique_ptr<Statements> statements_;
};

}  // namespace engine
