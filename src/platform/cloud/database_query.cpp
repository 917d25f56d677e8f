/*
 * Builds narrower queries by copying, leaving the original unchanged, and hands reads on to the
 * database.
 */
#include "platform/cloud/database_query.h"

namespace engine {

DatabaseQuery DatabaseQuery::LimitToLast(int count) const {
  TreeQuery limited = query_;
  limited.limit_to_last = count;
  return {*database_, std::move(limited)};
}

void DatabaseQuery::GetValueAsync(TreeDatabase::ReadCallback done) const {
  database_->get_value(query_, std::move(done));
}

}  // namespace engine
