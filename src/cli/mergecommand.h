#pragma once
#include <string>
#include <vector>

#include "cli/options.h"

namespace melvo::cli {

/// What merge writes: the whole batch's CSV and JSON Lines (each empty when no shard of its
/// kind was given).
struct MergedBatch {
    std::string csv, jsonl;
    bool haveCsv = false, haveJsonl = false;
};

/// Joins the shard files' texts (BatchShardCsv, BatchShardJsonl), named by their paths for
/// the messages, into BatchCsv and BatchJsonl of the whole list. Raises InputError naming
/// the file or the part: a file that is not a shard file, shards of different lists, settings
/// or versions, or of another number of parts, a shard given twice, one whose rows are not
/// the places of its part, a part missing ("shard 3/7 of the CSV is missing").
MergedBatch MergeShards(const std::vector<std::string>& paths,
                        const std::vector<std::string>& texts);

/// Reads the options' files, merges them and writes --csv and --jsonl ("-" standard output)
/// whole or not at all; without either, the one kind given goes to standard output. Refuses
/// (InputError) shards of a kind no option asks for, and an option whose kind is missing.
void RunMergeCommand(const MergeOptions& options);

}  // namespace melvo::cli
