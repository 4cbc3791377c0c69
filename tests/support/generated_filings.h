#pragma once
// Filings made up by the hundred thousand, straight into an archive's table (schema version 2), for
// the archive window's tests and benchmarks: one statement, run inside one transaction.

namespace testgw {

inline constexpr int kGeneratedFilings = 100000;

// Numbers GEN-000000 on, two gateways, three statuses, five years, four forms and 50 offices in
// turn, one second apart; SQLite's dialect.
inline constexpr const char* kGenerateFilingsSql = R"sql(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999),
g AS (SELECT i, printf('GEN-%06d', i) AS ref_id, printf('%010d', 1000000000 + (i * 7919) % 100000) AS nip,
             CASE i % 4 WHEN 0 THEN 'PIT-37' WHEN 1 THEN 'CIT-8' WHEN 2 THEN 'VAT-7' ELSE 'PIT-11' END AS form,
             'Urząd Skarbowy ' || (i % 50) AS office FROM n)
INSERT INTO filing (gateway, ref_id, status, road, language, asked_at, gateway_status, status_opis, changed_at,
                    filed_on, nip, form, year, received_on, office, verdict, last_asked, search)
SELECT CASE i % 2 WHEN 0 THEN 'mf' ELSE 'test' END, ref_id,
       CASE i % 3 WHEN 0 THEN 'received' WHEN 1 THEN 'pending' ELSE 'failed' END, 'rio', 'pl',
       1600000000000 + i * 1000, '200', 'ok', 1600000000000 + i * 1000, '2020-09-13', nip, form,
       CAST(2019 + i % 5 AS TEXT), printf('2023-%02d-%02dT10:00:00', 1 + i % 12, 1 + i % 28), office, i % 4,
       1600000000000 + i * 1000, lower(ref_id || ' ' || nip || ' ' || form || ' ' || office)
FROM g;
)sql";

}  // namespace testgw
