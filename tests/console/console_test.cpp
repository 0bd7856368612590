// The console reader: choices, tokens and end of input.
#include "console/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "state/state.h"

namespace quelmar {
namespace {

TEST(ChoiceValue, TruncatesTowardZeroAndSaturates) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    short expected;
  } cases[] = {
      {2.9, 2},         {-0.7, 0},          {3.7, 3},          {-2.9, -2},
      {99999, 32767},   {-1e9, -32768},     {inf, 32767},      {-inf, -32768},
      {32767.9, 32767}, {-32768.9, -32768}, {std::nan(""), 0}, {0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(choicevalue(c.v), c.expected) << "v = " << c.v;
}

// Feeds the reader from memory, as the tests and the fuzzer do.
class ReaderTest : public ::testing::Test {
 protected:
  void feed(const std::string& text) {
    input_ = text;
    in_ = fmemopen(input_.data(), input_.size(), "r");
    ASSERT_NE(in_, nullptr);
    con = makeconsole(in_, stdout);
  }
  void TearDown() override {
    if (in_) std::fclose(in_);
  }
  std::string input_;
  std::FILE* in_ = nullptr;
  console con = {};
};

TEST_F(ReaderTest, TokensAreWhitespaceDelimitedAcrossLines) {
  feed("  4 3\n\n\t abc\r\nlast");
  char buf[10];
  ASSERT_TRUE(readtoken(con, buf, sizeof buf));
  EXPECT_STREQ(buf, "4");
  ASSERT_TRUE(readtoken(con, buf, sizeof buf));
  EXPECT_STREQ(buf, "3");
  ASSERT_TRUE(readtoken(con, buf, sizeof buf));
  EXPECT_STREQ(buf, "abc");
  ASSERT_TRUE(readtoken(con, buf, sizeof buf));
  EXPECT_STREQ(buf, "last");
  EXPECT_FALSE(readtoken(con, buf, sizeof buf));
  EXPECT_FALSE(readtoken(con, buf, sizeof buf));
}

TEST_F(ReaderTest, LongTokenKeepsItsHeadAndDropsTheRest) {
  std::string head(49, '7');
  feed(head + std::string(100000, '1') + " 2");
  ASSERT_TRUE(readvalue(con));
  EXPECT_EQ(std::string(con.value), head);
  EXPECT_EQ(con.d, 7777777777777777777777777777777777777777777777777.0);
  short choice = 0;
  ASSERT_TRUE(readchoice(con, choice));
  EXPECT_EQ(choice, 2);
}

TEST_F(ReaderTest, NulByteEndsTheKeptText) {
  feed(
      std::string("12\0"
                  "34 x",
                  7));
  ASSERT_TRUE(readvalue(con));
  EXPECT_STREQ(con.value, "12");
  EXPECT_EQ(con.d, 12.0);
  ASSERT_TRUE(readvalue(con));
  EXPECT_STREQ(con.value, "x");
}

TEST_F(ReaderTest, EndOfInputLeavesTheChoiceAlone) {
  feed(" \n ");
  short choice = 5;
  EXPECT_FALSE(readchoice(con, choice));
  EXPECT_EQ(choice, 5);
}

}  // namespace
}  // namespace quelmar
