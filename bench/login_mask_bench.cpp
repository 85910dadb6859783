// bench_login_mask: the login result masked for the log (every member whose
// key holds "token" written as "***") at 10,000 and 80,000 members, beside
// parsing the same text and writing it back compact, the least work a
// masking by the tree can do, in the same run. Trials of the two alternate:
// 7 at each size (--quick: 1).
// Goals (printed, not enforced):
//   - masking at most 2 x the baseline at 80,000 members: one pass over the
//     tree, no look-up per member;
//   - the growth of the cost per member from 10,000 to 80,000 within 1.2 x
//     the baseline's own growth (parsing alone grows a little, by the cache
//     and the reader's sort): linear in the text, as the baseline is.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bridge/LoginText.h"
#include "platform/json/Json.h"

namespace {

// A login result of `members` members, every tenth a token.
std::string LoginResult(int members) {
  std::string text = "{";
  for (int i = 0; i < members; ++i) {
    if (i > 0) text += ',';
    text += "\"" + std::string(i % 10 == 0 ? "token" : "field") + std::to_string(i) + "\":\"value " + std::to_string(i) + "\"";
  }
  return text + "}";
}

struct Row {
  int members = 0;
  double mask = 0;      // p50 seconds
  double baseline = 0;  // p50 seconds
};

Row Measure(int members, int trials) {
  const std::string text = LoginResult(members);
  std::vector<double> mask, baseline;
  std::size_t sink = 0;
  for (int trial = 0; trial <= trials; ++trial) {  // trial 0 warms up
    auto start = bench::Clock::now();
    sink += bridge::MaskedLoginResult(text).size();
    const double masked = bench::SecondsSince(start);
    start = bench::Clock::now();
    sink += engine::json::Write(engine::json::Parse(text)).size();
    const double parsed = bench::SecondsSince(start);
    if (trial == 0) continue;
    mask.push_back(masked);
    baseline.push_back(parsed);
  }
  std::printf("%d members (%zu bytes, sink %zu)\n", members, text.size(), sink);
  bench::PrintTimings("mask          ", mask);
  bench::PrintTimings("parse + write ", baseline);
  return {members, bench::Percentile(mask, 0.5), bench::Percentile(baseline, 0.5)};
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 && std::string(argv[1]) == "--quick" ? 1 : 7;
  const Row small = Measure(10000, trials);
  const Row large = Measure(80000, trials);
  const double ratio = large.mask / large.baseline;
  std::printf("mask / baseline at 80,000 members: %.2f (goal <= 2: %s)\n", ratio, bench::Verdict(ratio <= 2));
  const double growth = (large.mask / large.members) / (small.mask / small.members);
  const double baselineGrowth = (large.baseline / large.members) / (small.baseline / small.members);
  std::printf("cost per member, 80,000 / 10,000: mask %.2f, baseline %.2f (goal: mask <= 1.2 x baseline: %s)\n",
              growth, baselineGrowth, bench::Verdict(growth <= 1.2 * baselineGrowth));
  return 0;
}
