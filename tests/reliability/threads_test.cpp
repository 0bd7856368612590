// Many stars modelled at once on several threads of one process: every thread's sessions,
// listings and reports are byte for byte what the same work prints when it runs alone. Two
// sessions share nothing, so no thread's work may show through in another's.
#include <errno.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "listing/listing.h"
#include "physics/physics.h"
#include "reliability/harness.h"
#include "report/report.h"
#include "state/state.h"

namespace quelmar {
namespace {

// One piece of work: a whole session on a console input, or the computation of a run from the
// descriptions a session entered.
struct Job {
  std::string name;
  bool computation = false;
  std::string input;  // the session's console input
  run entered{};      // the computation's descriptions (the rest of the record is ignored)
};

// A whole session in a session object of its own. The report's file layer fails at its first
// byte, so that no session replaces quelmar.txt under another thread's feet (all of them share
// the working directory); the console tells of the failure instead.
std::string sessionoutput(const std::string& input) {
  const Session s = runsession(input, reportfault{0, EIO});
  return "status " + std::to_string(s.status) + "\n" + s.out;
}

// What write printed into a memory stream.
template <typename Write>
std::string printed(Write write) {
  char* buf = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buf, &size);
  if (out == nullptr) std::abort();
  write(out);
  std::fclose(out);
  std::string text(buf, size);
  std::free(buf);
  return text;
}

// The run computed afresh from the descriptions alone, then its listing and its report (the
// date line aside, which follows the wall clock).
std::string computedoutput(const run& entered) {
  run r{};
  r.count = entered.count;
  for (int i = 0; i < entered.count; ++i)
    r.models[i].in = entered.models[i].in;
  computerun(r);
  const std::string listing = printed([&r](std::FILE* out) {
    console con = makeconsole(nullptr, out);
    writelisting(con, r);
  });
  int err = -1;
  const std::string report = printed([&r, &err](std::FILE* out) { err = writereport(out, r); });
  return listing + "\n--- report, status " + std::to_string(err) + "\n" + undated(report);
}

std::string output(const Job& job) {
  return job.computation ? computedoutput(job.entered) : sessionoutput(job.input);
}

// The first byte at which two texts differ, for the failure message.
std::size_t firstdifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at])
    ++at;
  return at;
}

class Threads : public ScratchTest {};

TEST_F(Threads, ManyStarsAtOnceGiveWhatEachGivesAlone) {
  const std::string examples = std::string(QUELMAR_TEST_DATA) + "/../examples/";
  const std::string cases = std::string(QUELMAR_TEST_DATA) + "/e2e/cases/";
  const char* const stars[] = {
      "61-cygni-a",
      "altair",
      "antares",
      "arcturus",
      "betelgeuse",
      "deneb",
      "proxima-centauri",
      "rigel",
      "sirius",
      "sun-three-structures",
      "sun",
      "vega",
  };
  // Sessions that model nothing: the screens, stopping and end of input inside the dialogue.
  const char* const dialogues[] = {
      "menu_brightest",       "menu_sample_nearest_sample", "menu_tsurf_spectral",
      "menu_invalid_choices", "entry_end_of_input",         "entry_stop_model0",
      "entry_three_models",   "entry_second_run",
  };

  // Alone, one after another: what each job prints, and the descriptions each modelling
  // session entered, which become a computation of their own.
  std::vector<Job> jobs;
  const auto addsession = [&jobs](const std::string& name, const std::string& path) {
    Job job;
    job.name = "session " + name;
    job.input = slurp(path);
    jobs.push_back(job);
    return !job.input.empty();
  };
  for (const char* star : stars)
    ASSERT_TRUE(addsession(star, examples + star + ".txt")) << star;
  for (const char* dialogue : dialogues)
    ASSERT_TRUE(addsession(dialogue, cases + dialogue + ".in")) << dialogue;
  for (const char* star : stars) {
    // The descriptions of the star's session, entered as the session jobs enter them.
    const Session alone = runsession(slurp(examples + star + ".txt"), reportfault{0, EIO});
    ASSERT_GT(alone.record.count, 0) << star;
    Job job;
    job.name = std::string("computation ") + star;
    job.computation = true;
    job.entered = alone.record;
    jobs.push_back(job);
  }
  std::vector<std::string> expected;
  for (const Job& job : jobs)
    expected.push_back(output(job));

  // The expected outputs are what they should be: every modelling session was told of its
  // report's failure, every computation printed a complete report, and no two stars print the
  // same, so that one star's numbers showing in another's output could not pass unseen.
  const std::string refused =
      std::string("Report file quelmar.txt could not be written: ") + std::strerror(EIO) + ".\n";
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    if (jobs[j].computation) {
      const std::size_t report = expected[j].find("\n--- report, status 0\n");
      ASSERT_NE(report, std::string::npos) << jobs[j].name;
      EXPECT_TRUE(completereport(expected[j].substr(report), jobs[j].entered.count))
          << jobs[j].name;
    } else if (j < std::size(stars)) {
      EXPECT_TRUE(contains(expected[j], refused)) << jobs[j].name;
      EXPECT_TRUE(contains(expected[j], "status 1\n")) << jobs[j].name;
    }
    for (std::size_t other = 0; other < j; ++other)
      EXPECT_NE(expected[j], expected[other]) << jobs[j].name << " and " << jobs[other].name;
  }
  EXPECT_EQ(entriesof("."), std::vector<std::string>{});

  // At once: every thread does every job several times, each thread in an order of its own, all
  // starting together, so that different stars are being modelled at the same moment.
  const int threads = 8, rounds = 4;
  std::atomic<int> waiting{threads};
  std::vector<std::vector<std::string>> mismatches(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0)
        std::this_thread::yield();
      for (int round = 0; round < rounds; ++round) {
        for (std::size_t n = 0; n < jobs.size(); ++n) {
          const std::size_t offset = t * 5 + round * 3;
          const std::size_t j =
              (t % 2 == 0 ? n + offset : jobs.size() - 1 - n + offset) % jobs.size();
          const std::string got = output(jobs[j]);
          if (got != expected[j])
            mismatches[t].push_back(jobs[j].name + ", round " + std::to_string(round) +
                                    ": differs from byte " +
                                    std::to_string(firstdifference(got, expected[j])));
        }
      }
    });
  }
  for (std::thread& worker : workers)
    worker.join();
  for (int t = 0; t < threads; ++t) {
    EXPECT_TRUE(mismatches[t].empty()) << "thread " << t << ": " << mismatches[t].size()
                                       << " outputs differ, first " << mismatches[t].front();
  }
  // No session left a report or a temporary file behind.
  EXPECT_EQ(entriesof("."), std::vector<std::string>{});
}

}  // namespace
}  // namespace quelmar
