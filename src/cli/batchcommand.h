#pragma once
#include <optional>
#include <string>
#include <vector>

#include "cli/fitcommand.h"
#include "cli/options.h"

namespace melvo::cli {

/// One table of a batch as the inputs name it; error holds why an input named no table (a
/// list file or folder that cannot be read), and the row then reports it.
struct BatchInput {
    std::string table;
    std::string error;
};

/// The tables the inputs name, in order: a file as given; a folder's *.tbl files (any letter
/// case of the extension) in byte order of their names; "@FILE" the lines of a list file,
/// each a table or folder (blank lines and lines starting with '#' skipped; a relative path
/// counts from the list's folder; list files do not nest).
std::vector<BatchInput> BatchTables(const std::vector<std::string>& inputs);

/// What one table gave: the report, or the one-line message of why it could not be read or
/// fitted.
struct BatchRow {
    int place = 0;       ///< in the expanded input list, from 1 (also under --shard)
    std::string table;   ///< as the inputs name it
    FitOptions options;  ///< the fit it got, its station lists filled in
    std::optional<FitReport> report;
    std::string error;  ///< empty when report holds the fit
    bool Ok() const { return report.has_value(); }
};

/// What a run of batch --shard K/N fitted: the part, the whole list's length, and
/// fingerprints (FNV-1a, 16 hex digits) of the expanded list and of every setting the rows
/// depend on, with the program's version, so that merge joins only the parts of one batch.
struct BatchShard {
    int shard = 0, shards = 0;  ///< K and N
    int tables = 0;             ///< of the whole list
    std::string list, settings, version;
};

/// True when place (from 1) of the whole list belongs to shard K of N: the places K, K+N,
/// K+2N, ... (the list dealt out in turn, so that a night's tables of one kind spread over
/// every part).
bool InShard(int place, int shard, int shards);

/// Tables done so far, from any worker thread, one call at a time.
class BatchProgress {
  public:
    virtual ~BatchProgress() = default;
    virtual void Done(int /*done*/, int /*total*/) {}
};

/// Runs RunFitCommand on every table on a session of its own, options.jobs tables at once
/// (0: every core). Each table works in a folder NNNN_NAME of its own (NNNN its place in the
/// batch from 0001): inside one temporary folder of the batch, removed afterwards and on
/// Ctrl-C, or kept under --workdir DIR. A station list not given is the month's list beside
/// the table (Ulonlat::FindMonthStationFiles, the month of the table's header). The
/// automatic fit of each table runs on one thread unless the options ask for more. With
/// --kml, --geojson or --map-png folders each fitted table's files are written there as
/// `fit` writes them, named after the table (NNNN_NAME when two tables share a name). The
/// rows come in input order, whatever finished first; a table that fails gives its row and
/// the others go on. Rows and files do not depend on jobs. Raises InputError when an output
/// folder cannot be made.
/// With --shard K/N only the tables of InShard are fitted, their files and work folders
/// named as the whole batch names them, and shard (when given) receives the part's
/// description.
std::vector<BatchRow> RunBatchCommand(const BatchOptions& options,
                                      const std::optional<ShowerTable>& showers,
                                      BatchProgress* progress = nullptr,
                                      BatchShard* shard = nullptr);

/// The summary as CSV (RFC 4180: a header line, CR LF, fields quoted when they hold a comma,
/// a quote or a line end; numbers in plain decimal, the shortest that reads back; empty where
/// a value does not exist): table, event time (UTC, from the table's local time and --tz),
/// status (ok or error), the mirror point, direction and speed, the automatic fit's one-sigma
/// spreads, chi2 (automatic fit) and zansa (scans), flags (';'-separated), radiant, V_g,
/// shower and the error message.
std::string BatchCsv(const std::vector<BatchRow>& rows);

/// The summary as JSON Lines: per row the object of `melvo-fit fit --json` on one line, or
/// {"inputs", "error"} for a table that failed; CR LF between lines.
std::string BatchJsonl(const std::vector<BatchRow>& rows);

/// The files of one shard: BatchCsv with a first line "# melvo-fit shard K/N tables=T
/// list=... settings=... version=..." and a first column "place"; BatchJsonl with a first
/// line {"melvo_fit_shard": {...}} of the same and a first key "place" in every object.
/// merge (cli/mergecommand.h) turns them back into BatchCsv and BatchJsonl of the whole list.
std::string BatchShardCsv(const BatchShard& shard, const std::vector<BatchRow>& rows);
std::string BatchShardJsonl(const BatchShard& shard, const std::vector<BatchRow>& rows);

}  // namespace melvo::cli
