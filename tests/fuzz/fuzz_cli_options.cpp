// The command line of melvo-fit: the input is its arguments, separated by NUL bytes. A line
// that cannot be understood raises UsageError with one line; anything else it raises, or
// options it accepts beyond their documented ranges, is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/options.h"
#include "search/fitcontrol.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

// Serves the single fit and the batch alike, as both carry a FitOptions. The conditions state what
// must hold rather than what must not, so a NaN in a floating-point field fails its comparison and
// aborts too.
void CheckFit(const melvo::cli::FitOptions& o) {
    Require(o.heightKm >= 30 && o.heightKm <= 200 && o.heightKm % 5 == 0);
    Require(o.scans >= 1 && o.scans <= 100000 && o.batches >= 1 && o.batches <= 10000);
    // The two separate limits would let 100000 scans in 10000 batches through, a thousand million
    // in all, so the product has a bound of its own.
    Require(static_cast<long long>(o.scans) * o.batches <= 1000000);
    Require(o.sigmaSec == 0.0 ||
            (o.sigmaSec >= melvo::fit::kMinSigmaSec && o.sigmaSec <= melvo::fit::kMaxSigmaSec));
    Require(o.draws >= 0 && o.draws <= melvo::fit::kMaxDraws);
    Require(o.threads >= 0 && o.threads <= 64);
    Require(o.heightSigmaKm >= 0.001 && o.heightSigmaKm <= 100);
    Require(o.rangeSigmaKm >= 0.001 && o.rangeSigmaKm <= 1000);
    Require(o.tzHours >= -14 && o.tzHours <= 14);
    for (const int k : o.exclude) Require(k >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Starts with one empty argument, so empty input still gives the parser one string. Each NUL
    // opens another: the bytes a, NUL, NUL, b become "a", "" and "b".
    std::vector<std::string> args(1);
    for (std::size_t k = 0; k < size; ++k) {
        if (data[k] == 0) {
            // With 64 arguments held, the next NUL ends the reading and the rest of the input is
            // dropped.
            if (args.size() == 64) break;
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[k]);
        }
    }
    using melvo::cli::Command;
    Command cmd;
    try {
        // UsageError is the one exception caught here; another type leaves this function uncaught
        // and so ends the run as a finding.
        cmd = melvo::cli::ParseCommandLine(args);
    } catch (const melvo::cli::UsageError& e) {
        const std::string m = e.what();
        Require(!m.empty() && m.find('\n') == std::string::npos);
        return 0;
    }
    switch (cmd.kind) {
        case Command::Kind::Fit:
            CheckFit(cmd.fit);
            Require(!cmd.fit.sources.empty() && !cmd.fit.observers.empty() &&
                    !cmd.fit.table.empty());
            break;
        case Command::Kind::Batch:
            CheckFit(cmd.batch.fit);
            Require(!cmd.batch.inputs.empty());
            Require(!(cmd.batch.csvPath == "-" && cmd.batch.jsonlPath == "-"));
            Require(cmd.batch.jobs >= 0 && cmd.batch.jobs <= 1024);
            break;
        case Command::Kind::Radiant: {
            const auto& r = cmd.radiant;
            Require(r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= 31);
            Require(r.hour >= 0 && r.hour <= 23 && r.minute >= 0 && r.minute <= 59);
            Require(r.second >= 0 && r.second < 60);
            break;
        }
        case Command::Kind::Orbit: {
            const auto& o = cmd.orbit;
            Require(o.month >= 1 && o.month <= 12 && o.speedKms > 0 && o.speedKms < 1000);
            Require(o.latDeg >= -90 && o.latDeg <= 90 && o.heightKm >= 0 && o.heightKm <= 1000);
            break;
        }
        // These kinds have no ranges checked here; it is enough that the parser returned.
        case Command::Kind::Merge:
        case Command::Kind::Help:
        case Command::Kind::Version:
            break;
    }
    return 0;
}
