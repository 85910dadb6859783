// The player's two streams merged, as a terminal or a CI log shows them: the
// log lines (stderr, written a frame at a time) and the player's own lines
// (stdout) keep the order in which they were made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/player/CheckRun.h"

namespace {

TEST(OutputOrderTest, LogLinesAndThePlayersOwnLinesKeepTheirOrder) {
  const check_run::SampleSite site;
  const std::filesystem::path merged = site.temp.Path() / "merged.log";
  const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
  const std::string command = quoted(STARTSHELL_PLAYER_PATH) + " run " + quoted(site.AppFolder().string()) +
                              " --data " + quoted(site.DataFolder().string()) +
                              " --fast --until-finished --no-panel --seconds 60 > " + quoted(merged.string()) +
                              " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << testing_support::ReadFile(merged);
  const std::string text = testing_support::ReadFile(merged);
  // A log line, then the line of the player's own that comes right after it.
  const struct {
    const char* logged;
    const char* then;
  } pairs[] = {
      {"Channel.OnCmdLogin\n", "native: sdk aggregator.Login()\n"},
      {"IAP BuyProduct() pruductid=gems60\n", "native: store purchasing.StartPurchase(\"gems60\")\n"},
      {"IAP BuyProduct() pruductid=gems600\n", "native: store purchasing.StartPurchase(\"gems600\")\n"},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.then);
    const std::size_t logged = text.find(pair.logged);
    ASSERT_NE(logged, std::string::npos) << text;
    EXPECT_EQ(text.find(pair.then), logged + std::string(pair.logged).size());
  }
  EXPECT_LT(text.rfind("Loaded File "), text.find("startshell: updated: "));
}

}  // namespace
