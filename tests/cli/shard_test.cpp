// A batch spread over shards (batch --shard K/N) and merged back (merge), run the way a user
// runs it on several machines: through GNU Parallel with scripts/melvo-parallel.sh.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/runfit.h"
#include "cli/synthtables.h"

using namespace melvo::clitest;

namespace {

void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

/// Ten noisy copies of the sample's event with the month's station lists beside them, a
/// missing table among them (an error row), all given as one folder and single files.
const std::vector<std::string>& BatchArgs(const fs::path& d) {
    static const std::vector<std::string> args = {
        "--auto", "--draws", "20", "--jobs", "2", "tables", "missing.tbl", "tables/t03.tbl"};
    CopySamples(d);
    fs::create_directories(d / "tables");
    fs::rename(d / "source200608.txt", d / "tables" / "Source200608.txt");
    fs::rename(d / "observer200608.txt", d / "tables" / "Observer200608.txt");
    const std::string sample = ReadText(d / "echo_20060801_2108_23.tbl");
    for (int k = 1; k <= 10; ++k)
        Write(d / "tables" / ((k < 10 ? "t0" : "t") + std::to_string(k) + ".tbl"),
              PerturbedTable(sample, 500u + static_cast<unsigned>(k), 0.002));
    return args;
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

RunResult Parallel(const fs::path& d, const std::vector<std::string>& args) {
    return RunProgram("/bin/bash",
                      With({std::string(MELVO_SOURCE_DIR) + "/scripts/melvo-parallel.sh"}, args), d,
                      "MELVO_FIT=" + ShellQuote(std::string(MELVO_BIN_DIR) + "/melvo-fit"));
}

}  // namespace

// One batch, and the same batch in 1, 3 and 7 shards through GNU Parallel and merged: the
// same CSV and JSON Lines, byte for byte, the error row in its place; each shard's rows carry
// their places in the whole list.
TEST(MelvoFitShards, ThroughGnuParallelMergeIntoTheFilesOfOneBatch) {
    const TempDir d;
    const std::vector<std::string> args = BatchArgs(d.path());
    const RunResult one =
        RunMelvoFit(With({"batch", "--csv", "one.csv", "--jsonl", "one.jsonl"}, args), d.path());
    ASSERT_EQ(one.status, 1) << one.err;  // the missing table
    const std::string csv = ReadText(d / "one.csv"), jsonl = ReadText(d / "one.jsonl");
    ASSERT_EQ(Lines(csv).size(), 13u) << csv;
    ASSERT_EQ(Lines(jsonl).size(), 12u);
    EXPECT_NE(csv.find(",error,"), std::string::npos);

    for (const int n : {1, 3, 7}) {
        const std::string out = "shards" + std::to_string(n);
        // Three shards go through GNU Parallel's --sshlogin, to this machine (":").
        std::vector<std::string> opts = {"-n",    std::to_string(n), "-o",      out,
                                         "--csv", out + ".csv",      "--jsonl", out + ".jsonl"};
        if (n == 3) opts = With(opts, {"-S", "2/:"});
        const RunResult r = Parallel(d.path(), With(With(opts, {"--"}), args));
        EXPECT_EQ(r.status, 1) << n << ": " << r.err;
        EXPECT_EQ(ReadText(d / (out + ".csv")), csv) << n;
        EXPECT_EQ(ReadText(d / (out + ".jsonl")), jsonl) << n;
        // Shard 2's rows (of 3 and of 7) are the places 2, 2 + n, ...
        if (n == 1) continue;
        const std::vector<std::string> rows = Lines(ReadText(d / out / "shard-2.jsonl"));
        const nlohmann::json head = nlohmann::json::parse(rows.at(0))["melvo_fit_shard"];
        EXPECT_EQ(head["shard"], 2);
        EXPECT_EQ(head["shards"], n);
        EXPECT_EQ(head["tables"], 12);
        std::vector<int> places;
        for (std::size_t k = 1; k < rows.size(); ++k)
            places.push_back(nlohmann::json::parse(rows[k])["place"].get<int>());
        std::vector<int> expected;
        for (int p = 2; p <= 12; p += n) expected.push_back(p);
        EXPECT_EQ(places, expected) << n;
        const std::vector<std::string> csvRows = Lines(ReadText(d / out / "shard-2.csv"));
        EXPECT_EQ(
            csvRows.at(0).rfind("# melvo-fit shard 2/" + std::to_string(n) + " tables=12 ", 0), 0u)
            << csvRows[0];
        EXPECT_EQ(csvRows.at(1), "place," + Lines(csv)[0]);
        EXPECT_EQ(csvRows.at(2).rfind("2,tables/t02.tbl,", 0), 0u) << csvRows[2];
    }

    // The Slurm script's tasks: the array's index counted from its first as K.
    for (int task = 11; task <= 13; ++task) {
        const RunResult r = RunProgram(
            "/bin/bash",
            With({std::string(MELVO_SOURCE_DIR) + "/scripts/melvo-slurm.sh", "run", "slurm"}, args),
            d.path(),
            "MELVO_FIT=" + ShellQuote(std::string(MELVO_BIN_DIR) + "/melvo-fit") +
                " SLURM_ARRAY_TASK_ID=" + std::to_string(task) +
                " SLURM_ARRAY_TASK_MIN=11 SLURM_ARRAY_TASK_MAX=13 SLURM_CPUS_PER_TASK=2");
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // submit, with a stand-in for sbatch that runs the array's tasks in turn and then the
    // merge job it is given.
    Write(d / "sbatch",
          "#!/bin/bash\n"
          "array= wrap=\n"
          "while [ $# -gt 0 ]; do case \"$1\" in\n"
          "  --array=*) array=${1#--array=}; shift;;\n"
          "  --wrap) wrap=$2; shift 2;;\n"
          "  --*) shift;;\n"
          "  *) break;; esac; done\n"
          "if [ -n \"$wrap\" ]; then bash -c \"$wrap\" || exit 1; echo 8; exit 0; fi\n"
          "first=${array%-*} last=${array#*-}\n"
          "for ((t = first; t <= last; t++)); do\n"
          "  SLURM_ARRAY_TASK_ID=$t SLURM_ARRAY_TASK_MIN=$first SLURM_ARRAY_TASK_MAX=$last \\\n"
          "    bash \"$@\" || exit 1\n"
          "done\n"
          "echo 7\n");
    fs::permissions(d / "sbatch", fs::perms::owner_all);
    const RunResult submitted = RunProgram(
        "/bin/bash",
        With({std::string(MELVO_SOURCE_DIR) + "/scripts/melvo-slurm.sh", "submit", "3",
              "slurm jobs", "--"},
             args),
        d.path(),
        "PATH=" + ShellQuote(d.path().string()) +
            ":\"$PATH\" MELVO_FIT=" + ShellQuote(std::string(MELVO_BIN_DIR) + "/melvo-fit"));
    EXPECT_EQ(submitted.status, 0) << submitted.err;
    EXPECT_NE(submitted.out.find("array job 7 (3 shards), merge job 8"), std::string::npos)
        << submitted.out;
    EXPECT_EQ(ReadText(d / "slurm jobs" / "batch.csv"), csv);
    EXPECT_EQ(ReadText(d / "slurm jobs" / "batch.jsonl"), jsonl);

    const RunResult merged = RunMelvoFit({"merge", "--csv", "slurm.csv", "slurm/shard-3.csv",
                                          "slurm/shard-1.csv", "slurm/shard-2.csv"},
                                         d.path());
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(ReadText(d / "slurm.csv"), csv);
}

// merge writes nothing and names what is wrong: a missing part, a part given twice, a part of
// another batch, a part cut short, a file that is not a shard.
TEST(MelvoFitShards, MergeRefusesIncompleteOrForeignShards) {
    const TempDir d;
    const std::vector<std::string> args = BatchArgs(d.path());
    const auto shard = [&](const std::string& name, const std::string& part,
                           std::vector<std::string> extra = {}) {
        const RunResult r = RunMelvoFit(With(With({"batch", "--shard", part, "--csv", name + ".csv",
                                                   "--jsonl", name + ".jsonl"},
                                                  extra),
                                             args),
                                        d.path());
        ASSERT_LE(r.status, 1) << r.err;
    };
    for (int k = 1; k <= 3; ++k) shard("s" + std::to_string(k), std::to_string(k) + "/3");
    shard("settings", "2/3", {"--tz", "8"});
    shard("list", "2/3", {"tables/t01.tbl"});
    shard("four", "2/4");
    const std::vector<std::string> lines = Lines(ReadText(d / "s2.csv"));
    std::string cut;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) cut += lines[k] + "\r\n";
    Write(d / "cut.csv", cut);
    RunMelvoFit({"batch", "--csv", "plain.csv", "tables/t01.tbl"}, d.path());

    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing", {"s3.csv", "s1.csv"}, "shard 2/3 of the CSV is missing"},
        {"missing JSON Lines",
         {"s1.csv", "s2.csv", "s3.csv", "s1.jsonl", "s3.jsonl"},
         "shard 2/3 of the JSON Lines is missing"},
        {"twice", {"s1.csv", "s2.csv", "s2.csv", "s3.csv"}, "shard 2/3 given twice"},
        {"settings",
         {"s1.csv", "settings.csv", "s3.csv"},
         "settings.csv is a shard of other settings"},
        {"list", {"s1.csv", "list.csv", "s3.csv"}, "list.csv is a shard of another input list"},
        {"parts",
         {"s1.csv", "four.csv", "s3.csv"},
         "four.csv is a shard of another number of parts"},
        {"cut short", {"s1.csv", "cut.csv", "s3.csv"}, "cut.csv: cut short"},
        {"not a shard", {"s1.csv", "plain.csv"}, "plain.csv: not a shard file"},
        {"no such file", {"s1.csv", "nosuch.csv"}, "cannot open nosuch.csv"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunMelvoFit(
            With({"merge", "--csv", "out.csv", "--jsonl", "out.jsonl"}, c.files), d.path());
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_FALSE(fs::exists(d / "out.csv")) << c.what;
        EXPECT_FALSE(fs::exists(d / "out.jsonl")) << c.what;
    }
    // Shards of a kind no option asks for are not dropped silently; without options the one
    // kind given goes to standard output.
    RunResult r = RunMelvoFit({"merge", "--csv", "out.csv", "s1.csv", "s2.csv", "s3.csv",
                               "s1.jsonl", "s2.jsonl", "s3.jsonl"},
                              d.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no --jsonl"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(d / "out.csv"));
    r = RunMelvoFit({"merge", "s2.jsonl", "s3.jsonl", "s1.jsonl"}, d.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 12u);
    r = RunMelvoFit({"merge"}, d.path());
    EXPECT_EQ(r.status, 2);
}
