// fit --kmz and batch --kmz: the KMZ holds the very KML that --kml writes, with its icons.
#include <gtest/gtest.h>

#include "cli/runfit.h"

using namespace melvo::clitest;

namespace {

/// The names of a ZIP archive's entries (Python's zipfile, after its own check), one a line;
/// with doc.kml's bytes compared to kml.
RunResult ZipNames(const fs::path& zip, const fs::path& kml, const fs::path& cwd) {
    return RunProgram("python3",
                      {"-c",
                       "import sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "assert z.testzip() is None\n"
                       "assert z.read('doc.kml') == open(sys.argv[2], 'rb').read()\n"
                       "print('\\n'.join(z.namelist()))\n",
                       zip.string(), kml.string()},
                      cwd);
}

const std::string kNames =
    "doc.kml\nfiles/\nfiles/melvo-source.png\nfiles/melvo-observer.png\nfiles/melvo-trail-end.png\n"
    "files/melvo-specular.png\n";

}  // namespace

TEST(MelvoFitKmz, FitAndBatchWriteTheKmlWithItsIconsAsKmz) {
    const TempDir d;
    CopySamples(d.path());
    const std::vector<std::string> stations = {
        "--sources", "source200608.txt", "--observers", "observer200608.txt", "--scans", "20"};
    std::vector<std::string> args = {"fit",   "--kml",   "one.kml",
                                     "--kmz", "one.kmz", "echo_20060801_2108_23.tbl"};
    args.insert(args.end(), stations.begin(), stations.end());
    RunResult r = RunMelvoFit(args, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    r = ZipNames(d / "one.kmz", d / "one.kml", d.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kNames);
    EXPECT_TRUE(fs::is_regular_file(d / "files" / "melvo-source.png"));

    args = {"batch", "--kmz", "kmz", "--kml", "kml", "echo_20060801_2108_23.tbl"};
    args.insert(args.end(), stations.begin(), stations.end());
    r = RunMelvoFit(args, d.path());
    ASSERT_EQ(r.status, 0) << r.err;
    r = ZipNames(d / "kmz" / "echo_20060801_2108_23.kmz", d / "kml" / "echo_20060801_2108_23.kml",
                 d.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kNames);

    // A KMZ that cannot be written fails the command and leaves nothing.
    args = {"fit", "--kmz", "missing/x.kmz", "echo_20060801_2108_23.tbl"};
    args.insert(args.end(), stations.begin(), stations.end());
    r = RunMelvoFit(args, d.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("x.kmz"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(d / "missing"));
}
