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

// Version 2: what the archive window's table shows, sorts and searches, kept on the filing itself so
// that every column sorts through an index of its own and a page is read without joins. Each is
// taken from the UPO archived last: its first entry, and (in `search`) the reference number and
// every entry's NIP, form code and office, in lower case. `verdict`: 0 never checked, 1 not valid,
// 2 valid against its own certificate, 3 valid up to a trusted root.
#define UPO_FILING_COLUMNS_V2(BIGINT)                                     \
  "ALTER TABLE filing ADD COLUMN nip TEXT NOT NULL DEFAULT '';\n"         \
  "ALTER TABLE filing ADD COLUMN form TEXT NOT NULL DEFAULT '';\n"        \
  "ALTER TABLE filing ADD COLUMN year TEXT NOT NULL DEFAULT '';\n"        \
  "ALTER TABLE filing ADD COLUMN received_on TEXT NOT NULL DEFAULT '';\n" \
  "ALTER TABLE filing ADD COLUMN office TEXT NOT NULL DEFAULT '';\n"      \
  "ALTER TABLE filing ADD COLUMN verdict INTEGER NOT NULL DEFAULT 0;\n"   \
  "ALTER TABLE filing ADD COLUMN last_asked " BIGINT                      \
  " NOT NULL DEFAULT 0;\n"                                                \
  "ALTER TABLE filing ADD COLUMN search TEXT NOT NULL DEFAULT '';\n"

#define UPO_FILING_FILL_V2(JOINED)                                                                           \
  "CREATE TEMPORARY TABLE latest_upo AS SELECT f.id AS filing_id, (SELECT fu.upo_id FROM filing_upo fu\n"    \
  "  WHERE fu.filing_id = f.id ORDER BY fu.archived_at DESC, fu.upo_id DESC LIMIT 1) AS upo_id FROM filing " \
  "f;\n"                                                                                                     \
  "UPDATE filing SET last_asked = COALESCE(asked_at, 0),\n"                                                  \
  "  nip = COALESCE((SELECT d.nip FROM latest_upo l JOIN document d ON d.upo_id = l.upo_id\n"                \
  "    WHERE l.filing_id = filing.id AND d.position = 0), ''),\n"                                            \
  "  form = COALESCE((SELECT d.form FROM latest_upo l JOIN document d ON d.upo_id = l.upo_id\n"              \
  "    WHERE l.filing_id = filing.id AND d.position = 0), ''),\n"                                            \
  "  year = COALESCE((SELECT d.year FROM latest_upo l JOIN document d ON d.upo_id = l.upo_id\n"              \
  "    WHERE l.filing_id = filing.id AND d.position = 0), ''),\n"                                            \
  "  received_on = COALESCE((SELECT d.received_at FROM latest_upo l JOIN document d ON d.upo_id = "          \
  "l.upo_id\n"                                                                                               \
  "    WHERE l.filing_id = filing.id AND d.position = 0), ''),\n"                                            \
  "  office = COALESCE((SELECT COALESCE(d.office_name, d.office_code) FROM latest_upo l\n"                   \
  "    JOIN document d ON d.upo_id = l.upo_id WHERE l.filing_id = filing.id AND d.position = 0), ''),\n"     \
  "  verdict = COALESCE((SELECT CASE WHEN u.signature_valid IS NULL THEN 0 WHEN u.signature_valid = 0 THEN " \
  "1\n"                                                                                                      \
  "    WHEN u.trust_checked = 1 THEN 3 ELSE 2 END FROM latest_upo l JOIN upo u ON u.id = l.upo_id\n"         \
  "    WHERE l.filing_id = filing.id), 0),\n"                                                                \
  "  search = lower(ref_id || COALESCE((SELECT " JOINED                                                      \
  " FROM latest_upo l\n"                                                                                     \
  "    JOIN document d ON d.upo_id = l.upo_id WHERE l.filing_id = filing.id), ''));\n"                       \
  "DROP TABLE latest_upo;\n"

#define UPO_FILING_INDEXES_V2                                         \
  "CREATE INDEX filing_by_ref_id ON filing (ref_id, id);\n"           \
  "CREATE INDEX filing_by_gateway ON filing (gateway, id);\n"         \
  "CREATE INDEX filing_by_nip ON filing (nip, id);\n"                 \
  "CREATE INDEX filing_by_form ON filing (form, id);\n"               \
  "CREATE INDEX filing_by_year ON filing (year, id);\n"               \
  "CREATE INDEX filing_by_received_on ON filing (received_on, id);\n" \
  "CREATE INDEX filing_by_status_id ON filing (status, id);\n"        \
  "CREATE INDEX filing_by_verdict ON filing (verdict, id);\n"         \
  "CREATE INDEX filing_by_last_asked ON filing (last_asked, id);\n"

// The entries' words joined as FilingSearchText joins them: " NIP FORM OFFICE-CODE OFFICE-NAME" each.
#define UPO_ENTRY_WORDS                                                                                     \
  "' ' || COALESCE(d.nip, '') || ' ' || COALESCE(d.form, '') || ' ' || COALESCE(d.office_code, '') || ' ' " \
  "|| COALESCE(d.office_name, '')"

constexpr std::string_view kVersion2Sqlite = UPO_FILING_COLUMNS_V2("INTEGER")
    UPO_FILING_FILL_V2("group_concat(" UPO_ENTRY_WORDS ", '')") UPO_FILING_INDEXES_V2;

constexpr std::string_view kVersion2Postgresql = UPO_FILING_COLUMNS_V2("BIGINT")
    UPO_FILING_FILL_V2("string_agg(" UPO_ENTRY_WORDS ", '' ORDER BY d.position)") UPO_FILING_INDEXES_V2;

constexpr std::array kSteps{
    SchemaStep{1, kVersion1Sqlite, {}},
    SchemaStep{2, kVersion2Sqlite, kVersion2Postgresql},
};

}  // namespace

std::span<const SchemaStep> ReleasedSchemaSteps() { return kSteps; }

}  // namespace archive
