// Rows divided among threads: every row done once, and a failing band's error handed back.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "pictures/row_bands.h"

namespace {

using pictures::detail::ForEachRowBand;

TEST(RowBands, EveryRowIsDoneOnceWhateverTheThreads) {
  const struct {
    int32_t rows, threads;
  } cases[] = {{1, 1}, {1, 8}, {7, 3}, {100, 1}, {100, 8}, {1000, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows on " << c.threads << " threads");
    std::vector<int> done(static_cast<size_t>(c.rows), 0);  // each band writes only its own rows
    ForEachRowBand(c.rows, c.threads, [&](int32_t begin, int32_t end, const auto&) {
      ASSERT_LT(begin, end);
      for (int32_t row = begin; row < end; ++row) ++done[static_cast<size_t>(row)];
    });
    EXPECT_EQ(done, std::vector<int>(static_cast<size_t>(c.rows), 1));
  }
}

TEST(RowBands, AFailingBandAbandonsTheOthersAndItsErrorComesBack) {
  std::atomic<int32_t> abandoned = 0;
  try {
    ForEachRowBand(800, 4, [&](int32_t begin, int32_t, const std::atomic<bool>& abandon) {
      if (begin == 200) throw std::runtime_error("band 2");
      while (!abandon) std::this_thread::yield();  // the other bands wait for the failure
      ++abandoned;
    });
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "band 2");
  }
  EXPECT_EQ(abandoned, 3);
}

}  // namespace
