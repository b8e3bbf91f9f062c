#pragma once
#include "db/sqlite.hpp"

namespace telvy::db {

// Creates every table and index that is missing. Times are microseconds since the Unix epoch (UTC).
void create_schema(database& db);

} // namespace telvy::db
