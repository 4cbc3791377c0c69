#include "archive/core/schema_steps.h"

#include <array>

namespace archive {
namespace {

// Times are milliseconds since 1970 (UTC); dates as the receipt writes them, "YYYY-MM-DD...". A
// UPO's bytes are kept deflated (see stored_bytes.h), with their size.
// filing.filed_on is the day the gateway received the filing (from its receipt), until a UPO is
// held the day it was last asked for: the day lists filter on.
constexpr std::string_view kVersion1Sqlite = R"sql(
CREATE TABLE archive_schema (version INTEGER NOT NULL) STRICT;
INSERT INTO archive_schema (version) VALUES (0);
CREATE TABLE filing (
  id INTEGER PRIMARY KEY,
  gateway TEXT NOT NULL,
  ref_id TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('received', 'pending', 'failed')),
  road TEXT,
  language TEXT,
  asked_at INTEGER,
  gateway_status TEXT,
  status_opis TEXT,
  changed_at INTEGER NOT NULL,
  filed_on TEXT NOT NULL,
  UNIQUE (gateway, ref_id)
) STRICT;
CREATE INDEX filing_by_change ON filing (changed_at, id);
CREATE INDEX filing_by_status ON filing (status);
CREATE TABLE upo (
  id INTEGER PRIMARY KEY,
  sha256 TEXT NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  deflated BLOB NOT NULL,
  receiving_entity TEXT,
  time_stamp TEXT,
  signature_valid INTEGER,
  signer TEXT,
  signature_error TEXT,
  trust_checked INTEGER
) STRICT;
CREATE TABLE filing_upo (
  filing_id INTEGER NOT NULL REFERENCES filing (id) ON DELETE CASCADE,
  upo_id INTEGER NOT NULL REFERENCES upo (id) ON DELETE CASCADE,
  language TEXT,
  archived_at INTEGER NOT NULL,
  PRIMARY KEY (filing_id, upo_id)
) STRICT, WITHOUT ROWID;
CREATE INDEX filing_upo_by_upo ON filing_upo (upo_id);
CREATE TABLE ask (
  id INTEGER PRIMARY KEY,
  filing_id INTEGER NOT NULL REFERENCES filing (id) ON DELETE CASCADE,
  asked_at INTEGER NOT NULL,
  road TEXT NOT NULL,
  language TEXT NOT NULL,
  gateway_status TEXT NOT NULL,
  status_opis TEXT NOT NULL,
  failure TEXT,
  worth_asking_again INTEGER NOT NULL,
  retry_after_seconds INTEGER,
  upo_id INTEGER REFERENCES upo (id) ON DELETE SET NULL
) STRICT;
CREATE INDEX ask_by_filing ON ask (filing_id);
CREATE INDEX ask_by_upo ON ask (upo_id);
CREATE TABLE document (
  upo_id INTEGER NOT NULL REFERENCES upo (id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  nip TEXT,
  form TEXT,
  system_code TEXT,
  year TEXT,
  purpose TEXT,
  document_ref_id TEXT,
  received_at TEXT,
  office_code TEXT,
  office_name TEXT,
  PRIMARY KEY (upo_id, position)
) STRICT, WITHOUT ROWID;
CREATE INDEX document_by_nip ON document (nip);
)sql";

constexpr std::array kSteps{
    SchemaStep{1, kVersion1Sqlite, {}},
};

}  // namespace

std::span<const SchemaStep> ReleasedSchemaSteps() { return kSteps; }

}  // namespace archive
