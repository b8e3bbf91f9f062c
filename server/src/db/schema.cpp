/*
 * Creates every table and index of the chat server in one SQLite script. Workspaces own agents,
 * sites, visitors, conversations, macros and blacklist entries; visitors own their tokens,
 * conversations and notes; conversations own messages. Each statement uses IF NOT EXISTS, so
 * running the script on every start does no harm, and an existing table is left as it is even if
 * its columns differ.
 */
#include "db/schema.hpp"

namespace telvy::db {

// Runs the whole script with a single exec call, and any failing statement throws sqlite_error.
void create_schema(database& db) {
    db.exec(R"sql(
CREATE TABLE IF NOT EXISTS workspaces (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  plan TEXT NOT NULL,
  owner_email TEXT NOT NULL,
  business_hours TEXT NOT NULL,
  next_visitor_number INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS agents (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  max_concurrent INTEGER NOT NULL,
  allowed_site_ids TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS agents_by_workspace ON agents(workspace_id, created_at);
CREATE TABLE IF NOT EXISTS agent_tokens (
  token_hash TEXT PRIMARY KEY,
  agent_id TEXT NOT NULL REFERENCES agents(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS agent_tokens_by_agent ON agent_tokens(agent_id);
CREATE TABLE IF NOT EXISTS sites (
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  license_key TEXT NOT NULL UNIQUE,
  allowed_origins TEXT NOT NULL,
  widget TEXT NOT NULL,
  bot TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, id)
);
CREATE TABLE IF NOT EXISTS visitors (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  site_id TEXT NOT NULL,
  number INTEGER NOT NULL,
  name TEXT,
  email TEXT,
  user_id TEXT,
  current_url TEXT,
  ip TEXT,
  user_agent TEXT,
  created_at INTEGER NOT NULL,
  last_seen_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS visitors_by_workspace ON visitors(workspace_id);
CREATE TABLE IF NOT EXISTS visitor_tokens (
  token_hash TEXT PRIMARY KEY,
  visitor_id TEXT NOT NULL REFERENCES visitors(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS conversations (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  site_id TEXT NOT NULL,
  visitor_id TEXT NOT NULL REFERENCES visitors(id) ON DELETE CASCADE,
  status TEXT NOT NULL,
  assigned_agent_id TEXT,
  started_at INTEGER NOT NULL,
  closed_at INTEGER,
  last_message_at INTEGER NOT NULL,
  last_message TEXT,
  last_message_sender TEXT NOT NULL,
  message_count INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS conversations_by_activity ON conversations(workspace_id, last_message_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS conversations_by_visitor ON conversations(visitor_id, started_at);
CREATE INDEX IF NOT EXISTS conversations_by_agent ON conversations(assigned_agent_id, status);
CREATE TABLE IF NOT EXISTS messages (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  sender_type TEXT NOT NULL,
  sender_id TEXT NOT NULL,
  sender_name TEXT,
  body TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS messages_by_conversation ON messages(conversation_id, seq);
CREATE TABLE IF NOT EXISTS notes (
  id TEXT PRIMARY KEY,
  visitor_id TEXT NOT NULL REFERENCES visitors(id) ON DELETE CASCADE,
  author_name TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS notes_by_visitor ON notes(visitor_id, created_at);
CREATE TABLE IF NOT EXISTS macros (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  owner_agent_id TEXT,
  shortcut TEXT NOT NULL,
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  is_shared INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS macros_by_workspace ON macros(workspace_id);
CREATE TABLE IF NOT EXISTS blacklist (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  value TEXT NOT NULL,
  reason TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS blacklist_by_workspace ON blacklist(workspace_id, created_at);
)sql");
}

} // namespace telvy::db
