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

  // Opens the file, creating it when missing; nothing and an error text when it cannot be used.
  static std::unique_ptr<SqliteTreeStore> open(const std::filesystem::path& file,
                                               std::string& error);
  ~SqliteTreeStore();

  // Applies the writes in order in one durable transaction; false (and an error text) when it
  // could not be committed, in which case none of them is applied.
  bool set_values(const std::vector<Write>& writes, std::string& error);
  // The node the query reads (its children as the query orders and limits them), null when the
  // node does not exist; nothing when the file could not be read.
  std::optional<nlohmann::ordered_json> get(const TreeQuery& query, std::string& error);

  const std::filesystem::path& file() const { return file_; }

 private:
  struct Statements;
  SqliteTreeStore(std::filesystem::path file, sqlite3* db);
  bool prepare(std::string& error);
  bool apply(const Write& write);
  bool subtree(const std::string& path, nlohmann::ordered_json& out);
  bool names(sqlite3_stmt* statement, std::vector<std::string>& out);

  std::filesystem::path file_;
  sqlite3* db_;
  std::unique_ptr<Statements> statements_;
};

}  // namespace engine
